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

// The folder every project's own publish folder lies in, below the home folder.
inline constexpr const char* kSitesFolder = "Trelvo Sites";
// The folder of the data folder the published site is written into before an
// upload; the uploader and the user's own FTP program send what it holds.
inline constexpr const char* kUploadFolder = "upload";

// A publish folder of the project's own: home/"Trelvo Sites"/<name>, the name
// being the project file's name without its extension, or fallbackName for a
// project never saved. Characters a folder name cannot hold ("/", control
// characters) become "_"; a name that is empty, "." or ".." after trimming is
// replaced by fallbackName.
fs::path OwnPublishFolder(const fs::path& home, std::string_view projectFile, std::string_view fallbackName);

// True when folder holds a published site: an "index.html" and an
// "index.xml" whose root element is "template".
bool IsPublishedSite(const fs::path& folder);

// What a folder is as the target of a publish.
enum class PublishTarget {
  Usable,        // empty, or an earlier publish of a site
  ForeignFiles,  // holds other files: the user is asked first
  WorkingFolder  // the working folder, a folder inside it or one that contains it: refused
};
// Links are resolved on both paths before they are compared.
PublishTarget CheckPublishTarget(const fs::path& target, const fs::path& workDir);

// The folder the publish dialog opens on: the last publish folder
// (StartPublishFolder) when it is not the home folder and is Usable; empty
// otherwise (the project's own folder is taken then).
fs::path PublishDialogStart(std::string_view lastPublishFolder, const fs::path& home, const fs::path& workDir);

// The files the document refers to, as stored in it (paths relative to the
// site folder, "/"-separated), in the order they are copied: the site images,
// the background music, the files of the "external" main items, the content
// images of the main content items, the files of the "external" sub items,
// the content images of the sub content items and the page background image
// (pageBackgroundImage, when not empty). Content images count only for menu
// items of type "content" with an id. A reference that occurs several times
// is listed each time; empty values are left out.
std::vector<std::string> PublishedReferences(const pugi::xml_document& doc, std::string_view pageBackgroundImage);

class SiteCopier;

// Copies into the copier's target every file of PublishedReferences from the
// same relative path under workDir, replacing what is there (the folders on
// the way are made); then the contact form's folder (when contactForm is set)
// and each module content folder that workDir has, whole, without the links
// in them. A reference that is absolute, leads out of the site folder, or
// names no regular file (missing, a folder, a link) is skipped; a file
// written once is not written again. Returns the references that were
// copied; what could not be written is in the copier's NotWritten.
std::vector<std::string> CopyReferencedFiles(SiteCopier& copier, const fs::path& workDir,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm);
// The same into target.
std::vector<std::string> CopyReferencedFiles(const fs::path& workDir, const fs::path& target,
                                             const pugi::xml_document& doc, std::string_view pageBackgroundImage,
                                             bool contactForm);

// The text of "autorun.inf": two lines, each ended by CR LF.
std::string AutorunInfText();

// What a publish needs beyond the project and the settings.
struct PublishRequest {
  fs::path Target;               // an existing folder
  fs::path AppDir;               // the application folder (launcher, web player)
  bool Autorun = false;          // "Create autorun.inf file for CD-ROM autorun" (folder publish only)
  bool ContactForm = false;      // the contact form is switched on
  std::string PageBackgroundImage;  // the HTML page's background image
  std::string Language = "en";      // the HTML version's lang, the program's language
  std::string SiteAddress;          // where the site is seen on the web; empty when unknown
};

// What the user is to be told after a publish.
struct PublishResult {
  fs::path Page;                 // the published "index.html"
  // The autorun files were asked for, but the application folder has no
  // launcher: "autorun.inf" was written without it.
  bool LauncherMissing = false;
  // Files of the site that exist but could not be written into the target
  // (a read-only or locked earlier copy, a folder or link in the way, a full
  // disk), relative to it with "/"; a folder ends with "/". The site in the
  // target is incomplete when this is not empty.
  std::vector<std::string> NotWritten;
};

// Writes the published site into request.Target from the folder of the
// project's document. Every destination gets exactly this output:
//  1. Target/zqcontent;
//  2. index.swf;
//  3. CopyReferencedFiles;
//  4. the default host page of a published site as Target/index.html; with
//     the settings' PlayWithWebPlayer on, the page loads the web player from
//     "ruffle/", and the application folder's player is copied there (with
//     the setting off nothing of the player is copied);
//  5. the document as Target/index.xml, saved with the publish flag (image
//     grids off; the project's host page writer replaces the default page,
//     except for legacy templates) and without the contact form's settings
//     (/template/contactformsetting: the owner's address and the form's
//     texts), which the movie never reads and which the pages of the form
//     carry themselves. The open document keeps both and its DocPath;
//  6. with the settings' PublishHtmlVersion on, the HTML version of the
//     document (html_version.h) beside index.html, and the home page's
//     version inside the movie's object of index.html.
// Throws std::runtime_error when the host page or the document cannot be
// written.
PublishResult WritePublishedSite(TProject& project, const TAppSettings& settings, const PublishRequest& request);

// "Publish": makes Target the settings' LastPublishFolder, runs
// WritePublishedSite and, with request.Autorun, copies the launcher when the
// application folder has one and writes autorun.inf. Throws std::runtime_error
// when the host page, the document or autorun.inf cannot be written; the
// later steps are not run then.
PublishResult PublishSite(TProject& project, TAppSettings& settings, const PublishRequest& request);

// "Publish To FTP": empties request.Target (made when missing; a link there is
// replaced by a folder, never followed) and runs WritePublishedSite into it,
// so that the folder holds the published site and nothing else. Throws
// std::runtime_error when the folder cannot be emptied or a page cannot be
// written.
PublishResult StageSite(TProject& project, const TAppSettings& settings, const PublishRequest& request);

class TextTables;
// The warning that lists NotWritten after a publish into folder: at most
// twenty files by name, then how many more.
std::string NotWrittenMessage(const TextTables& texts, const fs::path& folder,
                              const std::vector<std::string>& notWritten);

}  // namespace trelvo
