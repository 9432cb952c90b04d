// A small web server on the loopback interface that shows a site folder in the
// user's own web browser. Browsers refuse to run the web player's WebAssembly
// from file:// pages, so "Preview in Browser" opens the working folder through
// this server instead.
//
// It listens on 127.0.0.1 only, on a free port, and answers only under a
// random path prefix that nobody else can guess, so other programs and web
// pages cannot read the site. It serves the regular files of the site folder
// (never a folder listing, never a path that leads out of the folder, also
// through a symbolic link) and the web player's files under
// <prefix>/~player/. HTML pages are sent with the player's script tags added;
// the files on disk are not changed. GET and HEAD only; everything else is
// answered with 404 Not Found.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trelvo {

namespace fs = std::filesystem;

// The Content-Type sent for a file, by its extension (any case);
// "application/octet-stream" for extensions it does not know.
std::string ContentTypeFor(const fs::path& file);

// The regular file that a request path names inside root, or nothing. path is
// the decoded path below the root with "/" separators ("images/a.jpg"). Empty
// paths, "." and ".." segments, empty segments, backslashes, NUL characters,
// folders and everything that, after following symbolic links, lies outside
// root give nothing.
std::optional<fs::path> ResolveInside(const fs::path& root, std::string_view path);

// Sixteen bytes of the kernel's random generator as 32 lower-case hexadecimal
// digits. Throws std::runtime_error when the generator fails.
std::string RandomToken();

class SiteServer {
 public:
  // The sub-path of the prefix under which the player's files are served.
  static constexpr const char* kPlayerPath = "~player";

  // siteDir: the folder whose files are served; playerDir: the web player's
  // folder. Nothing listens before Start.
  SiteServer(fs::path siteDir, fs::path playerDir);
  // Stops the server.
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  // Binds 127.0.0.1 on a free port and serves on a thread of its own. True when
  // it runs (also when it ran already); false when the port could not be bound
  // or the site folder does not exist.
  bool Start();
  // Stops listening and waits for the serving thread. Safe to call twice.
  void Stop();
  bool Running() const;

  // The bound port (0 before Start).
  int Port() const;
  // "/" and the 32 random hexadecimal digits; a new one for every server.
  const std::string& Prefix() const;
  // "http://127.0.0.1:<port>/<prefix>/".
  std::string BaseUrl() const;
  // The address of a file below the site folder (relativePath with "/"
  // separators; every segment is percent-encoded).
  std::string UrlFor(std::string_view relativePath) const;
  const fs::path& SiteDir() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trelvo
