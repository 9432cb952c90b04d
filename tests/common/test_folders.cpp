/*
 * Tests two parts of the common code: AppFolders, which works out every folder and settings file
 * from an application folder and a data folder, and SingleInstanceLock, which keeps a second copy
 * of the program from running against the same data folder. The AppFolders tests check where each
 * path lands when the application folder is writable, read-only or missing, that the folders get
 * created, and how the default data folder follows XDG_DATA_HOME and HOME. The lock tests use fork
 * so that a real second process asks for the lock, including one that was killed while holding it.
 * EnvVar gives each environment case a known state and restores it afterwards.
 */
#include "core/common/folders.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Sets an environment variable for the life of the object (nullptr unsets).
class EnvVar {
 public:
  // The old value is copied into old_ before setenv or unsetenv runs, because the pointer from
  // getenv may not stay valid once the variable changes.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Restores the earlier state exactly. A variable that did not exist is unset again rather than
  // set to an empty string, so later tests see what they would have seen without this object.
  ~EnvVar() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // An empty optional means the variable was absent, which is not the same as a variable set to
  // "".
  std::optional<std::string> old_;
};

// With a writable application folder, the shipped files and the user's settings, images and
// resizer settings all stay in app. The log, styles, preview, tmp and install folders go to the
// data folder in every case.
TEST(AppFolders, MakeWithWritableAppFolder) {
  TempDir tmp;
  const fs::path app = tmp / "app";
  const fs::path data = tmp / "data";
  fs::create_directories(app);
  const AppFolders f = AppFolders::Make(app, data);
  EXPECT_EQ(f.appDir, app);
  EXPECT_EQ(f.languagesDir, app / "Languages");
  EXPECT_EQ(f.sampleProjectDir, app / "sampleproject");
  EXPECT_EQ(f.templatesDir, app / "templates" / "pro");
  EXPECT_EQ(f.imagesDir, app / "images");
  EXPECT_EQ(f.settingsFile, app / "trelvo.xml");
  EXPECT_EQ(f.resizerSettingsFile, app / "IodSett.ini");
  EXPECT_EQ(WritableAppFolder(app, data), app);
  EXPECT_EQ(f.dataDir, data);
  EXPECT_EQ(f.ftpLogDir, data / "ftplog");
  EXPECT_EQ(f.stylesDir, data / "styles");
  EXPECT_EQ(f.previewDir, data / "preview");
  EXPECT_EQ(f.workDir, data / "tmp");
  EXPECT_EQ(f.installDir, data / "install");
}

// The check shared by the read-only and missing cases: settings and images move to the data
// folder, while languages and templates stay in app.
void ExpectUserPlaces(const AppFolders& f, const fs::path& app, const fs::path& data) {
  EXPECT_EQ(f.settingsFile, data / "trelvo.xml");
  EXPECT_EQ(f.imagesDir, data / "images");
  // The shipped folders stay with the program.
  EXPECT_EQ(f.languagesDir, app / "Languages");
  EXPECT_EQ(f.templatesDir, app / "templates" / "pro");
}

// tmp is handed to an unprivileged account and Make runs as that account, so the permission bits
// really stop writing into app. A privileged process is not held back by them.
TEST(AppFolders, MakeWithReadOnlyAppFolder) {
  TempDir tmp;
  const fs::path app = tmp / "app";
  fs::create_directories(app);
  testsupport::GiveToUnprivileged(tmp.path());
  fs::permissions(app, fs::perms::owner_read | fs::perms::owner_exec);
  // The folders as a user who may not write into app sees them, one per line.
  const std::optional<std::string> seen = testsupport::RunUnprivileged([&] {
    const AppFolders f = AppFolders::Make(app, tmp / "data");
    return std::string(IsFolderWritable(app) ? "writable" : "read-only") + "\n" + f.settingsFile.string() + "\n" +
           f.imagesDir.string() + "\n" + f.languagesDir.string() + "\n" + f.templatesDir.string();
  });
  ASSERT_TRUE(seen.has_value());
  std::istringstream lines(*seen);
  std::string writable, settings, images, languages, templates;
  std::getline(lines, writable);
  std::getline(lines, settings);
  std::getline(lines, images);
  std::getline(lines, languages);
  std::getline(lines, templates);
  // This first line shows that the child really could not write into app. Without it, the checks
  // below could pass while testing the writable case.
  EXPECT_EQ(writable, "read-only");
  // A default AppFolders gets only the four paths that came back, so ExpectUserPlaces can be
  // reused unchanged.
  AppFolders f;
  f.settingsFile = settings;
  f.imagesDir = images;
  f.languagesDir = languages;
  f.templatesDir = templates;
  ExpectUserPlaces(f, app, tmp / "data");
}

// A folder that does not exist counts as not writable. Settings, images and even the resizer
// settings then go to the data folder, and WritableAppFolder falls back to data.
TEST(AppFolders, MakeWithMissingAppFolder) {
  TempDir tmp;
  const fs::path app = tmp / "gone";
  EXPECT_FALSE(IsFolderWritable(app));
  ExpectUserPlaces(AppFolders::Make(app, tmp / "data"), app, tmp / "data");
  EXPECT_EQ(AppFolders::Make(app, tmp / "data").resizerSettingsFile, tmp / "data" / "IodSett.ini");
  EXPECT_EQ(WritableAppFolder(app, tmp / "data"), tmp / "data");
}

// Only an existing folder that can be written into counts. A plain file, a missing path and an
// empty path all give false.
TEST(AppFolders, IsFolderWritable) {
  TempDir tmp;
  EXPECT_TRUE(IsFolderWritable(tmp.path()));
  WriteFile(tmp / "file.txt", "x");
  EXPECT_FALSE(IsFolderWritable(tmp / "file.txt"));
  EXPECT_FALSE(IsFolderWritable(tmp / "missing"));
  EXPECT_FALSE(IsFolderWritable(fs::path()));
}

// The data folder sits three levels below missing parents, so CreateDataFolders has to create them
// all. It does not create app/images; only CreateWindowFolders does.
TEST(AppFolders, CreateFolders) {
  TempDir tmp;
  const fs::path app = tmp / "app";
  fs::create_directories(app);
  const fs::path data = tmp / "deep" / "er" / "Trelvo";
  const AppFolders f = AppFolders::Make(app, data);

  f.CreateDataFolders();
  for (const char* name : {"ftplog", "styles", "preview", "tmp", "install"}) {
    EXPECT_TRUE(fs::is_directory(data / name)) << name;
  }
  EXPECT_FALSE(fs::exists(app / "images"));

  // tmp and preview are removed to show that CreateWindowFolders creates them itself and does not
  // rely on CreateDataFolders having run.
  fs::remove(data / "tmp");
  fs::remove(data / "preview");
  f.CreateWindowFolders();
  EXPECT_TRUE(fs::is_directory(data / "tmp"));
  EXPECT_TRUE(fs::is_directory(data / "preview"));
  EXPECT_TRUE(fs::is_directory(app / "images"));
  // Running both again over existing folders is harmless.
  f.CreateDataFolders();
  f.CreateWindowFolders();
}

// A plain file stands where the parent folder should be, so every creation fails. The calls must
// swallow that failure rather than throw.
TEST(AppFolders, CreateFoldersWhereImpossibleDoesNotThrow) {
  TempDir tmp;
  WriteFile(tmp / "blocker", "a file where the data folder should be");
  const AppFolders f = AppFolders::Make(tmp / "blocker" / "app", tmp / "blocker" / "data");
  EXPECT_NO_THROW(f.CreateDataFolders());
  EXPECT_NO_THROW(f.CreateWindowFolders());
  EXPECT_FALSE(fs::exists(tmp / "blocker" / "data"));
}

// An absolute XDG_DATA_HOME wins. Each case has its own scope, so the EnvVar objects restore the
// environment before the next case runs.
TEST(AppFolders, DefaultDataDir) {
  {
    EnvVar xdg("XDG_DATA_HOME", "/srv/xdg");
    EnvVar home("HOME", "/home/someone");
    EXPECT_EQ(AppFolders::DefaultDataDir(), fs::path("/srv/xdg/Trelvo"));
  }
  // The cast gives the braced list a single element type, const char*. An unset, empty or relative
  // XDG_DATA_HOME all fall back to HOME/.local/share.
  for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/xdg"}) {
    EnvVar xdg("XDG_DATA_HOME", xdgValue);
    EnvVar home("HOME", "/home/someone");
    EXPECT_EQ(AppFolders::DefaultDataDir(), fs::path("/home/someone/.local/share/Trelvo"))
        << (xdgValue ? xdgValue : "(unset)");
  }
  {
    // Without HOME the account's home folder is used.
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", nullptr);
    // Only the shape of the path is checked, because the test cannot know the account's home
    // folder.
    const fs::path dir = AppFolders::DefaultDataDir();
    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_EQ(dir.filename(), "Trelvo");
    EXPECT_EQ(dir.parent_path().filename(), "share");
  }
}

// ---------------------------------------------------------------------------
// Single instance

// Runs TryLock in a child process: 1 when the child got the lock, 0 when it
// was held elsewhere, 2 when the lock file could not be opened.
int LockInChild(const fs::path& dataDir) {
  // The lock is taken in a forked child so that it really comes from another process. _exit ends
  // the child without running the test state that fork copied, and the result comes back as the
  // exit status.
  const pid_t pid = ::fork();
  if (pid == 0) {
    SingleInstanceLock lock(dataDir);
    ::_exit(lock.Acquired() ? 1 : (lock.OtherInstanceRunning() ? 0 : 2));
  }
  int status = 0;
  // -1 stands for a failed fork, a failed wait or an abnormal end. It cannot be mistaken for any
  // of the three codes the child sends.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// While this process holds the lock, a child is refused with 0, and so is a second object in the
// same process. Once the first object is destroyed, a child gets the lock again (1).
TEST(SingleInstanceLock, SecondProcessIsRefusedUntilRelease) {
  TempDir tmp;
  {
    SingleInstanceLock lock(tmp.path());
    ASSERT_TRUE(lock.Acquired());
    EXPECT_FALSE(lock.OtherInstanceRunning());
    EXPECT_TRUE(fs::exists(tmp / "trelvo.lock"));
    EXPECT_EQ(LockInChild(tmp.path()), 0);
    // A second holder inside the same process is refused as well.
    SingleInstanceLock again(tmp.path());
    EXPECT_FALSE(again.Acquired());
    EXPECT_TRUE(again.OtherInstanceRunning());
  }
  EXPECT_EQ(LockInChild(tmp.path()), 1);
  SingleInstanceLock lock(tmp.path());
  EXPECT_TRUE(lock.Acquired());
}

// A lock file left behind blocks nothing on its own; only a live holder does.
TEST(SingleInstanceLock, LeftoverLockFileDoesNotBlock) {
  TempDir tmp;
  WriteFile(tmp / "trelvo.lock", "left behind");
  SingleInstanceLock lock(tmp.path());
  EXPECT_TRUE(lock.Acquired());
}

// The child leaks its lock object and kills itself with SIGKILL, so no destructor or clean-up can
// release the lock. Exit codes 3 and 4 only show up if something went wrong before or after the
// kill.
TEST(SingleInstanceLock, CrashedHolderDoesNotBlock) {
  TempDir tmp;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Take the lock and die without any clean-up.
    auto* lock = new SingleInstanceLock(tmp.path());
    if (!lock->Acquired()) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The child has to die from the signal. Otherwise the lock may have been released normally and
  // the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << status;
  // The file survives the crash, yet the next lock still succeeds. The lock therefore goes with
  // the holder's life, not with the file's existence.
  EXPECT_TRUE(fs::exists(tmp / "trelvo.lock"));
  SingleInstanceLock lock(tmp.path());
  EXPECT_TRUE(lock.Acquired());
}

// When the lock file cannot be created, the object has neither the lock nor a report of another
// instance. This is the case LockInChild reports as 2.
TEST(SingleInstanceLock, MissingDataFolderIsNotAnotherInstance) {
  TempDir tmp;
  SingleInstanceLock lock(tmp / "missing");
  EXPECT_FALSE(lock.Acquired());
  EXPECT_FALSE(lock.OtherInstanceRunning());
}

}  // namespace
