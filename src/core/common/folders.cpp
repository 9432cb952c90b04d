/*
 * Derives every path the program uses from two roots: shipped files under the application folder
 * and per-user state under the data folder, with settings, images and music placed by
 * WritableAppFolder. Folder creation ignores its errors so start-up never stops over a missing
 * folder. SingleInstanceLock holds an flock on a file in the data folder for as long as it lives.
 * The data folder has to exist, through CreateDataFolders, before the lock file can be opened in
 * it.
 */
#include "core/common/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace trelvo {

namespace {

// HOME wins when set and non-empty, then the password database entry; when both fail the result is
// empty, which makes DefaultDataDir the relative .local/share/Trelvo.
fs::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return fs::path(entry->pw_dir);
  return fs::path();
}

void CreateFolder(const fs::path& folder) {
  // A folder that cannot be created is left missing; the file operations in it
  // fail later, where they happen.
  std::error_code ec;
  fs::create_directories(folder, ec);
}

}  // namespace

AppFolders AppFolders::Make(const fs::path& appDir, const fs::path& dataDir) {
  AppFolders folders;
  folders.appDir = appDir;
  folders.languagesDir = appDir / "Languages";
  folders.sampleProjectDir = appDir / "sampleproject";
  folders.templatesDir = appDir / "templates" / "pro";
  folders.dataDir = dataDir;
  folders.ftpLogDir = dataDir / "ftplog";
  folders.stylesDir = dataDir / "styles";
  folders.previewDir = dataDir / "preview";
  folders.workDir = dataDir / "tmp";
  folders.installDir = dataDir / "install";
  folders.userTemplatesDir = dataDir / "templates" / "pro";
  // Decided once here: when appDir is not writable, for example a system install folder,
  // trelvo.xml goes to dataDir/trelvo.xml instead.
  const fs::path writable = WritableAppFolder(appDir, dataDir);
  folders.settingsFile = writable / "trelvo.xml";
  folders.resizerSettingsFile = writable / "IodSett.ini";
  folders.imagesDir = writable / "images";
  folders.bgMusicDir = writable / "bgmusic";
  folders.shippedBgMusicDir = appDir / "bgmusic";
  return folders;
}

fs::path AppFolders::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    const fs::path base(xdg);
    // A relative XDG_DATA_HOME is ignored and falls through to the home-based folder.
    if (base.is_absolute()) return base / "Trelvo";
  }
  return HomeDir() / ".local" / "share" / "Trelvo";
}

void AppFolders::CreateDataFolders() const {
  CreateFolder(dataDir);
  for (const fs::path* folder : {&ftpLogDir, &stylesDir, &previewDir, &workDir, &installDir}) {
    CreateFolder(*folder);
  }
}

void AppFolders::CreateWindowFolders() const {
  CreateFolder(workDir);
  CreateFolder(previewDir);
  CreateFolder(imagesDir);
}

bool IsFolderWritable(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  // access checks the real user's rights; X_OK is needed as well as W_OK to create entries inside
  // a directory.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path WritableAppFolder(const fs::path& appDir, const fs::path& dataDir) {
  return IsFolderWritable(appDir) ? appDir : dataDir;
}

SingleInstanceLock::SingleInstanceLock(const fs::path& dataDir) {
  const fs::path file = dataDir / "trelvo.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Only EWOULDBLOCK means another holder; any other flock error leaves both flags false.
    otherInstance_ = (errno == EWOULDBLOCK);
    ::close(fd);
    return;
  }
  // The kernel drops the lock when the descriptor closes, also when the
  // process ends abnormally, so a lock file left behind never blocks.
  fd_ = fd;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace trelvo
