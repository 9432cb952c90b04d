// Template packages: a zip archive that adds a template to the library, and
// the update of an open project's movies from the installed template and the
// module source folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trelvo {

namespace fs = std::filesystem;

class TProject;

// A template ID names a folder of the library: it must not be empty, ".",
// "zqcontent" (the library's shared content), nor contain "/", "\" or "..".
bool IsValidTemplateId(std::string_view id);

// Where Install Template puts a template: the application folder's library
// when files can be created there (or, while it does not exist yet, in the
// application folder), otherwise the data folder's.
fs::path TemplateInstallLibrary(const fs::path& appDir, const fs::path& appTemplatesDir,
                                const fs::path& userTemplatesDir);

enum class TemplateInstallStatus {
  Installed,
  // The file is not a zip archive or an entry could not be extracted:
  // nothing was installed.
  UnreadablePackage,
  // An entry would leave the staging folder, a required entry is missing or
  // the template ID cannot name a folder: nothing was installed.
  InvalidPackage,
  // original/index.xml is not well-formed: nothing was installed, the
  // staging folder keeps the extracted files.
  BadDocument,
};

struct TemplateInstallResult {
  TemplateInstallStatus Status = TemplateInstallStatus::InvalidPackage;
  std::string TemplateId;  // the /template id of the package's document (trimmed)
  fs::path Folder;         // library/<ID> once installed
  std::string Error;       // the extraction's reason, when it failed
};

// Installs the package:
//  1. empties the staging folder (creating it with its parents);
//  2. extracts the package into it with the checks of project archives
//     (entries that would reach outside the folder refuse the whole package);
//  3. requires index.swf, the folder original/ and original/index.xml and
//     original/thumb.jpg in it;
//  4. reads the template ID from original/index.xml;
//  5. copies the staging folder into library/<ID> (created with its parents),
//     replacing files of the same names and keeping the others;
//  6. empties the staging folder.
// The staging folder is emptied after every refusal except BadDocument.
TemplateInstallResult InstallTemplatePackage(const fs::path& package, const fs::path& stagingDir,
                                             const fs::path& library);

// Update Template in Project: copies index.swf of the project's installed
// template (its trimmed /template id, see TProject::InstalledTemplateFolder)
// over workDir/index.swf, then each module movie that workDir already has
// from the module's source folder in appDir. False, and nothing changed, when
// the ID is not valid or the template has no index.swf. Failed copies are
// skipped.
bool UpdateTemplateInProject(const TProject& project, const fs::path& workDir, const fs::path& appDir);

}  // namespace trelvo
