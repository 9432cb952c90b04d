/*
 * Exercises the project-file layer against real temporary folders. It covers how a chosen save
 * name gets its .zqp extension and its .pro backup name, and when a save must ask for a new name
 * because the file lies in the sample folder. It also covers which content paths a document
 * references, which unreferenced files a cleanup deletes, and how saving an archive, offering a
 * left backup and restoring it behave. The SaveArchive fixture builds a working folder with a
 * document and a 1 MiB picture before each test. Failures are forced through permissions, a
 * file-size limit, an unprivileged run or a killed child process, and the tests then compare the
 * previous archive byte for byte and the folder listing by name.
 */
#include "core/projectfiles/project_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <set>

#include "support/test_support.h"

using namespace trelvo;
using testsupport::FileSizeLimit;
using testsupport::RandomBytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Lists only the direct entries of folder, without recursing. A set makes listings comparable in
// one assertion whatever order the directory iterator returns.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Only an exact lower-case .zqp suffix counts as already present. Other casing, another extension,
// or .zqp followed by more text all get .zqp appended. A dot in a folder name, as in my.sites, is
// not taken for the file's extension.
TEST(ProjectFiles, SaveAsFileName) {
  const struct {
    const char* chosen;
    const char* stored;
  } cases[] = {
      {"/home/ann/site", "/home/ann/site.zqp"},
      {"/home/ann/site.zqp", "/home/ann/site.zqp"},
      {"/home/ann/site.ZQP", "/home/ann/site.ZQP.zqp"},
      {"/home/ann/site.Zqp", "/home/ann/site.Zqp.zqp"},
      {"/home/ann/site.zip", "/home/ann/site.zip.zqp"},
      {"/home/ann/site.zqp.old", "/home/ann/site.zqp.old.zqp"},
      {"/home/ann/my.sites/site", "/home/ann/my.sites/site.zqp"},
      {"/home/ann/Größe.zqp", "/home/ann/Größe.zqp"},
  };
  // Streaming the chosen name into the assertion names the failing case in the output.
  for (const auto& c : cases) EXPECT_EQ(ProjectFileNameFor(c.chosen), c.stored) << c.chosen;
}

// Only the last extension is swapped for .pro, so site.ZQP.zqp keeps its inner .ZQP part. A name
// without any extension simply gains .pro.
TEST(ProjectFiles, BackupName) {
  const struct {
    const char* file;
    const char* backup;
  } cases[] = {
      {"/home/ann/site.zqp", "/home/ann/site.pro"},
      {"/home/ann/site.ZQP.zqp", "/home/ann/site.ZQP.pro"},
      {"/home/ann/my.sites/site", "/home/ann/my.sites/site.pro"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupPathFor(c.file).string(), c.backup) << c.file;
}

// The sample check works on resolved locations. A path reaching the folder through sub/.. or
// through a directory symlink counts as inside. A sibling folder whose name only starts with
// sampleproject does not count, nor does a path that leaves the folder again with "..". An empty
// file name, a site never saved, also needs a name.
TEST(ProjectFiles, SampleProjectAlwaysAsksForANewName) {
  TempDir tmp;
  const fs::path sample = tmp / "app" / "sampleproject";
  WriteFile(sample / "demo.zqp", "sample");
  WriteFile(sample / "more" / "demo2.zqp", "sample");
  WriteFile(tmp / "app" / "sampleproject2" / "own.zqp", "own");
  // The link gives the linked case a path to demo.zqp whose text never contains the sample
  // folder's path.
  fs::create_directory_symlink(sample, tmp / "linked");
  const struct {
    std::string file;
    bool needsName;
  } cases[] = {
      {"", true},
      {(sample / "demo.zqp").string(), true},
      {(sample / "more" / "demo2.zqp").string(), true},
      {(tmp / "app" / "sampleproject" / "sub" / ".." / "demo.zqp").string(), true},
      {(tmp / "linked" / "demo.zqp").string(), true},
      {(tmp / "app" / "sampleproject2" / "own.zqp").string(), false},
      {(sample / ".." / "own.zqp").string(), false},
      {(tmp / "own.zqp").string(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaveNeedsNewName(c.file, sample), c.needsName) << c.file;
    // The same answers must hold when the sample folder is spelled with a trailing slash, so the
    // result cannot depend on how that folder path is written.
    EXPECT_EQ(SaveNeedsNewName(c.file, sample.string() + "/"), c.needsName) << c.file;
  }
  // The sample folder itself is not inside itself; only entries beneath it are.
  EXPECT_FALSE(IsInSampleFolder(sample, sample));
}

// Expected order follows the document: main images, then main-menu items, submenu items, main
// content, subcontent, and last the background passed in. Sources are trimmed of blanks, and empty
// or blank-only sources are dropped. Menu items of type link and content are skipped, while
// external items count at both menu levels.
TEST(ProjectFiles, CollectsTheReferencedPaths) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<template id="t1" version="2">
    <main><img id="1" src="zqcontent/logo.png"/><img id="2" src="  zqcontent/banner.jpg "/><img id="3" src=""/></main>
    <mainmenu>
      <item id="1" type="external" src="zqcontent/Flash.SWF" target=""><text/></item>
      <item id="2" type="link" src="zqcontent/linked.pdf" target="_blank"><text/></item>
      <item id="3" type="content" src="zqcontent/old.jpg" target=""><text/></item>
    </mainmenu>
    <submenu>
      <item id="1" pid="1" type="external" src="zqcontent/zqprogallery/gallery.swf" target=""><text/></item>
      <item id="2" pid="1" type="external" src="zqcontent/sub.jpg" target=""><text/></item>
    </submenu>
    <maincontent><item id="1"><img id="1" src="zqcontent/page1.jpg"/><text id="1"/></item></maincontent>
    <subcontent><item id="1" pid="1"><img id="1" src=" "/><text id="1"/></item>
      <item id="2" pid="1"><img id="1" src="zqcontent/page2.gif"/><text id="1"/></item></subcontent>
  </template>)"));
  const std::vector<std::string> expected = {
      "zqcontent/logo.png",  "zqcontent/banner.jpg", "zqcontent/Flash.SWF", "zqcontent/zqprogallery/gallery.swf",
      "zqcontent/sub.jpg",   "zqcontent/page1.jpg",  "zqcontent/page2.gif", "zqcontent/bg.jpg"};
  EXPECT_EQ(CollectReferencedPaths(doc, " zqcontent/bg.jpg "), expected);
  // An empty document with an empty background gives no paths, so an empty background is not
  // collected either.
  EXPECT_EQ(CollectReferencedPaths(pugi::xml_document(), "").size(), 0u);
}

// Only files lying directly in zqcontent can be deleted. Subfolders such as module folders keep
// everything, even unreferenced files and an empty folder, and mp3 files stay in any letter case.
// References match names without regard to case, non-ASCII letters included: äPFEL.jpg keeps
// Äpfel.jpg but not Öl.jpg. Files beside zqcontent, like the outer unused.jpg, are never touched.
TEST(ProjectFiles, CleanUnusedFilesKeepsReferencedMusicAndModules) {
  TempDir tmp;
  const fs::path content = tmp / "zqcontent";
  for (const char* name : {"logo.png", "FLASH.swf", "unused.jpg", "old.JPG", "song.mp3", "Loud.MP3", "noext",
                           "Äpfel.jpg", "Öl.jpg", "zqprogallery/gallery.xml", "zqprogallery/unused.jpg",
                           "zqpromusic/track.jpg"}) {
    // u8path reads the literal as UTF-8, so Äpfel.jpg and Öl.jpg get the intended names whatever
    // the narrow encoding is.
    WriteFile(content / fs::u8path(name), name);
  }
  fs::create_directories(content / "emptymodule");
  WriteFile(tmp / "index.xml", "document");
  WriteFile(tmp / "unused.jpg", "outside zqcontent");

  const std::vector<std::string> referenced = {"zqcontent/logo.png", "zqcontent/flash.SWF", "zqcontent/äPFEL.jpg",
                                               "zqcontent/zqprogallery/gallery.swf", "logo.png"};
  // Deleted files come back relative to the site folder with forward slashes; the set comparison
  // below ignores their order.
  const std::vector<std::string> deleted = CleanUnusedFiles(tmp.path(), referenced);

  EXPECT_EQ(std::set<std::string>(deleted.begin(), deleted.end()),
            (std::set<std::string>{"zqcontent/unused.jpg", "zqcontent/old.JPG", "zqcontent/noext",
                                   "zqcontent/Öl.jpg"}));
  EXPECT_EQ(Names(content), (std::set<std::string>{"logo.png", "FLASH.swf", "song.mp3", "Loud.MP3", "Äpfel.jpg",
                                                   "zqprogallery", "zqpromusic", "emptymodule"}));
  EXPECT_EQ(Names(content / "zqprogallery"), (std::set<std::string>{"gallery.xml", "unused.jpg"}));
  EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{"index.xml", "unused.jpg", "zqcontent"}));
  // A site without "zqcontent" has nothing to clean.
  TempDir empty;
  EXPECT_TRUE(CleanUnusedFiles(empty.path(), referenced).empty());
}

// Each test gets its own temporary tree: a working folder under tmp, an empty projects folder and
// site.zqp as the save target. SetUp writes a versioned document and a 1 MiB RandomBytes picture
// with seed 7. The byte sizes of these two files make up the progress total checked later.
class SaveArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(work() / "index.xml", "<template version=\"2\"/>");
    WriteFile(work() / "zqcontent" / "photo.jpg", RandomBytes(1 << 20, 7));
    fs::create_directories(folder());
  }
  fs::path work() const { return tmp_ / "tmp"; }
  fs::path folder() const { return tmp_ / "projects"; }
  fs::path file() const { return folder() / "site.zqp"; }
  // The document as it comes back out of the archive.
  std::string Reopened(const fs::path& archive) {
    // Clearing the open folder first stops a second reopen in the same test from seeing files left
    // by the first.
    fs::remove_all(tmp_ / "open");
    // An archive that does not unpack gives a marker that no expected document equals, so the
    // comparison fails instead of the test aborting.
    if (UnpackArchive(archive, tmp_ / "open") != UnpackResult::Ok) return "<unreadable>";
    return ReadFile(tmp_ / "open" / "index.xml");
  }
  std::string Reopened() { return Reopened(file()); }
  // A previous archive holding a different document.
  std::string WritePreviousArchive() {
    WriteFile(tmp_ / "old" / "index.xml", "<template/>");
    // This packs straight to the target, bypassing SaveProjectArchive, so the save under test has
    // an archive to replace. The returned bytes let callers check later that it is unchanged.
    EXPECT_TRUE(PackFolder(tmp_ / "old", file()));
    return ReadFile(file());
  }

  TempDir tmp_;
};

// With no earlier archive, the save leaves exactly the target in the folder, with no temporary and
// no backup.
TEST_F(SaveArchive, NewFile) {
  EXPECT_EQ(SaveProjectArchive(work(), file()), SaveArchiveResult::Saved);
  EXPECT_EQ(Names(folder()), std::set<std::string>{"site.zqp"});
  EXPECT_EQ(Reopened(), "<template version=\"2\"/>");
}

// Each progress report before the last checks that the target still holds the previous bytes,
// which shows the new archive takes its place only at the very end. A site.pro from another
// program must survive untouched. The replaced file keeps the 0640 permissions set on the old one.
TEST_F(SaveArchive, OverAnExistingArchiveLeavesOnlyTheNewArchive) {
  const std::string previous = WritePreviousArchive();
  fs::permissions(file(), fs::perms(0640));
  // Another program's file with the backup name of older versions.
  WriteFile(folder() / "site.pro", "another program's file");
  std::uint64_t lastDone = 0, lastTotal = 0;
  int previousGone = 0;
  auto progress = [&](std::uint64_t done, std::uint64_t total) {
    // Until the very end the previous archive is there under its name.
    if (done < total && ReadFile(file()) != previous) ++previousGone;
    lastDone = done, lastTotal = total;
  };
  EXPECT_EQ(SaveProjectArchive(work(), file(), progress), SaveArchiveResult::Saved);
  EXPECT_EQ(previousGone, 0);
  EXPECT_EQ(Names(folder()), (std::set<std::string>{"site.pro", "site.zqp"}));
  EXPECT_EQ(ReadFile(folder() / "site.pro"), "another program's file");
  EXPECT_EQ(Reopened(), "<template version=\"2\"/>");
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0640));
  EXPECT_EQ(lastDone, lastTotal);
  // The total counts the working folder's file bytes: 1,048,576 for the picture plus 23 for the
  // document gives 1,048,599.
  EXPECT_EQ(lastTotal, (1u << 20) + 23u);
}

// A target whose name already ends in .pro must not be treated as its own backup. The second pass
// replaces an existing site.pro, and afterwards still only that file remains, holding the new
// document.
TEST_F(SaveArchive, ProjectFileNamedLikeABackupSurvivesItsSave) {
  const fs::path project = folder() / "site.pro";
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    EXPECT_EQ(SaveProjectArchive(work(), project), SaveArchiveResult::Saved);
    EXPECT_EQ(Names(folder()), std::set<std::string>{"site.pro"});
    EXPECT_EQ(Reopened(project), "<template version=\"2\"/>");
  }
}

// Each case runs the save without special rights, so permission locks really apply. Each must end
// in Failed with a non-empty error and leave the previous archive byte for byte, with no temporary
// file beside it.
TEST_F(SaveArchive, FailedPackingKeepsThePreviousArchive) {
  const std::string previous = WritePreviousArchive();
  testsupport::GiveToUnprivileged(tmp_.path());
  const struct {
    const char* what;
    fs::path workDir;
    fs::path locked;  // given no rights but these for the save
    fs::perms rights;
    bool diskFull;
  } cases[] = {
      {"working folder gone", tmp_ / "missing", {}, {}, false},
      {"disk full", work(), {}, {}, true},
      {"unreadable file in the working folder", work(), work() / "zqcontent" / "photo.jpg", fs::perms::none, false},
      {"unreadable folder in the working folder", work(), work() / "zqcontent", fs::perms::none, false},
      {"folder that cannot be written", work(), folder(), fs::perms(0555), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The locked path's current rights are kept so they can be put back once the save has run.
    fs::perms rights{};
    if (!c.locked.empty()) {
      rights = fs::status(c.locked).permissions();
      fs::permissions(c.locked, c.rights);
    }
    // The save's result and its reason, as a user without special rights gets them.
    const std::optional<std::string> result = testsupport::RunUnprivileged([&] {
      std::optional<FileSizeLimit> limit;
      // In the disk-full case a FileSizeLimit of 64 KiB is held for the length of the lambda; the
      // 1 MiB picture cannot be written under it.
      if (c.diskFull) limit.emplace(64 * 1024);
      std::string error;
      const SaveArchiveResult saved = SaveProjectArchive(c.workDir, file(), {}, &error);
      // Only whether an error text was set is reported, not its wording, so the test does not
      // depend on system messages.
      return std::string(saved == SaveArchiveResult::Failed ? "failed" : "saved") + (error.empty() ? "" : ": reason");
    });
    // Rights go back before the checks so that the assertions, later cases and the temporary
    // folder's removal can read and delete the path.
    if (!c.locked.empty()) fs::permissions(c.locked, rights);
    EXPECT_EQ(result, "failed: reason");
    EXPECT_TRUE(ReadFile(file()) == previous);
    EXPECT_EQ(Names(folder()), std::set<std::string>{"site.zqp"});  // no half-written file
  }
}

// A parent that is a regular file must make the save fail without creating anything in the
// projects folder or changing that file.
TEST_F(SaveArchive, TargetInsideAFileFails) {
  WriteFile(folder() / "plain", "a regular file");
  EXPECT_EQ(SaveProjectArchive(work(), folder() / "plain" / "site.zqp"), SaveArchiveResult::Failed);
  EXPECT_EQ(Names(folder()), std::set<std::string>{"plain"});
  EXPECT_EQ(ReadFile(folder() / "plain"), "a regular file");
}

// Runs a save in a child process that is killed once the archive is half
// written, the way a crash or a power cut stops the program.
void SaveKilledMidway(const fs::path& workDir, const fs::path& projectFile) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The save runs in a forked child so that SIGKILL ends only the child. The callback kills it at
  // the first report that is neither the start, done 0, nor the end, done equal to total.
  if (child == 0) {
    SaveProjectArchive(workDir, projectFile, [](std::uint64_t done, std::uint64_t total) {
      if (done > 0 && done < total) raise(SIGKILL);
    });
    // Reaching here means no midway report came; the child exits normally and the parent's signal
    // check fails. _exit skips the test framework's exit handlers in the child.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFSIGNALED with SIGKILL shows the child died inside the callback rather than finishing the
  // save.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not stopped midway";
}

// A killed save leaves the target untouched and exactly one temporary named after it. The next
// save must remove that temporary and any unlocked well-formed one, but keep look-alikes. These
// are names with the wrong length, a hyphen in the suffix, another target's prefix, a folder, a
// symlink, and a file held under flock as a running save holds its temporary.
TEST_F(SaveArchive, StoppedSaveKeepsThePreviousArchiveAndTheNextSaveClearsItsTemporary) {
  const std::string previous = WritePreviousArchive();
  // Enough data for progress reports while the archive is written.
  WriteFile(work() / "zqcontent" / "movie.swf", RandomBytes(3 << 20, 8));
  SaveKilledMidway(work(), file());

  EXPECT_TRUE(ReadFile(file()) == previous);
  const std::set<std::string> left = Names(folder());
  ASSERT_EQ(left.size(), 2u);
  // The temporary shares site.zqp as a prefix and is longer, so it sorts last in the set and
  // rbegin picks it.
  const std::string temporary = *left.rbegin();
  EXPECT_EQ(temporary.rfind("site.zqp.trelvo-saving-", 0), 0u) << temporary;
  // The fixed prefix is 23 characters, so a temporary name has 29, its last six being the suffix.
  EXPECT_EQ(temporary.size(), std::string("site.zqp.trelvo-saving-").size() + 6) << temporary;

  // Files that only look alike stay, and so does the temporary of a save that
  // still runs (it holds a lock on its file).
  const std::set<std::string> unrelated = {
      "site.zqp.trelvo-saving-",       "site.zqp.trelvo-saving-Ab12C",  "site.zqp.trelvo-saving-Ab12Cd7",
      "site.zqp.trelvo-saving-Ab-2Cd", "other.zqp.trelvo-saving-Ab12Cd", "site.zqp.Ab12Cd",
      "site.pro",                      "site.zqp.trelvo-saving-Locked"};
  for (const std::string& name : unrelated) WriteFile(folder() / name, name);
  fs::create_directory(folder() / "site.zqp.trelvo-saving-Folder");
  WriteFile(tmp_ / "elsewhere.txt", "elsewhere");
  fs::create_symlink(tmp_ / "elsewhere.txt", folder() / "site.zqp.trelvo-saving-LinkAb");
  // A regular file with a six-letter suffix and no lock stands for the temporary of an earlier
  // stopped save; it is expected to vanish.
  WriteFile(folder() / "site.zqp.trelvo-saving-Zz9Zz9", "an earlier stopped save");
  // The descriptor keeps an exclusive flock for the whole save and is closed only after the save
  // returns.
  const int running = open((folder() / "site.zqp.trelvo-saving-Locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(running, 0);
  ASSERT_EQ(flock(running, LOCK_EX), 0);

  const SaveArchiveResult result = SaveProjectArchive(work(), file());
  close(running);

  EXPECT_EQ(result, SaveArchiveResult::Saved);
  EXPECT_EQ(Reopened(), "<template version=\"2\"/>");
  std::set<std::string> expected = unrelated;
  // The expected listing is every unrelated name plus the new archive, the folder and the link;
  // both stale temporaries are gone.
  expected.insert({"site.zqp", "site.zqp.trelvo-saving-Folder", "site.zqp.trelvo-saving-LinkAb"});
  EXPECT_EQ(Names(folder()), expected);
  for (const std::string& name : unrelated) EXPECT_EQ(ReadFile(folder() / name), name);
  // The file the link points to is unchanged, so removing or skipping the link never reaches its
  // target.
  EXPECT_EQ(ReadFile(tmp_ / "elsewhere.txt"), "elsewhere");
}

// What a stopped save of an earlier version left: the project under its
// ".pro" name, nothing under its own.
TEST(ProjectBackup, LeftBackupIsOfferedOnlyInPlaceOfAMissingProjectFile) {
  TempDir tmp;
  fs::create_directories(tmp / "site");
  WriteFile(tmp / "site" / "index.xml", "<template/>");
  // The archive packed from an empty folder supplies the "backup of an empty project" case.
  ASSERT_TRUE(PackFolder(tmp / "site", tmp / "archive.zqp"));
  fs::create_directories(tmp / "empty");
  ASSERT_TRUE(PackFolder(tmp / "empty", tmp / "empty.zqp"));
  const std::string archive = ReadFile(tmp / "archive.zqp");
  const std::string emptyArchive = ReadFile(tmp / "empty.zqp");

  enum class Project { Missing, File, DanglingLink };
  const struct {
    const char* what;
    Project project;
    std::optional<std::string> backup;  // nullopt: none; "<dir>": a folder
    bool offered;
  } cases[] = {
      {"project gone, backup there", Project::Missing, archive, true},
      {"project gone, backup of an empty project", Project::Missing, emptyArchive, true},
      {"project there", Project::File, archive, false},
      {"project name taken by a link", Project::DanglingLink, archive, false},
      {"no backup", Project::Missing, std::nullopt, false},
      {"another program's file", Project::Missing, std::string("TEMPLATE = app\n"), false},
      {"a folder", Project::Missing, std::string("<dir>"), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own numbered folder so no case sees another's files.
    const fs::path folder = tmp / ("case" + std::to_string(++n));
    fs::create_directories(folder);
    const fs::path project = folder / "site.zqp";
    if (c.project == Project::File) WriteFile(project, archive);
    if (c.project == Project::DanglingLink) fs::create_symlink(folder / "missing.zqp", project);
    if (c.backup == "<dir>") {
      fs::create_directories(folder / "site.pro");
    } else if (c.backup) {
      WriteFile(folder / "site.pro", *c.backup);
    }
    // An empty path is the answer for "nothing offered"; otherwise the backup's full path comes
    // back.
    EXPECT_EQ(LeftBackupFor(project), c.offered ? folder / "site.pro" : fs::path());
  }
  // A project file named like its backup has none.
  WriteFile(tmp / "x.pro", archive);
  EXPECT_EQ(LeftBackupFor(tmp / "missing" / "x.pro"), fs::path());
}

// Restoring succeeds only when the project name is wholly free. A file, a dangling link or a
// folder there makes it fail with an error and leaves both the backup and the target as they were.
// On success the backup is moved rather than copied, since only site.zqp remains.
TEST(ProjectBackup, RestoreNeverReplacesAnything) {
  enum class Target { Missing, File, DanglingLink, Folder };
  const struct {
    const char* what;
    Target target;
    bool restored;
  } cases[] = {
      {"name free", Target::Missing, true},
      {"a file under the name", Target::File, false},
      {"a link under the name", Target::DanglingLink, false},
      {"a folder under the name", Target::Folder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path backup = tmp / "site.pro";
    const fs::path project = tmp / "site.zqp";
    WriteFile(backup, "the backup");
    if (c.target == Target::File) WriteFile(project, "a newer project");
    if (c.target == Target::DanglingLink) fs::create_symlink(tmp / "elsewhere.zqp", project);
    if (c.target == Target::Folder) fs::create_directories(project);
    std::string error;
    EXPECT_EQ(RestoreBackup(backup, project, &error), c.restored);
    if (c.restored) {
      EXPECT_EQ(Names(tmp.path()), std::set<std::string>{"site.zqp"});
      EXPECT_EQ(ReadFile(project), "the backup");
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(ReadFile(backup), "the backup");
      EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{"site.pro", "site.zqp"}));
      if (c.target == Target::File) EXPECT_EQ(ReadFile(project), "a newer project");
      if (c.target == Target::DanglingLink) EXPECT_TRUE(fs::is_symlink(project));
    }
  }
  TempDir tmp;
  // A missing backup fails without creating the target, and the error pointer may be left out.
  EXPECT_FALSE(RestoreBackup(tmp / "missing.pro", tmp / "site.zqp"));
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
