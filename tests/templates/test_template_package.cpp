// Template packages on real zip files: what a good package installs and
// where, what a package that lacks a part, names a bad ID, goes beyond the
// limits or tries to write outside the staging folder installs (nothing),
// that a failed, cancelled or declined installation leaves the library as it
// was, and the update of a project's movies from the installed template and
// the module folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/projectfiles/archive.h"
#include "core/templates/template_library.h"
#include "core/templates/template_package.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

using namespace trelvo;
using testsupport::FileSizeLimit;
using testsupport::MakeZip;
using testsupport::PathsBelow;
using testsupport::RandomBytes;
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

std::vector<ZipEntry> With(std::vector<ZipEntry> entries, const std::string& name, const std::string& data) {
  std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
  entries.push_back({name, data});
  return entries;
}

// Gives the entry name the uncompressed size `size` in its local header and
// in the central directory (data and checksum stay), as a package that lies
// about its sizes has it.
void SetDeclaredSize(const fs::path& zipFile, const std::string& name, std::uint32_t size) {
  std::string zip = ReadFile(zipFile);
  const auto patch = [&](const std::string& signature, std::size_t nameAt, std::size_t sizeAt) {
    int patched = 0;
    for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
      if (zip.compare(at + nameAt, name.size(), name) != 0) continue;
      for (int i = 0; i < 4; ++i) zip[at + sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
      ++patched;
    }
    return patched;
  };
  ASSERT_EQ(patch(std::string("PK\x03\x04", 4), 30, 22), 1);
  ASSERT_EQ(patch(std::string("PK\x01\x02", 4), 46, 24), 1);
  WriteFile(zipFile, zip);
}

// Runs body in a forked child in which the folder at mountPoint lies on a
// file system of `bytes` bytes: a tmpfs mounted in a mount namespace of the
// child's own, which nobody else sees and which goes with the child. Where no
// tmpfs can be mounted, every file the child writes is limited to `bytes`
// instead (RLIMIT_FSIZE with SIGXFSZ ignored, so that the write fails). The
// child's answer starts with "tmpfs " or "limit " and goes on with body's
// text; nullopt when the child gave none. Assertions inside body are not
// seen: body describes what it met.
std::optional<std::string> RunOnSmallDisk(const fs::path& mountPoint, std::size_t bytes,
                                          const std::function<std::string()>& body) {
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(answer[0]);
    std::string text;
    const std::string size = "size=" + std::to_string(bytes);
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, size.c_str()) == 0) {
      text = "tmpfs ";
    } else {
      [[maybe_unused]] static const FileSizeLimit limit(bytes);  // until the child ends
      text = "limit ";
    }
    try {
      text += body();
    } catch (...) {
      ::_exit(3);
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(answer[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(answer[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Everything below folder with the contents of its files.
std::string Snapshot(const fs::path& folder) {
  std::string text;
  for (const std::string& path : PathsBelow(folder))
    text += path + (path.back() == '/' ? std::string() : "=" + ReadFile(folder / path)) + "\n";
  return text;
}

class TemplatePackage : public ::testing::Test {
 protected:
  TemplateInstallResult Install(const std::vector<ZipEntry>& entries, const TemplateInstallOptions& options = {}) {
    MakeZip(dir_ / "package.zip", entries);
    return InstallTemplatePackage(dir_ / "package.zip", Staging(), Library(), options);
  }
  fs::path Staging() const { return dir_ / "data" / "install"; }
  fs::path Library() const { return dir_ / "app" / "templates" / "pro"; }
  fs::path UserLibrary() const { return dir_ / "data" / "templates" / "pro"; }

  // Options that answer the replace question with yes and note the IDs asked for.
  TemplateInstallOptions Answering(bool yes) {
    TemplateInstallOptions options;
    options.ConfirmReplace = [this, yes](const std::string& id) {
      asked_.push_back(id);
      return yes;
    };
    return options;
  }

  TempDir dir_;
  std::vector<std::string> asked_;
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
  EXPECT_TRUE(asked_.empty());
  std::vector<ZipEntry> second = Without(Without(Package("1234", "FWS new movie"), "dark/index.xml"), "dark/");
  ASSERT_EQ(Install(second, Answering(true)).Status, TemplateInstallStatus::Installed);
  EXPECT_EQ(asked_, std::vector<std::string>{"1234"});
  EXPECT_EQ(ReadFile(Library() / "1234" / "index.swf"), "FWS new movie");
  EXPECT_TRUE(fs::exists(Library() / "1234" / "dark" / "index.xml"));
  // Nothing of the installation is left beside the template.
  EXPECT_EQ(PathsBelow(Library()).count("1234/"), 1u);
  for (const std::string& path : PathsBelow(Library())) EXPECT_EQ(path.rfind("1234/", 0), 0u) << path;
}

// Message 30's question comes before a template of the same ID is replaced,
// or hidden: the data folder's library comes first in the wizard and in
// Update Template in Project. Without a yes nothing changes. A template that
// the data folder's library holds is replaced there, even when the
// application folder's library is the one installed into: otherwise the
// installed template would be hidden by the old one.
TEST_F(TemplatePackage, ATemplateOfTheSameIdIsReplacedOrHiddenOnlyAfterAYes) {
  WriteFile(Library() / "1001" / "index.swf", "FWS shipped movie");
  WriteFile(Library() / "1001" / "original" / "index.xml", Document("1001"));
  WriteFile(UserLibrary() / "2002" / "index.swf", "FWS user's movie");
  struct Case {
    const char* what;
    std::string id;
    fs::path library;    // the library installed into
    fs::path installed;  // where the template ends up
  };
  const Case cases[] = {
      {"shipped, in its own library", "1001", Library(), Library()},
      {"shipped, from the data folder's library", "1001", UserLibrary(), UserLibrary()},
      {"installed in the data folder's library", "2002", UserLibrary(), UserLibrary()},
      {"installed in the data folder's library, from the application's", "2002", Library(), UserLibrary()},
  };
  for (const Case& c : cases) {
    const auto withLibraries = [&](TemplateInstallOptions options) {
      if (c.library == Library())
        options.HidingLibraries = {UserLibrary()};
      else
        options.OtherLibraries = {Library()};
      return options;
    };
    const std::string before = Snapshot(dir_ / "app") + Snapshot(dir_ / "data" / "templates");
    for (const bool withQuestion : {false, true}) {
      const TemplateInstallOptions options = withLibraries(withQuestion ? Answering(false) : TemplateInstallOptions());
      asked_.clear();
      MakeZip(dir_ / "package.zip", Package(c.id, "FWS package movie"));
      const TemplateInstallResult result = InstallTemplatePackage(dir_ / "package.zip", Staging(), c.library, options);
      EXPECT_EQ(result.Status, TemplateInstallStatus::Declined) << c.what;
      EXPECT_EQ(asked_, withQuestion ? std::vector<std::string>{c.id} : std::vector<std::string>{}) << c.what;
      EXPECT_EQ(Snapshot(dir_ / "app") + Snapshot(dir_ / "data" / "templates"), before) << c.what;
      EXPECT_TRUE(PathsBelow(Staging()).empty()) << c.what;
    }
    asked_.clear();
    MakeZip(dir_ / "package.zip", Package(c.id, "FWS package movie " + std::string(c.what)));
    const TemplateInstallResult result =
        InstallTemplatePackage(dir_ / "package.zip", Staging(), c.library, withLibraries(Answering(true)));
    EXPECT_EQ(result.Status, TemplateInstallStatus::Installed) << c.what;
    EXPECT_EQ(result.Folder, c.installed / c.id) << c.what;
    EXPECT_EQ(asked_, std::vector<std::string>{c.id}) << c.what;
    EXPECT_EQ(ReadFile(c.installed / c.id / "index.swf"), "FWS package movie " + std::string(c.what)) << c.what;
  }
  EXPECT_FALSE(fs::exists(Library() / "2002"));
  // A new ID is not asked about.
  asked_.clear();
  EXPECT_EQ(Install(Package("3003"), Answering(false)).Status, TemplateInstallStatus::Installed);
  EXPECT_TRUE(asked_.empty());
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
  const std::string ids[] = {"", "   ", "..", "../1234", "a/b", "a\\b", ".", "zqcontent", "ZQContent", "x..y",
                             // hidden, as the folders of installations under way
                             ".1234",
                             // control characters, as XML character references carry them
                             "12&#10;34", "12&#13;34", "12&#9;34", "12&#127;34", "12&#133;34", "a&#27;[31m",
                             // longer than a template folder's name may be
                             std::string(kMaxTemplateIdLength + 1, '7'), std::string(300, '1')};
  for (const std::string& id : ids) {
    // (Without the ".tps" file, whose name would be too long for a file.)
    EXPECT_EQ(Install(Without(Package(id), id + ".tps")).Status, TemplateInstallStatus::InvalidPackage) << id;
    EXPECT_FALSE(fs::exists(Library())) << id;
    EXPECT_TRUE(testsupport::PathsBelow(Staging()).empty()) << id;
  }
  // The blanks the project's lookups trim go; letters of any language and
  // inner blanks are fine, and so is the longest ID.
  for (const std::string& id : {std::string(" 77 "), std::string("Caf\xC3\xA9 Mar\xC3\xADtimo"),
                                std::string(kMaxTemplateIdLength, '8')}) {
    const TemplateInstallResult result = Install(Package(id));
    EXPECT_EQ(result.Status, TemplateInstallStatus::Installed) << id;
    EXPECT_TRUE(fs::exists(Library() / fs::u8path(Trim(id)) / "index.swf")) << id;
  }
  EXPECT_FALSE(IsValidTemplateId("ab\xFF"));
  EXPECT_FALSE(IsValidTemplateId("ab\xC0\xAF"));  // an overlong "/"
}

// Every variant's document must name the template's ID: a project made from
// a variant carries that ID, and Update Template in Project takes the movie
// of the template it names.
TEST_F(TemplatePackage, EveryVariantBelongsToThePackagesTemplate) {
  const TemplateInstallResult foreign = Install(With(Package("1234"), "dark/index.xml", Document("1001")));
  EXPECT_EQ(foreign.Status, TemplateInstallStatus::MixedIds);
  EXPECT_EQ(foreign.TemplateId, "1234");
  EXPECT_EQ(foreign.Variant, "dark");
  EXPECT_EQ(foreign.VariantId, "1001");
  EXPECT_FALSE(fs::exists(Library()));
  EXPECT_TRUE(PathsBelow(Staging()).empty());

  std::vector<ZipEntry> emptyVariant = Without(Package("1234"), "dark/index.xml");
  emptyVariant.push_back({"dark/", "", true});
  EXPECT_EQ(Install(emptyVariant).Status, TemplateInstallStatus::InvalidPackage);
  EXPECT_EQ(Install(With(Package("1234"), "dark/index.xml", "<template id=\"1234\">")).Status,
            TemplateInstallStatus::BadDocument);
  EXPECT_FALSE(fs::exists(Library()));
  // The Mac's Finder adds its metadata folder to a zip: it is left out.
  std::vector<ZipEntry> fromAMac = Package("1234");
  fromAMac.push_back({"__MACOSX/", "", true});
  fromAMac.push_back({"__MACOSX/original/._index.xml", "metadata", false});
  EXPECT_EQ(Install(fromAMac).Status, TemplateInstallStatus::Installed);
  EXPECT_FALSE(fs::exists(Library() / "1234" / "__MACOSX"));
  fs::remove_all(Library());
  // The same ID written with blanks around it is the same ID.
  EXPECT_EQ(Install(With(Package("1234"), "dark/index.xml", Document(" 1234"))).Status,
            TemplateInstallStatus::Installed);
}

// A package beyond the limits is refused from its directory, before anything
// is unpacked; the shipped template, packed, is well within them.
TEST_F(TemplatePackage, APackageBeyondTheLimitsIsRefusedBeforeItIsUnpacked) {
  const TemplatePackageLimits& limits = kTemplatePackageLimits;
  EXPECT_EQ(limits.MaxUnpackedBytes, 512ull << 20);
  EXPECT_EQ(limits.MaxEntries, 10000u);
  EXPECT_EQ(limits.MaxRatio, 100u);

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"an entry that says it unpacks to 1 GiB",
       [](const fs::path& zip) {
         MakeZip(zip, With(Package("1234"), "zqcontent/big.bin", std::string(1 << 20, 'x')));
         SetDeclaredSize(zip, "zqcontent/big.bin", 1u << 30);
         EXPECT_LT(fs::file_size(zip), 1u << 20);
       }},
      {"too many entries",
       [](const fs::path& zip) {
         std::vector<ZipEntry> entries = Package("1234");
         for (int i = 0; entries.size() <= 10000; ++i) entries.push_back({"zqcontent/" + std::to_string(i), ""});
         MakeZip(zip, entries);
       }},
      {"compressed more than 100 times", [](const fs::path& zip) {
         MakeZip(zip, With(Package("1234"), "index.swf", std::string(16 << 20, '\0')));
       }}};
  for (const Case& c : cases) {
    c.make(dir_ / "package.zip");
    EXPECT_EQ(InstallTemplatePackage(dir_ / "package.zip", Staging(), Library()).Status,
              TemplateInstallStatus::TooLarge)
        << c.what;
    EXPECT_FALSE(fs::exists(Library())) << c.what;
    EXPECT_TRUE(PathsBelow(Staging()).empty()) << c.what;
  }
  // Small text files may compress further.
  EXPECT_EQ(Install(With(Package("1234"), "zqcontent/notes.txt", std::string(1 << 20, ' '))).Status,
            TemplateInstallStatus::Installed);

  const fs::path shipped = fs::path(TRELVO_SOURCE_DIR) / "assets" / "templates" / "pro" / "1001";
  ASSERT_TRUE(PackFolder(shipped, dir_ / "1001.zip"));
  const TemplateInstallResult result = InstallTemplatePackage(dir_ / "1001.zip", Staging(), Library());
  EXPECT_EQ(result.Status, TemplateInstallStatus::Installed);
  EXPECT_EQ(result.TemplateId, "1001");
  EXPECT_EQ(Snapshot(Library() / "1001"), Snapshot(shipped));
}

// An entry whose data runs on past the size the directory gives is refused
// as soon as the excess arrives: the sizes checked against the limits bound
// what is written. (The limit on file sizes makes a write past 64 KiB fail,
// which would be reported differently.)
TEST_F(TemplatePackage, AnEntryLongerThanItsDeclaredSizeIsCutOffAtThatSize) {
  MakeZip(dir_ / "package.zip", With(Package("1234"), "zqcontent/bomb.bin", std::string(32 << 20, '\0')));
  SetDeclaredSize(dir_ / "package.zip", "zqcontent/bomb.bin", 4096);
  TemplateInstallResult result;
  {
    FileSizeLimit limit(64 * 1024);
    result = InstallTemplatePackage(dir_ / "package.zip", Staging(), Library());
  }
  EXPECT_EQ(result.Status, TemplateInstallStatus::UnreadablePackage);
  EXPECT_NE(result.Error.find("zqcontent/bomb.bin"), std::string::npos) << result.Error;
  EXPECT_NE(result.Error.find("more data than the archive says"), std::string::npos) << result.Error;
  EXPECT_FALSE(fs::exists(Library()));
  EXPECT_TRUE(PathsBelow(Staging()).empty());
}

// The disk fills while the template is written: the reinstalled template
// stays as it was (not cut short), a new one leaves nothing behind, and the
// failure is reported with the file and the system's reason.
TEST_F(TemplatePackage, ADiskThatFillsLeavesTheLibraryAsItWas) {
  const fs::path disk = dir_ / "app" / "templates";
  fs::create_directories(disk);
  MakeZip(dir_ / "package.zip", Package("1234", RandomBytes(600 * 1024, 2)));
  for (const bool reinstall : {true, false}) {
    const std::optional<std::string> seen = RunOnSmallDisk(disk, 512 * 1024, [&] {
      fs::remove_all(Library());
      if (reinstall) {
        WriteFile(Library() / "1234" / "index.swf", RandomBytes(300 * 1024, 1));
        WriteFile(Library() / "1234" / "original" / "index.xml", Document("1234"));
        WriteFile(Library() / "1234" / "original" / "thumb.jpg", "old thumb");
      }
      fs::create_directories(Library());
      const std::string before = Snapshot(Library());
      const TemplateInstallResult result =
          InstallTemplatePackage(dir_ / "package.zip", Staging(), Library(), Answering(true));
      std::string text = std::to_string(static_cast<int>(result.Status));
      if (result.WriteError) text += " error=" + std::string(result.WriteError->what());
      text += Snapshot(Library()) == before ? " unchanged" : " changed";
      if (!PathsBelow(Staging()).empty()) text += " staging-left";
      return text;
    });
    ASSERT_TRUE(seen.has_value());
    SCOPED_TRACE(*seen);
    EXPECT_NE(seen->find(" unchanged"), std::string::npos);
    EXPECT_EQ(seen->find("staging-left"), std::string::npos);
    if (seen->rfind("tmpfs ", 0) == 0) {
      // The package unpacked outside the small disk; writing the template failed.
      EXPECT_EQ(seen->substr(6, 2), std::to_string(static_cast<int>(TemplateInstallStatus::NotWritten)) + " ");
      EXPECT_NE(seen->find("No space left on device"), std::string::npos);
      EXPECT_NE(seen->find("/app/templates/pro/"), std::string::npos);
    } else {
      EXPECT_NE(seen->substr(6, 2), std::to_string(static_cast<int>(TemplateInstallStatus::Installed)) + " ");
    }
  }
}

// The user's Cancel, during the unpacking or while the template is written,
// leaves the library and the staging folder as they were.
TEST_F(TemplatePackage, CancelLeavesTheLibraryAsItWas) {
  ASSERT_EQ(Install(Package("1234", "FWS old movie")).Status, TemplateInstallStatus::Installed);
  const std::string before = Snapshot(Library());
  MakeZip(dir_ / "package.zip", Package("1234", RandomBytes(3 << 20, 3)));
  for (const bool whileWriting : {false, true}) {
    TemplateInstallOptions options = Answering(true);
    bool cancelled = false;
    std::uint64_t seenAt = 0;
    options.Progress = [&](std::uint64_t done, std::uint64_t total) {
      // The unpacking is the first half of the progress, the writing the second.
      if (!cancelled && done > 0 && (done * 2 > total) == whileWriting) {
        cancelled = true;
        seenAt = done;
      }
    };
    options.Cancelled = [&] { return cancelled; };
    const TemplateInstallResult result = InstallTemplatePackage(dir_ / "package.zip", Staging(), Library(), options);
    EXPECT_TRUE(cancelled) << whileWriting;
    EXPECT_EQ(result.Status, TemplateInstallStatus::Cancelled) << whileWriting << " at " << seenAt;
    EXPECT_EQ(Snapshot(Library()), before) << whileWriting;
    EXPECT_TRUE(PathsBelow(Staging()).empty()) << whileWriting;
  }
}

// An installation stopped between its renames (a crash, a kill) left the old
// template aside under a hidden name, or a half-written one: the wizard does
// not list them, and the next installation puts the old one back in its
// place and deletes the rest.
TEST_F(TemplatePackage, WhatAnInterruptedInstallationLeftIsPutRight) {
  WriteFile(Library() / ".trelvo-old-a1b2c3-1234" / "index.swf", "FWS old movie");
  WriteFile(Library() / ".trelvo-old-a1b2c3-1234" / "original" / "index.xml", Document("1234"));
  WriteFile(Library() / ".trelvo-new-d4e5f6" / "index.swf", "FWS half");
  WriteFile(Library() / ".trelvo-new-d4e5f6" / "original" / "index.xml", Document("1234"));
  WriteFile(Library() / "5678" / "original" / "index.xml", Document("5678"));
  WriteFile(Library() / ".trelvo-old-g7h8i9-5678" / "original" / "index.xml", Document("5678"));
  std::vector<std::string> listed;
  for (const TemplateEntry& entry : ScanTemplateLibrary(Library(), TProThemeSetting(), kAllTemplates))
    listed.push_back(entry.Caption);
  EXPECT_EQ(listed, std::vector<std::string>{"5678 : original"});

  ASSERT_EQ(Install(Package("9000")).Status, TemplateInstallStatus::Installed);
  EXPECT_EQ(PathsBelow(Library()),
            (std::set<std::string>{"1234/", "1234/index.swf", "1234/original/", "1234/original/index.xml", "5678/",
                                   "5678/original/", "5678/original/index.xml", "9000/", "9000/index.swf",
                                   "9000/original/", "9000/original/index.xml", "9000/original/thumb.jpg",
                                   "9000/dark/", "9000/dark/index.xml", "9000/zqcontent/", "9000/zqcontent/bg.jpg",
                                   "9000/9000.tps"}));
  EXPECT_EQ(ReadFile(Library() / "1234" / "index.swf"), "FWS old movie");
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

// A movie that cannot be written stays as it was and is named; the others
// are replaced.
TEST_F(TemplateUpdate, AMovieThatCannotBeReplacedIsNamedAndStaysWhole) {
  const std::string bigMovie = RandomBytes(200 * 1024, 5);
  WriteFile(app_ / "templates/pro/1234/index.swf", bigMovie);
  std::vector<fs::path> notReplaced;
  bool found = false;
  {
    FileSizeLimit limit(100 * 1024);
    found = UpdateTemplateInProject(project_, work_, app_, &notReplaced);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(notReplaced, std::vector<fs::path>{work_ / "index.swf"});
  EXPECT_EQ(ReadFile(work_ / "index.swf"), "old template movie");
  EXPECT_EQ(ReadFile(work_ / "zqcontent/zqpromusic/music.swf"), "new zqpromusic/music.swf");

  // A module whose source movie is missing cannot be replaced either.
  fs::remove(app_ / "zqpromusic/music.swf");
  notReplaced.clear();
  EXPECT_TRUE(UpdateTemplateInProject(project_, work_, app_, &notReplaced));
  EXPECT_EQ(notReplaced, std::vector<fs::path>{work_ / "zqcontent/zqpromusic/music.swf"});
  EXPECT_EQ(ReadFile(work_ / "index.swf"), bigMovie);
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
