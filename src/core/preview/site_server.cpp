#include "core/preview/site_server.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

#include "core/common/helpers.h"
#include "core/common/html_text.h"
#include "core/preview/web_player.h"

namespace trelvo {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// Idle browser connections are closed after this many seconds, which also
// bounds how long Stop waits for them.
constexpr time_t kKeepAliveSeconds = 1;

// Compares whole path elements: root "/a/b" holds "/a/b/c" but not "/a/bc", because "bc" and "b"
// are different elements.
bool IsInside(const fs::path& root, const fs::path& path) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// Compares the secret prefix in a time that does not depend on where the texts
// differ.
bool SameSecret(std::string_view a, std::string_view b) {
  // A difference in length returns at once; texts of equal length are compared byte by byte, with
  // every byte's XOR folded into diff.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool ReadWholeFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // Returns false on a failed open or a hard read error; an empty file gives an empty body and
  // true.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool IsHtmlFile(const fs::path& file) {
  const std::string ext = LowerAscii(file.extension().string());
  return ext == ".html" || ext == ".htm";
}

std::string PercentEncodeSegment(std::string_view segment) { return PercentEncode(segment, "-._~"); }

void NotFound(httplib::Response& res) {
  res.status = 404;
  res.body = "Not Found";
  res.set_header("Content-Type", "text/plain");
}

}  // namespace

std::string ContentTypeFor(const fs::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".wasm", "application/wasm"},
      {".swf", "application/x-shockwave-flash"},
      {".xml", "text/xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".gif", "image/gif"},
      {".mp3", "audio/mpeg"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".txt", "text/plain"},
      {".flv", "video/x-flv"},
      {".mp4", "video/mp4"},
      {".ico", "image/x-icon"},
  };
  const std::string ext = LowerAscii(file.extension().string());
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

std::optional<fs::path> ResolveInside(const fs::path& root, std::string_view path) {
  // Absolute paths, backslashes and NUL bytes are rejected before splitting, so only relative
  // paths with forward slashes reach the segment checks.
  if (path.empty() || path.front() == '/') return std::nullopt;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path relative;
  std::size_t start = 0;
  // The loop runs once past the last slash, so "a/b/" yields a final empty segment and is
  // rejected, as are "a//b", "./a" and "a/../b".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    relative /= fs::path(std::string(segment));
    start = end + 1;
  }

  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  // Follows every symbolic link, so that the containment test sees where the
  // file really is.
  const fs::path file = fs::weakly_canonical(base / relative, ec);
  // The test file == base keeps the folder itself from being served; the next line turns away
  // folders, missing paths and anything else that is not a regular file.
  if (ec || !IsInside(base, file) || file == base) return std::nullopt;
  if (!fs::is_regular_file(file, ec) || ec) return std::nullopt;
  return file;
}

std::string RandomToken() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked or be interrupted. The loop retries on EINTR and
  // goes on from filled until all 16 bytes are set, so the token has 32 lowercase hex digits (byte
  // 0x3c gives "3c").
  while (filled < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("The system's random generator failed");
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char* const kHex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

struct SiteServer::Impl {
  fs::path siteDir;
  fs::path playerDir;
  std::string prefix;
  std::string playerTags;
  int port = 0;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> finished{false};  // the serving thread has left its loop

  void Handle(const httplib::Request& req, httplib::Response& res) const {
    const std::string& path = req.path;  // percent-decoded by the server
    // The length test comes first, so path[prefix.size()] is in range; "/<prefix>" alone and
    // "/<prefix>x" both get 404.
    if (path.size() <= prefix.size() || !SameSecret(std::string_view(path).substr(0, prefix.size()), prefix) ||
        path[prefix.size()] != '/') {
      return NotFound(res);
    }
    std::string_view rest = std::string_view(path).substr(prefix.size() + 1);
    const std::string playerSub = std::string(kPlayerPath) + "/";
    // A request for "/<prefix>/<kPlayerPath>/f" is looked up as "f" in playerDir; anything else
    // under the prefix is looked up in siteDir.
    const bool player = rest.substr(0, playerSub.size()) == playerSub;
    if (player) rest.remove_prefix(playerSub.size());

    const std::optional<fs::path> file = ResolveInside(player ? playerDir : siteDir, rest);
    std::string body;
    if (!file || !ReadWholeFile(*file, body)) return NotFound(res);
    // Only site HTML gets the player tags, which point at this server's own player path; files
    // from the player folder are sent unchanged.
    if (!player && IsHtmlFile(*file)) body = InsertWebPlayerTags(body, playerTags);

    res.status = 200;
    res.body = std::move(body);
    res.set_header("Content-Type", ContentTypeFor(*file));
    // The preview must show the files as they are now, after every save.
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
  }
};

SiteServer::SiteServer(fs::path siteDir, fs::path playerDir) : impl_(std::make_unique<Impl>()) {
  impl_->siteDir = std::move(siteDir);
  impl_->playerDir = std::move(playerDir);
  impl_->prefix = "/" + RandomToken();
  impl_->playerTags = WebPlayerScriptTags(impl_->prefix + "/" + kPlayerPath + "/");
}

SiteServer::~SiteServer() { Stop(); }

bool SiteServer::Start() {
  // A second Start while running does nothing and reports success; a missing site folder fails
  // before any socket is opened.
  if (impl_->server) return true;
  std::error_code ec;
  if (!fs::is_directory(impl_->siteDir, ec)) return false;

  auto server = std::make_unique<httplib::Server>();
  // No SO_REUSEPORT (the library's default): no other program may bind the
  // same port and take over some of the connections.
  server->set_socket_options([](socket_t) {});
  server->set_keep_alive_timeout(kKeepAliveSeconds);
  // Request bodies are capped at 64 KiB, which GET and HEAD requests do not need.
  server->set_payload_max_length(64 * 1024);
  // Every method other than GET and HEAD gets 404 before routing.
  server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
    NotFound(res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // The handlers keep a raw Impl pointer. It stays valid because impl_ lives as long as the
  // SiteServer, and Stop, which the destructor calls, joins the serving thread first.
  Impl* impl = impl_.get();
  server->Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); });
  // An exception thrown while handling a request is answered with a plain 500 response.
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.body = "Internal Server Error";
    res.set_header("Content-Type", "text/plain");
  });

  const int port = server->bind_to_any_port(kLoopback);
  // A result of 0 or less means no port was bound, and nothing has been started yet.
  if (port <= 0) return false;
  impl_->port = port;
  httplib::Server* raw = server.get();
  impl_->server = std::move(server);
  impl_->finished = false;
  impl_->thread = std::thread([raw, impl] {
    raw->listen_after_bind();
    // finished is set when listen_after_bind returns, whether the loop was ended by Stop or failed
    // at once.
    impl->finished = true;
  });
  // The server can only be stopped once its loop runs.
  while (!raw->is_running() && !impl_->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // If the loop ended before it was ever seen running, Stop joins the thread and drops the server,
  // and Start reports failure.
  if (impl_->finished) {
    Stop();
    return false;
  }
  return true;
}

void SiteServer::Stop() {
  if (!impl_->server) return;
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  // Resetting server makes Running false and lets a later Start bind a new port; Port keeps
  // returning the last one.
  impl_->server.reset();
}

bool SiteServer::Running() const { return impl_->server != nullptr; }

int SiteServer::Port() const { return impl_->port; }

const std::string& SiteServer::Prefix() const { return impl_->prefix; }

std::string SiteServer::BaseUrl() const {
  return "http://" + std::string(kLoopback) + ":" + std::to_string(impl_->port) + impl_->prefix + "/";
}

std::string SiteServer::UrlFor(std::string_view relativePath) const {
  // Each non-empty segment is encoded on its own, so "/" stays a separator. Empty segments are
  // dropped, so "img//a.jpg/" and "img/a.jpg" give the same URL.
  std::string url = BaseUrl();
  std::size_t start = 0;
  bool first = true;
  while (start <= relativePath.size()) {
    std::size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    const std::string_view segment = relativePath.substr(start, end - start);
    if (!segment.empty()) {
      if (!first) url += '/';
      url += PercentEncodeSegment(segment);
      first = false;
    }
    start = end + 1;
  }
  return url;
}

const fs::path& SiteServer::SiteDir() const { return impl_->siteDir; }

}  // namespace trelvo
