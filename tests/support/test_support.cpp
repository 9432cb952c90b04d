/*
 * Temporary folders, small file helpers, a forked run as the user "nobody", and builders for site
 * document text. TempDir takes a random free name and wipes its tree when it goes;
 * GiveToUnprivileged must hand a test's folder over before RunUnprivileged's child can reach it.
 * MenuItem and Menus make the pieces that SiteDocument and ModuleSiteDocument wrap.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::random_device rd;
  // create_directory returns false when the name already exists, so a collision just tries another
  // name, up to 100 times; other errors throw from it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("trelvo-test-" + std::to_string(rd()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only entries behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Owner rights are added so that remove_all can delete entries inside read-only folders.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file) {
  // A file that cannot be opened gives an empty string rather than an error.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string data(size, '\0');
  // Each byte is the low eight bits of one generator output, so the same seed always gives the
  // same bytes.
  for (char& c : data) c = static_cast<char>(gen());
  return data;
}

namespace {

// The user and group "nobody".
constexpr uid_t kUnprivilegedId = 65534;

}  // namespace

void GiveToUnprivileged(const fs::path& root) {
  // Only root can change owners; for anyone else the child runs as the same user and nothing needs
  // handing over.
  if (::geteuid() != 0) return;
  auto give = [](const fs::path& path) {
    // lchown hands over a symbolic link itself, not what it points to.
    if (::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) {
      throw std::runtime_error("cannot hand over " + path.string());
    }
  };
  give(root);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    give(it->path());
  }
}

std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(answer[0]);
    ::close(answer[1]);
    return std::nullopt;
  }
  if (child == 0) {
    // Only _exit from here on: the test program's clean-up (temporary folders
    // included) belongs to the parent.
    ::close(answer[0]);
    if (::geteuid() == 0) {
      // The supplementary groups and the group go first: once the user id is given up, the process
      // may no longer change them.
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
          ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0) {
        ::_exit(2);
      }
    }
    std::string text;
    try {
      text = body();
    } catch (...) {
      ::_exit(3);
    }
    const char* data = text.data();
    std::size_t left = text.size();
    // Repeats after partial writes and interrupted calls until all of text is in the pipe.
    while (left > 0) {
      const ssize_t n = ::write(answer[1], data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(4);
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  // The parent's write end is already closed, so read reaches end-of-file once the child's end
  // closes at its exit.
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(answer[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(answer[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // A signal or any nonzero exit (2, 3, 4 above) throws away whatever text arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

std::string MenuItem(const std::string& id, const std::string& type, const std::string& src, const std::string& caption,
                     const std::string& target, const std::string& pid) {
  // Example: MenuItem("2", "page", "p.xml", "About") gives an item line with id "2", no pid, and
  // target "".
  return "    <item id=\"" + id + "\"" + (pid.empty() ? "" : " pid=\"" + pid + "\"") + " type=\"" + type + "\" src=\"" +
         src + "\" target=\"" + target + "\"><text><![CDATA[" + caption + "]]></text></item>\n";
}

std::string Menus(const std::vector<std::string>& mainItems, const std::vector<std::string>& subItems) {
  std::string menus = "  <mainmenu>\n";
  for (const std::string& item : mainItems) menus += item;
  menus += "  </mainmenu>\n";
  // No sub items gives the self-closing <submenu/>.
  if (subItems.empty()) return menus + "  <submenu/>\n";
  menus += "  <submenu>\n";
  for (const std::string& item : subItems) menus += item;
  return menus + "  </submenu>\n";
}

std::string SiteDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template id=\"sample1\" version=\"2\">\n" + body + "</template>\n";
}

std::string ModuleSiteDocument(const std::vector<std::string>& mainItems, const std::vector<std::string>& subItems) {
  return SiteDocument("  <main><title><![CDATA[Harbour]]></title></main>\n" + Menus(mainItems, subItems) + kWelcomeContent +
                      kSiteObject);
}

std::set<std::string> PathsBelow(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    files.insert(it->path().lexically_relative(folder).generic_string() + (it->is_directory() ? "/" : ""));
  return files;
}

}  // namespace testsupport
