// Site images ("/template/main/img") and the content images of the pages (the
// "img" child of a content item), the "Show Image Grids" switch, and what the
// image resizer is given and gives back. The windows show and pick; the
// document is read and changed here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/file_uses.h"

namespace trelvo {

namespace fs = std::filesystem;

class TProject;
struct ItemRef;

// ---- resize modes ----
// The "resize" attribute as exchanged with the resizer: "none" 0, "ratio" 1,
// "bestfit" 2, "full" 3; any other text is 0, any other number "none".
int ResizeModeNumber(std::string_view text);
std::string ResizeModeText(int mode);

// ---- the resizer ----
// What the image resizer is opened with.
struct TResizerRequest {
  int Width = 0;   // target size; 0 for either means none
  int Height = 0;
  fs::path DocPath;
  bool LegacyTemplate = false;
  fs::path ImageFile;  // the existing image to open; empty for a new one
  int ResizeMode = 0;
  bool OfferResizeMode = false;  // only new-style templates let the user choose
  bool OfferSwf = true;          // movies can be chosen (not for the HTML page background)
  // The open site and the place the file is for, so that the question before
  // writing over an existing file names the other places that show it. The
  // resizer is modal: the project outlives the request.
  const TProject* Project = nullptr;
  std::optional<TFileUse> Place;
};

// Whether an existing image can be opened in the resizer to change it.
struct TImageChange {
  enum class Result {
    Open,         // open the resizer with Request
    NoImage,      // no entry or page, or no file named
    CannotChange, // a ".swf" or ".png" file: nothing happens
    FileMissing,  // the named file is gone: message 14 with File in place of "%s"
  };
  Result result = Result::NoImage;
  fs::path File;  // the image file in the project folder
  TResizerRequest Request;
};

// The resizer's file as the document names it: relative to the project folder
// with "/" separators (a file outside the folder keeps its full path).
std::string ProjectRelativePath(const TProject& project, const fs::path& file);

// ---- site images ----
// One entry of the site-image list: the slot's caption and the img's id
// ("0" is the background image).
struct TSiteImageEntry {
  std::string Caption;
  std::string Id;
  int Number() const;  // the id as a number, 0 when it is none
  bool operator==(const TSiteImageEntry&) const = default;
};
using TSiteImageEntries = std::vector<TSiteImageEntry>;

inline constexpr const char* kBackgroundImageCaption = "Background Image";

// The list in "/template/main/img" document order, without the HTML page's
// "HTMLBGImage"; captions by the form of the project's document.
TSiteImageEntries SiteImageList(const TProject& project);

// The key of the site object whose size an entry gets: "image" followed by
// its position in the list plus 1, whatever its id.
std::string SiteImageKey(int position);

// The selected img as the Main Information tab shows it.
struct TSiteImageState {
  std::string Src;
  int Alpha = 0;       // empty or not a number counts as 0
  int ResizeMode = 0;
  bool FileExists = false;  // Src names a file in the project folder
  // Change and Delete are enabled exactly then.
  bool CanChangeOrDelete() const { return !Src.empty() && FileExists; }
};
TSiteImageState ReadSiteImage(const TProject& project, const TSiteImageEntry& entry);

// The resizer for importing into the entry at position; none without one.
std::optional<TResizerRequest> SiteImageImportRequest(const TProject& project, const TSiteImageEntries& entries,
                                                      int position);
// The resizer for changing the entry's image, or why it cannot be opened.
TImageChange SiteImageChangeRequest(const TProject& project, const TSiteImageEntries& entries, int position);
// Records what the resizer wrote (import and change alike): src relative to
// the project folder and the chosen resize mode. True when src changed.
bool ApplySiteImage(TProject& project, const TSiteImageEntry& entry, const fs::path& writtenFile, int resizeMode);
// No image: src empty and opacity 50. The file stays in the project folder.
void ClearSiteImage(TProject& project, const TSiteImageEntry& entry);
void SetSiteImageAlpha(TProject& project, const TSiteImageEntry& entry, int alpha);

// ---- content images of a page ----
std::string ContentImageSrc(const TProject& project, const ItemRef& page);
int ContentImageResizeMode(const TProject& project, const ItemRef& page);
// The resizer for loading a new image; none for "Main Info" or a page without
// a content item.
std::optional<TResizerRequest> ContentImageLoadRequest(const TProject& project, const ItemRef& page);
TImageChange ContentImageChangeRequest(const TProject& project, const ItemRef& page);
// Records what the resizer wrote as the page's image (an img is added to a
// content item that has none). True when src changed.
bool ApplyContentImage(TProject& project, const ItemRef& page, const fs::path& writtenFile, int resizeMode);
// Empties the page's src; the file stays. ("Clear Image", which deletes the
// file as well, is TProject::ClearContentImage.)
void DeleteContentImage(TProject& project, const ItemRef& page);

// What the content-image box shows for a path.
struct TContentImageView {
  enum class Kind { None, Movie, Picture, NotFound };
  Kind kind = Kind::None;
  std::string Path;      // the text of the path field
  fs::path File;         // the file in the project folder (Picture: load it)
  std::string FileName;  // Movie: shown under "SWF FILE"
  bool CanChangeOrDelete = false;
};
TContentImageView ContentImageView(const TProject& project, const std::string& src);

// ---- image grids ("/template/showhint") ----
bool ImageGridsOn(const TProject& project);
// Writes the opposite of the stored value ("on" unless it was "on", in any
// case) and returns the new state.
bool ToggleImageGrids(TProject& project);

}  // namespace trelvo
