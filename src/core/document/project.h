// The site document "index.xml" and the operations through which the program
// reads and changes it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/design/fonts.h"
#include "core/design/site_objects.h"
#include "core/modules/contact_form_setting.h"

namespace trelvo {

namespace fs = std::filesystem;

// Item kinds: the values of a menu item's "type" attribute.
namespace kind {
inline constexpr const char* kContent = "content";
inline constexpr const char* kLink = "link";
inline constexpr const char* kExternal = "external";
inline constexpr const char* kEmpty = "empty";
inline constexpr const char* kNull = "null";
}  // namespace kind

// The exact `src` values of "external" items that show one of the built-in
// module movies instead of a file of their own.
namespace module_movie {
inline constexpr const char* kGallery = "zqcontent/zqprogallery/gallery.swf";
inline constexpr const char* kVideo = "zqcontent/zqprovideo/video.swf";
inline constexpr const char* kShopCart = "zqcontent/zqproshopcart/shop.swf";
inline constexpr const char* kMusic = "zqcontent/zqpromusic/music.swf";
}  // namespace module_movie

// A sub content item.
struct TSMCItem {
  std::string id, pid;
  std::string imgSrc, imgId;
  std::string text, textId;
};

// A sub menu item.
struct TSMItem {
  std::string id, pid, type, src, target;
  std::string caption;
  TSMCItem content;
};

// One node of the menu tree: "Main Info" (Data -1), a main item or a sub item.
struct MenuNode {
  std::string Caption;
  int Data = 0;
  std::vector<MenuNode> Children;
};

struct MenuTree {
  std::vector<MenuNode> Nodes;  // first level, "Main Info" first
  int MainItemCount = 0;
};

// Which item a tree node stands for.
struct ItemRef {
  enum class Level { MainInfo, Main, Sub };
  Level level = Level::MainInfo;
  int id = -1;   // the node's data
  int pid = 0;   // for a sub item, its parent's id
  static ItemRef MainInfo() { return {}; }
  static ItemRef MainItem(int id) { return {Level::Main, id, 0}; }
  static ItemRef SubItem(int pid, int id) { return {Level::Sub, id, pid}; }
  bool operator==(const ItemRef&) const = default;
};

// The content editor's text and the item it belongs to. The editor keeps the
// text of the item shown last, also while "Main Info" is selected.
struct EditedText {
  ItemRef item;
  std::string text;
};

// Calls into the parts of the program that own sub-trees of the document or
// the windows around it. An unset hook does nothing.
struct ProjectHooks {
  // Fills the HTML page fields from the "htmldata" element (called during Load).
  // Without this hook the document keeps the element aside and writes it back
  // unchanged (see TProject::HeldHtmlData).
  std::function<void(pugi::xml_node htmldata)> LoadHtmlData;
  // Writes the text styles into "/template/style/font" (called during Save).
  std::function<void()> WriteFonts;
  // Appends a new "htmldata" element under the root (called during Save). It
  // replaces the element held aside at Load, if any.
  std::function<void(pugi::xml_node root)> BuildHtmlData;
  // Writes the host page "index.html" into the given folder (called during Save).
  std::function<void(const fs::path& folder, bool publish)> WriteHostPage;
  // The item whose page text the content editor holds and the editor's whole
  // text; none while the editor holds no item's text (StoreEditorText).
  std::function<std::optional<EditedText>()> EditorText;
  // The template's original document has siteimages / the project's has them.
  std::function<void(bool originalHasSiteImages, bool projectHasSiteImages)> SiteImagesFlags;
  // Shows no content image (ClearContentImage).
  std::function<void()> ShowNoContentImage;
};

// Caption text encoding: "<" -> "&lt;", ">" -> "&gt;" and back.
std::string EncodeCaption(const std::string& caption);
std::string DecodeCaption(const std::string& stored);

class TProject {
 public:
  static constexpr int MaxSubItems = 8;
  static constexpr int kTemporaryId = 99;

  explicit TProject(const TFontSettings& defaultFonts = TFontSettings());

  pugi::xml_document Doc;
  fs::path DocPath;
  std::string ProjectFile;
  bool Loaded = false;
  bool Modified = false;
  bool AutoRefresh = false;
  bool LegacyTemplate = false;
  TFontSettings ProjectFonts;
  std::string TemplatePath;
  std::string PageWidth = "100%";
  std::string PageHeight = "100%";

  // The template's image slots and the flags of the two documents; filled by
  // LoadTemplateOriginal (the flags) and ReadSiteObjects.
  TSiteObjects SiteObjects;
  // The contact form's settings: off and empty until the contact form
  // commands read them from the document.
  TContactFormSetting ContactFormSetting;

  // templates/pro of the application folder, for LoadTemplateOriginal.
  fs::path TemplatesDir;
  // The data folder's template library, which holds the templates installed
  // while the application folder could not be written; searched first.
  fs::path UserTemplatesDir;
  // The installed template's folder: UserTemplatesDir/id when that is a
  // folder, TemplatesDir/id otherwise.
  fs::path InstalledTemplateFolder(const std::string& id) const;
  ProjectHooks Hooks;
  // The node selected in the menu tree; none before the first selection.
  std::optional<ItemRef> Selected;

  // ---- path-addressed operations (XPath 1.0 on Doc) ----
  std::string GetAttribute(const std::string& path, const std::string& name) const;
  void SetAttribute(const std::string& path, const std::string& name, const std::string& value);
  static void AddAttribute(pugi::xml_node node, const std::string& name, const std::string& value);
  void AddAttribute(const std::string& path, const std::string& name, const std::string& value);
  std::string GetNodeText(const std::string& path) const;
  int CountNodes(const std::string& path) const;
  void AddElement(const std::string& parentPath, const std::string& name);
  void AddIndent(const std::string& parentPath, int level, bool lineBreak);
  void RemoveChild(const std::string& parentPath, const std::string& childPath);
  // Makes the text the whole text of the element "name" under parentPath
  // (with attr = attrValue when attr is not empty), as one CDATA section that
  // replaces the element's CDATA sections and plain text; an element without
  // text gets the section. attrValue never becomes part of the expression.
  void SetCDataText(const std::string& parentPath, const std::string& name, const std::string& attr,
                    const std::string& attrValue, const std::string& text);
  void AppendCData(const std::string& path, const std::string& text);
  static void ReplaceCDataChild(pugi::xml_node node, const std::string& name, const std::string& id,
                                const std::string& text);
  static pugi::xml_node AddChildElement(pugi::xml_node node, const std::string& name, const std::string& id,
                                        const std::string& src);

  // The first node a path selects (empty when nothing is loaded or nothing matches).
  pugi::xml_node SelectNode(const std::string& path) const;

  // ---- items ----
  // XPath of a menu item / content item (built from integers only).
  static std::string MenuItemPath(const ItemRef& item);
  static std::string ContentItemPath(const ItemRef& item);

  std::string GetItemType() const;
  void SetItemType(const std::string& kind);
  void GetItemLink(std::string& src, std::string& target) const;
  void SetItemLink(const TSMItem& item);
  std::string GetItemFile() const;
  void SetItemFile(const std::string& src);
  void SetItemCaption(const ItemRef& node, const std::string& caption);
  // The decoded caption of the node's menu item.
  std::string GetItemCaption(const ItemRef& node) const;
  std::string GetContentText() const;
  std::string GetContentText(const ItemRef& node) const;
  void SetContentText(const std::string& text, const std::optional<ItemRef>& node);
  std::string GetContentImage() const;
  void SetContentImage(const std::string& src);
  void ClearContentImage();
  // Deletes the content image of the node's page from the document folder
  // (never a file outside it), empties its src and shows no content image.
  void ClearContentImage(const ItemRef& node);
  // The places that name a file of the document folder: every "src" of the
  // document that names it (letter case aside, "\\" as "/"), and whether the
  // page settings' background image does. A file is deleted only when none
  // is left.
  struct FileReferences {
    std::vector<pugi::xpath_node> Srcs;  // the attribute and its element
    bool PageBackground = false;
    bool Empty() const { return Srcs.empty() && !PageBackground; }
  };
  FileReferences ReferencesTo(const fs::path& file) const;
  // The caption is given as the user typed it and stored encoded.
  void AddSubMenuItem(const TSMItem& item);
  void AddSubContentItem(const TSMCItem& item);
  void AddMainContentItem(const std::string& id, const std::string& text);
  // Deletes the sub item `node` and renumbers its following siblings in the
  // document and in the tree (the tree is not rebuilt).
  void DeleteSubItem(MenuTree& tree, const ItemRef& node);
  void RenumberMainItem(int from, int to);
  void RenumberSubItem(int pid, int from, int to);
  MenuTree BuildMenuTree(const std::string& mainInfoCaption) const;
  int SubItemCount(int pid) const;

  // ---- document and project ----
  // Parses DocPath. False (and Loaded false) when the file is unreadable or malformed.
  bool Load();
  // Reads templates/pro/<id>/original/index.xml and notes in SiteObjects
  // whether it and the project's document have siteimages; false (and the
  // template not new-style) when it cannot be read.
  bool LoadTemplateOriginal();
  // Writes the document to DocPath (and the host page). Throws std::runtime_error
  // when the file cannot be written.
  void Save(bool publish);
  void SaveIfOpen(bool publish);
  bool IsSaved() const { return !Modified; }
  void MarkModified() { Modified = true; }
  void ClearModified() { Modified = false; }
  // Writes the content editor's text into the item it belongs to (not the
  // selected one: "Main Info" can be selected while the editor holds an item).
  void StoreEditorText();

  // The "htmldata" element as loaded, while the document holds it aside
  // because no LoadHtmlData hook took it over; an empty node otherwise. Save
  // writes it back unless a BuildHtmlData hook builds a new one.
  pugi::xml_node HeldHtmlData() const;
  // The page background image ("src" of HTMLBGImage) of the held "htmldata";
  // none when no element is held, and the HTML page fields are the source.
  std::optional<std::string> HeldPageBackgroundImage() const;

 private:
  pugi::xpath_node_set Select(const std::string& path) const;
  bool HasBom_ = false;  // the loaded file began with a UTF-8 byte order mark
  pugi::xml_document HeldHtmlData_;  // its only child: the held "htmldata"
  std::string HeldHtmlDataIndent_;   // the blank text that stood before it
};

}  // namespace trelvo
