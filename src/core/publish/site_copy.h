// Copying a site's files into the folder a publish writes: one file or one
// folder tree at a time, in one pass, through the kernel's copy offload (a
// clone of the blocks where the file system shares them, copy_file_range
// otherwise), never through a symbolic link on either side.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

// Copies source to target, replacing target's contents. Nothing is copied
// when source is not a regular file (missing, a folder, a link). Fails when
// target is a link or anything but a regular file, or when a read or write
// fails; a target left half written is removed then.
enum class FileCopy { Copied, NoSource, Failed };
FileCopy CopyRegularFile(const fs::path& source, const fs::path& target);

// Writes files into one target folder, each named by its path relative to
// the target ("/" between the parts). Folders below the target are made as
// needed, but never through a link: a link where a folder should be fails
// the files below it. Each relative path is written once in the copier's
// life; what could not be written is collected for the user.
class SiteCopier {
 public:
  explicit SiteCopier(fs::path target);

  const fs::path& Target() const { return target_; }

  // Copies the file; false when there is nothing to copy or the copy failed
  // (then the path is listed in NotWritten). A path met before is not copied
  // again: the first outcome stands.
  bool CopyFile(const fs::path& source, const std::string& relative);
  // Copies the folder source with everything below it, empty folders
  // included, to relative. source itself may be reached through a link; the
  // links below it are skipped. Nothing happens when source is no folder.
  void CopyTree(const fs::path& source, const std::string& relative);
  // Makes the folder (and those above it) below the target; false when that
  // fails.
  bool MakeFolder(const std::string& relative);
  // Lists a file of the site that could not be written.
  void NoteNotWritten(const std::string& relative);

  // The files that could not be written, in the order they were met.
  const std::vector<std::string>& NotWritten() const { return notWritten_; }

 private:
  void CopyTreeBelow(const fs::path& source, const std::string& relative);

  fs::path target_;
  std::map<std::string, bool> done_;  // relative path: written
  std::set<std::string> folders_;  // known to be real folders below the target
  std::vector<std::string> notWritten_;
};

}  // namespace trelvo
