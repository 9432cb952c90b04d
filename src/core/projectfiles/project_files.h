// The rules of project files that need no window: the clean-up of unused
// content files, the Save As file name, the sample project, the safe
// replacement of a project archive and the backups of earlier versions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/projectfiles/archive.h"

namespace trelvo {

namespace fs = std::filesystem;

inline constexpr const char* kProjectExtension = ".zqp";
inline constexpr const char* kBackupExtension = ".pro";
inline constexpr const char* kContentFolder = "zqcontent";

// The paths of content files the site uses, each trimmed of blanks, empty ones
// left out: the "src" of every site image, of every main and sub menu item of
// type "external" and of the "img" of every content item, and the page
// background image of the HTML page settings (pageBackgroundImage).
std::vector<std::string> CollectReferencedPaths(const pugi::xml_document& doc, std::string_view pageBackgroundImage);

// True when one of the referenced paths names src (blanks around either and
// letter case do not count, as for the clean-up).
bool IsReferenced(const std::vector<std::string>& referencedPaths, std::string_view src);

// Deletes every file directly inside workDir/zqcontent whose name
// "zqcontent/<file name>" equals none of the referenced paths (letter case
// ignored). ".mp3" files (any letter case) and sub-folders stay. Returns the
// names of the deleted files.
std::vector<std::string> CleanUnusedFiles(const fs::path& workDir, const std::vector<std::string>& referencedPaths);

// The file name a Save As stores under: the chosen name, with ".zqp" appended
// unless its extension is exactly ".zqp" (so "site.ZQP" becomes
// "site.ZQP.zqp").
std::string ProjectFileNameFor(std::string_view chosenName);

// True when the project file lies in the sample project folder (or below it).
bool IsInSampleFolder(const fs::path& projectFile, const fs::path& sampleProjectDir);

// True when Save has to ask for a file name: a site never saved, or a project
// opened from the sample project folder, whose files are never overwritten.
bool SaveNeedsNewName(const std::string& projectFile, const fs::path& sampleProjectDir);

// The backup name of a project file: the same path with the extension
// ".pro". Earlier versions of the program renamed the project file to it
// while they saved; one that was stopped during a save left the project
// there, and nothing under its own name.
fs::path BackupPathFor(const fs::path& projectFile);

// The backup such a stopped save left for projectFile: its BackupPathFor
// path when projectFile does not exist (not even as a link) and the backup is
// a regular file that starts like a zip archive. Empty otherwise.
fs::path LeftBackupFor(const fs::path& projectFile);

// Renames the backup to projectFile, so that the project opens again under
// its name. Never replaces anything: false, with nothing changed, when
// projectFile exists (a file, a folder or a link) or the rename fails; error,
// when given, receives a short reason.
bool RestoreBackup(const fs::path& backup, const fs::path& projectFile, std::string* error = nullptr);

enum class SaveArchiveResult {
  Saved,
  // Nothing was saved; the previous archive, if any, is unchanged under its
  // name.
  Failed,
};

// Packs the working folder into projectFile (PackFolder): the previous
// archive stays readable under its own name until the complete new one
// replaces it in one rename. No other file is created, replaced or deleted,
// apart from the leftover temporary files of earlier saves of the same project
// that were stopped (see kPackTemporaryMarker).
SaveArchiveResult SaveProjectArchive(const fs::path& workDir, const fs::path& projectFile,
                                     const ArchiveProgress& progress = {}, std::string* error = nullptr);

}  // namespace trelvo
