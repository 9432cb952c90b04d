#include "site_tool.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "core/preview/host_page.h"
#include "core/publish/publish_folder.h"
#include "core/templates/template_library.h"

namespace sitetool {

int Run(int argc, char** argv, const std::function<void(Site&)>& fill) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <application folder> <variant folder> <working folder> <target folder>\n", argv[0]);
    return 2;
  }
  try {
    Site site;
    site.app = fs::u8path(argv[1]);
    const fs::path variant = fs::u8path(argv[2]);
    site.work = fs::u8path(argv[3]);
    const fs::path target = fs::u8path(argv[4]);
    fs::create_directories(site.work);
    fs::create_directories(target);
    trelvo::CopyTemplate(variant, site.work, trelvo::DefaultPageInput());

    site.settings.PlayWithWebPlayer = true;
    trelvo::TProject& project = site.project;
    project.Hooks.LoadHtmlData = [&](pugi::xml_node htmldata) { trelvo::LoadHtmlData(site.fields, project, htmldata); };
    project.Hooks.BuildHtmlData = [&](pugi::xml_node root) { trelvo::BuildHtmlData(site.fields, project, root); };
    project.Hooks.WriteHostPage = [&](const fs::path& folder, bool publish) {
      trelvo::WriteHostPage(folder, site.fields.ToHostPageInput(project, publish, site.settings.PlayWithWebPlayer),
                            site.work);
    };
    project.DocPath = site.work / "index.xml";
    if (!project.Load()) throw std::runtime_error("Error in opening XML file " + project.DocPath.string());
    project.LegacyTemplate = !project.Doc.document_element().attribute("version");

    fill(site);

    trelvo::PublishRequest request;
    request.Target = target;
    request.AppDir = site.app;
    request.PageBackgroundImage = site.fields.BGImage;
    trelvo::PublishSite(project, site.settings, request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sitetool
