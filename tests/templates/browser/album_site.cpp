// Makes a new site from a template variant, gives its main item 4 a photo
// album the way the photo album window does (the module folder from the
// application folder, the photos imported into it, gallery.xml written, the
// album linked to the item) and publishes the site with the built-in web
// player.
//
//   trelvo_album_site <application folder> <variant folder> <working folder> <target folder>
//
// The album: seascape.jpg with a link opened in a new window, lighthouse.jpg
// without a link, seascape.jpg again (stored as seascape001.jpg) with the
// target "_top" and a copy of lighthouse.jpg named 6" pizza #1.jpg, all from
// the site's own pictures. The site's logo becomes a copy named
// café "menu" #1.jpg: names that only load when their addresses are encoded.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/gallery.h"
#include "core/modules/modules.h"
#include "site_tool.h"

int main(int argc, char** argv) {
  return sitetool::Run(argc, argv, [](sitetool::Site& site) {
    const trelvo::fs::path& work = site.work;
    // The album window's work: provisioning, loading, imports, the size
    // check, the file and the link.
    const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::Gallery);
    trelvo::ProvisionModuleFolder(work, site.app, module);
    const trelvo::fs::path xml = trelvo::ModuleFolder(work, module) / module.XmlName;
    pugi::xml_document doc;
    if (!trelvo::LoadModuleXml(doc, xml)) throw std::runtime_error("Error in opening XML file " + xml.string());
    const trelvo::fs::path camera = work.parent_path() / "camera";
    trelvo::fs::create_directories(camera);
    trelvo::fs::copy_file(work / "zqcontent" / "lighthouse.jpg", camera / trelvo::fs::u8path("6\" pizza #1.jpg"),
                          trelvo::fs::copy_options::overwrite_existing);
    std::vector<trelvo::TProGalleryItem> photos;
    for (const trelvo::fs::path& file : {work / "zqcontent" / "seascape.jpg", work / "zqcontent" / "lighthouse.jpg",
                                         work / "zqcontent" / "seascape.jpg", camera / trelvo::fs::u8path("6\" pizza #1.jpg")}) {
      const std::string stored = trelvo::CopyIntoModuleFolder(file, trelvo::ModuleMediaFolder(work, module),
                                                              [](const std::string&) { return false; });
      photos.push_back(trelvo::NewGalleryItem(stored));
    }
    photos[0].desc = "Seascape at dawn & the <b>old</b> pier";
    photos[0].link = "http://photos.example.com/seascape";
    photos[1].desc = "The lighthouse";
    photos[1].target = "_self";
    photos[2].link = "http://photos.example.com/again";
    photos[2].target = "_top";
    const trelvo::TModuleArea area = trelvo::ContentMovieArea(site.project);
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {trelvo::DefaultModuleSide(area.Width), trelvo::DefaultModuleSide(area.Height)}, area);
    trelvo::WriteGallery(doc, std::to_string(size.Width), std::to_string(size.Height), photos);
    trelvo::SaveModuleXml(doc, xml);
    trelvo::LinkModuleToMenu(site.project, module.MoviePath, trelvo::ItemRef::MainItem(4));

    trelvo::fs::copy_file(work / "zqcontent" / "logo.jpg", work / "zqcontent" / trelvo::fs::u8path("café \"menu\" #1.jpg"),
                          trelvo::fs::copy_options::overwrite_existing);
    site.project.SetAttribute("/template/main/img[@id=\"1\"]", "src", "zqcontent/café \"menu\" #1.jpg");
  });
}
