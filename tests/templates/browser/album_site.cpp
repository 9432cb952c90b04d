// Makes a new site from a template variant in a working folder, as the
// new-site wizard does, gives its main item 4 a photo album the way the photo
// album window does (the module folder from the application folder, the
// photos imported into it, gallery.xml written, the album linked to the item)
// and publishes the site into a folder with the built-in web player.
//
//   trelvo_album_site <application folder> <variant folder> <working folder> <target folder>
//
// The album: seascape.jpg with a link opened in a new window, lighthouse.jpg
// without a link, seascape.jpg again (stored as seascape001.jpg) with the
// target "_top", all from the site's own pictures.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/modules/gallery.h"
#include "core/modules/modules.h"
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

    // The album window's work: provisioning, loading, imports, the size
    // check, the file and the link.
    const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::Gallery);
    trelvo::ProvisionModuleFolder(work, app, module);
    const fs::path xml = trelvo::ModuleFolder(work, module) / module.XmlName;
    pugi::xml_document doc;
    if (!trelvo::LoadModuleXml(doc, xml)) {
      std::fprintf(stderr, "Error in opening XML file %s\n", xml.string().c_str());
      return 1;
    }
    std::vector<trelvo::TProGalleryItem> photos;
    for (const char* name : {"seascape.jpg", "lighthouse.jpg", "seascape.jpg"}) {
      const std::string stored = trelvo::CopyIntoModuleFolder(work / "zqcontent" / name, trelvo::ModuleMediaFolder(work, module),
                                                              [](const std::string&) { return false; });
      photos.push_back(trelvo::NewGalleryItem(stored));
    }
    photos[0].desc = "Seascape at dawn & the <b>old</b> pier";
    photos[0].link = "http://photos.example.com/seascape";
    photos[1].desc = "The lighthouse";
    photos[1].target = "_self";
    photos[2].link = "http://photos.example.com/again";
    photos[2].target = "_top";
    const trelvo::TModuleArea area = trelvo::ContentMovieArea(project);
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {trelvo::DefaultModuleSide(area.Width), trelvo::DefaultModuleSide(area.Height)}, area);
    trelvo::WriteGallery(doc, std::to_string(size.Width), std::to_string(size.Height), photos);
    trelvo::SaveModuleXml(doc, xml);
    trelvo::LinkModuleToMenu(project, module.MoviePath, trelvo::ItemRef::MainItem(4));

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
