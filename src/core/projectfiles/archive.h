// Project archives (".zqp"): zip archives of the whole working folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace trelvo {

namespace fs = std::filesystem;

// Progress of a pack or unpack: bytes of file data done so far and in all
// (the sum of the file sizes). Called from the thread doing the work, at least
// once at the start and once at the end.
using ArchiveProgress = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

// The percentage a progress bar shows: bytesDone * 100 / bytesTotal, 0 while
// either is 0.
int ProgressPercent(std::uint64_t bytesDone, std::uint64_t bytesTotal);

// The temporary file a pack writes is named after the archive's file name:
// "site.zqp" is written as "site.zqp.trelvo-saving-" and six letters or digits,
// in the same folder.
inline constexpr char kPackTemporaryMarker[] = ".trelvo-saving-";
inline constexpr std::size_t kPackTemporarySuffixLength = 6;

// Packs every file and sub-folder of folder into a zip archive at archive:
// paths relative to folder with "/", a separate entry for every folder
// ("dir/"), file data deflated at level 3. Anything that is neither a regular
// file nor a folder (sockets, pipes, links to folders) is left out; a link to
// a regular file is stored as that file only when the file lies inside folder
// too, so that neither link loops nor files from elsewhere get in.
//
// Whatever is at archive stays readable under its name until the new archive
// replaces it whole: the archive is written to a new temporary file beside it
// (see kPackTemporaryMarker), synced to the disk, given the access rights of
// the file it replaces, and renamed onto archive in one step; then the folder
// is synced. A failed pack deletes its temporary file and leaves archive
// untouched; no other file is created, replaced or deleted, except the
// temporary files of earlier packs of the same archive that were stopped
// before they ended (by a crash or a kill): those are deleted first. A
// temporary file that another pack running at the same time holds stays.
// False when anything could not be read or written; error, when given,
// receives a short reason.
bool PackFolder(const fs::path& folder, const fs::path& archive, const ArchiveProgress& progress = {},
                std::string* error = nullptr);

enum class UnpackResult {
  // Every entry was written completely, its data checked against the
  // archive's checksum and size.
  Ok,
  // The file is not a zip archive, or an entry could not be read (damaged
  // data: a checksum or decompression error; encrypted or unsupported
  // compression) or written (a folder that cannot be written, a full disk).
  // The entries before the failing one are in the folder, the failing one is
  // not: what the folder holds is not the archive's content.
  Unreadable,
  // An entry would reach outside the folder (an absolute name, a ".."
  // component or a symbolic link); nothing was written.
  UnsafeEntry,
  // The caller's stop said so; as after Unreadable, the folder holds only
  // some of the entries.
  Stopped,
};

// Extracts every entry of archive into folder (created when missing), with
// its folder names, overwriting files of the same name. "\" counts as a
// folder separator, as in archives made on Windows; names that are not UTF-8
// are decoded the way libzip guesses (CP437). All entry names are checked
// before anything is written; the data of each entry while it is written:
// an entry that holds more data than the archive's directory gives as its
// size is unreadable as soon as the excess is read, so that the sizes in the
// directory bound what an unpack writes. Only Ok means the folder holds the
// archive's content; after any other result the caller must not use what is
// in the folder. error, when given, receives a short reason naming the entry.
// stop, when given, is asked after every block of data (and before every
// entry); true ends the unpack with Stopped.
UnpackResult UnpackArchive(const fs::path& archive, const fs::path& folder, const ArchiveProgress& progress = {},
                           std::string* error = nullptr, const std::function<bool()>& stop = {});

}  // namespace trelvo
