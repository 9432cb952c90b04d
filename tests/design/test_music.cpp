// The music library and the background music of the site document, on real
// folders: the library's list, a project's piece joining the library, the
// piece copied into the project with its predecessor deleted, and the
// controls' attributes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/common/folders.h"
#include "core/design/music.h"
#include "core/document/project.h"
#include "core/projectfiles/project_files.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// The given text goes between the title and an img element inside main, so bgm and intro elements
// land in main, followed by a menu of one item.
std::string Site(const std::string& main) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="4711" version="2">
  <main><title><![CDATA[T]]></title>)" +
         main + R"(<img id="1" src=""/></main>
  <mainmenu><item id="1" type="content"><text><![CDATA[One]]></text></item></mainmenu>
</template>
)";
}

// Besides the src that ChooseMusic replaces, this carries playing and loop, which no control
// writes, so tests can check that they survive.
const char* const kBgm = R"(<bgm src="zqcontent/old.mp3" volume="60" startup="on" playing="1" loop="3"/>)";

class MusicTest : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path work = tmp / "work";
  // The folder for added pieces and the shipped folder are the same here, as AppFolders gives them
  // when the program folder is writable.
  TMusicLibrary library{tmp / "bgmusic", tmp / "bgmusic"};
  TProject p;

  void Open(const std::string& xml) {
    WriteFile(work / "index.xml", xml);
    p.DocPath = work / "index.xml";
    ASSERT_TRUE(p.Load());
  }
  // Reads an attribute of the site's bgm element.
  std::string Bgm(const char* name) const { return p.GetAttribute(bgm::kBgmPath, name); }
};

// Comma-joins the names in their order, so a whole list compares as one string.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

}  // namespace

TEST_F(MusicTest, LibraryListsMp3sThenSwfsByNameAndCreatesItsFolder) {
  // The first Names call creates the missing folder. Only files ending in .mp3 or .swf, in any
  // case, are listed: notes.txt, a file named just mp3 and a folder named folder.mp3 are not. MP3s
  // come first, then SWFs, each sorted ignoring case, so a, B, c come before b, Z.
  EXPECT_EQ(Joined(library.Names()), "");
  EXPECT_TRUE(fs::is_directory(tmp / "bgmusic"));
  for (const char* name : {"c.mp3", "b.swf", "a.mp3", "Z.SWF", "B.Mp3", "notes.txt", "mp3"}) WriteFile(tmp / "bgmusic" / name, "x");
  fs::create_directories(tmp / "bgmusic" / "folder.mp3");
  EXPECT_EQ(Joined(library.Names()), "a.mp3,B.Mp3,c.mp3,b.swf,Z.SWF");
}

TEST_F(MusicTest, LibraryInTwoFoldersListsEachNameOnceAndPrefersTheAddedPiece) {
  // The first folder takes added pieces and the second holds shipped ones; a name in both is
  // listed once and resolves to the added copy, shown by the contents "mine". A name reaching out
  // through ".." or one not present gives an empty path. Import copies into the first folder only
  // and returns the name, or nullopt when the source is missing.
  const TMusicLibrary both(tmp / "user", tmp / "shipped");
  WriteFile(tmp / "shipped" / "tune.mp3", "shipped");
  WriteFile(tmp / "shipped" / "intro.swf", "FWS");
  WriteFile(tmp / "user" / "tune.mp3", "mine");
  WriteFile(tmp / "user" / "alpha.mp3", "a");
  EXPECT_EQ(Joined(both.Names()), "alpha.mp3,tune.mp3,intro.swf");
  EXPECT_EQ(ReadFile(both.FileOf("tune.mp3")), "mine");
  EXPECT_EQ(both.FileOf("intro.swf"), tmp / "shipped" / "intro.swf");
  EXPECT_EQ(both.FileOf("../shipped/intro.swf"), fs::path());
  EXPECT_EQ(both.FileOf("missing.mp3"), fs::path());

  WriteFile(tmp / "song.mp3", "new");
  EXPECT_EQ(both.Import(tmp / "song.mp3"), std::optional<std::string>("song.mp3"));
  EXPECT_EQ(ReadFile(tmp / "user" / "song.mp3"), "new");
  EXPECT_FALSE(fs::exists(tmp / "shipped" / "song.mp3"));
  EXPECT_EQ(both.Import(tmp / "gone.mp3"), std::nullopt);
}

// Where the program's folder cannot be written the added pieces go to the
// data folder, and the list shows the shipped pieces beside them.
TEST(MusicLibraryFolders, ReadOnlyProgramFolderListsBothFolders) {
  TempDir tmp;
  const fs::path app = tmp / "app";
  WriteFile(app / "bgmusic" / "shipped.mp3", "s");
  WriteFile(tmp / "mine.mp3", "m");
  // Permission bits don't restrict a privileged process, so the tree is handed to an unprivileged
  // user and the program folders made read-only for it before AppFolders decides where the library
  // goes.
  testsupport::GiveToUnprivileged(tmp.path());
  fs::permissions(app, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(app / "bgmusic", fs::perms::owner_read | fs::perms::owner_exec);
  // The three results come back as one newline-joined string, split again below; the run has to
  // give a value.
  const std::optional<std::string> seen = testsupport::RunUnprivileged([&] {
    const AppFolders folders = AppFolders::Make(app, tmp / "data");
    const TMusicLibrary library = TMusicLibrary::For(folders);
    const std::optional<std::string> imported = library.Import(tmp / "mine.mp3");
    return folders.bgMusicDir.string() + "\n" + imported.value_or("-") + "\n" + Joined(library.Names());
  });
  ASSERT_TRUE(seen.has_value());
  std::istringstream lines(*seen);
  std::string folder, imported, names;
  std::getline(lines, folder);
  std::getline(lines, imported);
  std::getline(lines, names);
  // The library moved to the data folder, the import landed there and not in the program folder,
  // and the list merges both folders sorted by name.
  EXPECT_EQ(folder, (tmp / "data" / "bgmusic").string());
  EXPECT_EQ(imported, "mine.mp3");
  EXPECT_EQ(names, "mine.mp3,shipped.mp3");
  EXPECT_EQ(ReadFile(tmp / "data" / "bgmusic" / "mine.mp3"), "m");
  EXPECT_FALSE(fs::exists(app / "bgmusic" / "mine.mp3"));
}

TEST(MusicLibraryFolders, WritableProgramFolderHoldsTheLibrary) {
  TempDir tmp;
  fs::create_directories(tmp / "app");
  // With a writable program folder both library folders are its bgmusic.
  const AppFolders folders = AppFolders::Make(tmp / "app", tmp / "data");
  EXPECT_EQ(folders.bgMusicDir, tmp / "app" / "bgmusic");
  EXPECT_EQ(folders.shippedBgMusicDir, tmp / "app" / "bgmusic");
}

TEST_F(MusicTest, OpeningCopiesTheProjectsPieceIntoTheLibrary) {
  Open(Site(R"(<bgm src="zqcontent/song.mp3" volume="50" startup="off"/>)"));
  WriteFile(work / "zqcontent" / "song.mp3", "song");
  // Opening copies the project's piece into the library and returns its library name, while the
  // document keeps pointing at the project's own copy.
  EXPECT_EQ(LoadMusicSelection(p, library), "song.mp3");
  EXPECT_EQ(ReadFile(tmp / "bgmusic" / "song.mp3"), "song");
  EXPECT_EQ(Bgm("src"), "zqcontent/song.mp3");

  // A piece of that name in the library stays as it is; the project's joins
  // under a free name.
  WriteFile(tmp / "bgmusic" / "song.mp3", "library's own");
  // The library's song.mp3 now differs from the project's, so the project's copy gets the free
  // suffix _1 and the existing file keeps its content.
  EXPECT_EQ(LoadMusicSelection(p, library), "song_1.mp3");
  EXPECT_EQ(ReadFile(tmp / "bgmusic" / "song.mp3"), "library's own");
  EXPECT_EQ(ReadFile(tmp / "bgmusic" / "song_1.mp3"), "song");
}

TEST_F(MusicTest, OpeningClearsASrcWithoutItsFile) {
  // A missing file, a path leaving the project folder, an absolute path and a folder name all
  // count as no file: the selection is empty and src is cleared, and the checks after the loop
  // show neither outside file was copied into the library.
  const std::vector<std::string> lost = {"zqcontent/gone.mp3", "../outside.mp3", "/etc/hostname", "zqcontent"};
  WriteFile(tmp / "outside.mp3", "not the project's");
  fs::create_directories(work / "zqcontent");
  for (const std::string& src : lost) {
    Open(Site(R"(<bgm src=")" + src + R"(" volume="50"/>)"));
    EXPECT_EQ(LoadMusicSelection(p, library), "") << src;
    EXPECT_EQ(Bgm("src"), "") << src;
  }
  EXPECT_FALSE(fs::exists(tmp / "bgmusic" / "outside.mp3"));
  EXPECT_FALSE(fs::exists(tmp / "bgmusic" / "hostname"));
}

TEST_F(MusicTest, ChoosingAnotherPieceReplacesThePreviousCopy) {
  Open(Site(kBgm));
  WriteFile(work / "zqcontent" / "old.mp3", "old");
  WriteFile(tmp / "bgmusic" / "new.mp3", "new");
  // The library piece is copied into zqcontent, src points at the copy and the file named by the
  // last argument is deleted; attributes not handled here stay.
  ChooseMusic(p, library, "new.mp3", "zqcontent/old.mp3");
  EXPECT_EQ(Bgm("src"), "zqcontent/new.mp3");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "new.mp3"), "new");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "old.mp3"));
  // What the window does not show is carried through.
  EXPECT_EQ(Bgm("playing"), "1");
  EXPECT_EQ(Bgm("loop"), "3");

  // The same piece again keeps its copy.
  ChooseMusic(p, library, "new.mp3", "zqcontent/new.mp3");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "new.mp3"), "new");

  // "No Music" deletes the copy and empties src.
  ClearMusic(p, " zqcontent/new.mp3 ");
  EXPECT_EQ(Bgm("src"), "");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "new.mp3"));
}

// A page's movie and the project's own piece are other files of the same
// name as a library piece: neither is replaced nor deleted.
TEST_F(MusicTest, FilesOfTheSameNameWithOtherContentsStay) {
  std::string xml = Site(kBgm);
  // Inserted right after "<mainmenu>", ten characters, so the first menu item is a page whose src
  // is zqcontent/intro.swf.
  xml.insert(xml.find("<mainmenu>") + 10,
             R"(<item id="2" type="external" src="zqcontent/intro.swf"><text><![CDATA[M]]></text></item>)");
  Open(xml);
  WriteFile(work / "zqcontent" / "old.mp3", "old");
  WriteFile(work / "zqcontent" / "intro.swf", "the page's movie");
  WriteFile(tmp / "bgmusic" / "intro.swf", "the library's piece");
  ChooseMusic(p, library, "intro.swf", "zqcontent/old.mp3");
  // zqcontent/intro.swf is the page's movie with other contents, so the library's piece is copied
  // as intro_1.swf and the movie is left alone.
  EXPECT_EQ(Bgm("src"), "zqcontent/intro_1.swf");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "intro_1.swf"), "the library's piece");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "intro.swf"), "the page's movie");
  // The music moves on; the page still shows its movie.
  WriteFile(tmp / "bgmusic" / "calm.mp3", "calm");
  ChooseMusic(p, library, "calm.mp3", "zqcontent/intro_1.swf");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "intro_1.swf"));
  ClearMusic(p, "zqcontent/calm.mp3");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "calm.mp3"));
  // Music that a page shows as its movie stays with the page.
  ChooseMusic(p, library, "intro.swf", "");
  // ClearMusic is given the movie's path, which a menu item still uses, and has to leave that
  // file.
  ClearMusic(p, "zqcontent/intro.swf");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "intro.swf"), "the page's movie");

  // The project's own "old.mp3" is another piece than the library's.
  WriteFile(work / "zqcontent" / "old.mp3", "old");
  WriteFile(tmp / "bgmusic" / "old.mp3", "the library's old");
  // src is set directly, so the next load sees the project's old.mp3 beside a library old.mp3 with
  // other contents.
  p.SetAttribute(bgm::kBgmPath, "src", "zqcontent/old.mp3");
  EXPECT_EQ(LoadMusicSelection(p, library), "old_1.mp3");
  EXPECT_EQ(ReadFile(tmp / "bgmusic" / "old_1.mp3"), "old");
  EXPECT_EQ(ReadFile(tmp / "bgmusic" / "old.mp3"), "the library's old");
  // Opened again, the same piece is found under its own name.
  EXPECT_EQ(LoadMusicSelection(p, library), "old_1.mp3");
}

TEST_F(MusicTest, APieceThatCannotBeCopiedChangesNothing) {
  Open(Site(kBgm));
  WriteFile(work / "zqcontent" / "old.mp3", "old");
  // missing.mp3 is not in the library, so the copy fails; ChooseMusic throws, and src and the
  // previous piece stay as they were.
  EXPECT_THROW(ChooseMusic(p, library, "missing.mp3", "zqcontent/old.mp3"), std::runtime_error);
  EXPECT_EQ(Bgm("src"), "zqcontent/old.mp3");
  EXPECT_EQ(ReadFile(work / "zqcontent" / "old.mp3"), "old");
}

TEST_F(MusicTest, OnlyFilesInTheProjectsContentFolderAreDeleted) {
  Open(Site(kBgm));
  WriteFile(tmp / "keep.mp3", "k");
  WriteFile(work / "index.mp3", "k");
  WriteFile(work / "zqcontent" / "sub" / "piece.mp3", "p");
  // Each path is refused: parent escapes, also through zqcontent/.., a file directly in the
  // project folder, an absolute path, the content folder itself and a blank path; none of these
  // files or the folder is removed.
  for (const std::string& src : std::vector<std::string>{"../keep.mp3", "zqcontent/../../keep.mp3", "index.mp3", "zqcontent/../index.mp3",
                                 (tmp / "keep.mp3").string(), "zqcontent/", "  "})
    EXPECT_FALSE(DeleteProjectMusic(p, src)) << src;
  EXPECT_TRUE(fs::exists(tmp / "keep.mp3"));
  EXPECT_TRUE(fs::exists(work / "index.mp3"));
  EXPECT_TRUE(fs::is_directory(work / "zqcontent"));
  // Backslashes work as separators, and a file in a subfolder of zqcontent may be deleted.
  EXPECT_TRUE(DeleteProjectMusic(p, "zqcontent\\sub\\piece.mp3"));
}

TEST_F(MusicTest, ControlsReadAndWriteTheirAttributes) {
  Open(Site(std::string(kBgm) + R"(<intro skip="1"/>)"));
  // Volume is read as a number, startup "on" as true and skip "1" as true.
  TMusicSettings read = ReadMusicSettings(p);
  EXPECT_EQ(read.Volume, 60);
  EXPECT_TRUE(read.Startup);
  EXPECT_EQ(read.SkipIntro, std::optional<bool>(true));

  SetMusicVolume(p, 35);
  SetMusicStartup(p, false);
  SetSkipIntro(p, false);
  // Setters write volume as digits, a cleared startup as "off" and a cleared skip as "0"; the
  // existing intro element is updated, not joined by a second one.
  EXPECT_EQ(Bgm("volume"), "35");
  EXPECT_EQ(Bgm("startup"), "off");
  EXPECT_EQ(p.GetAttribute(bgm::kIntroPath, "skip"), "0");
  EXPECT_EQ(p.CountNodes(bgm::kIntroPath), 1);
}

TEST_F(MusicTest, ControlsOfADocumentWithoutValues) {
  struct Case {
    std::string main;
    int volume;
    bool startup;
    std::optional<bool> skip;
  };
  // Empty or non-numeric volume reads as 0. Startup matches "on" without regard to case, so "ON"
  // is true and "yes" false. An intro skip of "2" reads as false, while an empty one or a missing
  // intro gives no value.
  for (const Case& c : {Case{R"(<bgm src="" volume="" startup=""/>)", 0, false, std::nullopt},
                        Case{R"(<bgm volume="loud" startup="ON"/><intro skip="2"/>)", 0, true, false},
                        Case{R"(<bgm volume="70" startup="yes"/><intro skip=""/>)", 70, false, std::nullopt}}) {
    Open(Site(c.main));
    const TMusicSettings read = ReadMusicSettings(p);
    EXPECT_EQ(read.Volume, c.volume) << c.main;
    EXPECT_EQ(read.Startup, c.startup) << c.main;
    EXPECT_EQ(read.SkipIntro, c.skip) << c.main;
  }
  Open(Site(R"(<bgm volume="20" startup="on"/><intro skip="no"/>)"));
  const TMusicSettings invalid = ReadMusicSettings(p);
  // A non-numeric skip leaves SkipIntro empty and keeps its raw text in SkipNotANumber, while the
  // other values are still read.
  EXPECT_EQ(invalid.SkipNotANumber, "no");
  EXPECT_EQ(invalid.SkipIntro, std::nullopt);
  EXPECT_EQ(invalid.Volume, 20);
  EXPECT_TRUE(invalid.Startup);
}

TEST_F(MusicTest, SkipIntroCreatesItsElementAsTheLastChildOfMain) {
  Open(Site(R"(<bgm src=""/>)"));
  // Without an intro element SetSkipIntro creates one as main's last child, after the img.
  SetSkipIntro(p, true);
  EXPECT_EQ(std::string(p.SelectNode("/template/main").last_child().name()), "intro");
  EXPECT_EQ(p.GetAttribute(bgm::kIntroPath, "skip"), "1");
}

// Saving removes the content files the document does not refer to; the
// site's piece is one it refers to, also when it is a Flash movie.
TEST_F(MusicTest, CleanUpBeforeSavingKeepsTheChosenPiece) {
  Open(Site(kBgm));
  WriteFile(tmp / "bgmusic" / "intro.swf", "FWS");
  WriteFile(work / "zqcontent" / "unused.swf", "FWS");
  ChooseMusic(p, library, "intro.swf", "zqcontent/old.mp3");
  // CleanUnusedFiles deletes content files missing from the paths the document refers to; the bgm
  // src counts as a reference, so the chosen intro.swf stays although it is a Flash movie, while
  // unused.swf goes.
  CleanUnusedFiles(work, CollectReferencedPaths(p.Doc, ""));
  EXPECT_EQ(ReadFile(work / "zqcontent" / "intro.swf"), "FWS");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "unused.swf"));
}
