/*
 * Reads and changes the site images under "/template/main", the img child of a page's content item
 * and the "/template/showhint" switch, and fills what the image resizer is opened with.
 * ReadSiteImage and ContentImageSrc feed ChangeOf and RequestFor, which decide whether an existing
 * file can be opened and take the target size from the slot in project.SiteObjects. The Apply
 * functions then record the file the resizer wrote through WriteImage. Site images are addressed
 * by their position in the list SiteImageList returns: the img is found by the entry's id, the
 * slot size by position, so callers must pass that same list.
 */
#include "core/design/site_images.h"

#include <array>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/xml_text.h"
#include "core/design/site_objects.h"
#include "core/document/project.h"

namespace trelvo {

namespace {

// The index is the number ResizeModeNumber returns and ResizeModeText takes, so this order fixes
// the numbers exchanged with the resizer: "bestfit" is 2.
constexpr std::array<const char*, 4> kResizeModes = {"none", "ratio", "bestfit", "full"};
// The opacity ClearSiteImage leaves on an emptied site image.
constexpr const char* kClearedAlpha = "50";

// Every src in the document is resolved against the folder that holds the document.
fs::path ProjectFolder(const TProject& project) { return project.DocPath.parent_path(); }

// The file a src names: the document stores "/" separators, files written on
// Windows may hold "\".
fs::path FileOf(const TProject& project, const std::string& src) {
  // u8path reads the src as UTF-8, so a name with non-ASCII characters maps to the same file on
  // every platform.
  return ProjectFolder(project) / fs::u8path(ToSlashes(src));
}

bool IsFile(const fs::path& file) {
  // The error_code overload makes a path that cannot be checked count as no file instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// The text is lowercased before comparing, so the suffix must be given in lower case: "Photo.SWF"
// matches ".swf".
bool EndsWith(const std::string& text, std::string_view suffix) {
  const std::string lower = LowerAscii(text);
  return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}


pugi::xml_node SiteImageNode(const TProject& project, const std::string& id) {
  // Without a document the node is empty, and pugixml then reads every attribute of it as "".
  if (!project.Loaded) return {};
  // The first img of that id wins; a later img with the same id is never reached.
  return project.Doc.document_element().child("main").find_child_by_attribute("img", "id", id.c_str());
}

pugi::xml_node ContentImageNode(const TProject& project, const ItemRef& page) {
  // An empty item path, a page without a content item, gives an empty node, so the readers see ""
  // and resize mode 0.
  const std::string itemPath = TProject::ContentItemPath(page);
  return itemPath.empty() ? pugi::xml_node() : project.SelectNode(itemPath + "/img");
}

// The caption of a site image by the img's id, looked up in the form of the
// document's "siteobject".
std::string SiteImageCaption(pugi::xml_node siteobject, const std::string& id) {
  auto textOfItem = [](pugi::xml_node parent, const std::string& itemId) {
    return DeepText(parent.find_child_by_attribute("item", "id", itemId.c_str()));
  };
  // The three forms keep captions in different places: items named "image1", "image2" ... under
  // siteobject, numbered items under "images" with a gap at 3, or items under "siteimages"
  // numbered like the img ids.
  switch (FormOf(siteobject)) {
    case SiteObjectForm::Item:
      return textOfItem(siteobject, "image" + id);
    case SiteObjectForm::Images: {
      // Item 3 of this form is the content-image slot: site images above 2
      // stand one further on.
      std::string itemId = id;
      // Id "3" gives n 3 and item "4"; id "2" stays "2"; an id that is no number gives -1 and is
      // looked up as it stands.
      const int n = StrToIntDefText(id, "-1");
      if (n > 2) itemId = std::to_string(n + 1);
      return textOfItem(siteobject.child("images"), itemId);
    }
    case SiteObjectForm::SiteImages:
      return textOfItem(siteobject.child("siteimages"), id);
  }
  return {};
}

// The target size comes from the slot; a slot Find did not know has 0 for both, which the resizer
// takes as no target size.
TResizerRequest RequestFor(const TProject& project, const TSiteObject& slot, int mode, const TFileUse& place) {
  TResizerRequest request;
  request.Project = &project;
  request.Place = place;
  request.Width = slot.Width;
  request.Height = slot.Height;
  request.DocPath = project.DocPath;
  request.LegacyTemplate = project.LegacyTemplate;
  request.ResizeMode = mode;
  request.OfferResizeMode = project.SiteObjects.NewStyleTemplate();
  return request;
}

TImageChange ChangeOf(const TProject& project, const std::string& src, const TSiteObject& slot, int mode,
                      const TFileUse& place) {
  TImageChange change;
  // No src leaves the result NoImage with an empty File.
  if (src.empty()) return change;
  change.File = FileOf(project, src);
  // The extension is tested before the file, so a missing ".swf" or ".png" is CannotChange rather
  // than FileMissing.
  if (EndsWith(src, ".swf") || EndsWith(src, ".png")) {
    change.result = TImageChange::Result::CannotChange;
  } else if (!IsFile(change.File)) {
    change.result = TImageChange::Result::FileMissing;
  } else {
    change.result = TImageChange::Result::Open;
    change.Request = RequestFor(project, slot, mode, place);
    // Only the Open case names the existing file, so the resizer opens it instead of starting
    // empty.
    change.Request.ImageFile = change.File;
  }
  return change;
}

bool WriteImage(TProject& project, pugi::xml_node img, const fs::path& writtenFile, int resizeMode) {
  if (!img) return false;
  const std::string src = ProjectRelativePath(project, writtenFile);
  // Compared in the project-relative form, so writing the same file again returns false while
  // resize is still rewritten.
  const bool changed = src != img.attribute("src").value();
  TProject::AddAttribute(img, "src", src);
  TProject::AddAttribute(img, "resize", ResizeModeText(resizeMode));
  return changed;
}

}  // namespace

// ---------------------------------------------------------------------------

int ResizeModeNumber(std::string_view text) {
  // Exact, case-sensitive match: "Ratio" is not "ratio" and gives 0.
  for (std::size_t i = 0; i < kResizeModes.size(); ++i)
    if (text == kResizeModes[i]) return static_cast<int>(i);
  return 0;
}

std::string ResizeModeText(int mode) {
  // Any number outside 0 to 3, such as -1 or 4, is written as "none".
  return mode >= 0 && mode < static_cast<int>(kResizeModes.size()) ? kResizeModes[mode] : kResizeModes[0];
}

std::string ProjectRelativePath(const TProject& project, const fs::path& file) {
  // Both paths are normalised lexically, without touching the disk, so "a/../b" and "b" compare
  // equal.
  const fs::path full = file.lexically_normal();
  const fs::path relative = full.lexically_relative(ProjectFolder(project).lexically_normal());
  // Only an absolute file inside the folder becomes relative: with folder "/site",
  // "/site/img/a.jpg" gives "img/a.jpg", while "/other/a.jpg" starts with ".." and keeps its full
  // path, as does the folder itself (".") or a path with no relative form (empty).
  if (full.is_absolute() && !relative.empty() && *relative.begin() != ".." && relative != ".")
    return relative.generic_string();
  return ToSlashes(file.string());
}

// ---------------------------------------------------------------------------
// Site images

int TSiteImageEntry::Number() const { return StrToIntDefText(Id, "0"); }

TSiteImageEntries SiteImageList(const TProject& project) {
  TSiteImageEntries entries;
  if (!project.Loaded) return entries;
  const pugi::xml_node root = project.Doc.document_element();
  const pugi::xml_node siteobject = root.child("siteobject");
  for (pugi::xml_node img : root.child("main").children("img")) {
    const std::string id = img.attribute("id").value();
    // The HTML page's background image is set with the HTML page and never enters this list.
    if (id == "HTMLBGImage") continue;
    // Id "0" gets the fixed background caption in every form of the document.
    entries.push_back({id == "0" ? std::string(kBackgroundImageCaption) : SiteImageCaption(siteobject, id), id});
  }
  return entries;
}

// Slot keys count from 1: position 0 gives "image1".
std::string SiteImageKey(int position) { return SiteObjectKey(position + 1); }

TSiteImageState ReadSiteImage(const TProject& project, const TSiteImageEntry& entry) {
  const pugi::xml_node img = SiteImageNode(project, entry.Id);
  TSiteImageState state;
  state.Src = img.attribute("src").value();
  state.Alpha = StrToIntDefText(img.attribute("alpha").value(), "0");
  state.ResizeMode = ResizeModeNumber(img.attribute("resize").value());
  // The file is looked for only when a src is named.
  state.FileExists = !state.Src.empty() && IsFile(FileOf(project, state.Src));
  return state;
}

std::optional<TResizerRequest> SiteImageImportRequest(const TProject& project, const TSiteImageEntries& entries,
                                                      int position) {
  // An out-of-range position gives no request; the state is read only for its resize mode.
  if (position < 0 || position >= static_cast<int>(entries.size())) return std::nullopt;
  const TSiteImageState state = ReadSiteImage(project, entries[position]);
  return RequestFor(project, project.SiteObjects.Find(SiteImageKey(position)), state.ResizeMode,
                    TFileUse::SiteImage(entries[position].Id));
}

TImageChange SiteImageChangeRequest(const TProject& project, const TSiteImageEntries& entries, int position) {
  // An out-of-range position gives the default TImageChange, which is NoImage.
  if (position < 0 || position >= static_cast<int>(entries.size())) return {};
  const TSiteImageState state = ReadSiteImage(project, entries[position]);
  return ChangeOf(project, state.Src, project.SiteObjects.Find(SiteImageKey(position)), state.ResizeMode,
                  TFileUse::SiteImage(entries[position].Id));
}

bool ApplySiteImage(TProject& project, const TSiteImageEntry& entry, const fs::path& writtenFile, int resizeMode) {
  return WriteImage(project, SiteImageNode(project, entry.Id), writtenFile, resizeMode);
}

void ClearSiteImage(TProject& project, const TSiteImageEntry& entry) {
  const pugi::xml_node img = SiteImageNode(project, entry.Id);
  // Only the attributes change; the image file is left in the folder.
  TProject::AddAttribute(img, "src", "");
  TProject::AddAttribute(img, "alpha", kClearedAlpha);
}

void SetSiteImageAlpha(TProject& project, const TSiteImageEntry& entry, int alpha) {
  TProject::AddAttribute(SiteImageNode(project, entry.Id), "alpha", std::to_string(alpha));
}

// ---------------------------------------------------------------------------
// Content images

std::string ContentImageSrc(const TProject& project, const ItemRef& page) {
  return ContentImageNode(project, page).attribute("src").value();
}

int ContentImageResizeMode(const TProject& project, const ItemRef& page) {
  return ResizeModeNumber(ContentImageNode(project, page).attribute("resize").value());
}

std::optional<TResizerRequest> ContentImageLoadRequest(const TProject& project, const ItemRef& page) {
  const std::string itemPath = TProject::ContentItemPath(page);
  // A load needs the content item itself to exist, while the img may still be missing.
  if (itemPath.empty() || !project.SelectNode(itemPath)) return std::nullopt;
  return RequestFor(project, project.SiteObjects.ContentImage, ContentImageResizeMode(project, page),
                    TFileUse::ContentImage(page));
}

TImageChange ContentImageChangeRequest(const TProject& project, const ItemRef& page) {
  return ChangeOf(project, ContentImageSrc(project, page), project.SiteObjects.ContentImage,
                  ContentImageResizeMode(project, page), TFileUse::ContentImage(page));
}

bool ApplyContentImage(TProject& project, const ItemRef& page, const fs::path& writtenFile, int resizeMode) {
  pugi::xml_node img = ContentImageNode(project, page);
  // A page whose content item has no img gets one, so a first load can be recorded.
  if (!img) {
    const std::string itemPath = TProject::ContentItemPath(page);
    pugi::xml_node item = itemPath.empty() ? pugi::xml_node() : project.SelectNode(itemPath);
    // In front of the page text, where the templates keep it.
    if (item) img = item.child("text") ? item.insert_child_before("img", item.child("text")) : item.append_child("img");
    // The new img always gets id "1".
    TProject::AddAttribute(img, "id", "1");
  }
  // False as well when neither an img nor its content item could be found.
  return WriteImage(project, img, writtenFile, resizeMode);
}

void DeleteContentImage(TProject& project, const ItemRef& page) {
  // Only src is emptied; resize and the file stay.
  TProject::AddAttribute(ContentImageNode(project, page), "src", "");
}

TContentImageView ContentImageView(const TProject& project, const std::string& src) {
  TContentImageView view;
  view.Path = src;
  // An empty path shows nothing and enables neither Change nor Delete.
  if (src.empty()) return view;
  view.File = FileOf(project, src);
  if (!IsFile(view.File)) {
    // Path is kept, so the field still shows the path that was not found.
    view.kind = TContentImageView::Kind::NotFound;
    return view;
  }
  view.CanChangeOrDelete = true;
  // Only ".swf" counts as a movie; ".png" and every other file is shown as a picture, and FileName
  // is set for movies alone.
  if (EndsWith(src, ".swf")) {
    view.kind = TContentImageView::Kind::Movie;
    view.FileName = view.File.filename().string();
  } else {
    view.kind = TContentImageView::Kind::Picture;
  }
  return view;
}

// ---------------------------------------------------------------------------
// Image grids

bool ImageGridsOn(const TProject& project) { return IsOn(project.GetAttribute("/template/showhint", "value")); }

bool ToggleImageGrids(TProject& project) {
  project.SetAttribute("/template/showhint", "value", OnOff(!ImageGridsOn(project)));
  // The state is read back after writing, so the caller gets what the document now holds.
  return ImageGridsOn(project);
}

}  // namespace trelvo
