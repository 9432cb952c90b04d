// Template packages on real zip files: what a good package installs and
// where, what a package that lacks a part, names a bad ID or tries to write
// outside the staging folder installs (nothing), and the update of a
// project's movies from the installed template and the module folders.
#include <gtest/gtest.h>

#include <zip.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/folders.h"
#include "core/document/project.h"
#include "core/templates/template_library.h"
#include "core/templates/template_package.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

using namespace trelvo;
using testsupport::MakeZip;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using testsupport::ZipEntry;

namespace {

std::string Document(const std::string& id) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template id=\"" + id + "\" version=\"2\"><mainmenu/></template>\n";
}

// A complete package of the template id, with a second variant, content of
// its own and its ".tps" file.
std::vector<ZipEntry> Package(const std::string& id, const std::string& movie = "FWS movie") {
  return {{"index.swf", movie},
          {"original/", "", true},
          {"original/index.xml", Document(id)},
          {"original/thumb.jpg", "thumb"},
          {"dark/index.xml", Document(id)},
          {"zqcontent/bg.jpg", "background"},
          {id + ".tps", "[size]"}};
}

std::vector<ZipEntry> Without(std::vector<ZipEntry> entries, const std::string& name) {
  std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
  return entries;
}

class TemplatePackage : public ::testing::Test {
 protected:
  TemplateInstallResult Install(const std::vector<ZipEntry>& entries) {
    MakeZip(dir_ / "package.zip", entries);
    return InstallTemplatePackage(dir_ / "package.zip", Staging(), Library());
  }
  fs::path Staging() const { return dir_ / "data" / "install"; }
  fs::path Library() const { return dir_ / "app" / "templates" / "pro"; }

  TempDir dir_;
};

}  // namespace

TEST_F(TemplatePackage, AGoodPackageBecomesTheFolderOfItsId) {
  const TemplateInstallResult result = Install(Package("1234"));
  EXPECT_EQ(result.Status, TemplateInstallStatus::Installed);
  EXPECT_EQ(result.TemplateId, "1234");
  EXPECT_EQ(result.Folder, Library() / "1234");
  EXPECT_EQ(testsupport::PathsBelow(Library()), (std::set<std::string>{"1234/", "1234/index.swf", "1234/original/",
                                                          "1234/original/index.xml", "1234/original/thumb.jpg",
                                                          "1234/dark/", "1234/dark/index.xml", "1234/zqcontent/",
                                                          "1234/zqcontent/bg.jpg", "1234/1234.tps"}));
  EXPECT_EQ(ReadFile(Library() / "1234" / "index.swf"), "FWS movie");
  EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty());
  // The wizard lists it.
  const std::vector<TemplateEntry> entries = ScanTemplateLibrary(Library(), TProThemeSetting(), kAllTemplates);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Caption, "1234 : original");
}

TEST_F(TemplatePackage, InstallingAgainReplacesFilesAndKeepsTheOthers) {
  ASSERT_EQ(Install(Package("1234")).Status, TemplateInstallStatus::Installed);
  ASSERT_EQ(Install(Without(Package("1234", "FWS new movie"), "dark/index.xml")).Status,
            TemplateInstallStatus::Installed);
  EXPECT_EQ(ReadFile(Library() / "1234" / "index.swf"), "FWS new movie");
  EXPECT_TRUE(fs::exists(Library() / "1234" / "dark" / "index.xml"));
}

TEST_F(TemplatePackage, APackageWithoutARequiredPartInstallsNothing) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  std::vector<ZipEntry> originalAsFile = Without(Without(Without(Package("1"), "original/"), "original/index.xml"),
                                                 "original/thumb.jpg");
  originalAsFile.push_back({"original", "not a folder"});
  const Case cases[] = {
      {"no thumbnail", Without(Package("1"), "original/thumb.jpg")},
      {"no movie", Without(Package("1"), "index.swf")},
      {"no document", Without(Package("1"), "original/index.xml")},
      {"original is a file", originalAsFile},
      {"empty archive", {{"readme.txt", "hello"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Install(c.entries).Status, TemplateInstallStatus::InvalidPackage) << c.what;
    EXPECT_FALSE(fs::exists(Library())) << c.what;
    EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty()) << c.what;
  }
}

TEST_F(TemplatePackage, EntriesThatLeaveTheStagingFolderRefuseThePackage) {
  struct Case {
    const char* what;
    ZipEntry entry;
  };
  const Case cases[] = {
      {"parent folder", {"../evil.txt", "evil"}},
      {"deeper parent", {"original/../../evil.txt", "evil"}},
      {"backslashes", {"..\\evil.txt", "evil"}},
      {"absolute", {"/tmp/trelvo-evil.txt", "evil"}},
      {"link", {"original/link", "../../evil.txt", false, 0120777}},
  };
  for (const Case& c : cases) {
    std::vector<ZipEntry> entries = Package("1234");
    entries.push_back(c.entry);
    const TemplateInstallResult result = Install(entries);
    EXPECT_EQ(result.Status, TemplateInstallStatus::InvalidPackage) << c.what;
    EXPECT_FALSE(fs::exists(Library())) << c.what;
    EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty()) << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "evil.txt")) << c.what;
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt")) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/trelvo-evil.txt")) << c.what;
  }
}

TEST_F(TemplatePackage, AnIdThatCannotNameAFolderRefusesThePackage) {
  for (const char* id : {"", "   ", "..", "../1234", "a/b", "a\\b", ".", "zqcontent", "ZQContent", "x..y"}) {
    EXPECT_EQ(Install(Package(id)).Status, TemplateInstallStatus::InvalidPackage) << id;
    EXPECT_FALSE(fs::exists(Library())) << id;
    EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty()) << id;
  }
  // The blanks the project's lookups trim go.
  const TemplateInstallResult result = Install(Package(" 77 "));
  EXPECT_EQ(result.Status, TemplateInstallStatus::Installed);
  EXPECT_TRUE(fs::exists(Library() / "77" / "index.swf"));
}

TEST_F(TemplatePackage, ADocumentThatIsNotXmlInstallsNothing) {
  std::vector<ZipEntry> entries = Without(Package("1234"), "original/index.xml");
  entries.push_back({"original/index.xml", "<template id=\"1234\">"});
  EXPECT_EQ(Install(entries).Status, TemplateInstallStatus::BadDocument);
  EXPECT_FALSE(fs::exists(Library()));
  // The extracted files wait for the next installation, which removes them.
  EXPECT_TRUE(fs::exists(Staging() / "index.swf"));
  ASSERT_EQ(Install(Package("55")).Status, TemplateInstallStatus::Installed);
  EXPECT_FALSE(fs::exists(Library() / "55" / "1234.tps"));
}

TEST_F(TemplatePackage, AFileThatIsNotAZipOrDamagedInstallsNothing) {
  WriteFile(dir_ / "package.zip", "not a zip archive");
  EXPECT_EQ(InstallTemplatePackage(dir_ / "package.zip", Staging(), Library()).Status,
            TemplateInstallStatus::UnreadablePackage);
  EXPECT_FALSE(fs::exists(Library()));

  // Every required entry comes first and is whole; a later one is damaged.
  const std::string data = testsupport::RandomBytes(20000, 7);
  std::vector<ZipEntry> entries = Package("1234");
  entries.push_back({"zqcontent/zzz.bin", data});
  MakeZip(dir_ / "package.zip", entries);
  std::string zip = ReadFile(dir_ / "package.zip");
  const std::size_t at = zip.find(data.substr(0, 32));
  ASSERT_NE(at, std::string::npos);
  zip[at + 10000] = static_cast<char>(zip[at + 10000] ^ 0x55);
  WriteFile(dir_ / "package.zip", zip);
  const TemplateInstallResult result = InstallTemplatePackage(dir_ / "package.zip", Staging(), Library());
  EXPECT_EQ(result.Status, TemplateInstallStatus::UnreadablePackage);
  EXPECT_FALSE(result.Error.empty());
  EXPECT_FALSE(fs::exists(Library()));
  EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty());
}

TEST(TemplateInstallLibrary, TheDataFolderWhenTheApplicationFolderIsReadOnly) {
  TempDir tmp;
  const fs::path app = tmp / "app", user = tmp / "data" / "templates" / "pro";
  fs::create_directories(app);
  EXPECT_EQ(TemplateInstallLibrary(app, app / "templates" / "pro", user), app / "templates" / "pro");
  testsupport::GiveToUnprivileged(tmp.path());
  fs::permissions(app, fs::perms::owner_read | fs::perms::owner_exec);
  const std::optional<std::string> seen = testsupport::RunUnprivileged(
      [&] { return TemplateInstallLibrary(app, app / "templates" / "pro", user).string(); });
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, user.string());
}

TEST(TemplateLibraries, TheWizardListsBothAndTheDataFoldersHidesTheSameId) {
  TempDir tmp;
  for (const char* path : {"app/1001/original/index.xml", "app/1002/original/index.xml",
                           "data/1002/original/index.xml", "data/2000/original/index.xml"})
    WriteFile(tmp / path, "<template/>");
  const std::vector<TemplateEntry> entries =
      ScanTemplateLibraries({tmp / "data", tmp / "app"}, TProThemeSetting(), kAllTemplates);
  std::vector<std::string> seen;
  for (const TemplateEntry& entry : entries)
    seen.push_back(entry.Caption + " " + entry.Path.parent_path().parent_path().filename().string());
  EXPECT_EQ(seen, (std::vector<std::string>{"2000 : original data", "1002 : original data", "1001 : original app"}));
}

// ---------------------------------------------------------------------------
// Update Template in Project

class TemplateUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = dir_ / "app";
    work_ = dir_ / "work";
    for (const char* module : {"zqprogallery/gallery.swf", "zqprovideo/video.swf", "zqproshopcart/shop.swf",
                               "zqpromusic/music.swf"})
      WriteFile(app_ / module, std::string("new ") + module);
    WriteFile(app_ / "templates/pro/1234/index.swf", "new template movie");
    WriteFile(work_ / "index.xml", Document(" 1234 "));
    WriteFile(work_ / "index.swf", "old template movie");
    WriteFile(work_ / "zqcontent/zqpromusic/music.swf", "old music");
    WriteFile(work_ / "zqcontent/zqpromusic/music.xml", "<musicplayer/>");
    WriteFile(work_ / "zqcontent/song.mp3", "song");
    project_.DocPath = work_ / "index.xml";
    project_.TemplatesDir = app_ / "templates" / "pro";
    project_.UserTemplatesDir = dir_ / "data" / "templates" / "pro";
    ASSERT_TRUE(project_.Load());
  }

  TempDir dir_;
  fs::path app_, work_;
  TProject project_;
};

TEST_F(TemplateUpdate, AProjectWithOnlyTheMusicPlayerGetsItsMovieAndNoOtherModule) {
  const std::set<std::string> before = testsupport::PathsBelow(work_);
  const std::string document = ReadFile(work_ / "index.xml");
  EXPECT_TRUE(UpdateTemplateInProject(project_, work_, app_));
  EXPECT_EQ(ReadFile(work_ / "index.swf"), "new template movie");
  EXPECT_EQ(ReadFile(work_ / "zqcontent/zqpromusic/music.swf"), "new zqpromusic/music.swf");
  EXPECT_EQ(testsupport::PathsBelow(work_), before);
  EXPECT_EQ(ReadFile(work_ / "index.xml"), document);
  EXPECT_EQ(ReadFile(work_ / "zqcontent/zqpromusic/music.xml"), "<musicplayer/>");
}

TEST_F(TemplateUpdate, TheDataFoldersLibraryComesFirst) {
  WriteFile(dir_ / "data/templates/pro/1234/index.swf", "user's template movie");
  EXPECT_TRUE(UpdateTemplateInProject(project_, work_, app_));
  EXPECT_EQ(ReadFile(work_ / "index.swf"), "user's template movie");
}

TEST_F(TemplateUpdate, ATemplateMissingFromTheLibraryChangesNothing) {
  const auto unchanged = [&](const std::string& id) {
    WriteFile(work_ / "index.xml", Document(id));
    ASSERT_TRUE(project_.Load());
    EXPECT_FALSE(UpdateTemplateInProject(project_, work_, app_)) << id;
    EXPECT_EQ(ReadFile(work_ / "index.swf"), "old template movie") << id;
    EXPECT_EQ(ReadFile(work_ / "zqcontent/zqpromusic/music.swf"), "old music") << id;
  };
  unchanged("9999");
  unchanged("");
  // A project's document must not lead the update out of the library.
  WriteFile(dir_ / "app/templates/elsewhere/index.swf", "elsewhere");
  unchanged("../elsewhere");
}
