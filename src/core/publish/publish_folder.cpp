#include "core/publish/publish_folder.h"

#include <stdexcept>
#include <system_error>

#include "core/common/helpers.h"
#include "core/design/html_page.h"
#include "core/design/site_images.h"
#include "core/document/project.h"
#include "core/preview/host_page.h"
#include "core/preview/web_player.h"
#include "core/projectfiles/project_files.h"
#include "core/settings/app_settings.h"

namespace trelvo {

namespace {

// The "src" of the first element the query selects; the variables "id" and
// "pid" carry the item's attributes, so that their values never become part
// of the expression.
std::string ContentImageSrc(const pugi::xml_document& doc, const char* query, const std::string& id,
                            const std::string& pid) {
  pugi::xpath_variable_set vars;
  vars.set("id", id.c_str());
  vars.set("pid", pid.c_str());
  const pugi::xpath_query compiled(query, &vars);
  return doc.select_node(compiled).node().attribute("src").value();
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

}  // namespace

fs::path StartPublishFolder(std::string_view lastPublishFolder) {
  std::string folder(lastPublishFolder);
  if (folder.empty()) return {};
  if (folder.size() > 3 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const fs::path path = fs::u8path(folder);
  std::error_code ec;
  return fs::is_directory(path, ec) ? path : fs::path();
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
  auto addContentImages = [&](const char* menuQuery, const char* contentQuery) {
    for (const pugi::xpath_node& item : doc.select_nodes(menuQuery)) {
      const pugi::xml_attribute id = item.node().attribute("id");
      if (!id) continue;
      add(ContentImageSrc(doc, contentQuery, id.value(), item.node().attribute("pid").value()));
    }
  };

  addAll("/template/main/img");
  addAll("/template/main/bgm");
  addAll("/template/mainmenu/item[@type='external']");
  addContentImages("/template/mainmenu/item[@type='content']", "/template/maincontent/item[@id=$id]/img");
  addAll("/template/submenu/item[@type='external']");
  addContentImages("/template/submenu/item[@type='content']",
                   "/template/subcontent/item[@id=$id and @pid=$pid]/img");
  add(pageBackgroundImage);
  return refs;
}

std::vector<std::string> CopyReferencedFiles(const fs::path& workDir, const fs::path& target,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm) {
  std::vector<std::string> copied;
  for (const std::string& ref : PublishedReferences(doc, pageBackgroundImage)) {
    // A document names files of its own folder only: nothing is read from
    // or written to a place outside the two folders.
    const fs::path source = FileInFolder(workDir, ToSlashes(ref));
    const fs::path destination = FileInFolder(target, ToSlashes(ref));
    if (source.empty() || destination.empty()) continue;
    if (CopyFileOverwrite(source, destination)) copied.push_back(ref);
  }

  const fs::path content = fs::path(kContentFolder);
  std::error_code ec;
  if (contactForm) CopyFolderTree(workDir / content / kContactContentFolder, target / content / kContactContentFolder);
  for (const char* module : kModuleContentFolders) {
    if (fs::is_directory(workDir / content / module, ec))
      CopyFolderTree(workDir / content / module, target / content / module);
  }
  return copied;
}

std::string AutorunInfText() { return "[autorun]\r\nOPEN=autorun.exe \"index.html\"\r\n"; }

PublishResult PublishSite(TProject& project, TAppSettings& settings, const PublishRequest& request) {
  const fs::path& target = request.Target;
  const fs::path workDir = project.DocPath.parent_path();
  PublishResult result;
  result.Page = target / kHostPageName;
  std::error_code ec;

  // 1. to 3.
  fs::create_directory(target / kContentFolder, ec);
  CopyFileOverwrite(workDir / "index.swf", target / "index.swf");
  settings.LastPublishFolder = target.string();

  // 4.
  CopyReferencedFiles(workDir, target, project.Doc, request.PageBackgroundImage, request.ContactForm);

  // 5. The page of a published site plays the movie with the player beside it.
  const bool webPlayer = settings.PlayWithWebPlayer;
  WriteDefaultPage(result.Page, PublishedDefaultPageInput(project, webPlayer));
  if (webPlayer) CopyFolderTree(request.AppDir / kWebPlayerFolder, target / kWebPlayerFolder);

  // 6. The published document never shows the image grids; the open one keeps
  //    its setting.
  const bool hadShowHint = static_cast<bool>(project.SelectNode("/template/showhint").attribute("value"));
  const std::string showHint = project.GetAttribute("/template/showhint", "value");
  {
    DocPathSwap swap(project, target / "index.xml");
    try {
      project.Save(true);
    } catch (...) {
      if (hadShowHint) project.SetAttribute("/template/showhint", "value", showHint);
      throw;
    }
  }
  if (hadShowHint) project.SetAttribute("/template/showhint", "value", showHint);

  // 7.
  if (request.Autorun) {
    const fs::path launcher = request.AppDir / kAutorunLauncher;
    if (fs::is_regular_file(launcher, ec)) {
      CopyFileOverwrite(launcher, target / kAutorunLauncher);
    } else {
      result.LauncherMissing = true;
    }
    ReplaceFileContents(target / kAutorunInf, AutorunInfText());
  }
  return result;
}

}  // namespace trelvo
