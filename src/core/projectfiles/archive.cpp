#include "core/projectfiles/archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/common/helpers.h"

namespace trelvo {

namespace {

constexpr zip_uint32_t kDeflateLevel = 3;
// MS-DOS attribute bit of folders, read by tools on Windows.
constexpr zip_uint32_t kDosDirectory = 0x10;
// Progress is reported at least this often (and at the end).
constexpr std::uint64_t kProgressStep = 1u << 20;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string SystemText(int errnum) { return std::generic_category().message(errnum); }

// Hands progress to the caller, not more often than every kProgressStep bytes.
class ProgressMeter {
 public:
  ProgressMeter(const ArchiveProgress& callback, std::uint64_t total) : callback_(callback), total_(total) {
    if (callback_) callback_(0, total_);
  }
  void Add(std::uint64_t bytes) {
    done_ += bytes;
    if (callback_ && done_ - reported_ >= kProgressStep) {
      reported_ = done_;
      callback_(std::min(done_, total_), total_);
    }
  }
  void Finish() {
    if (callback_ && reported_ != total_) callback_(total_, total_);
  }

 private:
  const ArchiveProgress& callback_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::uint64_t reported_ = 0;
};

// ---------------------------------------------------------------- packing

struct PackItem {
  std::string name;  // relative, "/"-separated
  fs::path path;
  bool folder = false;
  std::uint64_t size = 0;
  time_t mtime = 0;
  mode_t mode = 0;
};

// Lists the folder's content, parents before children, names sorted so that
// the same tree always gives the same archive. root is the real path (links
// resolved) of the folder being packed.
bool CollectItems(const fs::path& folder, const fs::path& root, const std::string& prefix,
                  std::vector<PackItem>& items, std::string* error) {
  std::error_code ec;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
  if (ec) {
    SetError(error, "cannot list " + folder.string() + ": " + ec.message());
    return false;
  }
  std::sort(children.begin(), children.end());
  for (const fs::path& child : children) {
    struct stat st {};
    if (::lstat(child.c_str(), &st) != 0) {
      SetError(error, "cannot read " + child.string() + ": " + SystemText(errno));
      return false;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link to a regular file of the packed folder is stored as that file.
      // Links to anything else (a folder, a file elsewhere, nothing) are left
      // out, so that neither a loop nor a file from outside gets in.
      std::error_code linkError;
      const fs::path target = fs::canonical(child, linkError);
      if (linkError || !IsBelow(target, root) || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        continue;
      }
    }
    PackItem item;
    item.name = prefix + child.filename().string();
    item.path = child;
    item.mtime = st.st_mtime;
    item.mode = st.st_mode;
    if (S_ISDIR(st.st_mode)) {
      item.folder = true;
      items.push_back(item);
      if (!CollectItems(child, root, item.name + "/", items, error)) return false;
    } else if (S_ISREG(st.st_mode)) {
      item.size = static_cast<std::uint64_t>(st.st_size);
      items.push_back(std::move(item));
    }
  }
  return true;
}

// A libzip data source that reads one file from disk and counts the bytes for
// the progress report. The file is opened only while libzip reads it.
struct FileSource {
  fs::path path;
  std::uint64_t size = 0;
  time_t mtime = 0;
  ProgressMeter* meter = nullptr;
  int fd = -1;
  zip_error_t error{};

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<FileSource*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        self->fd = ::open(self->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (self->fd < 0) {
          zip_error_set(&self->error, ZIP_ER_OPEN, errno);
          return -1;
        }
        ::posix_fadvise(self->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return 0;
      case ZIP_SOURCE_READ: {
        ssize_t n;
        do {
          n = ::read(self->fd, data, length);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
          zip_error_set(&self->error, ZIP_ER_READ, errno);
          return -1;
        }
        if (self->meter) self->meter->Add(static_cast<std::uint64_t>(n));
        return n;
      }
      case ZIP_SOURCE_CLOSE:
        if (self->fd >= 0) ::close(self->fd);
        self->fd = -1;
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = self->size;
        st->mtime = self->mtime;
        return sizeof(*st);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        if (self->fd >= 0) ::close(self->fd);
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

bool AddItem(zip_t* za, const PackItem& item, ProgressMeter& meter, std::string* error) {
  zip_int64_t index;
  if (item.folder) {
    index = zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_GUESS);
  } else {
    auto* state = new FileSource;
    state->path = item.path;
    state->size = item.size;
    state->mtime = item.mtime;
    state->meter = &meter;
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(za, &FileSource::Callback, state);
    if (!source) {
      zip_error_fini(&state->error);
      delete state;
      SetError(error, zip_strerror(za));
      return false;
    }
    index = zip_file_add(za, item.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) zip_source_free(source);
  }
  if (index < 0) {
    SetError(error, "cannot add " + item.name + ": " + zip_strerror(za));
    return false;
  }
  const auto i = static_cast<zip_uint64_t>(index);
  zip_uint32_t attributes = static_cast<zip_uint32_t>(item.mode & 0177777) << 16;
  if (item.folder) attributes |= kDosDirectory;
  bool ok = zip_file_set_mtime(za, i, item.mtime, 0) == 0 &&
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, attributes) == 0;
  if (ok && !item.folder) ok = zip_set_file_compression(za, i, ZIP_CM_DEFLATE, kDeflateLevel) == 0;
  if (!ok) SetError(error, "cannot set up " + item.name + ": " + zip_strerror(za));
  return ok;
}

// ---------------------------------------------------------------- unpacking

struct UnpackItem {
  zip_uint64_t index = 0;
  std::string relative;  // "/"-separated, without "." and empty components
  bool folder = false;
  std::uint64_t size = 0;
  bool sizeKnown = false;
  time_t mtime = 0;
};

// Turns an entry name into a path below the target folder. False when the
// name could leave the folder.
bool SafeRelativeName(std::string name, std::string& relative, bool& folder) {
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name.front() == '/') return false;
  folder = name.back() == '/';
  relative.clear();
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += '/';
      relative += part;
    }
    start = end + 1;
  }
  if (relative.empty()) folder = true;  // "./" and the like stand for the folder itself
  return true;
}

bool IsSymbolicLink(zip_t* za, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX && system != ZIP_OPSYS_OS_X) return false;
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Creates a file for writing, replacing a file or link already there.
int CreateOutputFile(const fs::path& path) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags, 0666);
  return fd;
}

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// ---------------------------------------------------------------- the archive file

// The libzip source the new archive is written through: an open file that
// this program created empty. libzip only writes to it (there is no previous
// archive to read), and the file is left open, for the caller to sync, rename
// and close.
struct OutputFile {
  int fd = -1;
  zip_error_t error{};

  zip_int64_t Fail(int zipError) {
    zip_error_set(&error, zipError, errno);
    return -1;
  }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<OutputFile*>(state);
    switch (cmd) {
      case ZIP_SOURCE_STAT:
        // "No archive there yet": libzip starts a new one without reading.
        zip_error_set(&self->error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_COMMIT_WRITE:
        return 0;
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
        if (::ftruncate(self->fd, 0) != 0 || ::lseek(self->fd, 0, SEEK_SET) != 0) return self->Fail(ZIP_ER_WRITE);
        return 0;
      case ZIP_SOURCE_WRITE:
        if (!WriteAll(self->fd, static_cast<const char*>(data), length)) return self->Fail(ZIP_ER_WRITE);
        return static_cast<zip_int64_t>(length);
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->error);
        if (!args) return -1;
        if (::lseek(self->fd, args->offset, args->whence) < 0) return self->Fail(ZIP_ER_SEEK);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t position = ::lseek(self->fd, 0, SEEK_CUR);
        if (position < 0) return self->Fail(ZIP_ER_TELL);
        return position;
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// Writes the archive of items into the empty file open at fd.
bool WriteArchive(int fd, const std::vector<PackItem>& items, ProgressMeter& meter, const fs::path& archive,
                  std::string* error) {
  if (items.empty()) {
    // libzip writes nothing for an archive without entries; an empty folder
    // still gives an (empty) archive: the end record alone.
    static const char kEndRecord[22] = {'P', 'K', 5, 6};
    if (!WriteAll(fd, kEndRecord, sizeof kEndRecord)) {
      SetError(error, "cannot write " + archive.string() + ": " + SystemText(errno));
      return false;
    }
    return true;
  }
  zip_error_t ze;
  zip_error_init(&ze);
  auto* output = new OutputFile;
  output->fd = fd;
  zip_error_init(&output->error);
  zip_source_t* source = zip_source_function_create(&OutputFile::Callback, output, &ze);
  if (!source) {
    zip_error_fini(&output->error);
    delete output;
  }
  zip_t* za = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &ze) : nullptr;
  if (!za) {
    if (source) zip_source_free(source);
    SetError(error, "cannot create " + archive.string() + ": " + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  zip_error_fini(&ze);
  for (const PackItem& item : items) {
    if (!AddItem(za, item, meter, error)) {
      zip_discard(za);
      return false;
    }
  }
  if (zip_close(za) != 0) {
    SetError(error, "cannot write " + archive.string() + ": " + zip_strerror(za));
    zip_discard(za);
    return false;
  }
  return true;
}

// The name of a temporary file of a pack of archive: its file name,
// kPackTemporaryMarker and kPackTemporarySuffixLength letters or digits.
bool IsPackTemporaryName(const std::string& name, const std::string& archiveName) {
  const std::string prefix = archiveName + kPackTemporaryMarker;
  if (name.size() != prefix.size() + kPackTemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The folder a path lies in ("." for a bare name).
fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Deletes the temporary files that earlier packs of archive left behind when
// they were stopped. A temporary that a pack running now holds (locked) stays.
void RemoveStaleTemporaries(const fs::path& archive) {
  const std::string archiveName = archive.filename().string();
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(FolderOf(archive), ec), end; !ec && it != end; it.increment(ec)) {
    if (IsPackTemporaryName(it->path().filename().string(), archiveName)) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // Only a regular file that is still the one under this name, and that no
    // running pack holds.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// Creates a new, empty temporary file for a pack of archive in the same folder
// and locks it for the time of the pack. The descriptor, or -1 (errno set).
int CreateTemporary(const fs::path& archive, fs::path& temp) {
  static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = archive.filename().string() + kPackTemporaryMarker;
    for (std::size_t i = 0; i < kPackTemporarySuffixLength; ++i) name += kLetters[pick(random)];
    temp = FolderOf(archive) / name;
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Locked before anything is written. A clean-up of another pack that got
    // in between and deleted the name leaves this file without one: try anew.
    struct stat st {};
    ::flock(fd, LOCK_EX);
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Makes the folder's latest renames durable. Errors are left unreported: the
// rename itself has already taken place.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

int ProgressPercent(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (bytesDone == 0 || bytesTotal == 0) return 0;
  return static_cast<int>(std::min<std::uint64_t>(bytesDone, bytesTotal) * 100 / bytesTotal);
}

bool PackFolder(const fs::path& folder, const fs::path& archive, const ArchiveProgress& progress,
                std::string* error) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root, ec)) {
    SetError(error, "no such folder: " + folder.string());
    return false;
  }
  struct stat previous {};
  const bool replacing = ::stat(archive.c_str(), &previous) == 0;
  if (replacing && S_ISDIR(previous.st_mode)) {
    SetError(error, "cannot write " + archive.string() + ": " + SystemText(EISDIR));
    return false;
  }
  std::vector<PackItem> items;
  if (!CollectItems(root, root, "", items, error)) return false;
  std::uint64_t total = 0;
  for (const PackItem& item : items) total += item.size;

  RemoveStaleTemporaries(archive);
  fs::path temp;
  const int fd = CreateTemporary(archive, temp);
  if (fd < 0) {
    SetError(error, "cannot create a file beside " + archive.string() + ": " + SystemText(errno));
    return false;
  }
  ProgressMeter meter(progress, total);
  bool ok = WriteArchive(fd, items, meter, archive, error);
  // The new archive keeps the access rights of the one it replaces.
  if (ok && replacing && ::fchmod(fd, previous.st_mode & 07777) != 0) {
    SetError(error, "cannot write " + archive.string() + ": " + SystemText(errno));
    ok = false;
  }
  // On the disk completely before its name changes, so that a crash leaves
  // the previous archive or the whole new one under the name.
  if (ok && ::fsync(fd) != 0) {
    SetError(error, "cannot write " + archive.string() + ": " + SystemText(errno));
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), archive.c_str()) != 0) {
    SetError(error, "cannot replace " + archive.string() + ": " + SystemText(errno));
    ok = false;
  }
  if (ok) {
    SyncFolder(FolderOf(archive));
  } else {
    ::unlink(temp.c_str());
  }
  ::close(fd);  // ends the lock, after the rename
  if (ok) meter.Finish();
  return ok;
}

UnpackResult UnpackArchive(const fs::path& archive, const fs::path& folder, const ArchiveProgress& progress,
                           std::string* error, const std::function<bool()>& stop) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    SetError(error, "cannot open " + archive.string() + ": " + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return UnpackResult::Unreadable;
  }

  // Check every entry before anything is written.
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  std::vector<UnpackItem> items;
  items.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    if (!name || zip_stat_index(za.get(), index, 0, &st) != 0) {
      SetError(error, std::string("cannot read an entry: ") + zip_strerror(za.get()));
      return UnpackResult::Unreadable;
    }
    UnpackItem item;
    item.index = index;
    if (!SafeRelativeName(name, item.relative, item.folder) || IsSymbolicLink(za.get(), index)) {
      SetError(error, std::string("entry leaves the folder: ") + name);
      return UnpackResult::UnsafeEntry;
    }
    if (!item.folder) {
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        SetError(error, std::string("encrypted entry: ") + name);
        return UnpackResult::Unreadable;
      }
      if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
        SetError(error, std::string("unsupported compression: ") + name);
        return UnpackResult::Unreadable;
      }
      item.sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
      item.size = item.sizeKnown ? st.size : 0;
    }
    item.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
    total += item.size;
    items.push_back(std::move(item));
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    SetError(error, "cannot create " + folder.string() + ": " + ec.message());
    return UnpackResult::Unreadable;
  }
  ProgressMeter meter(progress, total);
  std::set<std::string> madeFolders;
  auto makeFolder = [&](const std::string& relative) {
    if (relative.empty() || madeFolders.count(relative)) return true;
    fs::create_directories(folder / relative, ec);
    if (ec) {
      SetError(error, "cannot create " + (folder / relative).string() + ": " + ec.message());
      return false;
    }
    madeFolders.insert(relative);
    return true;
  };

  const auto stopped = [&] {
    if (!stop || !stop()) return false;
    SetError(error, "stopped");
    return true;
  };
  std::vector<char> buffer(1u << 18);
  for (const UnpackItem& item : items) {
    if (stopped()) return UnpackResult::Stopped;
    if (item.folder) {
      if (!makeFolder(item.relative)) return UnpackResult::Unreadable;
      continue;
    }
    const std::size_t slash = item.relative.rfind('/');
    if (slash != std::string::npos && !makeFolder(item.relative.substr(0, slash))) return UnpackResult::Unreadable;

    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za.get(), item.index, 0));
    if (!in) {
      SetError(error, "cannot read " + item.relative + ": " + zip_strerror(za.get()));
      return UnpackResult::Unreadable;
    }
    const fs::path target = folder / item.relative;
    int fd = CreateOutputFile(target);
    if (fd < 0) {
      SetError(error, "cannot create " + target.string() + ": " + SystemText(errno));
      return UnpackResult::Unreadable;
    }
    bool ok = true;
    UnpackResult failure = UnpackResult::Unreadable;
    std::uint64_t written = 0;
    for (;;) {
      zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      if (n < 0) {
        SetError(error, "cannot read " + item.relative + ": " + zip_file_strerror(in.get()));
        ok = false;
        break;
      }
      if (n == 0) break;
      // libzip compares the size only at the end of the data, which a
      // deflated entry can put gigabytes after the size it claims.
      if (item.sizeKnown && static_cast<std::uint64_t>(n) > item.size - written) {
        SetError(error, "cannot read " + item.relative + ": it holds more data than the archive says");
        ok = false;
        break;
      }
      if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
        SetError(error, "cannot write " + target.string() + ": " + SystemText(errno));
        ok = false;
        break;
      }
      written += static_cast<std::uint64_t>(n);
      meter.Add(static_cast<std::uint64_t>(n));
      if (stopped()) {
        ok = false;
        failure = UnpackResult::Stopped;
        break;
      }
    }
    if (ok && item.mtime != 0) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {item.mtime, 0}};
      ::futimens(fd, times);
    }
    if (::close(fd) != 0 && ok) {
      SetError(error, "cannot write " + target.string() + ": " + SystemText(errno));
      ok = false;
    }
    if (!ok) {
      // A file cut short or with damaged data would pass for the real one.
      ::unlink(target.c_str());
      return failure;
    }
  }
  meter.Finish();
  return UnpackResult::Ok;
}

}  // namespace trelvo
