#include "core/publish/publish_folder.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/common/helpers.h"
#include "core/design/html_page.h"
#include "core/design/site_images.h"
#include "core/document/project.h"
#include "core/preview/host_page.h"
#include "core/preview/web_player.h"
#include "core/projectfiles/project_files.h"
#include "core/publish/html_version.h"
#include "core/publish/site_copy.h"
#include "core/settings/app_settings.h"
#include "core/settings/text_tables.h"

namespace trelvo {

namespace {

// The content images of one kind of content item, found in one pass: for
// each key, the "src" of the first "img" of the first item (in document order)
// with that key that has an "img" child, as the query
// "/template/<content>/item[<key>]/img" selects it. An item without an
// attribute of the key has no key.
std::map<std::string, std::string> ContentImages(const pugi::xml_document& doc, const char* content,
                                                 const std::function<bool(pugi::xml_node, std::string&)>& key) {
  std::map<std::string, std::string> images;
  std::string k;
  for (const pugi::xml_node& root : doc.children("template")) {
    for (const pugi::xml_node& block : root.children(content)) {
      for (const pugi::xml_node& item : block.children("item")) {
        const pugi::xml_node img = item.child("img");
        if (img && key(item, k)) images.emplace(k, img.attribute("src").value());
      }
    }
  }
  return images;
}

// Restores the document's path when the save is over, however it ends.
class DocPathSwap {
 public:
  DocPathSwap(TProject& project, const fs::path& path) : project_(project), saved_(project.DocPath) {
    project_.DocPath = path;
  }
  ~DocPathSwap() { project_.DocPath = saved_; }
  DocPathSwap(const DocPathSwap&) = delete;
  DocPathSwap& operator=(const DocPathSwap&) = delete;

 private:
  TProject& project_;
  fs::path saved_;
};

// Takes the root's child elements of one name out of the document while it
// lives, and puts them back at their places when it goes, however the save in
// between ends.
class ElementsLeftOut {
 public:
  ElementsLeftOut(pugi::xml_document& doc, const char* name) : root_(doc.document_element()) {
    std::size_t index = 0;
    for (pugi::xml_node child = root_.first_child(); child;) {
      const pugi::xml_node next = child.next_sibling();
      if (child.type() == pugi::node_element && std::string_view(child.name()) == name) {
        left_.push_back({index, held_.append_copy(child)});
        root_.remove_child(child);
      } else {
        ++index;
      }
      child = next;
    }
  }
  ~ElementsLeftOut() {
    // Back in document order: each index counts the children before it, the
    // ones put back already included.
    for (const auto& [index, copy] : left_) {
      pugi::xml_node at = root_.first_child();
      for (std::size_t i = 0; at && i < index; ++i) at = at.next_sibling();
      if (at)
        root_.insert_copy_before(copy, at);
      else
        root_.append_copy(copy);
    }
  }
  ElementsLeftOut(const ElementsLeftOut&) = delete;
  ElementsLeftOut& operator=(const ElementsLeftOut&) = delete;

 private:
  pugi::xml_node root_;
  pugi::xml_document held_;
  std::vector<std::pair<std::size_t, pugi::xml_node>> left_;
};

// Gives the image grid switch back its value when the publish save is over.
class ShowHintKept {
 public:
  explicit ShowHintKept(TProject& project)
      : project_(project),
        had_(static_cast<bool>(project.SelectNode("/template/showhint").attribute("value"))),
        value_(project.GetAttribute("/template/showhint", "value")) {}
  ~ShowHintKept() {
    if (had_) project_.SetAttribute("/template/showhint", "value", value_);
  }
  ShowHintKept(const ShowHintKept&) = delete;
  ShowHintKept& operator=(const ShowHintKept&) = delete;

 private:
  TProject& project_;
  bool had_;
  std::string value_;
};

// Resolves links as far as the path exists.
fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec) resolved = absolute.lexically_normal();
  // "/a/b/" and "/a/b" name the same folder.
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
  return resolved;
}

}  // namespace

fs::path StartPublishFolder(std::string_view lastPublishFolder) {
  std::string folder(lastPublishFolder);
  if (folder.empty()) return {};
  if (folder.size() > 3 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const fs::path path = fs::u8path(folder);
  std::error_code ec;
  return fs::is_directory(path, ec) ? path : fs::path();
}

fs::path OwnPublishFolder(const fs::path& home, std::string_view projectFile, std::string_view fallbackName) {
  std::string name = projectFile.empty() ? std::string() : fs::u8path(projectFile).stem().string();
  for (char& c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  name = Trim(name);
  if (name.empty() || name == "." || name == "..") name = std::string(fallbackName);
  return home / kSitesFolder / fs::u8path(name);
}

bool IsPublishedSite(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(folder / kHostPageName, ec)) return false;
  pugi::xml_document doc;
  return doc.load_file((folder / "index.xml").c_str()) && std::string_view(doc.document_element().name()) == "template";
}

PublishTarget CheckPublishTarget(const fs::path& target, const fs::path& workDir) {
  const fs::path t = Resolved(target);
  const fs::path w = Resolved(workDir);
  if (t == w || IsBelow(t, w) || IsBelow(w, t)) return PublishTarget::WorkingFolder;
  std::error_code ec;
  if (fs::is_empty(target, ec) || ec || IsPublishedSite(target)) return PublishTarget::Usable;
  return PublishTarget::ForeignFiles;
}

fs::path PublishDialogStart(std::string_view lastPublishFolder, const fs::path& home, const fs::path& workDir) {
  const fs::path last = StartPublishFolder(lastPublishFolder);
  if (last.empty() || Resolved(last) == Resolved(home)) return {};
  return CheckPublishTarget(last, workDir) == PublishTarget::Usable ? last : fs::path();
}

std::vector<std::string> PublishedReferences(const pugi::xml_document& doc, std::string_view pageBackgroundImage) {
  std::vector<std::string> refs;
  auto add = [&refs](std::string_view value) {
    if (!value.empty()) refs.emplace_back(value);
  };
  auto addAll = [&](const char* query) {
    for (const pugi::xpath_node& node : doc.select_nodes(query)) add(node.node().attribute("src").value());
  };
  // Content images of the menu items of type "content" that have an id.
  // The pid is a key part of a sub item only where its content item has one.
  const auto mainKey = [](pugi::xml_node item, std::string& key) {
    const pugi::xml_attribute id = item.attribute("id");
    key = id.value();
    return static_cast<bool>(id);
  };
  const auto subKey = [](pugi::xml_node item, std::string& key) {
    const pugi::xml_attribute id = item.attribute("id");
    const pugi::xml_attribute pid = item.attribute("pid");
    key = std::string(id.value()) + '\0' + pid.value();
    return id && pid;
  };
  const std::map<std::string, std::string> mainImages = ContentImages(doc, "maincontent", mainKey);
  const std::map<std::string, std::string> subImages = ContentImages(doc, "subcontent", subKey);
  auto addContentImages = [&](const char* menuQuery, const std::map<std::string, std::string>& images, bool sub) {
    for (const pugi::xpath_node& item : doc.select_nodes(menuQuery)) {
      const pugi::xml_attribute id = item.node().attribute("id");
      if (!id) continue;
      std::string key = id.value();
      if (sub) key += std::string(1, '\0') + item.node().attribute("pid").value();
      if (const auto found = images.find(key); found != images.end()) add(found->second);
    }
  };

  addAll("/template/main/img");
  addAll("/template/main/bgm");
  addAll("/template/mainmenu/item[@type='external']");
  addContentImages("/template/mainmenu/item[@type='content']", mainImages, false);
  addAll("/template/submenu/item[@type='external']");
  addContentImages("/template/submenu/item[@type='content']", subImages, true);
  add(pageBackgroundImage);
  return refs;
}

std::vector<std::string> CopyReferencedFiles(SiteCopier& copier, const fs::path& workDir,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm) {
  std::vector<std::string> copied;
  for (const std::string& ref : PublishedReferences(doc, pageBackgroundImage)) {
    // A document names files of its own folder only: nothing is read from
    // or written to a place outside the two folders.
    const std::string relative = FileInFolder(fs::path(), ToSlashes(ref)).generic_string();
    if (relative.empty()) continue;
    if (copier.CopyFile(workDir / relative, relative)) copied.push_back(ref);
  }

  const std::string content = kContentFolder;
  std::error_code ec;
  if (contactForm)
    copier.CopyTree(workDir / content / kContactContentFolder, content + "/" + kContactContentFolder);
  for (const char* module : kModuleContentFolders) {
    if (fs::is_directory(workDir / content / module, ec))
      copier.CopyTree(workDir / content / module, content + "/" + module);
  }
  return copied;
}

std::vector<std::string> CopyReferencedFiles(const fs::path& workDir, const fs::path& target,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm) {
  SiteCopier copier(target);
  return CopyReferencedFiles(copier, workDir, doc, pageBackgroundImage, contactForm);
}

std::string AutorunInfText() { return "[autorun]\r\nOPEN=autorun.exe \"index.html\"\r\n"; }

PublishResult WritePublishedSite(TProject& project, const TAppSettings& settings, const PublishRequest& request) {
  const fs::path& target = request.Target;
  const fs::path workDir = project.DocPath.parent_path();
  PublishResult result;
  result.Page = target / kHostPageName;
  SiteCopier copier(target);

  // 1. and 2.
  copier.MakeFolder(kContentFolder);
  copier.CopyFile(workDir / "index.swf", "index.swf");

  // 3.
  CopyReferencedFiles(copier, workDir, project.Doc, request.PageBackgroundImage, request.ContactForm);

  // 4. The page of a published site plays the movie with the player beside it.
  const bool webPlayer = settings.PlayWithWebPlayer;
  WriteDefaultPage(result.Page, PublishedDefaultPageInput(project, webPlayer));
  if (webPlayer) copier.CopyTree(request.AppDir / kWebPlayerFolder, kWebPlayerFolder);

  // 5. The working document keeps what the published one leaves out.
  {
    const ShowHintKept showHint(project);
    const ElementsLeftOut contactSettings(project.Doc, "contactformsetting");
    const DocPathSwap swap(project, target / "index.xml");
    project.Save(true);
  }

  // 6. The version is built from the document as the movie reads it.
  if (settings.PublishHtmlVersion) {
    HtmlVersionOptions options;
    options.Language = request.Language;
    options.SiteAddress = request.SiteAddress;
    const HtmlVersion version = BuildHtmlVersion(project.Doc, options);
    WriteHtmlVersion(copier, version);
    if (!version.HomeFragment.empty()) {
      std::ifstream in(result.Page, std::ios::binary);
      std::ostringstream page;
      page << in.rdbuf();
      if (!in) throw std::runtime_error("Cannot read file " + result.Page.string());
      ReplaceFileContents(result.Page, WithObjectFallback(page.str(), version.HomeFragment, webPlayer));
    }
  }
  result.NotWritten = copier.NotWritten();
  return result;
}

PublishResult PublishSite(TProject& project, TAppSettings& settings, const PublishRequest& request) {
  const fs::path& target = request.Target;
  settings.LastPublishFolder = target.string();
  PublishResult result = WritePublishedSite(project, settings, request);

  if (request.Autorun) {
    std::error_code ec;
    const fs::path launcher = request.AppDir / kAutorunLauncher;
    if (fs::is_regular_file(launcher, ec)) {
      SiteCopier copier(target);
      copier.CopyFile(launcher, kAutorunLauncher);
      for (const std::string& file : copier.NotWritten()) result.NotWritten.push_back(file);
    } else {
      result.LauncherMissing = true;
    }
    ReplaceFileContents(target / kAutorunInf, AutorunInfText());
  }
  return result;
}

PublishResult StageSite(TProject& project, const TAppSettings& settings, const PublishRequest& request) {
  const fs::path& folder = request.Target;
  std::error_code ec;
  // The folder is emptied below: a link there would lead the emptying
  // elsewhere, so it goes itself.
  if (fs::is_symlink(folder, ec)) fs::remove(folder, ec);
  if (!EmptyFolder(folder, false) || (fs::create_directories(folder, ec), !fs::is_directory(folder, ec)))
    throw std::runtime_error("Cannot write folder " + folder.string());
  return WritePublishedSite(project, settings, request);
}

std::string NotWrittenMessage(const TextTables& texts, const fs::path& folder,
                              const std::vector<std::string>& notWritten) {
  constexpr std::size_t kListed = 20;
  std::string list;
  for (std::size_t i = 0; i < notWritten.size() && i < kListed; ++i) list += "\n" + notWritten[i];
  if (notWritten.size() > kListed)
    list += "\n" + FormatText(texts.Message(msg::kMoreNotWritten), {std::to_string(notWritten.size() - kListed)});
  return FormatText(texts.Message(msg::kNotWritten), {folder.string(), list});
}

}  // namespace trelvo
