// Shared test fixtures: temporary folders and small file helpers.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& file, const std::string& content);
std::string ReadFile(const fs::path& file);
// size bytes that do not compress, the same for the same seed.
std::string RandomBytes(std::size_t size, unsigned seed);

// Checks of what a user without special rights meets (a folder that cannot be
// written, a file that cannot be read) cannot be made as root, who may do
// anything. They run through RunUnprivileged: in a forked child that, when
// the tests run as root, first becomes the user "nobody" (uid and gid 65534).
// Everything the child touches must be reachable by that user: hand the
// test's folder over with GiveToUnprivileged first.

// Gives the folder and everything below it to the user RunUnprivileged runs
// as (nothing to do when the tests do not run as root).
void GiveToUnprivileged(const fs::path& root);

// Runs body in the child and returns the text it gave back; nullopt when the
// child could not become the unprivileged user or ended without an answer.
// Test assertions inside body are not seen by the test: body describes what
// it met in its text, and the test compares that (and the files) afterwards.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body);

// Limits the size of files this process may write while it lives, the way a
// full disk stops a write; works for root as well, unlike folder permissions.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

}  // namespace testsupport
