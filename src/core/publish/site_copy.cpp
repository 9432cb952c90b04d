#include "core/publish/site_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

namespace trelvo {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; false when the close reports an error (for a written file,
  // a write that did not reach the disk).
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int out, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(out, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CopyByReadWrite(int in, int out) {
  constexpr std::size_t kBuffer = 256 * 1024;
  const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), kBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(n))) return false;
  }
}

// The bytes of in into the empty file out: a clone where the file system can
// share the blocks, else copy_file_range (the kernel copies, or the server
// does on a network file system), else read and write for file systems or
// files that offer neither.
bool CopyContents(int in, int out, off_t size) {
  if (size > 0 && ::ioctl(out, FICLONE, in) == 0) return true;
  off_t copied = 0;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      copied += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing copied yet: the kernel cannot do it for this pair of files
    // (another file system, a pseudo file that reports no size ...).
    if (copied == 0 && (n == 0 ? size > 0 : errno != EIO && errno != ENOSPC && errno != EDQUOT))
      return CopyByReadWrite(in, out);
    return n == 0;
  }
}

}  // namespace

FileCopy CopyRegularFile(const fs::path& source, const fs::path& target) {
  // O_NONBLOCK: a named pipe in place of either file must not hang the copy.
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (in.get() < 0)
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? FileCopy::NoSource : FileCopy::Failed;
  struct stat from {};
  if (::fstat(in.get(), &from) != 0) return FileCopy::Failed;
  if (!S_ISREG(from.st_mode)) return FileCopy::NoSource;

  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
  if (out.get() < 0) return FileCopy::Failed;
  struct stat to {};
  if (::fstat(out.get(), &to) != 0 || !S_ISREG(to.st_mode)) return FileCopy::Failed;
  const bool copied = CopyContents(in.get(), out.get(), from.st_size);
  if (!out.Close() || !copied) {
    ::unlink(target.c_str());
    return FileCopy::Failed;
  }
  return FileCopy::Copied;
}

SiteCopier::SiteCopier(fs::path target) : target_(std::move(target)) {}

bool SiteCopier::MakeFolder(const std::string& relative) {
  std::size_t end = 0;
  while (end < relative.size()) {
    end = relative.find('/', end + 1);
    if (end == std::string::npos) end = relative.size();
    const std::string folder = relative.substr(0, end);
    if (folder.empty() || folders_.count(folder)) continue;
    const fs::path path = target_ / folder;
    if (::mkdir(path.c_str(), 0777) != 0) {
      if (errno != EEXIST) return false;
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    }
    folders_.insert(folder);
  }
  return true;
}

void SiteCopier::NoteNotWritten(const std::string& relative) { notWritten_.push_back(relative); }

bool SiteCopier::CopyFile(const fs::path& source, const std::string& relative) {
  if (const auto done = done_.find(relative); done != done_.end()) return done->second;
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos && !folders_.count(relative.substr(0, slash))) {
    // No folders for a file that is not there.
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (!MakeFolder(relative.substr(0, slash))) {
      NoteNotWritten(relative);
      done_.emplace(relative, false);
      return false;
    }
  }
  switch (CopyRegularFile(source, target_ / relative)) {
    case FileCopy::Copied:
      done_.emplace(relative, true);
      return true;
    case FileCopy::NoSource:
      return false;
    case FileCopy::Failed:
      break;
  }
  NoteNotWritten(relative);
  done_.emplace(relative, false);
  return false;
}

void SiteCopier::CopyTree(const fs::path& source, const std::string& relative) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return;
  if (!MakeFolder(relative)) {
    NoteNotWritten(relative + "/");
    return;
  }
  CopyTreeBelow(source, relative);
}

void SiteCopier::CopyTreeBelow(const fs::path& source, const std::string& relative) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(source.c_str()), ::closedir);
  if (!dir) {
    NoteNotWritten(relative + "/");
    return;
  }
  // The listing first: the folders below are copied after this one is
  // closed, so that a deep tree does not hold a handle per level.
  std::vector<std::pair<std::string, bool>> folders;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status {};
      if (::lstat((source / name).c_str(), &status) != 0) continue;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
    }
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    if (type == DT_DIR) {
      folders.emplace_back(name, MakeFolder(rel));
    } else if (type == DT_REG) {
      CopyFile(source / name, rel);
    }
  }
  dir.reset();
  for (const auto& [name, made] : folders) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    if (made)
      CopyTreeBelow(source / name, rel);
    else
      NoteNotWritten(rel + "/");
  }
}

}  // namespace trelvo
