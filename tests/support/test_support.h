// Shared test fixtures: temporary folders and small file helpers.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Site documents as the tests write them, built from their parts so that a
// test states only the items it is about.

// One menu item line; pid only for a sub item (empty: a main item).
std::string MenuItem(const std::string& id, const std::string& type, const std::string& src, const std::string& caption,
                     const std::string& target = "", const std::string& pid = "");
// <mainmenu> with mainItems and <submenu> with subItems (<submenu/> when none).
std::string Menus(const std::vector<std::string>& mainItems, const std::vector<std::string>& subItems = {});
// The content of main item 1: one picture and the text "Welcome"; no sub content.
inline constexpr const char* kWelcomeContent =
    "  <maincontent>\n"
    "    <item id=\"1\"><img id=\"1\" src=\"\"/><text id=\"1\"><![CDATA[Welcome]]></text></item>\n"
    "  </maincontent>\n"
    "  <subcontent/>\n";
// The stage size with one content picture size and one site picture size.
inline constexpr const char* kSiteObject =
    "  <siteobject width=\"900\" height=\"600\">\n"
    "    <contentimages><item id=\"1\" width=\"240\" height=\"180\"><![CDATA[Page]]></item></contentimages>\n"
    "    <siteimages><item id=\"1\" width=\"10\" height=\"10\"><![CDATA[Logo]]></item></siteimages>\n"
    "  </siteobject>\n";
// The document of template "sample1" around body.
std::string SiteDocument(const std::string& body);
// The site a module window test opens: titled "Harbour", the menus, the
// welcome page and the sizes.
std::string ModuleSiteDocument(const std::vector<std::string>& mainItems, const std::vector<std::string>& subItems = {});

// Everything below folder as "/"-separated paths relative to it, folders
// with a trailing "/".
std::set<std::string> PathsBelow(const fs::path& folder);

}  // namespace testsupport
