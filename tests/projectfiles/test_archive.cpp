/*
 * Tests the archive functions: PackFolder turns a working folder into a zip file, UnpackArchive
 * writes one back into a folder, and ProgressPercent turns progress counts into a percentage. Most
 * tests build a project-like tree on disk, pack it, and then either read the entries with libzip
 * or unpack them and compare snapshots of both trees. Other tests build unsafe, damaged or
 * Windows-made zips with MakeZip or with libzip directly, sometimes changing single bytes
 * afterwards. They check the UnpackResult (Ok, UnsafeEntry or Unreadable), that a failure writes
 * nothing for the refused or broken entry, and the (done, total) byte counts passed to the
 * progress callback.
 */
#include "core/projectfiles/archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>
#include <optional>
#include <random>
#include <vector>

#include "support/test_support.h"
#include "support/zip_fixture.h"

using namespace trelvo;
using testsupport::FileSizeLimit;
using testsupport::MakeZip;
using testsupport::RandomBytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using testsupport::ZipEntry;

namespace {

// Every file and folder below root: relative path -> content ("<dir>" for folders).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  // A root that does not exist gives an empty map, so a folder that was never created compares
  // equal to an empty tree.
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Keys are relative paths with the platform's separator; on POSIX that is "/", which the
    // expected maps below rely on.
    const std::string name = fs::relative(entry.path(), root).string();
    // Folders are marked "<dir>", so empty folders still show up in the snapshot and must be
    // recreated by an unpack to compare equal.
    tree[name] = entry.is_directory() ? "<dir>" : ReadFile(entry.path());
  }
  return tree;
}

std::string Text(std::size_t size) {
  std::string data;
  while (data.size() < size) data += "<item id=\"1\"><text><![CDATA[Welcome to our site]]></text></item>\n";
  return data;
}

// A project-like tree with nested and empty folders and names beyond ASCII.
void MakeTree(const fs::path& root) {
  WriteFile(root / "index.xml", Text(20000));
  WriteFile(root / "index.swf", RandomBytes(30000, 1));
  WriteFile(root / "empty.txt", "");
  WriteFile(root / "zqcontent" / "photo 1.jpg", RandomBytes(50000, 2));
  WriteFile(root / "zqcontent" / "zqprogallery" / "gallery.xml", Text(3000));
  // u8path reads the literal as UTF-8, so the names beyond ASCII are the same on every platform.
  WriteFile(root / fs::u8path("zqcontent/Bilder – äöü/日本語 Ünïcødé.txt"), "unicode");
  // These two folders hold no files, so only a folder entry in the archive can bring them back.
  fs::create_directories(root / "zqcontent" / "zqpromusic");
  fs::create_directories(root / fs::u8path("leer/Ordner ß"));
}

TEST(Archive, RoundTripKeepsEveryFileAndFolder) {
  TempDir tmp;
  MakeTree(tmp / "work");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  auto record = [&calls](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };

  ASSERT_TRUE(PackFolder(tmp / "work", tmp / "site.zqp", record));
  std::uint64_t total = 0;
  // The total counts file bytes only; folders add zero.
  for (const auto& [name, content] : Snapshot(tmp / "work")) total += content == "<dir>" ? 0 : content.size();
  ASSERT_FALSE(calls.empty());
  // The first report comes before any data, as (0, total); the last one reaches (total, total).
  EXPECT_EQ(calls.front(), std::make_pair(std::uint64_t{0}, total));
  EXPECT_EQ(calls.back(), std::make_pair(total, total));
  // Reported progress never goes backwards.
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);

  calls.clear();
  ASSERT_EQ(UnpackArchive(tmp / "site.zqp", tmp / "open", record), UnpackResult::Ok);
  EXPECT_EQ(Snapshot(tmp / "open"), Snapshot(tmp / "work"));
  EXPECT_EQ(calls.back(), std::make_pair(total, total));
}

TEST(Archive, HoldsFolderEntriesAndDeflatedData) {
  TempDir tmp;
  MakeTree(tmp / "work");
  ASSERT_TRUE(PackFolder(tmp / "work", tmp / "site.zqp"));

  int code = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency as it opens, so a malformed archive
  // fails here.
  zip_t* za = zip_open((tmp / "site.zqp").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  ASSERT_NE(za, nullptr);
  std::map<std::string, zip_stat_t> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
    // The map orders entries by name, so the list below is sorted, not in archive order.
    entries[st.name] = st;
  }
  zip_discard(za);

  std::vector<std::string> names;
  for (const auto& [name, st] : entries) names.push_back(name);
  const std::vector<std::string> expected = {
      "empty.txt", "index.swf", "index.xml", "leer/", "leer/Ordner ß/", "zqcontent/",
      "zqcontent/Bilder – äöü/", "zqcontent/Bilder – äöü/日本語 Ünïcødé.txt", "zqcontent/photo 1.jpg",
      "zqcontent/zqprogallery/", "zqcontent/zqprogallery/gallery.xml", "zqcontent/zqpromusic/"};
  EXPECT_EQ(names, expected);
  for (const auto& [name, st] : entries) {
    // Folder entries end in '/' and hold no data; every file entry must be deflated, even an empty
    // one.
    if (name.back() == '/') {
      EXPECT_EQ(st.size, 0u) << name;
    } else {
      EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << name;
    }
  }
  // The repetitive document shrinks more than tenfold, which shows real compression rather than
  // stored data.
  EXPECT_LT(entries["index.xml"].comp_size * 10, entries["index.xml"].size);
}

TEST(Archive, EmptyFolderGivesAnEmptyArchive) {
  TempDir tmp;
  fs::create_directories(tmp / "work");
  ASSERT_TRUE(PackFolder(tmp / "work", tmp / "site.zqp"));
  EXPECT_EQ(UnpackArchive(tmp / "site.zqp", tmp / "open"), UnpackResult::Ok);
  // is_empty also needs the folder to exist, so the unpack must create it even with no entries.
  EXPECT_TRUE(fs::is_empty(tmp / "open"));
}

TEST(Archive, FailedPackLeavesTheTargetAlone) {
  TempDir tmp;
  WriteFile(tmp / "site.zqp", "previous archive");
  std::string error;
  // A missing source fails with a message and leaves the earlier archive untouched.
  EXPECT_FALSE(PackFolder(tmp / "missing", tmp / "site.zqp", {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(tmp / "site.zqp"), "previous archive");
  // A target whose folder is a regular file cannot be written, even by root.
  fs::create_directories(tmp / "work");
  WriteFile(tmp / "work" / "a.txt", "a");
  EXPECT_FALSE(PackFolder(tmp / "work", tmp / "site.zqp" / "inner.zqp"));
  EXPECT_EQ(ReadFile(tmp / "site.zqp"), "previous archive");
  // Only site.zqp and work remain in tmp: the failed packs left no other file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2);
}

// The names of the entries of an archive, in archive order.
std::vector<std::string> EntryNames(const fs::path& archive) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  // A readable name stands in for a broken archive, so the comparison fails with a clear value.
  if (!za) return {"<unreadable>"};
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, 0));
  zip_discard(za);
  return names;
}

TEST(Archive, SymbolicLinksNeverBringInFilesFromOutside) {
  TempDir tmp;
  const fs::path work = tmp / "work";
  const fs::path outside = tmp / "outside";
  WriteFile(work / "index.xml", "<template/>");
  WriteFile(work / "zqcontent" / "photo.jpg", "photo");
  WriteFile(outside / "secret.txt", "outside the working folder");
  WriteFile(outside / "folder" / "inner.txt", "outside too");
  // Loops back to the folder itself and to its parent.
  fs::create_directory_symlink("..", work / "zqcontent" / "up");
  fs::create_directory_symlink(work, work / "zqcontent" / "self");
  // Lead outside: a file, a folder, and a file through a linked folder.
  fs::create_symlink(outside / "secret.txt", work / "zqcontent" / "secret.txt");
  fs::create_directory_symlink(outside / "folder", work / "linked");
  // Goes through the self link and up one level, which ends at the file outside.
  fs::create_symlink("self/../outside/secret.txt", work / "zqcontent" / "climbing.txt");
  fs::create_symlink(tmp / "missing.txt", work / "dangling.txt");
  // A link to a file of the folder itself is stored as a copy of that file.
  fs::create_symlink("../index.xml", work / "zqcontent" / "index-copy.xml");

  ASSERT_TRUE(PackFolder(work, tmp / "site.zqp"));

  // Every link that leads outside, loops or dangles is left out, the linked folder included; only
  // the link to index.xml stays, as an ordinary file.
  EXPECT_EQ(EntryNames(tmp / "site.zqp"),
            (std::vector<std::string>{"index.xml", "zqcontent/", "zqcontent/index-copy.xml", "zqcontent/photo.jpg"}));
  ASSERT_EQ(UnpackArchive(tmp / "site.zqp", tmp / "open"), UnpackResult::Ok);
  EXPECT_EQ(ReadFile(tmp / "open" / "zqcontent" / "index-copy.xml"), "<template/>");
}

TEST(Archive, UnsafeEntriesAreRefusedBeforeAnythingIsWritten) {
  TempDir tmp;
  const fs::path outside = tmp / "outside";
  fs::create_directories(outside);
  const std::string absolute = (outside / "abs.txt").string();
  // External attributes of a Unix symbolic link entry; with them, the entry's content is the link
  // target.
  const zip_uint32_t link = S_IFLNK | 0777;
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
  } cases[] = {
      {"parent folder", {{"ok.txt", "ok"}, {"../outside/evil.txt", "evil"}}},
      {"parent folder deeper", {{"ok.txt", "ok"}, {"sub/../../outside/evil.txt", "evil"}}},
      {"parent folder with backslashes", {{"ok.txt", "ok"}, {"sub\\..\\..\\outside\\evil.txt", "evil"}}},
      {"parent folder as a folder entry", {{"ok.txt", "ok"}, {"../outside/new/", "", true}}},
      {"absolute name", {{"ok.txt", "ok"}, {absolute, "evil"}}},
      {"absolute name with backslashes", {{"ok.txt", "ok"}, {"\\tmp\\evil.txt", "evil"}}},
      {"symbolic link", {{"ok.txt", "ok"}, {"link", outside.string(), false, link}, {"link/evil.txt", "evil"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = tmp / "bad.zqp";
    const fs::path work = tmp / "work" / "tmp";
    fs::create_directories(work);
    // Each case starts with the harmless "ok.txt", so an empty target shows the whole archive was
    // refused before any entry was written.
    MakeZip(archive, c.entries);
    std::string error;
    EXPECT_EQ(UnpackArchive(archive, work, {}, &error), UnpackResult::UnsafeEntry);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "work"), fs::directory_iterator()), 1);
    // Treated as absolute, the backslash name would end up in /tmp.
    EXPECT_FALSE(fs::exists("/tmp/evil.txt") && ReadFile("/tmp/evil.txt") == "evil");
  }
}

TEST(Archive, ReadsArchivesMadeOnWindows) {
  TempDir tmp;
  // Backslashes must act as folder separators, "./" parts must drop out, and the name with bytes
  // beyond ASCII must come out as the UTF-8 name expected below.
  MakeZip(tmp / "win.zqp", {{"zqcontent\\", "", true},
                            {"zqcontent\\zqprogallery\\gallery.xml", "<gallery/>"},
                            {"index.xml", "<template/>"},
                            {"\x81" "ber \x84.txt", "cp437"},
                            {"./dot/./x.txt", "x"}});
  ASSERT_EQ(UnpackArchive(tmp / "win.zqp", tmp / "open"), UnpackResult::Ok);
  const std::map<std::string, std::string> expected = {
      {"dot", "<dir>"},
      {"dot/x.txt", "x"},
      {"index.xml", "<template/>"},
      {"zqcontent", "<dir>"},
      {"zqcontent/zqprogallery", "<dir>"},
      {"zqcontent/zqprogallery/gallery.xml", "<gallery/>"},
      {"über ä.txt", "cp437"},
  };
  EXPECT_EQ(Snapshot(tmp / "open"), expected);
}

TEST(Archive, UnpackOverwritesAndKeepsOtherFiles) {
  TempDir tmp;
  // The old content is longer than the new, so a file that was not cut to length would keep old
  // bytes at its end.
  WriteFile(tmp / "open" / "index.xml", "old document, longer than the new one");
  WriteFile(tmp / "open" / "other.txt", "other");
  // The link is made before its target exists; the unpack must replace the link itself and not
  // write through it into target.txt.
  fs::create_symlink(tmp / "target.txt", tmp / "open" / "link.txt");
  WriteFile(tmp / "target.txt", "target");
  MakeZip(tmp / "a.zqp", {{"index.xml", "new"}, {"link.txt", "replaced"}});
  ASSERT_EQ(UnpackArchive(tmp / "a.zqp", tmp / "open"), UnpackResult::Ok);
  EXPECT_EQ(ReadFile(tmp / "open" / "index.xml"), "new");
  EXPECT_EQ(ReadFile(tmp / "open" / "other.txt"), "other");
  EXPECT_FALSE(fs::is_symlink(tmp / "open" / "link.txt"));
  EXPECT_EQ(ReadFile(tmp / "open" / "link.txt"), "replaced");
  EXPECT_EQ(ReadFile(tmp / "target.txt"), "target");
}

TEST(Archive, UnreadableArchives) {
  TempDir tmp;
  WriteFile(tmp / "text.zqp", "this is not a zip archive");
  fs::create_directories(tmp / "open");
  // A real archive cut short: its central directory is gone.
  MakeTree(tmp / "work");
  ASSERT_TRUE(PackFolder(tmp / "work", tmp / "full.zqp"));
  const std::string full = ReadFile(tmp / "full.zqp");
  // Keeping the first half drops the central directory, which zip keeps at the end.
  WriteFile(tmp / "cut.zqp", full.substr(0, full.size() / 2));
  // A missing file is Unreadable too, and no case writes anything into the target.
  for (const char* name : {"text.zqp", "missing.zqp", "cut.zqp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(UnpackArchive(tmp / name, tmp / "open"), UnpackResult::Unreadable);
    EXPECT_TRUE(fs::is_empty(tmp / "open"));
  }
}

// Where the data of an entry starts in an archive's bytes: after its local
// header (30 bytes, the name and the extra field).
std::size_t DataOffset(const std::string& bytes, const std::string& name) {
  // Reads a little-endian 16-bit field, as zip headers store them.
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  // Visits each local header signature; a match inside entry data is skipped when the name there
  // differs.
  for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 1)) {
    const std::size_t nameLength = u16(at + 26);
    // The name length is at offset 26 and the extra field length at 28. For example, a header at 0
    // with a 7-byte name and no extra field gives data at 37.
    if (bytes.compare(at + 30, nameLength, name) == 0) return at + 30 + nameLength + u16(at + 28);
  }
  // Offset 0 lets the test go on, only patching the first header's signature.
  ADD_FAILURE() << "no local header for " << name;
  return 0;
}

// Changes one byte of the file.
void Patch(const fs::path& file, std::size_t offset, char value) {
  std::string bytes = ReadFile(file);
  // ASSERT in a void function returns at once, leaving the file unchanged.
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = value;
  WriteFile(file, bytes);
}

// An archive of three entries, the second of which, "bad.txt", is broken.
// An unpack must not report success, and leaves no file of the broken entry.
TEST(Archive, BrokenEntryDataFailsTheUnpack) {
  TempDir tmp;
  const std::string good = Text(5000);
  // Random bytes after the text make the deflated data long enough to be changed at offset 2000.
  const std::string content = Text(70000) + RandomBytes(300000, 4);
  const struct {
    const char* what;
    bool stored;  // the entry's data kept as it is instead of deflated
    int patchAt;  // offset in the entry's data
    char value;   // the byte written there
  } cases[] = {
      // Only the checksum tells: the bytes of a stored entry changed.
      {"CRC error in stored data", true, 1000, '#'},
      {"CRC error in stored data at the end", true, static_cast<int>(content.size()) - 1, '#'},
      // A deflate block of the reserved type 3 stops the inflater at once.
      {"inflate error at the start", false, 0, '\xff'},
      // Deflated data changed in the middle: the inflater or the checksum fails.
      {"deflated data changed", false, 2000, '\x55'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = tmp / "broken.zqp";
    int code = 0;
    // ZIP_TRUNCATE rebuilds the archive from nothing for each case.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : {std::pair<const char*, const std::string*>{"a.txt", &good},
                                     {"bad.txt", &content}, {"z.txt", &good}}) {
      // The last argument 0 leaves the buffers to the test; they live until the test ends, well
      // after zip_close reads them.
      zip_source_t* src = zip_source_buffer(za, data->data(), data->size(), 0);
      const zip_int64_t index = zip_file_add(za, name, src, 0);
      ASSERT_GE(index, 0);
      ASSERT_EQ(zip_set_file_compression(za, index, c.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
    Patch(archive, DataOffset(ReadFile(archive), "bad.txt") + static_cast<std::size_t>(c.patchAt), c.value);

    const fs::path open = tmp / "open";
    // Files from an earlier case must not count for this one.
    fs::remove_all(open);
    std::string error;
    EXPECT_EQ(UnpackArchive(archive, open, {}, &error), UnpackResult::Unreadable);
    // The message names the broken entry; a.txt may still have been written before it.
    EXPECT_NE(error.find("bad.txt"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(open / "bad.txt"));
  }
}

// Entries that cannot be written fail the unpack as well.
TEST(Archive, WriteErrorsFailTheUnpack) {
  TempDir tmp;
  MakeZip(tmp / "a.zqp", {{"index.xml", Text(3000)}, {"zqcontent/photo.jpg", RandomBytes(200000, 3)}});
  const fs::path open = tmp / "open";
  fs::create_directories(open);
  // The tree is handed to another user so that mode 0555 really blocks writing for the unpack run
  // by RunUnprivileged.
  testsupport::GiveToUnprivileged(tmp.path());
  fs::permissions(open, fs::perms(0555));
  // A folder its user may not write into.
  const auto readOnly = testsupport::RunUnprivileged(
      [&] { return std::to_string(static_cast<int>(UnpackArchive(tmp / "a.zqp", open))); });
  EXPECT_EQ(readOnly, std::to_string(static_cast<int>(UnpackResult::Unreadable)));
  EXPECT_TRUE(fs::is_empty(open));
  // Write access comes back for the next half of the test.
  fs::permissions(open, fs::perms(0755));

  // A disk that runs full while a file is written.
  UnpackResult full;
  {
    // A 64 KiB file size limit: index.xml (about 3000 bytes) fits, while the 200000-byte photo
    // cannot be written whole.
    FileSizeLimit limit(64 * 1024);
    full = UnpackArchive(tmp / "a.zqp", open);
  }
  EXPECT_EQ(full, UnpackResult::Unreadable);
  // The partly written photo must not be left behind.
  EXPECT_FALSE(fs::exists(open / "zqcontent" / "photo.jpg"));
}

TEST(Archive, ProgressPercent) {
  const struct {
    std::uint64_t done, total;
    int percent;
  } cases[] = {{0, 0, 0}, {0, 10, 0}, {5, 0, 0}, {5, 10, 50}, {10, 10, 100}, {1, 3, 33}, {1ull << 40, 1ull << 41, 50}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

}  // namespace
