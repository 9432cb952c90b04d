/*
 * Resolves each slot kind to the document node that holds its picture, and routes reads, writes
 * and resizer requests by kind. Site images are img elements under the root's "main" child,
 * matched by id. Content images are the "img" below a content item's path. External files are the
 * "src" attribute of the menu item node itself. SlotView combines the stored reference with
 * ContentImageView's verdict on the file to decide which buttons work, and SlotEditRequest
 * consults it so that editing follows the same rule. Attribute writes go through
 * TProject::AddAttribute.
 */
#include "core/images/image_slots.h"

#include "core/common/helpers.h"
#include "core/design/site_objects.h"
#include "core/settings/text_tables.h"

namespace trelvo {

namespace {

constexpr std::string_view kContentFolder = "zqcontent/";
// Only this exact enablelink value gives a site image a link; an empty or any other value means
// none.
constexpr const char* kLinkEnabled = "1";

// Gives a null node for an unloaded project or a slot of another kind; otherwise the first img
// under "main" whose id equals the entry's Id is used. A null node reads back empty attribute
// values, so callers get empty strings.
pugi::xml_node SiteImageNode(const TProject& project, const TImageSlot& slot) {
  if (!project.Loaded || slot.kind != TImageSlot::Kind::SiteImage) return {};
  return project.Doc.document_element().child("main").find_child_by_attribute("img", "id", slot.Entry.Id.c_str());
}

// An item without a menu path yields a null node, so its type and src read as empty.
pugi::xml_node MenuItemNode(const TProject& project, const ItemRef& item) {
  const std::string path = TProject::MenuItemPath(item);
  return path.empty() ? pugi::xml_node() : project.SelectNode(path);
}

pugi::xml_node ContentImageNode(const TProject& project, const ItemRef& item) {
  const std::string path = TProject::ContentItemPath(item);
  return path.empty() ? pugi::xml_node() : project.SelectNode(path + "/img");
}

// A case-insensitive suffix test on the reference: "Photo.PNG" counts, "a.png.jpg" does not.
bool IsPng(const std::string& reference) {
  const std::string lower = LowerAscii(reference);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0;
}

// An "external" item's file goes to the resizer without a target size and
// without the resize-mode choice: the item shows it as it is.
TResizerRequest ExternalFileRequest(const TProject& project, const ItemRef& item) {
  TResizerRequest request;
  request.DocPath = project.DocPath;
  request.Project = &project;
  request.Place = TFileUse::ExternalFile(item);
  request.LegacyTemplate = project.LegacyTemplate;
  request.ResizeMode = 0;
  request.OfferResizeMode = false;
  return request;
}

}  // namespace

TImageSlot SiteImageSlot(const TSiteImageEntries& entries, int position) {
  TImageSlot slot;
  // Negative or past-the-end positions return the default slot of kind None; Position is kept
  // because SlotExpectedSize looks the site object up by it.
  if (position < 0 || position >= static_cast<int>(entries.size())) return slot;
  slot.kind = TImageSlot::Kind::SiteImage;
  slot.Entry = entries[position];
  slot.Position = position;
  return slot;
}

TImageSlot MenuItemSlot(const TProject& project, const ItemRef& item) {
  TImageSlot slot;
  // The main information level gets a None slot; every other item keeps Item, even when its type
  // makes it NotApplicable.
  if (item.level == ItemRef::Level::MainInfo) return slot;
  slot.Item = item;
  const std::string type = MenuItemNode(project, item).attribute("type").value();
  if (type == kind::kContent)
    slot.kind = TImageSlot::Kind::ContentImage;
  else if (type == kind::kExternal)
    slot.kind = TImageSlot::Kind::ExternalFile;
  else
    slot.kind = TImageSlot::Kind::NotApplicable;
  return slot;
}

std::string SlotReference(const TProject& project, const TImageSlot& slot) {
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      return SiteImageNode(project, slot).attribute("src").value();
    case TImageSlot::Kind::ContentImage:
      return ContentImageSrc(project, slot.Item);
    case TImageSlot::Kind::ExternalFile:
      return MenuItemNode(project, slot.Item).attribute("src").value();
    case TImageSlot::Kind::None:
    case TImageSlot::Kind::NotApplicable:
      break;
  }
  return {};
}

TSlotSize SlotExpectedSize(const TProject& project, const TImageSlot& slot) {
  TSiteObject object;
  // Other kinds keep a default-constructed TSiteObject.
  if (slot.kind == TImageSlot::Kind::SiteImage)
    object = project.SiteObjects.Find(SiteImageKey(slot.Position));
  else if (slot.kind == TImageSlot::Kind::ContentImage)
    object = project.SiteObjects.ContentImage;
  return {object.Width, object.Height};
}

std::string SlotSizeText(const TProject& project, const TImageSlot& slot, const std::string& format) {
  if (slot.kind != TImageSlot::Kind::SiteImage && slot.kind != TImageSlot::Kind::ContentImage) return {};
  const TSlotSize size = SlotExpectedSize(project, slot);
  // With format "%s × %s" and a 640 by 480 site object, this gives "640 × 480".
  return FormatText(format, {std::to_string(size.Width), std::to_string(size.Height)});
}

int SlotResizeMode(const TProject& project, const TImageSlot& slot) {
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      return ResizeModeNumber(SiteImageNode(project, slot).attribute("resize").value());
    case TImageSlot::Kind::ContentImage:
      return ContentImageResizeMode(project, slot.Item);
    default:
      return 0;
  }
}

bool SlotOffersResizeMode(const TProject& project, const TImageSlot& slot) {
  return (slot.kind == TImageSlot::Kind::SiteImage || slot.kind == TImageSlot::Kind::ContentImage) &&
         project.SiteObjects.NewStyleTemplate();
}

void SetSlotResizeMode(TProject& project, const TImageSlot& slot, int mode) {
  pugi::xml_node img;
  if (slot.kind == TImageSlot::Kind::SiteImage)
    img = SiteImageNode(project, slot);
  else if (slot.kind == TImageSlot::Kind::ContentImage)
    img = ContentImageNode(project, slot.Item);
  // Only site and content images resolve a node; for other kinds img stays null and nothing is
  // written.
  if (img) TProject::AddAttribute(img, "resize", ResizeModeText(mode));
}

std::optional<TSlotLink> SlotLink(const TProject& project, const TImageSlot& slot) {
  const pugi::xml_node img = SiteImageNode(project, slot);
  // SiteImageNode is null for other kinds, so only site images can return a link.
  if (!img || std::string_view(img.attribute("enablelink").value()) != kLinkEnabled) return std::nullopt;
  return TSlotLink{img.attribute("url").value(), img.attribute("target").value()};
}

bool SetSlotLink(TProject& project, const TImageSlot& slot, const TSlotLink& link) {
  // SlotLink acts as the gate: a slot without an enabled link is left untouched and reports false.
  if (!SlotLink(project, slot)) return false;
  const pugi::xml_node img = SiteImageNode(project, slot);
  TProject::AddAttribute(img, "url", link.Url);
  TProject::AddAttribute(img, "target", link.Target);
  return true;
}

std::string SlotDescription(const std::string& reference) {
  std::string text = reference;
  // The search restarts at the erase point, so occurrences that become adjacent are caught:
  // "zqcontent/zqcontent/a.jpg" becomes "a.jpg".
  for (std::size_t at = text.find(kContentFolder); at != std::string::npos; at = text.find(kContentFolder, at))
    text.erase(at, kContentFolder.size());
  return text;
}

TSlotView SlotView(const TProject& project, const TImageSlot& slot) {
  TSlotView view;
  // Slots without a picture show nothing and enable no button.
  if (slot.kind == TImageSlot::Kind::None || slot.kind == TImageSlot::Kind::NotApplicable) {
    view.kind = TSlotView::Kind::NotApplicable;
    return view;
  }
  // ContentImageView classifies the stored reference against the working folder; its kind picks
  // the view's kind and buttons.
  view.Reference = SlotReference(project, slot);
  const TContentImageView file = ContentImageView(project, view.Reference);
  switch (file.kind) {
    case TContentImageView::Kind::None:
      view.kind = TSlotView::Kind::NoImage;
      // A content page without a content item in the document has nowhere
      // to keep a picture.
      view.CanLoad = slot.kind != TImageSlot::Kind::ContentImage ||
                     project.SelectNode(TProject::ContentItemPath(slot.Item));
      break;
    case TContentImageView::Kind::NotFound:
      // Only the dangling reference can be removed.
      view.kind = TSlotView::Kind::Missing;
      view.CanClear = true;
      break;
    case TContentImageView::Kind::Movie:
      // CanLoad is set only when there is no image; a movie can be cleared but never edited.
      view.kind = TSlotView::Kind::Movie;
      view.File = file.File;
      view.FileName = file.FileName;
      view.Description = SlotDescription(view.Reference);
      view.CanClear = true;
      break;
    case TContentImageView::Kind::Picture:
      view.kind = TSlotView::Kind::Picture;
      view.File = file.File;
      view.Description = SlotDescription(view.Reference);
      // Editing is refused for PNG references; other pictures can open in the resizer.
      view.CanEdit = !IsPng(view.Reference);
      view.CanClear = true;
      break;
  }
  return view;
}

std::optional<TResizerRequest> SlotLoadRequest(const TProject& project, const TSiteImageEntries& entries,
                                               const TImageSlot& slot) {
  // Each kind builds its own request; None and NotApplicable get none.
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      return SiteImageImportRequest(project, entries, slot.Position);
    case TImageSlot::Kind::ContentImage:
      return ContentImageLoadRequest(project, slot.Item);
    case TImageSlot::Kind::ExternalFile:
      return ExternalFileRequest(project, slot.Item);
    default:
      return std::nullopt;
  }
}

std::optional<TResizerRequest> SlotEditRequest(const TProject& project, const TSiteImageEntries& entries,
                                               const TImageSlot& slot) {
  // Uses the same SlotView check as the manager's button, so an edit request exists only where
  // CanEdit was shown.
  const TSlotView view = SlotView(project, slot);
  if (!view.CanEdit) return std::nullopt;
  TImageChange change;
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      change = SiteImageChangeRequest(project, entries, slot.Position);
      break;
    case TImageSlot::Kind::ContentImage:
      change = ContentImageChangeRequest(project, slot.Item);
      break;
    case TImageSlot::Kind::ExternalFile:
      // External files need no change request: the resizer opens the current file directly.
      change.result = TImageChange::Result::Open;
      change.Request = ExternalFileRequest(project, slot.Item);
      change.Request.ImageFile = view.File;
      break;
    default:
      return std::nullopt;
  }
  // Any result other than Open from the change request means no resizer.
  if (change.result != TImageChange::Result::Open) return std::nullopt;
  return change.Request;
}

bool ApplySlotFile(TProject& project, const TImageSlot& slot, const fs::path& writtenFile, int resizeMode,
                   bool onlyWhenChanged) {
  // The written file is compared with the stored reference as a path relative to the project, so
  // writing over the current file counts as unchanged.
  const std::string reference = ProjectRelativePath(project, writtenFile);
  const bool changed = reference != SlotReference(project, slot);
  // After an edit over the same file, nothing is recorded and false is returned.
  if (onlyWhenChanged && !changed) return false;
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      return ApplySiteImage(project, slot.Entry, writtenFile, resizeMode);
    case TImageSlot::Kind::ContentImage:
      return ApplyContentImage(project, slot.Item, writtenFile, resizeMode);
    case TImageSlot::Kind::ExternalFile: {
      const pugi::xml_node item = MenuItemNode(project, slot.Item);
      if (!item) return false;
      // The external src is written even when it is unchanged, but only a changed reference
      // returns true.
      TProject::AddAttribute(item, "src", reference);
      return changed;
    }
    default:
      return false;
  }
}

void ClearSlot(TProject& project, const TImageSlot& slot) {
  switch (slot.kind) {
    case TImageSlot::Kind::SiteImage:
      // Unlike the Main Information page's delete, the opacity stays.
      TProject::AddAttribute(SiteImageNode(project, slot), "src", "");
      break;
    case TImageSlot::Kind::ContentImage:
      // Content images go through DeleteContentImage; the other two kinds only empty their src.
      DeleteContentImage(project, slot.Item);
      break;
    case TImageSlot::Kind::ExternalFile:
      TProject::AddAttribute(MenuItemNode(project, slot.Item), "src", "");
      break;
    default:
      break;
  }
}

}  // namespace trelvo
