/*
 * Tests the shared helpers: hexadecimal and decimal parsing, URL detection, on/off texts,
 * trimming, case and separators, colour texts, and file copies that must keep the old file when
 * they fail. They also cover emptying and copying folder trees that hold links, read-only entries
 * and non-ASCII names, opening a target through the desktop, and turning movie HTML into plain
 * text. File tests work inside a TempDir. Failures are forced by setting the immutable flag, and
 * ImmutableGuard clears it again so the TempDir can be deleted. FakeOpener puts a recording script
 * in place of xdg-open for the shell test.
 */
#include "core/common/helpers.h"
#include "core/common/html_text.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// ---------------------------------------------------------------------------
// Texts and numbers

TEST(HelpersText, HexToInt) {
  // The text may end in a single H of either case. Anything else gives 0: blanks, a 0x prefix, a
  // sign, a second H, a non-hex digit, or an empty text. FFFFFFFF gives 4294967295, so the result
  // is not limited to a signed 32-bit value.
  const struct {
    const char* text;
    long long expected;
  } cases[] = {
      {"1AH", 26}, {"1G", 0},     {"", 0},        {"ff", 255},  {"H", 0},       {"1ah", 26},
      {"FFh", 255}, {"10", 16},   {"HH", 0},      {"1AHH", 0},  {" 1A", 0},     {"0x1A", 0},
      {"-1", 0},   {"7FFFFFFF", 2147483647LL},    {"FFFFFFFF", 4294967295LL},   {"0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HelpersText, IsUrl) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"see http://x", true},
      {"HTTP://EXAMPLE.COM", true},
      {"ftp://host/dir", true},
      {"file:///home/a.html", true},
      {"file://home", false},
      {"mailto:me@example.com", true},
      {"about:blank", true},
      {"go to https://example.com", true},
      {"www.example.com", false},
      {"images/photo.jpg", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUrl(c.text), c.expected) << '"' << c.text << '"';
}

// Only the two letters "on", in any case, count. No blanks are trimmed, and "yes" or "1" are not
// accepted. OnOff writes lower case, and its texts round-trip through IsOn.
TEST(HelpersText, IsOnAndOnOff) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"ON", true}, {"on", true}, {"On", true}, {"yes", false}, {"1", false},
      {"off", false}, {" on", false}, {"", false}, {"onn", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOn(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(OnOff(true), "on");
  EXPECT_EQ(OnOff(false), "off");
  EXPECT_TRUE(IsOn(OnOff(true)));
  EXPECT_FALSE(IsOn(OnOff(false)));
}

// Blanks, tabs and newlines around the number are trimmed, and a sign is accepted. Partial
// numbers, decimals and values outside int fall back to the default text, for example
// "99999999999" gives 3. Both int bounds are accepted.
TEST(HelpersText, StrToIntDefText) {
  const struct {
    const char* text;
    const char* defaultText;
    int expected;
  } cases[] = {
      {" 12 ", "5", 12}, {"", "7", 7},      {"   ", "7", 7},     {"x", "9", 9},
      {"-3", "0", -3},   {"+4", "0", 4},    {"12abc", "1", 1},   {"1 2", "1", 1},
      {"1.5", "2", 2},   {"99999999999", "3", 3},                {"\t42\n", "0", 42},
      {"2147483647", "0", 2147483647},      {"-2147483648", "0", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToIntDefText(c.text, c.defaultText), c.expected) << '"' << c.text << '"';
  }
  // When the default is needed and is itself not a number, invalid_argument is thrown.
  EXPECT_THROW(StrToIntDefText("x", "y"), std::invalid_argument);
  EXPECT_THROW(StrToIntDefText("", ""), std::invalid_argument);
  EXPECT_THROW(StrToIntDefText("", "abc"), std::invalid_argument);
  EXPECT_EQ(StrToIntDefText("8", "not a number"), 8);  // the default is only read when needed
}

TEST(HelpersText, TrimAndCase) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim(" \t "), "");
  // Only ASCII blanks are trimmed, and only ASCII letters change case. The multibyte UTF-8
  // sequences for é and É pass through unchanged.
  EXPECT_EQ(Trim("\xC3\xA9t\xC3\xA9 "), "\xC3\xA9t\xC3\xA9");  // UTF-8 bytes are not blanks
  EXPECT_EQ(LowerAscii("AbC-\xC3\x89"), "abc-\xC3\x89");
  EXPECT_EQ(UpperAscii("aBc-\xC3\xA9"), "ABC-\xC3\xA9");
}

TEST(HelpersText, Separators) {
  EXPECT_EQ(ToSlashes("zqcontent\\gallery\\a.jpg"), "zqcontent/gallery/a.jpg");
  EXPECT_EQ(ToBackslashes("zqcontent/gallery/a.jpg"), "zqcontent\\gallery\\a.jpg");
  EXPECT_EQ(ToSlashes("a/b\\c"), "a/b/c");
  EXPECT_EQ(ToBackslashes("a/b\\c"), "a\\b\\c");
  EXPECT_EQ(ToSlashes(""), "");
}

// ---------------------------------------------------------------------------
// Colours

TEST(HelpersColor, ParseValidTexts) {
  // The text is written red-green-blue, but Color holds red in its lowest byte. So "FF0000" gives
  // 0x0000FF (255) and "0000FF" gives 0xFF0000. The prefixes #, 0x and 0X are optional, and hex
  // digits may be in either case.
  const struct {
    const char* text;
    Color expected;
  } cases[] = {
      {"FF0000", 0x0000FF},   {"#FF0000", 255},        {"0xFF0000", 255},      {"0XFF0000", 255},
      {"FFFFFF", 16777215},   {"000000", 0},           {"00FF00", 0x00FF00},   {"0000FF", 0xFF0000},
      {"#123456", 0x563412},  {"0xabcdef", 0xEFCDAB},  {"aBcDeF", 0xEFCDAB},
  };
  for (const auto& c : cases) {
    // The value is preset so that a parse that forgot to store its result would show up.
    Color value = 0xDEADBEEF;
    EXPECT_TRUE(ParseColorText(c.text, value)) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
}

TEST(HelpersColor, RejectInvalidTexts) {
  // Exactly six hex digits after at most one prefix are accepted. Blanks, doubled or mixed
  // prefixes, signs and eight digits ("0xFFFFFFFF") are refused.
  for (const char* text : {"", "#", "0x", "FFFFF", "FFFFFFF", "#FFFFFFF", "GG0000", "#FF 000", " FF0000",
                           "FF0000 ", "##FF0000", "0x#FF0000", "x123456", "-12345", "0xFFFFFFFF"}) {
    Color value = 42;
    EXPECT_FALSE(ParseColorText(text, value)) << '"' << text << '"';
    // A refused text leaves the output variable as it was, so callers can keep their previous
    // colour.
    EXPECT_EQ(value, 42u) << "unchanged on failure: " << text;
  }
}

// The doc form starts with "0x", the edit form with "#", and the plain form has no prefix; all are
// upper case. 0x0A0B0C has red 0C, green 0B and blue 0A, so it is written "0C0B0A".
TEST(HelpersColor, ToTexts) {
  EXPECT_EQ(ColorToDocText(255), "0xFF0000");
  EXPECT_EQ(ColorToEditText(255), "#FF0000");
  EXPECT_EQ(ColorToPlainText(255), "FF0000");
  EXPECT_EQ(ColorToDocText(16777215), "0xFFFFFF");
  EXPECT_EQ(ColorToEditText(0), "#000000");
  EXPECT_EQ(ColorToPlainText(0xEFCDAB), "ABCDEF");
  EXPECT_EQ(ColorToPlainText(0x0A0B0C), "0C0B0A");
  // Bits above the blue byte are not part of the text.
  EXPECT_EQ(ColorToPlainText(0xFF0000FF), "FF0000");
}

// Every form, for colours within 24 bits, parses back to the same value, so any of the three can
// be stored and read again.
TEST(HelpersColor, RoundTrip) {
  for (Color color : {0u, 255u, 16777215u, 0x123456u, 0x00FF00u, 0x800080u}) {
    for (const std::string& text : {ColorToDocText(color), ColorToEditText(color), ColorToPlainText(color)}) {
      Color back = 1;
      ASSERT_TRUE(ParseColorText(text, back)) << text;
      EXPECT_EQ(back, color) << text;
    }
  }
}

// ---------------------------------------------------------------------------
// Files and folders

namespace fs = std::filesystem;

// u8path turns the UTF-8 literals into a path without depending on the locale's narrow encoding.
fs::path U8(const std::string& name) { return fs::u8path(name); }

const std::string kUnicodeFolder = "dossier \xC3\xA9t\xC3\xA9";     // "dossier été"
const std::string kUnicodeFile = "\xE6\x96\x87\xE4\xBB\xB6 \xC3\x9C.txt";  // "文件 Ü.txt"

// Sets or clears the immutable flag, which not even the owner can get around
// while it is set: the only dependable way to make a deletion fail here.
bool SetImmutable(const fs::path& path, bool on) {
  // The current flags are read and written back with only FS_IMMUTABLE_FL changed. Setting the
  // flag can fail without the needed privilege or on file systems without it, and the tests turn
  // that into a skip.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Clears the immutable flag again when the test ends, before the temp folder
// is removed.
class ImmutableGuard {
 public:
  // A path is recorded only after the flag was set, so the destructor clears only flags this guard
  // set.
  bool Set(const fs::path& path) {
    if (!SetImmutable(path, true)) return false;
    paths_.push_back(path);
    return true;
  }
  // While the flag is set, not even the owner can delete the file, so TempDir's removal would fail
  // without this.
  ~ImmutableGuard() {
    for (const fs::path& path : paths_) SetImmutable(path, false);
  }

 private:
  std::vector<fs::path> paths_;
};

// Every entry below root as relative paths, folders with a trailing "/",
// links with a trailing "@"; links are not followed.
std::set<std::string> Listing(const fs::path& root) {
  std::set<std::string> names;
  // The iterator does not enter linked folders, so link-dir shows up once, marked "@". is_symlink
  // is tested first, because is_directory follows the link and would mark link-dir as a folder.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      name += "@";
    } else if (it->is_directory()) {
      name += "/";
    }
    names.insert(name);
  }
  return names;
}

// A tree with nested empty folders, read-only entries, non-ASCII names and
// links that lead outside the tree.
void BuildTree(const fs::path& root, const fs::path& outside) {
  // A read-only file sits in a folder without write permission. The links lead to a file and a
  // folder outside root, and one link's target does not exist.
  WriteFile(root / "index.xml", "<site/>");
  WriteFile(root / "zqcontent" / "gallery" / "a.jpg", "jpeg");
  WriteFile(root / U8(kUnicodeFolder) / U8(kUnicodeFile), "unicode");
  fs::create_directories(root / "empty" / "deeper" / "deepest");
  fs::create_directories(root / "zqcontent" / "music");
  WriteFile(root / "readonly" / "locked.txt", "locked");
  fs::permissions(root / "readonly" / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(root / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  WriteFile(outside / "target.txt", "outside");
  WriteFile(outside / "dir" / "inner.txt", "outside inner");
  fs::create_symlink(outside / "target.txt", root / "link-file");
  fs::create_directory_symlink(outside / "dir", root / "zqcontent" / "link-dir");
  fs::create_symlink(root / "missing", root / "dangling");
}

// A longer target is replaced completely, with no old tail left behind. No parent folder is
// created, and a missing source creates no target.
TEST(HelpersFiles, CopyFileOverwrite) {
  TempDir tmp;
  WriteFile(tmp / "a.txt", "new content");
  WriteFile(tmp / "b.txt", "old content that is longer");
  EXPECT_TRUE(CopyFileOverwrite(tmp / "a.txt", tmp / "b.txt"));
  EXPECT_EQ(ReadFile(tmp / "b.txt"), "new content");
  EXPECT_TRUE(CopyFileOverwrite(tmp / "a.txt", tmp / U8(kUnicodeFile)));
  EXPECT_EQ(ReadFile(tmp / U8(kUnicodeFile)), "new content");
  // No folder is created, and a missing source fails.
  EXPECT_FALSE(CopyFileOverwrite(tmp / "a.txt", tmp / "sub" / "c.txt"));
  EXPECT_FALSE(fs::exists(tmp / "sub"));
  EXPECT_FALSE(CopyFileOverwrite(tmp / "missing.txt", tmp / "d.txt"));
  EXPECT_FALSE(fs::exists(tmp / "d.txt"));
}

TEST(HelpersFiles, CopyFileAtomically) {
  TempDir tmp;
  // 200,000 random bytes make a partial or reordered copy show up in the comparison. A folder
  // given as the source also throws.
  const std::string bytes = testsupport::RandomBytes(200'000, 7);
  WriteFile(tmp / "movie.swf", bytes);
  WriteFile(tmp / "old.swf", "old content");
  CopyFileAtomically(tmp / "movie.swf", tmp / "old.swf");
  EXPECT_EQ(ReadFile(tmp / "old.swf"), bytes);
  CopyFileAtomically(tmp / "movie.swf", tmp / U8(kUnicodeFile));
  EXPECT_EQ(ReadFile(tmp / U8(kUnicodeFile)), bytes);
  // A missing source or folder throws and leaves nothing behind.
  EXPECT_THROW(CopyFileAtomically(tmp / "missing.swf", tmp / "d.swf"), std::runtime_error);
  EXPECT_FALSE(fs::exists(tmp / "d.swf"));
  EXPECT_THROW(CopyFileAtomically(tmp / "movie.swf", tmp / "sub" / "c.swf"), std::runtime_error);
  EXPECT_FALSE(fs::exists(tmp / "sub"));
  EXPECT_THROW(CopyFileAtomically(tmp.path(), tmp / "e.swf"), std::runtime_error);
  EXPECT_FALSE(fs::exists(tmp / "e.swf"));
}

TEST(HelpersFiles, CopyFileAtomicallyKeepsTheOldFileWhenTheDiskIsFull) {
  TempDir tmp;
  WriteFile(tmp / "big.png", testsupport::RandomBytes(300'000, 3));
  WriteFile(tmp / "target.png", "the old picture");
  {
    // The size limit makes the write fail partway through. The old target keeps its content, and
    // only the two original entries remain, so the temporary copy was removed.
    testsupport::FileSizeLimit limit(100'000);
    EXPECT_THROW(CopyFileAtomically(tmp / "big.png", tmp / "target.png"), std::runtime_error);
  }
  EXPECT_EQ(ReadFile(tmp / "target.png"), "the old picture");
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(tmp.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left.size(), 2u);
}

TEST(HelpersFiles, EmptyFolderKeepsFolderAndLinkTargets) {
  TempDir tmp;
  const fs::path root = tmp / "work";
  const fs::path outside = tmp / "outside";
  BuildTree(root, outside);

  // The links are removed as links, so the files and folder they point at outside the tree
  // survive.
  EXPECT_TRUE(EmptyFolder(root, false));
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(fs::is_empty(root));
  // Links were removed as links; what they pointed at is untouched.
  EXPECT_EQ(Listing(outside), (std::set<std::string>{"target.txt", "dir/", "dir/inner.txt"}));
  EXPECT_EQ(ReadFile(outside / "target.txt"), "outside");
}

TEST(HelpersFiles, EmptyFolderRemoveSelf) {
  TempDir tmp;
  BuildTree(tmp / "work", tmp / "outside");
  EXPECT_TRUE(EmptyFolder(tmp / "work", true));
  // symlink_status is used so that a leftover link named work would also count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "work")));
  EXPECT_EQ(Listing(tmp.path()), (std::set<std::string>{"outside/", "outside/target.txt", "outside/dir/",
                                                        "outside/dir/inner.txt"}));
}

TEST(HelpersFiles, EmptyFolderOnMissingAndNonFolder) {
  TempDir tmp;
  // A missing folder already counts as empty, with or without removing itself. A plain file is
  // refused and kept.
  EXPECT_TRUE(EmptyFolder(tmp / "missing", false));
  EXPECT_TRUE(EmptyFolder(tmp / "missing", true));
  WriteFile(tmp / "file.txt", "x");
  EXPECT_FALSE(EmptyFolder(tmp / "file.txt", true));
  EXPECT_TRUE(fs::exists(tmp / "file.txt"));
}

TEST(HelpersFiles, EmptyFolderThroughLinkedFolderEmptiesTarget) {
  // The folder the caller names may itself be a link (a data folder moved
  // elsewhere); its content is emptied, links below it are not followed.
  TempDir tmp;
  BuildTree(tmp / "real", tmp / "outside");
  fs::create_directory_symlink(tmp / "real", tmp / "alias");
  EXPECT_TRUE(EmptyFolder(tmp / "alias", false));
  EXPECT_TRUE(fs::is_empty(tmp / "real"));
  EXPECT_TRUE(fs::exists(tmp / "outside" / "dir" / "inner.txt"));
}

TEST(HelpersFiles, EmptyFolderStopsWithLaterSubFoldersAfterAFailure) {
  TempDir tmp;
  ImmutableGuard guard;
  const fs::path root = tmp / "work";
  WriteFile(root / "a" / "one.txt", "1");
  WriteFile(root / "b" / "keep.txt", "kept");
  WriteFile(root / "b" / "other.txt", "deleted");
  WriteFile(root / "c" / "three.txt", "3");
  fs::create_directories(root / "d");
  WriteFile(root / "z.txt", "file after the folders");
  if (!guard.Set(root / "b" / "keep.txt")) GTEST_SKIP() << "immutable flag not available here";

  // The immutable file makes "b" fail, so the call returns false. z.txt is still deleted, and root
  // stays even though removing it was asked.
  EXPECT_FALSE(EmptyFolder(root, true));
  // Entries are handled in name order: "a" goes, "b" fails, "c" and "d" are left
  // alone; plain files of the folder are still deleted; the folder stays.
  EXPECT_EQ(Listing(root), (std::set<std::string>{"b/", "b/keep.txt", "c/", "c/three.txt", "d/"}));
}

TEST(HelpersFiles, CopyFolderTree) {
  TempDir tmp;
  const fs::path source = tmp / "source";
  const fs::path outside = tmp / "outside";
  BuildTree(source, outside);
  const fs::path destination = tmp / "dest" / "nested";
  // The destination's parents do not exist yet. The longer old index.xml must end up with exactly
  // the new content, and extra.txt shows that files the source lacks are kept.
  WriteFile(destination / "index.xml", "old document, longer than the new one");
  WriteFile(destination / "extra.txt", "kept");

  CopyFolderTree(source, destination);

  // Links are neither copied nor followed; everything else is there,
  // including the empty folders.
  EXPECT_EQ(Listing(destination),
            (std::set<std::string>{"index.xml", "extra.txt", "zqcontent/", "zqcontent/gallery/",
                                   "zqcontent/gallery/a.jpg", "zqcontent/music/", kUnicodeFolder + "/",
                                   kUnicodeFolder + "/" + kUnicodeFile, "empty/", "empty/deeper/",
                                   "empty/deeper/deepest/", "readonly/", "readonly/locked.txt"}));
  EXPECT_EQ(ReadFile(destination / "index.xml"), "<site/>");
  EXPECT_EQ(ReadFile(destination / U8(kUnicodeFolder) / U8(kUnicodeFile)), "unicode");
  EXPECT_EQ(ReadFile(destination / "readonly" / "locked.txt"), "locked");
  EXPECT_EQ(ReadFile(destination / "extra.txt"), "kept");
  // The source is unchanged.
  EXPECT_EQ(ReadFile(source / "index.xml"), "<site/>");
  EXPECT_TRUE(fs::is_symlink(source / "link-file"));
}

// A copy that fails on the immutable b.txt is skipped. The other file and the later subfolder are
// still copied.
TEST(HelpersFiles, CopyFolderTreeSkipsFailedCopies) {
  TempDir tmp;
  ImmutableGuard guard;
  WriteFile(tmp / "source" / "a.txt", "new a");
  WriteFile(tmp / "source" / "b.txt", "new b");
  WriteFile(tmp / "source" / "c" / "d.txt", "new d");
  WriteFile(tmp / "dest" / "b.txt", "old b");
  if (!guard.Set(tmp / "dest" / "b.txt")) GTEST_SKIP() << "immutable flag not available here";

  CopyFolderTree(tmp / "source", tmp / "dest");
  EXPECT_EQ(ReadFile(tmp / "dest" / "a.txt"), "new a");
  EXPECT_EQ(ReadFile(tmp / "dest" / "b.txt"), "old b");
  EXPECT_EQ(ReadFile(tmp / "dest" / "c" / "d.txt"), "new d");
}

TEST(HelpersFiles, CopyFolderTreeIntoItself) {
  // The source is listed before anything is copied, so a destination inside
  // the source receives one copy and the copy ends.
  TempDir tmp;
  WriteFile(tmp / "site" / "index.xml", "doc");
  fs::create_directories(tmp / "site" / "empty");
  CopyFolderTree(tmp / "site", tmp / "site" / "backup");
  // backup holds no backup of its own, which shows that copying did not pick up its own output.
  EXPECT_EQ(Listing(tmp / "site"), (std::set<std::string>{"index.xml", "empty/", "backup/", "backup/index.xml",
                                                          "backup/empty/"}));
}

// A missing source leaves no destination folder behind.
TEST(HelpersFiles, CopyFolderTreeFromMissingSourceDoesNothing) {
  TempDir tmp;
  CopyFolderTree(tmp / "missing", tmp / "dest");
  EXPECT_FALSE(fs::exists(tmp / "dest"));
}

// ---------------------------------------------------------------------------
// Opening with the desktop

// Replaces xdg-open by a script on PATH that records its arguments and then
// signals through a named pipe.
class FakeOpener {
 public:
  // The script logs "$#|$1". If anything split the target into words, the argument count would be
  // above 1 or $1 would be cut short.
  FakeOpener() {
    fifo_ = tmp_ / "signal";
    log_ = tmp_ / "calls.log";
    // Throwing here leaves clean-up to the TempDir member, which is already constructed.
    if (::mkfifo(fifo_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    const fs::path script = tmp_ / "bin" / "xdg-open";
    WriteFile(script, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log_.string() +
                          "'\nprintf x > '" + fifo_.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", ((tmp_ / "bin").string() + ":" + oldPath_).c_str(), 1);
    // Opened without blocking so that the test never waits for a writer here;
    // Linux reports no hang-up before a first writer has come.
    fd_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // PATH is restored so later tests run the real programs again.
  ~FakeOpener() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits for the script to signal (the bound only keeps a broken build from
  // hanging) and returns what it recorded.
  std::string WaitForCalls() {
    // poll waits up to 60 seconds for the script's byte. The read loop drains the pipe; on the
    // non-blocking descriptor it ends with EAGAIN, or with 0 once the writer has closed.
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 60000) <= 0) return "<no call>";
    char byte;
    while (::read(fd_, &byte, 1) > 0) {
    }
    return ReadFile(log_);
  }

 private:
  TempDir tmp_;
  fs::path fifo_;
  fs::path log_;
  std::string oldPath_;
  int fd_ = -1;
};

TEST(HelpersShell, OpenInShellPassesTrimmedTargetAsOneArgument) {
  FakeOpener opener;
  OpenInShell("   ");  // nothing happens for a blank target
  OpenInShell("");
  // Spaces, a semicolon, $(), backticks, quotes and UTF-8 would each change $# or $1 if a shell
  // interpreted the target.
  const std::string target = "/tmp/a b;touch x $(id) `id` 'q' \"d\" \xC3\xA9.html";
  OpenInShell("  " + target + " \t");
  // The intermediate process has been reaped: this process has no child left.
  int status = 0;
  // ECHILD means this process has no child left at all, neither running nor waiting to be reaped.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // A single log line also shows that the two blank calls started no opener.
  EXPECT_EQ(opener.WaitForCalls(), "1|" + target + "\n");
}

}  // namespace

// Tags are dropped without adding spaces (B<i>ol</i>d gives Bold), but br and p separate words.
// Runs of blanks collapse to one and the ends are trimmed. Named and numeric entities become
// UTF-8, and &nbsp; becomes a space. A bare &, an unknown entity, &#0; and a surrogate stay as
// written, and a tag left unclosed at the end is dropped.
TEST(HtmlPlainText, GivesTheWordsOfTheMoviesHtml) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"Harbour Lights", "Harbour Lights"},
      {R"(<b><font face="Georgia" size="20" color="#FFCC00">Fish</font></b>)", "Fish"},
      {"  Fish\r\n  &amp;\tChips  ", "Fish & Chips"},
      {"one<br>two<p align=\"center\">three</p>four", "one two three four"},
      {"&lt;today&gt; &quot;x&quot; &apos;y&apos;", "<today> \"x\" 'y'"},
      {"caf&#233; &#x20AC;5&nbsp;off", "caf\xC3\xA9 \xE2\x82\xAC" "5 off"},
      {"AT&T &bogus; &#0; &#xD800;", "AT&T &bogus; &#0; &#xD800;"},
      {"B<i>ol</i>d", "Bold"},
      {"cut <font", "cut"},
  };
  for (const Case& c : cases) EXPECT_EQ(trelvo::HtmlPlainText(c.html), c.text) << c.html;
}
