// The loopback web server of "Preview in Browser" and the web player's page
// text, tested with a plain socket client.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/preview/site_server.h"
#include "core/preview/web_player.h"
#include "support/test_support.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using trelvo::SiteServer;
namespace fs = std::filesystem;

// A status of 0 means no status line was parsed. connected tells a refused connection apart from a
// reply that never finished its headers. Header values are lower-cased along with the names, which
// the content-type comparisons rely on.
struct HttpReply {
  int status = 0;
  std::string headers;  // lower-cased header block
  std::string body;
  bool connected = false;
};

// Takes an IPv4 address already in network byte order. It returns -1, with the socket closed, if
// either socket or connect fails; otherwise the caller owns the returned descriptor.
int ConnectTo(in_addr_t address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one request with the target exactly as given and reads the reply to
// the end of the connection.
HttpReply Request(int port, const std::string& method, const std::string& target) {
  // "Connection: close" lets the read loop run until the server hangs up, so Content-Length never
  // needs parsing. MSG_NOSIGNAL keeps a server that closes early from raising SIGPIPE in the test
  // process.
  HttpReply reply;
  const int fd = ConnectTo(htonl(INADDR_LOOPBACK), port);
  if (fd < 0) return reply;
  reply.connected = true;
  const std::string request =
      method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string raw;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<size_t>(n));
  ::close(fd);

  // A server that closes without a blank line after its headers leaves connected true and status
  // 0.
  const std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return reply;
  // Skips the minor version and reads the code; status stays 0 if the first line does not parse.
  std::sscanf(raw.c_str(), "HTTP/1.%*d %d", &reply.status);
  reply.headers = raw.substr(0, end);
  for (char& c : reply.headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  reply.body = raw.substr(end + 4);
  return reply;
}

HttpReply Get(const SiteServer& server, const std::string& target) { return Request(server.Port(), "GET", target); }

// The pattern requires a CRLF before the name, so the status line is never taken for a header and
// the name must be given in lower case. An absent header yields an empty string. The name goes
// into the regex unescaped.
std::string Header(const HttpReply& reply, const std::string& name) {
  std::smatch m;
  const std::regex re("\r\n" + name + ": ([^\r\n]*)");
  return std::regex_search(reply.headers, m, re) ? m[1].str() : std::string();
}

// The site holds a page, an XML file, a binary file in a subfolder and a name with a space. It
// also has four links: an absolute file link out, a folder link out, a relative link into sibling
// "site2" (whose name starts like "site"), and a link that stays inside. The player files sit in a
// separate folder. A fresh server is started for each test, and the ASSERT ends the test if Start
// fails.
class SiteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site = tmp / "site";
    player = tmp / "player";
    outside = tmp / "outside";
    WriteFile(site / "index.html", kPage);
    WriteFile(site / "index.xml", "<template id=\"t\"/>");
    // The literal contains NUL bytes, so its length of 8 is passed explicitly; the 0xA5 filler
    // makes the body comparison a byte-for-byte one.
    wasm = std::string("\0asm\x01\0\0\0", 8) + std::string(3000, '\xA5');
    WriteFile(site / "zqcontent" / "core.wasm", wasm);
    WriteFile(site / "movie file.swf", "FWS\x0A");
    WriteFile(player / "ruffle.js", "console.log('player');");
    WriteFile(outside / "secret.txt", "SECRET");
    WriteFile(tmp / "site2" / "secret.txt", "SECRET");
    fs::create_symlink(outside / "secret.txt", site / "link-out.txt");
    fs::create_directory_symlink(outside, site / "dir-out");
    fs::create_symlink("../site2/secret.txt", site / "link-sibling.txt");
    fs::create_symlink("index.xml", site / "link-in.xml");
    server = std::make_unique<SiteServer>(site, player);
    ASSERT_TRUE(server->Start());
  }

  // CRLF lines and no script tag; the file on disk is compared with this text later to prove that
  // injection changes only the reply.
  static constexpr const char* kPage =
      "<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>\r\n<object></object>\r\n</body>\r\n</html>";

  TempDir tmp;
  fs::path site, player, outside;
  std::string wasm;
  std::unique_ptr<SiteServer> server;
};

// The request's %20 must be decoded to the file name's space. Every file reply carries
// "cache-control: no-store".
TEST_F(SiteServerTest, ServesAWorkingFolderFileWithItsBytesAndType) {
  const HttpReply reply = Get(*server, server->Prefix() + "/zqcontent/core.wasm");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, wasm);
  EXPECT_EQ(Header(reply, "content-type"), "application/wasm");
  EXPECT_EQ(Header(reply, "cache-control"), "no-store");

  const HttpReply xml = Get(*server, server->Prefix() + "/index.xml");
  EXPECT_EQ(xml.status, 200);
  EXPECT_EQ(xml.body, "<template id=\"t\"/>");
  EXPECT_EQ(Header(xml, "content-type"), "text/xml");

  const HttpReply movie = Get(*server, server->Prefix() + "/movie%20file.swf");
  EXPECT_EQ(movie.status, 200);
  EXPECT_EQ(Header(movie, "content-type"), "application/x-shockwave-flash");

  // A link that stays inside the folder is fine.
  EXPECT_EQ(Get(*server, server->Prefix() + "/link-in.xml").body, "<template id=\"t\"/>");
}

// content-length must report the full file size even though no body follows.
TEST_F(SiteServerTest, HeadSendsTheHeadersOnly) {
  const HttpReply reply = Request(server->Port(), "HEAD", server->Prefix() + "/zqcontent/core.wasm");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Header(reply, "content-type"), "application/wasm");
  EXPECT_EQ(Header(reply, "content-length"), std::to_string(wasm.size()));
  EXPECT_EQ(reply.body, "");
}

// An HTML reply is the file passed through InsertWebPlayerTags with tags for prefix + "/~player/",
// so the player tags end up right before </head> and publicPath points at the same URL. The file
// on disk stays as it was. Files under ~player come from the player folder unchanged.
TEST_F(SiteServerTest, HtmlPagesGetThePlayerAndTheFileStaysAsItIs) {
  const HttpReply reply = Get(*server, server->Prefix() + "/index.html");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Header(reply, "content-type"), "text/html");
  const std::string playerUrl = server->Prefix() + "/~player/";
  const std::string expected = trelvo::InsertWebPlayerTags(kPage, trelvo::WebPlayerScriptTags(playerUrl));
  EXPECT_EQ(reply.body, expected);
  EXPECT_NE(reply.body.find("<script src=\"" + playerUrl + "ruffle.js\"></script>\r\n</head>"), std::string::npos);
  EXPECT_NE(reply.body.find("\"publicPath\":\"" + playerUrl + "\""), std::string::npos);
  EXPECT_NE(reply.body.find("\"autoplay\":\"on\""), std::string::npos);
  EXPECT_EQ(ReadFile(site / "index.html"), kPage);

  // The player's own files come as they are.
  const HttpReply script = Get(*server, playerUrl + "ruffle.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.body, "console.log('player');");
  EXPECT_EQ(Header(script, "content-type"), "text/javascript");
}

// The targets cover parent steps, raw and percent-encoded in either case; encoded slashes and
// backslashes; NUL; doubled and leading slashes; links that leave the folder, including one into
// the similarly named sibling; "." segments; folders and the bare prefix; missing files; and
// escapes out of ~player. Each must give 404 and must leak neither the outside "SECRET" nor the
// XML's "template" text.
TEST_F(SiteServerTest, AnswersNotFoundForEverythingElse) {
  const std::string p = server->Prefix();
  const char* const kTargets[] = {
      "/../secret.txt",          "/%2e%2e/outside/secret.txt", "/%2E%2E/outside/secret.txt",
      "/..%2foutside%2fsecret.txt", "/zqcontent/..%2F..%2Foutside/secret.txt", "/..%5coutside%5csecret.txt",
      "/zqcontent\\..\\index.xml", "/index.xml%00",           "/%00",
      "//etc/passwd",            "/%2fetc/passwd",            "/link-out.txt",
      "/dir-out/secret.txt",     "/link-sibling.txt",         "/./index.xml",
      "/zqcontent//core.wasm",   "/",                         "",
      "/zqcontent",              "/zqcontent/",               "/missing.html",
      "/~player/../index.xml",   "/~player/",                 "/~player/%2e%2e/outside/secret.txt"};
  for (const char* target : kTargets) {
    const HttpReply reply = Get(*server, p + target);
    EXPECT_EQ(reply.status, 404) << target;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << target;
    EXPECT_EQ(reply.body.find("template"), std::string::npos) << target;
  }
  // Without the prefix, with a wrong one or with a part of it.
  for (const std::string target : {std::string("/index.html"), std::string("/zqcontent/core.wasm"),
                                   "/" + std::string(32, '0') + "/index.html", p.substr(0, 20) + "/index.html",
                                   p + "0/index.html", std::string("/~player/ruffle.js")}) {
    EXPECT_EQ(Get(*server, target).status, 404) << target;
  }
  // Only GET and HEAD.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
    const HttpReply reply = Request(server->Port(), method, p + "/index.xml");
    EXPECT_NE(reply.status, 200) << method;
    EXPECT_EQ(reply.body.find("template"), std::string::npos) << method;
  }
}

TEST_F(SiteServerTest, ListensOnTheLoopbackAddressOnly) {
  EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(server->Port()) + server->Prefix() + "/");

  // The listening socket in the kernel's table: local address 127.0.0.1.
  char portHex[8];
  // /proc/net/tcp writes ports as four upper-case hex digits after the address and a colon, so
  // substr(9) takes the port of an IPv4 entry.
  std::snprintf(portHex, sizeof portHex, "%04X", server->Port());
  std::ifstream table("/proc/net/tcp");
  std::string line, listening;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A marks a listening socket. Exactly one listening entry for this port must exist,
    // with the local address given in the existing comment.
    if (state == "0A" && local.size() > 9 && local.substr(9) == portHex) listening += local + " ";
  }
  EXPECT_EQ(listening, "0100007F:" + std::string(portHex) + " ");
  std::ifstream table6("/proc/net/tcp6");
  while (std::getline(table6, line)) {
    // No IPv6 listener on this port may be bound to the all-zero address.
    EXPECT_EQ(line.find(":" + std::string(portHex) + " 00000000000000000000000000000000:0000 0A"), std::string::npos);
  }

  // Every other IPv4 address of this machine refuses the connection.
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    const in_addr_t address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
    // Skips all of 127/8, so only the machine's non-loopback addresses must refuse.
    if ((ntohl(address) >> 24) == 127) continue;
    const int fd = ConnectTo(address, server->Port());
    EXPECT_LT(fd, 0) << a->ifa_name;
    if (fd >= 0) ::close(fd);
  }
  ::freeifaddrs(list);
}

// Prefixes are 32 lower-case hex digits and differ between servers, and one server rejects
// another's prefix. A server that was never started reports port 0. After Stop, the old port
// refuses connections, and a second Stop must be harmless.
TEST_F(SiteServerTest, EveryServerHasItsOwnRandomPrefixAndStops) {
  const std::regex prefix("/[0-9a-f]{32}");
  EXPECT_TRUE(std::regex_match(server->Prefix(), prefix));
  SiteServer other(site, player);
  EXPECT_TRUE(std::regex_match(other.Prefix(), prefix));
  EXPECT_NE(other.Prefix(), server->Prefix());
  EXPECT_EQ(other.Port(), 0);
  EXPECT_EQ(Get(*server, other.Prefix() + "/index.xml").status, 404);

  const int port = server->Port();
  EXPECT_EQ(Get(*server, server->Prefix() + "/index.xml").status, 200);
  server->Stop();
  EXPECT_FALSE(server->Running());
  EXPECT_FALSE(Request(port, "GET", "/").connected);
  server->Stop();
}

// Start fails, and the server does not run, when the site folder does not exist.
TEST_F(SiteServerTest, DoesNotStartWithoutItsFolder) {
  SiteServer missing(tmp / "nothing", player);
  EXPECT_FALSE(missing.Start());
  EXPECT_FALSE(missing.Running());
}

// Each segment is percent-encoded while the '/' between segments is kept: space becomes %20, ä
// becomes its UTF-8 bytes %C3%A4, '#' becomes %23 and '?' becomes %3F. An empty path gives BaseUrl
// itself.
TEST(SiteServerPaths, UrlsEncodeEverySegment) {
  SiteServer server(fs::temp_directory_path(), fs::temp_directory_path());
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.UrlFor("index.html"), server.BaseUrl() + "index.html");
  EXPECT_EQ(server.UrlFor("my site/ä#?.html"), server.BaseUrl() + "my%20site/%C3%A4%23%3F.html");
  EXPECT_EQ(server.UrlFor(""), server.BaseUrl());
}

// The extension is matched regardless of letter case (HTM, JPG). Unknown or missing extensions
// fall back to application/octet-stream.
TEST(SiteServerPaths, ContentTypes) {
  EXPECT_EQ(trelvo::ContentTypeFor("a.html"), "text/html");
  EXPECT_EQ(trelvo::ContentTypeFor("a.HTM"), "text/html");
  EXPECT_EQ(trelvo::ContentTypeFor("a.js"), "text/javascript");
  EXPECT_EQ(trelvo::ContentTypeFor("a.wasm"), "application/wasm");
  EXPECT_EQ(trelvo::ContentTypeFor("a.swf"), "application/x-shockwave-flash");
  EXPECT_EQ(trelvo::ContentTypeFor("a.xml"), "text/xml");
  EXPECT_EQ(trelvo::ContentTypeFor("a.JPG"), "image/jpeg");
  EXPECT_EQ(trelvo::ContentTypeFor("a.png"), "image/png");
  EXPECT_EQ(trelvo::ContentTypeFor("a.gif"), "image/gif");
  EXPECT_EQ(trelvo::ContentTypeFor("a.mp3"), "audio/mpeg");
  EXPECT_EQ(trelvo::ContentTypeFor("a.css"), "text/css");
  EXPECT_EQ(trelvo::ContentTypeFor("submit.php"), "application/octet-stream");
  EXPECT_EQ(trelvo::ContentTypeFor("noext"), "application/octet-stream");
}

// A success converts to true and equals the canonical file path. Rejected: a folder, an empty
// path, parent steps even when they lead back inside, an absolute path into "rootx" (whose name
// starts like "root"), a backslash, an embedded NUL (hence the explicit length 8), a trailing
// slash, and a missing root.
TEST(SiteServerPaths, ResolveInsideKeepsToTheFolder) {
  TempDir tmp;
  WriteFile(tmp / "root" / "a" / "b.txt", "b");
  WriteFile(tmp / "rootx" / "c.txt", "c");
  const fs::path root = tmp / "root";
  EXPECT_EQ(trelvo::ResolveInside(root, "a/b.txt"), fs::canonical(root / "a" / "b.txt"));
  EXPECT_FALSE(trelvo::ResolveInside(root, "a"));
  EXPECT_FALSE(trelvo::ResolveInside(root, ""));
  EXPECT_FALSE(trelvo::ResolveInside(root, "../rootx/c.txt"));
  EXPECT_FALSE(trelvo::ResolveInside(root, "a/../a/b.txt"));
  EXPECT_FALSE(trelvo::ResolveInside(root, tmp.path().string() + "/rootx/c.txt"));
  EXPECT_FALSE(trelvo::ResolveInside(root, "a\\b.txt"));
  EXPECT_FALSE(trelvo::ResolveInside(root, std::string("a/b.txt\0", 8)));
  EXPECT_FALSE(trelvo::ResolveInside(root, "a/b.txt/"));
  EXPECT_FALSE(trelvo::ResolveInside(tmp / "missing", "a/b.txt"));
}

// The script tags are the configuration script and then the src script, each followed by CRLF. A
// folder name is escaped wherever it lands, so "</script><b>" never appears raw; in the src
// attribute it becomes entities.
TEST(WebPlayer, ConfigurationAndScripts) {
  EXPECT_EQ(trelvo::WebPlayerConfigJson("file:///opt/app/ruffle/"),
            "{\"autoplay\":\"on\",\"unmuteOverlay\":\"hidden\",\"splashScreen\":false,"
            "\"deviceFontRenderer\":\"canvas\",\"publicPath\":\"file:///opt/app/ruffle/\"}");
  const std::string script = trelvo::WebPlayerInjectionScript("file:///opt/app/ruffle/");
  EXPECT_NE(script.find("window.RufflePlayer.config = {\"autoplay\":\"on\""), std::string::npos);
  EXPECT_NE(script.find("\"file:///opt/app/ruffle/ruffle.js\""), std::string::npos);
  EXPECT_NE(script.find("location.protocol !== \"file:\""), std::string::npos);
  EXPECT_EQ(trelvo::WebPlayerScriptTags("/p/~player/"),
            "<script>window.RufflePlayer = window.RufflePlayer || {}; window.RufflePlayer.config = "
            "{\"autoplay\":\"on\",\"unmuteOverlay\":\"hidden\",\"splashScreen\":false,"
            "\"deviceFontRenderer\":\"canvas\",\"publicPath\":\"/p/~player/\"}; "
            "if (document.compatMode === \"CSS1Compat\") { var fit = document.createElement(\"style\"); fit.textContent = \"html, body { height: 100%; margin-top: 0; margin-bottom: 0; }\"; (document.head || document.documentElement).appendChild(fit); }</script>\r\n"
            "<script src=\"/p/~player/ruffle.js\"></script>\r\n");
  // Nothing in a folder name can end the script element or the attribute.
  const std::string tags = trelvo::WebPlayerScriptTags("/a\"</script><b>&/");
  EXPECT_EQ(tags.find("</script><b>"), std::string::npos);
  EXPECT_NE(tags.find("src=\"/a&quot;&lt;/script&gt;&lt;b&gt;&amp;/ruffle.js\""), std::string::npos);
}

TEST(WebPlayer, JsonStrings) {
  EXPECT_EQ(trelvo::JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(trelvo::JsonString("</script>&"), "\"\\u003c/script\\u003e\\u0026\"");
  EXPECT_EQ(trelvo::JsonString("\xE2\x80\xA8\xE2\x80\xA9\xC3\xA4"), "\"\\u2028\\u2029\xC3\xA4\"");
}

// The tags go right before a </head> matched regardless of letter case. Failing that, they go
// right after the opening body tag, matched as a whole tag name so "<bodyx>" is skipped. With
// neither present, they are put at the very start.
TEST(WebPlayer, TagsGoBeforeTheHeadEndOrAfterTheBodyStart) {
  EXPECT_EQ(trelvo::InsertWebPlayerTags("<html><HEAD></HEAD><body></body></html>", "X"),
            "<html><HEAD>X</HEAD><body></body></html>");
  EXPECT_EQ(trelvo::InsertWebPlayerTags("<html><bodyx><BODY bgcolor=\"#fff\">t</body></html>", "X"),
            "<html><bodyx><BODY bgcolor=\"#fff\">Xt</body></html>");
  EXPECT_EQ(trelvo::InsertWebPlayerTags("<object></object>", "X"), "X<object></object>");
}

}  // namespace
