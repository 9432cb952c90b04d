// The built-in uploader's model: its paths, texts and listings, its log, and
// the upload of a folder tree to real servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <regex>
#include <sstream>

#include "core/publish/ftp_session.h"
#include "core/publish/ftp_upload.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::FtpTestServer;
using testsupport::FtpTestServerOptions;
using testsupport::FtpTestTls;
using testsupport::ReadFile;
using testsupport::SshTestServer;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Every folder and file below root: relative path → "<folder>" or the bytes.
std::map<std::string, std::string> Tree(const fs::path &root) {
  // The map keeps its keys sorted, so two trees compare equal whatever order the file system
  // yields them in. Folders get their own marker, so an empty folder still counts.
  std::map<std::string, std::string> tree;
  // With default options the iterator does not descend into a symbolic link to a folder, so a link
  // loop cannot make this walk endless.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string relative = fs::relative(it->path(), root).string();
    tree[relative] = it->is_directory() ? "<folder>" : ReadFile(it->path());
  }
  return tree;
}

// A site with nested and empty folders, non-ASCII names, blanks and a hidden
// file.
void MakeSite(const fs::path &root) {
  // Six files in all, which is the job.total the upload tests expect for this site.
  WriteFile(root / "index.html", "<html>home</html>");
  WriteFile(root / ".htaccess", "Options -Indexes\n");
  WriteFile(root / "zqcontent" / "große Datei.bin", testsupport::RandomBytes(150 * 1024, 1));
  WriteFile(root / "zqcontent" / "images" / "été 1.png", testsupport::RandomBytes(3000, 2));
  WriteFile(root / "zqcontent" / "images" / "thumbs" / "t.png", testsupport::RandomBytes(500, 3));
  // An empty file must arrive as an empty file, not be left out.
  WriteFile(root / "zqcontent" / "empty.txt", "");
  // These folders hold no file. Tree still lists them, so a byte-for-byte comparison needs the
  // upload to create empty folders on the server too.
  fs::create_directories(root / "leer");
  fs::create_directories(root / "zqcontent" / "nothing here" / "deeper");
}

// Symbolic links in a site at root, with outside a folder beside it: a link
// back to the root (a loop), links to folders inside and outside, to a file
// inside and outside, and a broken one. Only the file inside may go up: the
// expected tree of the upload beside the site's own files.
std::map<std::string, std::string> MakeLinks(const fs::path &root, const fs::path &outside) {
  WriteFile(outside / "secret.txt", "not for the web");
  WriteFile(outside / "private" / "key.pem", "not for the web either");
  // A link to the root itself: following it would revisit the whole site again and again.
  fs::create_symlink(root, root / "zqcontent" / "loop");
  // A relative target resolves against the link's own folder, so this points at zqcontent, another
  // loop from inside.
  fs::create_symlink("..", root / "zqcontent" / "images" / "up");
  // A link to a folder inside the site is still a folder link, and none of its files are expected
  // a second time.
  fs::create_symlink(root / "zqcontent" / "images", root / "pictures");
  fs::create_symlink(outside / "private", root / "private");
  fs::create_symlink(outside / "secret.txt", root / "secret.txt");
  // The only accepted link: it arrives under the link's own name, start.html, carrying the bytes
  // of index.html.
  fs::create_symlink(root / "index.html", root / "start.html");
  // The target is never created, so the link is broken.
  fs::create_symlink(root / "gone.html", root / "broken.html");
  // The expected tree has no entry for the folder links or the broken link, not even as folders.
  return {{"start.html", ReadFile(root / "index.html")}};
}

std::vector<std::string> LogLines(const fs::path &file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(20));  // without the time stamp
  return lines;
}

int CountPrefix(const std::vector<std::string> &lines, const std::string &prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
}

// What the uploader's window does around the job: connect, change to the
// remote folder, run the job, log the outcome.
struct Upload {
  UploadJob job;
  // Starts as Failed, so an early return from a connect or folder error leaves the result Failed
  // without running the job.
  UploadJob::Result result = UploadJob::Result::Failed;
  // Gets one entry per progress report, so its size is the number of files reported so far.
  std::vector<std::string> shown;  // the current file at each progress report

  void Run(const FtpAccount &account, const fs::path &localRoot, const std::string &remoteFolder, FtpLog &log,
           const std::function<void()> &onProgress = {}, const std::function<bool()> &stop = {},
           HostKeyQuestion ask = {}) {
    // Both roots are normalised first: the local one ends in a single slash, the remote one starts
    // and ends with one.
    job.localRoot = NormaliseLocalRoot(localRoot.string());
    job.remoteFolder = NormaliseRemoteFolder(remoteFolder);
    // The total comes from a separate scan with no stop request. That scan writes one line per
    // found file into the same log before any connection is made.
    job.total = static_cast<int>(ScanLocalFolder(localRoot, &log, {}).size());
    FtpSession session(account, std::move(ask));
    // Connect and folder errors are reported with the same "Failed! Error: " line as job failures,
    // and job.currentNumber stays at its default.
    try {
      session.Connect();
      session.ChangeFolder(job.remoteFolder);
    } catch (const FtpError &error) {
      job.errorText = error.what();
      log.Line("Failed! Error: " + job.errorText);
      return;
    }
    result = job.Run(
        session, log,
        [&] {
          shown.push_back(job.currentFile);
          if (onProgress) onProgress();
        },
        stop);
    // Only a failure adds a line here; Stopped and Completed leave the log as the job wrote it.
    if (result == UploadJob::Result::Failed) log.Line("Failed! Error: " + job.errorText);
  }
};

}  // namespace

// --- Paths, ports, hosts ---

TEST(FtpUploadTexts, PathsPortsAndHosts) {
  // A trailing slash is added once, never doubled.
  EXPECT_EQ(NormaliseLocalRoot("/home/u/site"), "/home/u/site/");
  EXPECT_EQ(NormaliseLocalRoot("/home/u/site/"), "/home/u/site/");
  struct {
    const char *in;
    const char *out;
  } remote[] = {{"", "/"},
                {"/", "/"},
                {"public_html", "/public_html/"},
                {"\\www\\site", "/www/site/"},
                {"www\\site\\", "/www/site/"},
                {"/htdocs/", "/htdocs/"}};
  // Backslashes become slashes, a missing leading or trailing slash is added, and an empty setting
  // means the server's top folder "/".
  for (const auto &c : remote) EXPECT_EQ(NormaliseRemoteFolder(c.in), c.out) << c.in;
  struct {
    const char *in;
    int port;
  } ports[] = {{"21", 21}, {"2121", 2121}, {" 990 ", 990}, {"abc", 21},     {"", 21},
               {"0", 21},  {"65536", 21},  {"-5", 21},     {"65535", 65535}};
  // Blanks are trimmed. Text that is not a number, an empty text, 0, negative numbers and anything
  // above 65535 all fall back to 21. FtpPortText gives the same number as text, so " 990 " becomes
  // "990".
  for (const auto &c : ports) {
    EXPECT_EQ(FtpPortNumber(c.in), c.port) << c.in;
    EXPECT_EQ(FtpPortText(c.in), std::to_string(c.port)) << c.in;
  }
  struct {
    const char *setting;
    bool sftp;
    const char *folder;
  } starts[] = {{"", false, "/"},
                {"www\\site", false, "/www/site/"},
                {"", true, "/home/u/"},
                {"public_html", true, "/home/u/public_html/"},
                {"/var/www/", true, "/var/www/"}};
  // For FTP the setting is only normalised. For SFTP a relative setting goes below the home
  // folder, so "public_html" with home "/home/u" becomes "/home/u/public_html/", while an absolute
  // one stays as it is.
  for (const auto &c : starts) EXPECT_EQ(StartFolder(c.setting, c.sftp, "/home/u"), c.folder) << c.setting;
  // The scheme check ignores letter case, and a host that merely begins with a scheme word, as in
  // "https.example.com", has none.
  EXPECT_TRUE(HostHasScheme("FTP://example.com"));
  EXPECT_TRUE(HostHasScheme("Http://example.com"));
  EXPECT_FALSE(HostHasScheme("ftp.example.com"));
  EXPECT_FALSE(HostHasScheme("https.example.com"));
}

TEST(FtpUploadTexts, SiteAddress) {
  struct {
    const char *address;
    bool automatic;
    const char *folder;
    const char *url;
    const char *suggested;
  } cases[] = {
      {"", true, "/public_html/", "http://example.com/public_html/index.html", "http://example.com/index.html"},
      {"http://", false, "/htdocs/site/", "http://example.com/htdocs/site/index.html",
       "http://example.com/site/index.html"},
      {"", true, "/", "http://example.com/index.html", "http://example.com/index.html"},
      // Typed by the user: kept, with "/" after a name without an extension.
      {"http://example.com/mysite", false, "/", "http://example.com/mysite/", "http://example.com/mysite/"},
      {"http://example.com/page.htm", false, "/", "http://example.com/page.htm", "http://example.com/page.htm"},
      // A host name counts as having an extension.
      {"http://example.com", false, "/", "http://example.com", "http://example.com"},
      // Automatic: the folder part and "index.html".
      {"http://example.com/public_html/old.html", true, "/", "http://example.com/public_html/index.html",
       "http://example.com/index.html"},
      {"http://example.com/a/b", true, "/", "http://example.com/a/b/index.html", "http://example.com/a/b/index.html"},
      // Letter case matters.
      {"http://example.com/Public_HTML/x.html", false, "/", "http://example.com/Public_HTML/x.html",
       "http://example.com/Public_HTML/x.html"},
      // Web folders as whole folder names in the path, never in the host or
      // in a longer name, nor a file of that name.
      {"", true, "/www/shop/", "http://example.com/www/shop/index.html", "http://example.com/shop/index.html"},
      {"http://www.example.com/public_html2/htdocs", false, "/", "http://www.example.com/public_html2/htdocs/",
       "http://www.example.com/public_html2/"},
      {"http://www.example.com/www", false, "/", "http://www.example.com/www/", "http://www.example.com/"},
  };
  for (const auto &c : cases) {
    SiteAddress address = ComputeSiteAddress(c.address, c.automatic, "example.com", c.folder);
    EXPECT_EQ(address.url, c.url) << c.address << " " << c.folder;
    EXPECT_EQ(address.suggested, c.suggested) << c.address << " " << c.folder;
  }
}

TEST(FtpUploadTexts, Listings) {
  struct Case {
    const char *what;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, bool>> entries;
  };
  std::vector<Case> cases = {
      {"unix",
       {"drwxr-xr-x   2 user group     4096 Jan 01 12:00 .", "drwxr-xr-x   2 user group     4096 Jan 01 12:00 ..",
        "-rw-r--r--   1 user group      120 Jan 01 12:00 index.html",
        "drwxr-xr-x   2 user group     4096 Jan 01 12:00 my   photo album",
        "-rw-r--r--   1 user group      120 Jan 01  2020 read me.txt",
        "drwxr-xr-x   2 user group     4096 Jan 01 12:00 images",
        "lrwxrwxrwx   1 user group        4 Jan 01 12:00 www -> html"},
       {{"my   photo album", true},
        {"images", true},
        {"index.html", false},
        {"read me.txt", false},
        {"www -> html", false}}},
      // Names keep their commas, blanks and quotes as they are.
      {"unix, commas",
       {"-rw-r--r--   1 user group      120 Jan 01 12:00 a, b.txt",
        "drwxr-xr-x   2 user group     4096 Jan 01 12:00 x,y ,, z",
        "-rw-r--r--   1 user group      120 Jan 01 12:00 ,lead",
        "-rw-r--r--   1 user group      120 Jan 01 12:00 \"quoted\" name, too",
        "-rw-r--r--,1,user,group,120,Jan,01,12:00 \"csv\""},
       {{"x,y ,, z", true}, {"a, b.txt", false}, {",lead", false}, {"\"quoted\" name, too", false},
        {"\"csv\"", false}}},
      {"unix, short line", {"-rw-r--r-- 1 user group 120 Jan"}, {{"", false}}},
      {"dos",
       {"01-01-24  12:00PM       <DIR>          My Folder", "01-01-24  12:00PM                  123 index.html",
        "01-01-24  12:00PM       <DIR>          .", "01-01-24  12:00PM       <DIR>          images"},
       {{"My Folder", true}, {"images", true}, {"index.html", false}}},
      {"empty", {}, {}},
  };
  // The expected entries list folders first, then files, each in listing order. "." and ".." are
  // dropped. A name is everything after the time or year column, keeping inner runs of blanks. A
  // symbolic link line is kept as a file whose name includes " -> html". A line too short to reach
  // a name still yields one entry with an empty name. DOS listings mark folders by <DIR>.
  for (const Case &c : cases) {
    std::vector<RemoteEntry> entries = ParseListing(c.lines);
    std::vector<std::pair<std::string, bool>> got;
    for (const RemoteEntry &e : entries) got.emplace_back(e.name, e.folder);
    EXPECT_EQ(got, c.entries) << c.what;
  }
}

TEST(FtpUploadTexts, SftpAddressFolderIsBelowTheHomeFolder) {
  struct {
    const char *folder;
    bool sftp;
    const char *home;
    const char *address;
  } cases[] = {{"/home/u/public_html/site/", true, "/home/u", "/public_html/site/"},
               {"/home/u/public_html/site/", true, "/home/u/", "/public_html/site/"},
               {"/home/u/", true, "/home/u", "/"},
               {"/home/u2/site/", true, "/home/u", "/home/u2/site/"},
               {"/var/www/site/", true, "/home/u", "/var/www/site/"},
               {"/site/", true, "/", "/site/"},
               {"/home/u/public_html/", false, "/home/u", "/home/u/public_html/"}};
  // For SFTP the home prefix is cut only at a whole-folder boundary: "/home/u2/site/" is not below
  // "/home/u". A trailing slash on the home folder makes no difference, and a home of "/" leaves
  // the folder unchanged. For FTP the folder is always kept whole.
  for (const auto &c : cases) EXPECT_EQ(AddressFolder(c.folder, c.sftp, c.home), c.address) << c.folder;
  // The address of an SFTP upload into public_html below the home folder.
  SiteAddress address =
      ComputeSiteAddress("", true, "example.com", AddressFolder("/home/u/public_html/site/", true, "/home/u"));
  EXPECT_EQ(address.url, "http://example.com/public_html/site/index.html");
  EXPECT_EQ(address.suggested, "http://example.com/site/index.html");
}

// --- The log and the local scan ---

TEST(FtpLogFile, NamedByItsCreationAndOneStampedLinePerMessage) {
  TempDir dir;
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 4 is May and the name becomes
  // 20240507_090503.log. tm_isdst -1 lets mktime work out daylight saving itself.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 4;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  when.tm_isdst = -1;
  auto created = std::chrono::system_clock::from_time_t(std::mktime(&when));
  FtpLog log(dir.path(), created);
  EXPECT_EQ(log.File(), dir.path() / "20240507_090503.log");
  // The file exists, and is empty, from the moment the log is constructed.
  EXPECT_TRUE(fs::exists(log.File()));
  EXPECT_EQ(ReadFile(log.File()), "");
  log.Line("Connecting");
  log.Line("Host: ftp.example.com");
  // Read while the log is still open: each Line must already be written out.
  std::string text = ReadFile(log.File());  // flushed at once
  EXPECT_TRUE(std::regex_match(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Connecting\n"
                                                "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Host: ftp.example.com\n")))
      << text;
  log.Close();
  // After Close, Line neither writes nor throws, so the text stays exactly as before.
  log.Line("after closing");
  EXPECT_EQ(ReadFile(log.File()), text);
}

TEST(FtpLogFile, AMissingFolderIsAnError) {
  TempDir dir;
  // The folder ftplog is never created, and the constructor must throw rather than log nowhere.
  EXPECT_THROW(FtpLog(dir / "ftplog", std::chrono::system_clock::now()), std::runtime_error);
}

TEST(FtpLocalScan, FindsEveryFileDepthFirstInTheFileSystemsOrder) {
  TempDir dir;
  MakeSite(dir.path());
  fs::create_symlink(dir.path(), dir.path() / "zqcontent" / "loop");
  TempDir logs;
  FtpLog log(logs.path(), std::chrono::system_clock::now());
  std::vector<std::string> files = ScanLocalFolder(dir.path(), &log, {});
  std::vector<std::string> expected;
  for (const auto &[path, content] : Tree(dir.path())) {
    // Tree marks the link to the root as a folder, so the content check already leaves it out; the
    // name check keeps it out as well.
    if (content != "<folder>" && path.find("loop") == std::string::npos) {
      expected.push_back(path);
    }
  }
  // The scan keeps the file system's order, so only a sorted copy can be compared with Tree's
  // sorted keys.
  std::vector<std::string> sorted = files;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);
  // Depth first: a folder's files are together.
  auto first = std::find(files.begin(), files.end(), "zqcontent/images/été 1.png");
  ASSERT_NE(first, files.end());
  // t.png sits right before or after été 1.png whether thumbs is walked before or after its
  // parent's own files. That adjacency is what depth-first order guarantees here.
  EXPECT_TRUE(first[1] == "zqcontent/images/thumbs/t.png" || first[-1] == "zqcontent/images/thumbs/t.png");
  std::vector<std::string> logged = LogLines(log.File());
  // One log line per file, holding the full local path, in scan order.
  ASSERT_EQ(logged.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(logged[i], (dir.path() / files[i]).string());

  // The stop request is asked before each entry.
  EXPECT_TRUE(ScanLocalFolder(dir.path(), nullptr, [] { return true; }).empty());
  int asked = 0;
  // The request turns true at the fifth ask. With folders counted as entries, that ends the scan
  // before every file is found.
  EXPECT_LT(ScanLocalFolder(dir.path(), nullptr, [&] { return ++asked > 4; }).size(), files.size());
}

TEST(FtpLocalScan, NeverFollowsALinkToAFolderNorOneOutOfTheRoot) {
  TempDir dir;
  MakeSite(dir / "site");
  // Taken before the links exist, so start.html is the only addition.
  std::map<std::string, std::string> expected = Tree(dir / "site");
  std::map<std::string, std::string> linked = MakeLinks(dir / "site", dir / "outside");
  expected.insert(linked.begin(), linked.end());
  std::vector<std::string> files = ScanLocalFolder(dir / "site", nullptr, {});
  std::sort(files.begin(), files.end());
  std::vector<std::string> expectedFiles;
  for (const auto &[path, content] : expected)
    if (content != "<folder>") expectedFiles.push_back(path);
  EXPECT_EQ(files, expectedFiles);
}

// --- Uploads to real servers ---

struct UploadCase {
  const char *name;
  FtpTestTls tls;
  bool passive;
};

class FtpUploadModes : public ::testing::TestWithParam<UploadCase> {};

TEST_P(FtpUploadModes, TheTreeArrivesByteForByte) {
  const UploadCase &c = GetParam();
  // The second field is 0 here. The slow-line test below passes 64 * 1024 in its place.
  FtpTestServer server({c.tls, 0});
  TempDir local;
  MakeSite(local / "site");
  // The remote folder exists before the job changes into it.
  fs::create_directories(server.Root() / "public_html");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  FtpAccount account = server.Account();
  account.passive = c.passive;
  // For the TLS server the account must demand encryption.
  if (c.tls != FtpTestTls::None) account.encryption = FtpEncryption::RequireTls;

  Upload upload;
  upload.Run(account, local / "site", "public_html", log);
  ASSERT_EQ(upload.result, UploadJob::Result::Completed) << upload.job.errorText;
  EXPECT_EQ(Tree(server.Root() / "public_html"), Tree(local / "site"));
  // Six files, one progress report each. currentNumber ends one past the last file, at 7.
  EXPECT_EQ(upload.job.total, 6);
  EXPECT_EQ(upload.job.currentNumber, 7);
  EXPECT_EQ(upload.shown.size(), 6u);

  std::vector<std::string> lines = LogLines(log.File());
  EXPECT_EQ(CountPrefix(lines, "Selected Remote Directory: /public_html"), 1);
  // Each Uploading line starts with the normalised local root, so the lines carry full local
  // paths.
  EXPECT_EQ(CountPrefix(lines, "Uploading : " + NormaliseLocalRoot((local / "site").string())), 6);
  EXPECT_EQ(CountPrefix(lines, "Failed"), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpUploadModes,
                         ::testing::Values(UploadCase{"Passive", FtpTestTls::None, true},
                                           UploadCase{"Active", FtpTestTls::None, false},
                                           UploadCase{"Tls", FtpTestTls::Required, true}),
                         [](const ::testing::TestParamInfo<UploadCase> &info) { return info.param.name; });

TEST(FtpUpload, UsesServerFoldersOfAnotherLetterCaseAndReplacesFiles) {
  FtpTestServer server;
  TempDir local;
  WriteFile(local / "site" / "Images" / "a.png", "new picture");
  WriteFile(local / "site" / "index.html", "new page");
  // The old contents are longer than the new ones, so any leftover tail after replacing would show
  // in the comparison.
  WriteFile(server.Root() / "IMAGES" / "a.png", "old picture, longer");
  WriteFile(server.Root() / "index.html", "old page, longer");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  upload.Run(server.Account(), local / "site", "", log);
  ASSERT_EQ(upload.result, UploadJob::Result::Completed) << upload.job.errorText;
  std::map<std::string, std::string> expected = {
      {"IMAGES", "<folder>"}, {"IMAGES/a.png", "new picture"}, {"index.html", "new page"}};
  // Local Images lands in the server's IMAGES: no second folder of another letter case is made.
  EXPECT_EQ(Tree(server.Root()), expected);
}

TEST(FtpUpload, AStopAfterTheThirdFileSendsNoFurtherFile) {
  FtpTestServer server;
  TempDir local;
  // Four files in a folder and four at the top, eight in all.
  for (int i = 0; i < 4; ++i) WriteFile(local / "site" / "top" / ("f" + std::to_string(i)), "x");
  for (int i = 0; i < 4; ++i) WriteFile(local / "site" / ("g" + std::to_string(i)), "y");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  bool stopRequested = false;
  upload.Run(
      server.Account(), local / "site", "/", log, [] {},
      [&] {
        // The window's stop request comes while the fourth file is shown.
        stopRequested = stopRequested || upload.job.currentNumber > 3;
        return stopRequested;
      });
  EXPECT_EQ(upload.result, UploadJob::Result::Stopped);
  int files = 0;
  for (const auto &[path, content] : Tree(server.Root())) files += content != "<folder>";
  EXPECT_EQ(files, 3);
  EXPECT_EQ(upload.shown.size(), 3u);
  std::vector<std::string> lines = LogLines(log.File());
  EXPECT_EQ(CountPrefix(lines, "Uploading : "), 3);
  EXPECT_EQ(CountPrefix(lines, "Failed"), 0);
}

TEST(FtpUpload, AStopWhileAFileIsShownKeepsItBack) {
  FtpTestServer server;
  TempDir local;
  for (int i = 0; i < 3; ++i) WriteFile(local / "site" / ("f" + std::to_string(i)), "x");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  bool stopRequested = false;
  upload.Run(
      server.Account(), local / "site", "/", log, [&] { stopRequested = upload.shown.size() == 2; },
      [&] { return stopRequested; });
  EXPECT_EQ(upload.result, UploadJob::Result::Stopped);
  // Only f-files at the top level, so a size of 1 means a single file arrived.
  EXPECT_EQ(Tree(server.Root()).size(), 1u);
  EXPECT_EQ(CountPrefix(LogLines(log.File()), "Uploading : "), 1);
}

TEST(FtpUpload, FailuresEndWithTheReasonInTheLog) {
  TempDir local;
  // Six files of 20000 bytes each.
  for (int i = 0; i < 6; ++i) WriteFile(local / "site" / ("f" + std::to_string(i)), std::string(20000, 'a'));

  {  // A wrong password: the server's answer.
    FtpTestServer server;
    FtpLog log(local.path(), std::chrono::system_clock::now());
    FtpAccount account = server.Account();
    account.password = "not the password";
    Upload upload;
    upload.Run(account, local / "site", "/", log);
    std::vector<std::string> lines = LogLines(log.File());
    // The server's own reply text is the last log line, written by Upload::Run after the login
    // fails.
    EXPECT_EQ(lines.back(), "Failed! Error: 530 Authentication failed.");
    // The next log may be created within the same second and so get the same name. Removing this
    // one keeps its lines out of the next check.
    fs::remove(log.File());
  }
  {  // A refused connection: the client's reason.
    int port = 0;
    {
      FtpTestServer gone;
      // The server is destroyed at the end of this block, so nothing serves this port any more.
      port = gone.Port();
    }
    FtpTestServer server;
    FtpAccount account = server.Account();
    account.port = port;
    FtpLog log(local.path(), std::chrono::system_clock::now());
    Upload upload;
    upload.Run(account, local / "site", "/", log);
    // The client's own connect message, since no server answered.
    EXPECT_NE(LogLines(log.File()).back().find("Failed! Error: Failed to connect to 127.0.0.1 port"),
              std::string::npos);
    fs::remove(log.File());
  }
  {  // A server that dies during the upload.
    FtpTestServer server;
    FtpLog log(local.path(), std::chrono::system_clock::now());
    Upload upload;
    upload.Run(server.Account(), local / "site", "/", log, [&] {
      // Killed during the third report, so the third file's transfer fails.
      if (upload.shown.size() == 3) server.Kill();
    });
    EXPECT_EQ(upload.result, UploadJob::Result::Failed);
    EXPECT_FALSE(upload.job.errorText.empty());
    // The job stops counting at the failing file.
    EXPECT_EQ(upload.job.currentNumber, 3);
    std::vector<std::string> lines = LogLines(log.File());
    EXPECT_EQ(lines.back(), "Failed! Error: " + upload.job.errorText);
    // The third file was logged as uploading before its transfer failed.
    EXPECT_EQ(CountPrefix(lines, "Uploading : "), 3);
  }
}

// A site folder with a link back into itself would be sent over and over; a
// link may neither lead out of the site.
TEST(FtpUpload, LinksAreNeverFollowedInCirclesNorOutOfTheSite) {
  FtpTestServer server;
  TempDir local;
  MakeSite(local / "site");
  std::map<std::string, std::string> expected = Tree(local / "site");
  std::map<std::string, std::string> linked = MakeLinks(local / "site", local / "outside");
  expected.insert(linked.begin(), linked.end());
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  upload.Run(server.Account(), local / "site", "/", log);
  ASSERT_EQ(upload.result, UploadJob::Result::Completed) << upload.job.errorText;
  EXPECT_EQ(Tree(server.Root()), expected);
  // The six site files plus start.html.
  EXPECT_EQ(upload.job.total, 7);
  EXPECT_EQ(upload.job.currentNumber, 8);
}

// Stop during a large file on a slow line: the file in transfer ends at once;
// the server has far less than the file.
TEST(FtpUpload, AStopEndsTheFileInTransferAtOnce) {
  // The second field slows the line, so 16 MiB takes long enough for the stop to land mid-file.
  FtpTestServer server({FtpTestTls::None, 64 * 1024});
  TempDir local;
  const size_t size = 16 * 1024 * 1024;
  WriteFile(local / "site" / "movie.flv", testsupport::RandomBytes(size, 7));
  FtpLog log(local.path(), std::chrono::system_clock::now());
  std::atomic<bool> stop{false};
  FtpSession session(server.Account());
  // The session reads the same atomic flag the window thread sets, which lets a transfer already
  // in progress be cut off.
  session.SetAbortFlag(&stop);
  session.Connect();
  UploadJob job;
  job.localRoot = NormaliseLocalRoot((local / "site").string());
  // Set by hand, since no scan runs here. remoteFolder keeps its default.
  job.total = 1;
  // The stop comes from the window's thread once the server receives the file.
  std::atomic<bool> ended{false};
  std::thread window([&] {
    std::error_code error;
    // Waits until the server's file has at least one byte. An error, such as the file not existing
    // yet, also keeps it waiting.
    while (!ended && (fs::file_size(server.Root() / "movie.flv", error) == 0 || error))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One flag both aborts the session and answers the job's stop check.
    stop = true;
  });
  UploadJob::Result result = job.Run(
      session, log, [] {}, [&] { return stop.load(); });
  ended = true;
  window.join();
  EXPECT_EQ(result, UploadJob::Result::Stopped);
  EXPECT_EQ(job.currentNumber, 1);
  // Less than a quarter of the file arrived before the transfer ended.
  EXPECT_LT(fs::file_size(server.Root() / "movie.flv"), size / 4);
  // Any further command ends at once too.
  EXPECT_THROW(session.CurrentFolder(), FtpError);
}

TEST(FtpUpload, AnEmptyFolderCompletesWithNothingSent) {
  FtpTestServer server;
  TempDir local;
  fs::create_directories(local / "site");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  upload.Run(server.Account(), local / "site", "/", log);
  EXPECT_EQ(upload.result, UploadJob::Result::Completed);
  // currentNumber starts at 1 and no file moves it on.
  EXPECT_EQ(upload.job.currentNumber, 1);
  EXPECT_TRUE(Tree(server.Root()).empty());
}

TEST(SftpUpload, TheTreeArrivesByteForByte) {
  SshTestServer server;
  // HOME points at the client home the test server provides.
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  TempDir local;
  MakeSite(local / "site");
  FtpLog log(local.path(), std::chrono::system_clock::now());
  Upload upload;
  int asked = 0;
  // An absolute remote folder, kept as given for SFTP.
  upload.Run(server.Account(), local / "site", server.Scratch().string(), log, {}, {},
             [&](const UnknownHostKey &) { return ++asked, true; });
  ASSERT_EQ(upload.result, UploadJob::Result::Completed) << upload.job.errorText;
  // Asked exactly once, even though a whole tree is sent.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Tree(server.Scratch()), Tree(local / "site"));
  // The selected remote folder is logged once, as the absolute scratch path.
  EXPECT_EQ(CountPrefix(LogLines(log.File()), "Selected Remote Directory: " + server.Scratch().string()), 1);
}
