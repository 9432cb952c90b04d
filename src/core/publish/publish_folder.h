// Publishing the open site into a folder: the files the site document refers
// to, the content folders of the built-in modules, the host page, the
// document itself, the web player the published page loads and, for a CD-ROM,
// the autorun files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

namespace fs = std::filesystem;

class TProject;
struct TAppSettings;

// The content folders of the built-in modules, copied whole (in this order)
// when the working folder has them.
inline constexpr const char* kModuleContentFolders[] = {"zqprogallery", "zqprovideo", "zqproshopcart", "zqpromusic"};
// The contact form's pages below the content folder.
inline constexpr const char* kContactContentFolder = "zqcontact";
// The CD-ROM launcher shipped in the application folder and its start file.
inline constexpr const char* kAutorunLauncher = "autorun.exe";
inline constexpr const char* kAutorunInf = "autorun.inf";
// The empty page the preview shows while the published site opens in the
// user's browser (in the application folder).
inline constexpr const char* kBlankPage = "blank.html";

// The folder a publish starts with: the last publish folder without one
// trailing separator (when longer than 3 characters), if that folder exists;
// empty otherwise.
fs::path StartPublishFolder(std::string_view lastPublishFolder);

// The files the document refers to, as stored in it (paths relative to the
// site folder, "/"-separated), in the order they are copied: the site images,
// the background music, the files of the "external" main items, the content
// images of the main content items, the files of the "external" sub items,
// the content images of the sub content items and the page background image
// (pageBackgroundImage, when not empty). Content images count only for menu
// items of type "content" with an id. A reference that occurs several times
// is listed each time; empty values are left out.
std::vector<std::string> PublishedReferences(const pugi::xml_document& doc, std::string_view pageBackgroundImage);

// Copies into target every file of PublishedReferences from the same relative
// path under workDir, replacing what is there; then the contact form's folder
// (when contactForm is set) and each module content folder that workDir has,
// whole. No folder is made for a single file: a copy whose source is missing
// or whose destination folder does not exist is skipped, as is a reference
// that is absolute or leads out of the site folder. Returns the references
// that were copied.
std::vector<std::string> CopyReferencedFiles(const fs::path& workDir, const fs::path& target,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm);

// The text of "autorun.inf": two lines, each ended by CR LF.
std::string AutorunInfText();

// What a publish needs beyond the project and the settings.
struct PublishRequest {
  fs::path Target;               // an existing folder
  fs::path AppDir;               // the application folder (launcher, web player)
  bool Autorun = false;          // "Create autorun.inf file for CD-ROM autorun"
  bool ContactForm = false;      // the contact form is switched on
  std::string PageBackgroundImage;  // the HTML page's background image
};

// What the user is to be told after a publish.
struct PublishResult {
  fs::path Page;                 // the published "index.html"
  // The autorun files were asked for, but the application folder has no
  // launcher: "autorun.inf" was written without it.
  bool LauncherMissing = false;
};

// Writes the open site into request.Target from the folder of the project's
// document:
//  1. creates Target/zqcontent (a failure is ignored);
//  2. copies index.swf;
//  3. makes Target the settings' LastPublishFolder;
//  4. CopyReferencedFiles;
//  5. writes the default host page of a published site to Target/index.html;
//     with the settings' PlayWithWebPlayer on, the page loads the web player
//     from "ruffle/", and the application folder's player is copied there
//     (with the setting off nothing of the player is copied);
//  6. saves the document to Target/index.xml with the publish flag (image
//     grids off; the project's host page writer replaces the default page,
//     except for legacy templates). The project's DocPath is back at its
//     value afterwards, and the open document keeps its image grid setting;
//  7. with request.Autorun: copies the launcher when the application folder
//     has one and writes autorun.inf.
// Failed file copies are skipped. Throws std::runtime_error when the host
// page, the document or autorun.inf cannot be written; the later steps are
// not run then.
PublishResult PublishSite(TProject& project, TAppSettings& settings, const PublishRequest& request);

}  // namespace trelvo
