// The picture slots of an open site as the image manager gathers them: the
// site images of "/template/main/img", the content image of every content
// page and the file of every "external" menu item. For a slot this says what
// it holds, the size the template expects, what the manager's buttons may do,
// and it makes the manager's changes to the document. Files are never deleted
// here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/design/site_images.h"
#include "core/document/project.h"

namespace trelvo {

namespace fs = std::filesystem;

struct TImageSlot {
  enum class Kind {
    None,           // nothing chosen
    SiteImage,      // an img of "/template/main"
    ContentImage,   // the img of a "content" item's page
    ExternalFile,   // the src of an "external" menu item
    NotApplicable,  // a menu item of another kind: no picture
  };
  Kind kind = Kind::None;
  TSiteImageEntry Entry;  // SiteImage: the list entry
  int Position = -1;      // SiteImage: its position in the list (from 0)
  ItemRef Item;           // the menu item of the other kinds

  bool IsMenuItem() const { return kind == Kind::ContentImage || kind == Kind::ExternalFile; }
  bool operator==(const TImageSlot&) const = default;
};

// The slot of the site-image list entry at position (None when out of range).
TImageSlot SiteImageSlot(const TSiteImageEntries& entries, int position);
// The slot of a menu item by its "type"; "Main Info" has none.
TImageSlot MenuItemSlot(const TProject& project, const ItemRef& item);

// The slot's picture reference as the document holds it; empty for none.
std::string SlotReference(const TProject& project, const TImageSlot& slot);

// The size the template expects: the site object "image" + (position + 1)
// for a site image, "pageimages" for content images, none (0 by 0) for the
// rest.
struct TSlotSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSlotSize&) const = default;
};
TSlotSize SlotExpectedSize(const TProject& project, const TImageSlot& slot);
// The size line: format with the expected width and height in place of its
// two "%s"; empty for slots without an expected size (external files and
// menu items without a picture).
std::string SlotSizeText(const TProject& project, const TImageSlot& slot, const std::string& format);

// The stored resize mode as a number (0 for none, unknown texts and slots
// without a "resize" attribute).
int SlotResizeMode(const TProject& project, const TImageSlot& slot);
// Whether the slot's resize mode can be chosen: site and content images of a
// template that declares its site images.
bool SlotOffersResizeMode(const TProject& project, const TImageSlot& slot);
// Writes mode as the slot's "resize"; external files and the rest have none.
void SetSlotResizeMode(TProject& project, const TImageSlot& slot, int mode);

// The link of a site image whose img has enablelink "1".
struct TSlotLink {
  std::string Url;
  std::string Target;
  bool operator==(const TSlotLink&) const = default;
};
std::optional<TSlotLink> SlotLink(const TProject& project, const TImageSlot& slot);
// Writes url and target of a site image that can carry a link; false (and
// nothing written) for any other slot.
bool SetSlotLink(TProject& project, const TImageSlot& slot, const TSlotLink& link);

// What the manager shows for a slot and which of its buttons can be used.
struct TSlotView {
  enum class Kind {
    NotApplicable,  // a menu item without a picture
    NoImage,        // no reference
    Picture,        // an existing picture: load File
    Movie,          // an existing ".swf"
    Missing,        // the reference names no file in the working folder
  };
  Kind kind = Kind::NoImage;
  std::string Reference;    // the src as stored
  std::string Description;  // the reference without "zqcontent/"; empty for NotApplicable, NoImage and Missing
  fs::path File;            // Picture and Movie: the file in the working folder
  std::string FileName;     // Movie: its file name
  bool CanLoad = false;
  bool CanEdit = false;     // never for ".png" and ".swf"
  bool CanClear = false;
};
TSlotView SlotView(const TProject& project, const TImageSlot& slot);

// The reference without "zqcontent/" anywhere in it.
std::string SlotDescription(const std::string& reference);

// The resizer for a new file in the slot ("Load Image"); none for slots
// without a picture.
std::optional<TResizerRequest> SlotLoadRequest(const TProject& project, const TSiteImageEntries& entries,
                                               const TImageSlot& slot);
// The resizer opened on the slot's current file ("Edit Image"); none unless
// SlotView allows editing.
std::optional<TResizerRequest> SlotEditRequest(const TProject& project, const TSiteImageEntries& entries,
                                               const TImageSlot& slot);

// Records what the resizer wrote: the reference relative to the working
// folder, and for site and content images the returned resize mode. After an
// edit (onlyWhenChanged) a file written over the current one leaves the
// document as it is. True when the reference changed.
bool ApplySlotFile(TProject& project, const TImageSlot& slot, const fs::path& writtenFile, int resizeMode,
                   bool onlyWhenChanged);
// Empties the slot's reference; the file stays in the working folder.
void ClearSlot(TProject& project, const TImageSlot& slot);

}  // namespace trelvo
