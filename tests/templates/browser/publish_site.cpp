// Makes a new site from a template variant in a working folder, as the
// new-site wizard does, and publishes it into a folder, as File > Publish
// does with "Play Flash with the built-in web player" on: the published page
// loads the player from the "ruffle" folder copied beside it.
//
//   trelvo_publish_site <application folder> <variant folder> <working folder> <target folder>
#include <cstdio>
#include <exception>
#include <string>

#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/preview/host_page.h"
#include "core/publish/publish_folder.h"
#include "core/settings/app_settings.h"
#include "core/templates/template_library.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <application folder> <variant folder> <working folder> <target folder>\n", argv[0]);
    return 2;
  }
  try {
    namespace fs = trelvo::fs;
    const fs::path app = fs::u8path(argv[1]), variant = fs::u8path(argv[2]);
    const fs::path work = fs::u8path(argv[3]), target = fs::u8path(argv[4]);
    fs::create_directories(work);
    fs::create_directories(target);
    trelvo::CopyTemplate(variant, work, trelvo::DefaultPageInput());

    trelvo::TAppSettings settings;
    settings.PlayWithWebPlayer = true;
    trelvo::TProject project;
    trelvo::THtmlPageFields fields;
    project.Hooks.LoadHtmlData = [&](pugi::xml_node htmldata) { trelvo::LoadHtmlData(fields, project, htmldata); };
    project.Hooks.BuildHtmlData = [&](pugi::xml_node root) { trelvo::BuildHtmlData(fields, project, root); };
    project.Hooks.WriteHostPage = [&](const fs::path& folder, bool publish) {
      trelvo::WriteHostPage(folder, fields.ToHostPageInput(project, publish, settings.PlayWithWebPlayer), work);
    };
    project.DocPath = work / "index.xml";
    if (!project.Load()) {
      std::fprintf(stderr, "Error in opening XML file %s\n", project.DocPath.string().c_str());
      return 1;
    }
    project.LegacyTemplate = !project.Doc.document_element().attribute("version");

    trelvo::PublishRequest request;
    request.Target = target;
    request.AppDir = app;
    request.PageBackgroundImage = fields.BGImage;
    trelvo::PublishSite(project, settings, request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
