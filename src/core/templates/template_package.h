// Template packages: a zip archive that adds a template to the library, and
// the update of an open project's movies from the installed template and the
// module source folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/text_error.h"
#include "core/projectfiles/archive.h"

namespace trelvo {

namespace fs = std::filesystem;

class TProject;

// A template ID names a folder of the library and appears in the documents
// and in addresses: it must not be empty, longer than kMaxTemplateIdLength
// bytes, ".", "zqcontent" (the library's shared content), begin with "."
// (hidden folders, among them those of installs under way), contain "/",
// "\", "..", a control character or anything that is not UTF-8.
inline constexpr std::size_t kMaxTemplateIdLength = 64;
bool IsValidTemplateId(std::string_view id);

// What a package may hold. A real template (a movie, a few variants with
// their pictures, music and video) stays far below these; a package beyond
// them is refused before anything is unpacked.
struct TemplatePackageLimits {
  std::uint64_t MaxUnpackedBytes = 512ull << 20;  // the sum of the entries' sizes
  std::uint64_t MaxEntries = 10000;               // files and folders
  // An entry of more than RatioCheckedFrom bytes may be at most MaxRatio
  // times its compressed size. Pictures, movies and sound hardly compress;
  // small text files may compress further and are not checked.
  std::uint64_t MaxRatio = 100;
  std::uint64_t RatioCheckedFrom = 1ull << 20;
};
inline constexpr TemplatePackageLimits kTemplatePackageLimits{};

// Where Install Template puts a template: the application folder's library
// when files can be created there (or, while it does not exist yet, in the
// application folder), otherwise the data folder's.
fs::path TemplateInstallLibrary(const fs::path& appDir, const fs::path& appTemplatesDir,
                                const fs::path& userTemplatesDir);

enum class TemplateInstallStatus {
  Installed,
  // The file is not a zip archive or an entry could not be extracted.
  UnreadablePackage,
  // An entry would leave the staging folder, a required entry is missing, a
  // variant folder has no index.xml, or the template ID cannot name a folder.
  InvalidPackage,
  // A document of the package (original/index.xml or a variant's) is not
  // well-formed: the staging folder keeps the extracted files.
  BadDocument,
  // Beyond the limits (see TemplatePackageLimits): nothing was unpacked.
  TooLarge,
  // A variant's document names another template ID than original/index.xml
  // (Variant and VariantId say which).
  MixedIds,
  // The user did not want the template of the same ID replaced or hidden.
  Declined,
  // The user stopped the installation.
  Cancelled,
  // The new template could not be written (WriteError says why).
  NotWritten,
};

struct TemplateInstallResult {
  TemplateInstallStatus Status = TemplateInstallStatus::InvalidPackage;
  std::string TemplateId;  // the /template id of the package's document (trimmed)
  fs::path Folder;         // <library>/<ID> once installed
  std::string Error;       // the extraction's reason, when it failed
  std::string Variant, VariantId;       // for MixedIds
  std::optional<TextError> WriteError;  // for NotWritten
};

struct TemplateInstallOptions {
  // The other libraries the wizard lists: those whose templates hide the
  // library's of the same ID, and those whose templates the library's hide.
  // A template of the package's ID that a hiding library holds is replaced
  // there, so that the installed template is the one that is used. A
  // template of that ID in any library is replaced or hidden only when
  // ConfirmReplace says yes; without ConfirmReplace it never is.
  std::vector<fs::path> HidingLibraries;
  std::vector<fs::path> OtherLibraries;
  std::function<bool(const std::string& id)> ConfirmReplace;
  // Progress of the whole installation (done of total, in any unit), and
  // the user's stop, asked between blocks of data until the new template is
  // put in place.
  ArchiveProgress Progress;
  std::function<bool()> Cancelled;
  TemplatePackageLimits Limits = kTemplatePackageLimits;
};

// Installs the package:
//  1. refuses it when its directory is beyond the limits;
//  2. empties the staging folder (creating it with its parents) and extracts
//     the package into it with the checks of project archives (entries that
//     would reach outside the folder refuse the whole package);
//  3. requires index.swf, the folder original/ and original/index.xml and
//     original/thumb.jpg in it, and an index.xml in every other variant
//     folder (every folder but zqcontent);
//  4. reads the template ID from original/index.xml; every variant's
//     document must name the same ID;
//  5. asks before a template of that ID in any library is replaced or hidden
//     (and installs into the hiding library that holds one, if any);
//  6. builds the new template in a hidden folder of the library: a copy of
//     library/<ID> as it is, with the staging folder copied over it (files
//     of the same names replaced, the others kept), every file flushed to
//     the disk;
//  7. swaps it in: library/<ID> is renamed aside, the new folder renamed to
//     library/<ID> and the old one deleted; when the second rename fails the
//     old one is renamed back. Until then library/<ID> is untouched, and
//     whatever fails or is cancelled before leaves the library as it was.
//  8. empties the staging folder.
// The staging folder is emptied after every refusal except BadDocument.
// An installation that a crash interrupted is cleaned up by the next one:
// a template renamed aside whose place is empty is renamed back.
TemplateInstallResult InstallTemplatePackage(const fs::path& package, const fs::path& stagingDir,
                                             const fs::path& library, const TemplateInstallOptions& options = {});

// Update Template in Project: copies index.swf of the project's installed
// template (its trimmed /template id, see TProject::InstalledTemplateFolder)
// over workDir/index.swf, then each module movie that workDir already has
// from the module's source folder in appDir. False, and nothing changed, when
// the ID is not valid or the template has no index.swf. Each movie is
// replaced whole or left as it was; the movies of workDir that could not be
// replaced go to notReplaced.
bool UpdateTemplateInProject(const TProject& project, const fs::path& workDir, const fs::path& appDir,
                             std::vector<fs::path>* notReplaced = nullptr);

}  // namespace trelvo
