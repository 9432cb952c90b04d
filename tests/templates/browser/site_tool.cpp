/*
 * Makes a site from a template variant and publishes it, as the wizard and the Publish command do.
 * MakeSite copies the variant into the working folder, points the project's three hooks at the
 * Site's own fields and settings, then loads the document. Run makes the site, lets the caller's
 * fill change it, then publishes into the target folder. The hooks capture the Site by reference,
 * so the Site must outlive any use of the project.
 */
#include "site_tool.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "core/preview/host_page.h"
#include "core/publish/publish_folder.h"
#include "core/templates/template_library.h"

namespace sitetool {

void MakeSite(Site& site, const fs::path& app, const fs::path& variant, const fs::path& work) {
  site.app = app;
  site.work = work;
  fs::create_directories(site.work);
  trelvo::CopyTemplate(variant, site.work, trelvo::DefaultPageInput());

  site.settings.PlayWithWebPlayer = true;
  trelvo::TProject& project = site.project;
  project.Hooks.LoadHtmlData = [&site](pugi::xml_node htmldata) {
    trelvo::LoadHtmlData(site.fields, site.project, htmldata);
  };
  project.Hooks.BuildHtmlData = [&site](pugi::xml_node root) { trelvo::BuildHtmlData(site.fields, site.project, root); };
  project.Hooks.WriteHostPage = [&site](const fs::path& folder, bool publish) {
    trelvo::WriteHostPage(folder,
                          site.fields.ToHostPageInput(site.project, publish, site.settings.PlayWithWebPlayer),
                          site.work);
  };
  project.DocPath = site.work / "index.xml";
  if (!project.Load()) throw std::runtime_error("Error in opening XML file " + project.DocPath.string());
  // A document element without a version attribute marks the site as a legacy template.
  project.LegacyTemplate = !project.Doc.document_element().attribute("version");
}

// Needs exactly five arguments. The target folder is created before fill runs, and an exception
// from making, filling or publishing becomes exit code 1.
int Run(int argc, char** argv, const std::function<void(Site&)>& fill) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <application folder> <variant folder> <working folder> <target folder>\n", argv[0]);
    return 2;
  }
  try {
    Site site;
    MakeSite(site, fs::u8path(argv[1]), fs::u8path(argv[2]), fs::u8path(argv[3]));
    const fs::path target = fs::u8path(argv[4]);
    fs::create_directories(target);

    fill(site);

    trelvo::PublishRequest request;
    request.Target = target;
    request.AppDir = site.app;
    request.PageBackgroundImage = site.fields.BGImage;
    trelvo::PublishSite(site.project, site.settings, request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace sitetool
