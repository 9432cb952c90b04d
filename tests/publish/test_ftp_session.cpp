// The FTP session against real servers on 127.0.0.1: pyftpdlib for FTP and
// FTP over TLS, OpenSSH's sshd for SFTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>

#include "core/publish/ftp_session.h"
#include "core/publish/ftp_trust.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::FtpTestServer;
using testsupport::FtpTestTls;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::SshTestServer;
using testsupport::WriteFile;

namespace {

// Linear search with std::find that matches whole entries only, so "USER" does not match "user" or
// "USER x".
bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Runs the action and returns the message of an FtpError it throws, or the marker "(no error)"
// when it returns normally. Exceptions of other types pass through to the test, so callers either
// compare against the marker or search the message with find.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FtpError& error) {
    return error.what();
  }
  return "(no error)";
}

// Looks through every command the test server recorded, from any connection so far. Because
// Contains compares whole entries, this only detects entries that are exactly "USER" or "PASS".
bool SentLogin(const FtpTestServer& server) {
  std::vector<std::string> commands = server.ReceivedCommands();
  return Contains(commands, "USER") || Contains(commands, "PASS");
}

// One row of the parameterised test. name becomes the test-name suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P, serverTls sets what the server offers, and encryption and passive are
// copied into the client account.
struct ModeCase {
  const char* name;
  FtpTestTls serverTls;
  FtpEncryption encryption;
  bool passive;
};

// Has no state of its own; it exists so that TEST_P bodies can read their ModeCase with GetParam.
class FtpSessionModes : public ::testing::TestWithParam<ModeCase> {};

}  // namespace

// Each encryption value must survive a round trip through its setting text.
TEST(FtpEncryptionSetting, TextsGoBothWays) {
  for (FtpEncryption e :
       {FtpEncryption::TlsIfOffered, FtpEncryption::RequireTls, FtpEncryption::PlainOnly, FtpEncryption::Sftp}) {
    EXPECT_EQ(EncryptionFromSetting(EncryptionSetting(e)), e);
  }
  // Without a choice of the user's, TLS is required.
  EXPECT_EQ(EncryptionFromSetting(""), FtpEncryption::RequireTls);
  // Unrecognised text falls back to RequireTls just like the empty string, and a
  // default-constructed account also requires TLS, so every unset path ends at the strictest FTP
  // mode.
  EXPECT_EQ(EncryptionFromSetting("bogus"), FtpEncryption::RequireTls);
  EXPECT_EQ(FtpAccount{}.encryption, FtpEncryption::RequireTls);
  // Surrounding blanks in the setting text are tolerated.
  EXPECT_EQ(EncryptionFromSetting(" SFTP "), FtpEncryption::Sftp);
}

// Folders and files with blanks and non-ASCII names are made, entered, listed
// and filled; the server's files equal the local ones byte for byte.
TEST_P(FtpSessionModes, MakesEntersListsAndStores) {
  const ModeCase& c = GetParam();
  // Only the RequireTls rows first try the same settings against a plain server, where Connect
  // must fail before any login command leaves the client.
  if (c.encryption == FtpEncryption::RequireTls) {
    // The same account against a server without TLS: no login at all.
    FtpTestServer plain;
    FtpAccount account = plain.Account();
    account.encryption = c.encryption;
    account.passive = c.passive;
    FtpSession session(account);
    // The message is searched with find, not compared whole, because it carries more than this
    // phrase.
    EXPECT_NE(ErrorOf([&] { session.Connect(); }).find("does not offer an encrypted connection"), std::string::npos);
    EXPECT_FALSE(SentLogin(plain));
  }
  FtpTestServer server({c.serverTls, 0});
  testsupport::TempDir local;
  // 300 * 1024 = 307200 bytes of test data; the final comparison against data is byte for byte, so
  // a short or altered upload fails.
  std::string data = testsupport::RandomBytes(300 * 1024, 7);
  WriteFile(local / "big.bin", data);
  WriteFile(local / "small.txt", "hello");

  FtpAccount account = server.Account();
  account.encryption = c.encryption;
  account.passive = c.passive;
  FtpSession session(account);
  session.Connect();
  // After Connect, both the entry folder and the current folder are the server root "/" for this
  // test server.
  EXPECT_EQ(session.EntryFolder(), "/");
  EXPECT_EQ(session.CurrentFolder(), "/");

  // Names mix blanks, umlauts and accents; the reads from server.Root() at the end use the same
  // names and so confirm they arrived unchanged.
  session.MakeFolder("Größe 1");
  session.ChangeFolder("Größe 1");
  // CurrentFolder is an absolute path, built by appending the entered name to the previous folder.
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1");
  session.StoreFile(local / "big.bin", "bild été.bin");
  session.MakeFolder("sub");
  session.ChangeFolder("sub");
  // The name holds ';', '#' and "%20", characters with meaning in URLs; the read-back at the end
  // uses the literal name, so "%20" must not have become a blank.
  session.StoreFile(local / "small.txt", "a;b#c%20d.txt");
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1/sub");
  // ParentFolder drops the last path part: "/Größe 1/sub" becomes "/Größe 1".
  session.ParentFolder();
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1");

  std::vector<std::string> names = session.ListNames();
  // Exactly two names, the folder sub and the uploaded file, so no "." or ".." entries are
  // returned.
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(Contains(names, "sub"));
  EXPECT_TRUE(Contains(names, "bild été.bin"));
  // One long-format line per entry; a folder line starts with 'd' and ends with a blank followed
  // by the name.
  std::vector<std::string> details = session.ListDetails();
  ASSERT_EQ(details.size(), 2u);
  EXPECT_TRUE(std::any_of(details.begin(), details.end(),
                          [](const std::string& l) { return l.front() == 'd' && l.ends_with(" sub"); }));

  // An absolute path is entered directly, whatever the current folder is.
  session.ChangeFolder("/");
  EXPECT_EQ(session.CurrentFolder(), "/");
  session.Disconnect();

  // Compared with == instead of EXPECT_EQ so a failure prints the file size rather than 300 KiB of
  // bytes.
  EXPECT_TRUE(ReadFile(server.Root() / "Größe 1" / "bild été.bin") == data)
      << "size on the server: " << fs::file_size(server.Root() / "Größe 1" / "bild été.bin");
  EXPECT_EQ(ReadFile(server.Root() / "Größe 1" / "sub" / "a;b#c%20d.txt"), "hello");
}

// Six rows: plain FTP passive and active, TlsIfOffered against a plain and a TLS-only server, and
// RequireTls passive and active. The last lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Modes, FtpSessionModes,
    ::testing::Values(ModeCase{"PlainPassive", FtpTestTls::None, FtpEncryption::PlainOnly, true},
                      ModeCase{"PlainActive", FtpTestTls::None, FtpEncryption::PlainOnly, false},
                      ModeCase{"TlsIfOfferedOnPlainServer", FtpTestTls::None, FtpEncryption::TlsIfOffered, true},
                      // The server refuses plain logins: it works only encrypted.
                      ModeCase{"TlsIfOfferedOnTlsServer", FtpTestTls::Required, FtpEncryption::TlsIfOffered, true},
                      ModeCase{"RequireTls", FtpTestTls::Required, FtpEncryption::RequireTls, true},
                      ModeCase{"RequireTlsActive", FtpTestTls::Required, FtpEncryption::RequireTls, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(FtpSession, ReplacesAnExistingFile) {
  FtpTestServer server;
  // The server file starts longer than the new content; reading back exactly "new" shows the
  // upload replaces the whole file instead of overwriting its start.
  WriteFile(server.Root() / "index.html", "old and longer text");
  testsupport::TempDir local;
  WriteFile(local / "index.html", "new");
  FtpSession session(server.Account());
  session.Connect();
  session.StoreFile(local / "index.html", "index.html");
  EXPECT_EQ(ReadFile(server.Root() / "index.html"), "new");
}

// libcurl connects again by itself when the server has closed the
// connection; the new connection starts in the login folder, yet the session
// stays in its folder.
TEST(FtpSession, AReconnectKeepsTheCurrentFolder) {
  FtpTestServer server;
  fs::create_directories(server.Root() / "a" / "b");
  testsupport::TempDir local;
  WriteFile(local / "f", "in b");
  FtpSession session(server.Account());
  session.Connect();
  session.ChangeFolder("a");
  session.ChangeFolder("b");
  // Each DropConnections before a command makes that command meet a closed connection; the results
  // inside /a/b show the session ends up in its own folder again and not in the login folder.
  server.DropConnections();
  session.StoreFile(local / "f", "f");
  server.DropConnections();
  session.MakeFolder("c");
  server.DropConnections();
  // Compared with an exact vector, so the order "c" then "f" matters here.
  EXPECT_EQ(session.ListNames(), (std::vector<std::string>{"c", "f"}));
  server.DropConnections();
  EXPECT_EQ(session.CurrentFolder(), "/a/b");
  EXPECT_EQ(ReadFile(server.Root() / "a" / "b" / "f"), "in b");
  EXPECT_TRUE(fs::is_directory(server.Root() / "a" / "b" / "c"));
}

TEST(FtpSession, AFolderThatCannotBeEnteredKeepsTheCurrentOne) {
  FtpTestServer server;
  fs::create_directories(server.Root() / "a");
  FtpSession session(server.Account());
  session.Connect();
  session.ChangeFolder("a");
  // The server's reply code 550 appears in the error text, and the current folder stays "/a".
  EXPECT_NE(ErrorOf([&] { session.ChangeFolder("missing"); }).find("550"), std::string::npos);
  EXPECT_EQ(session.CurrentFolder(), "/a");
  // Making a folder that exists is refused by the server; the session goes on.
  fs::create_directories(server.Root() / "a" / "b");
  // Only checks that some error came back; its text is not examined.
  EXPECT_NE(ErrorOf([&] { session.MakeFolder("b"); }), "(no error)");
  testsupport::TempDir local;
  WriteFile(local / "f", "x");
  // The upload after the two failures still lands in /a, so neither failure left the session
  // unusable or moved it.
  session.StoreFile(local / "f", "f");
  EXPECT_EQ(ReadFile(server.Root() / "a" / "f"), "x");
}

TEST(FtpSession, ParentOfTheRootIsTheRoot) {
  FtpTestServer server;
  FtpSession session(server.Account());
  session.Connect();
  // At "/" the parent is "/" again rather than an error.
  session.ParentFolder();
  EXPECT_EQ(session.CurrentFolder(), "/");
}

TEST(FtpSession, FailuresSayWhy) {
  FtpTestServer plain;
  FtpTestServer tls({FtpTestTls::Offered, 0});
  // The server in the inner block is destroyed at the closing brace; the test relies on nothing
  // listening on its port afterwards, which gives the refused connection below.
  int deadPort = 0;
  {
    FtpTestServer dead;
    deadPort = dead.Port();
  }
  struct Case {
    const char* what;
    FtpAccount account;
    std::string expected;
  };
  // Every case must fail in Connect with a message containing its expected phrase and never
  // containing the account's password.
  std::vector<Case> cases;
  FtpAccount wrong = plain.Account();
  wrong.password = "wrong password";
  cases.push_back({"wrong password", wrong, "530 Authentication failed"});
  FtpAccount refused = plain.Account();
  refused.port = deadPort;
  // This is libcurl's own wording for a failed connect, passed through in the message.
  cases.push_back({"refused connection", refused, "Couldn't connect to server"});
  FtpAccount requireTls = plain.Account();
  requireTls.encryption = FtpEncryption::RequireTls;
  cases.push_back({"TLS required, plain server", requireTls, "does not offer an encrypted connection"});
  FtpAccount untrusted = tls.Account();
  // With extraCaFile cleared, the TLS server's certificate has no trusted issuer.
  untrusted.extraCaFile.clear();
  cases.push_back({"certificate not trusted", untrusted, "certificate is not trusted"});
  FtpAccount noHost = plain.Account();
  // A URL given where a host name belongs must be rejected with a message instead of being used.
  noHost.host = "ftp://example.com";
  cases.push_back({"address for a host", noHost, "is not a server name"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpSession session(c.account);
    std::string error = ErrorOf([&] { session.Connect(); });
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find(c.account.password), std::string::npos) << error;
  }
}

// A server that takes the connection and then says nothing ends the command
// after the account's time-out instead of hanging.
TEST(FtpSession, ASilentServerTimesOut) {
  // A loopback socket that listens but never accepts or writes: the kernel completes the TCP
  // handshake from the backlog, so the client connects and then waits for a greeting that never
  // comes.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The zero-initialised port asks the kernel for a free one; getsockname reads the chosen port
  // back into address.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  FtpAccount account;
  account.host = "127.0.0.1";
  account.port = ntohs(address.sin_port);
  account.user = "user";
  account.password = "password";
  // A one-second stall limit keeps the test short; the expected text is about silence, not about
  // connecting, because the TCP connection itself succeeds.
  account.stallTimeoutSeconds = 1;
  FtpSession session(account);
  std::string error = ErrorOf([&] { session.Connect(); });
  ::close(listener);
  EXPECT_NE(error.find("The server stopped answering"), std::string::npos) << error;
}

TEST(FtpSession, CommandsBeforeConnectingFail) {
  FtpSession session(FtpAccount{});
  // Before Connect, CurrentFolder throws, whereas ListNames returns an empty list without
  // throwing.
  EXPECT_NE(ErrorOf([&] { session.CurrentFolder(); }), "(no error)");
  EXPECT_TRUE(session.ListNames().empty());
}

// --- SFTP ---

namespace {

// Looks the user up in the password database and returns the home folder, or an empty string when
// the user is unknown.
std::string HomeOf(const std::string& user) {
  passwd* entry = ::getpwnam(user.c_str());
  return entry ? entry->pw_dir : "";
}

}  // namespace

TEST(SftpSession, AnUnknownKeyIsAskedAboutAndRememberedWhenAccepted) {
  SshTestServer server;
  // HOME is switched for the test's scope to the home the test server prepared, so home-relative
  // files the client reads come from there.
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  testsupport::TempDir trust;
  FtpAccount account = server.Account();
  account.trustFolder = trust.path();
  testsupport::TempDir local;
  std::string data = testsupport::RandomBytes(200 * 1024, 3);
  WriteFile(local / "data.bin", data);

  std::vector<UnknownHostKey> asked;
  // Records each question and accepts; the return value decides whether the session goes on with
  // the unknown key.
  auto accept = [&](const UnknownHostKey& key) {
    asked.push_back(key);
    return true;
  };
  {
    FtpSession session(account, accept);
    session.Connect();
    EXPECT_EQ(session.Protection(), "SFTP");
    // Exactly one question for the unknown key, carrying its fingerprint, key type, host and port.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fingerprint, server.Fingerprint());
    EXPECT_EQ(asked[0].keyType, "ssh-ed25519");
    EXPECT_EQ(asked[0].host, "127.0.0.1");
    EXPECT_EQ(asked[0].port, server.Port());
    // The login folder is the user's home folder.
    EXPECT_EQ(session.EntryFolder(), fs::path(HomeOf(server.User())).lexically_normal().string());

    session.ChangeFolder(server.Scratch().string());
    // Double quotes in the name are kept literally; the read-back after the block uses the same
    // name.
    session.MakeFolder("Größe \"1\"");
    session.ChangeFolder("Größe \"1\"");
    session.StoreFile(local / "data.bin", "bild été.bin");
    // Storing the same name twice must replace the file, leaving a single entry in the list below.
    session.StoreFile(local / "data.bin", "bild été.bin");
    EXPECT_EQ(session.ListNames(), std::vector<std::string>{"bild été.bin"});
    std::vector<std::string> details = session.ListDetails();
    // A regular file's line starts with '-', as in ls -l output.
    EXPECT_TRUE(std::any_of(details.begin(), details.end(),
                            [](const std::string& l) { return l.front() == '-' && l.ends_with(" bild été.bin"); }));
    session.ParentFolder();
    EXPECT_EQ(session.CurrentFolder(), server.Scratch().string());
    EXPECT_NE(ErrorOf([&] { session.ChangeFolder("missing"); }), "(no error)");
    EXPECT_EQ(session.CurrentFolder(), server.Scratch().string());
    // An existing folder cannot be made again; the session goes on.
    EXPECT_NE(ErrorOf([&] { session.MakeFolder("Größe \"1\""); }), "(no error)");
    EXPECT_TRUE(Contains(session.ListNames(), "Größe \"1\""));
  }
  // Checked after the block has destroyed the session, so the upload must be complete on the
  // server by then.
  EXPECT_TRUE(ReadFile(server.Scratch() / "Größe \"1\"" / "bild été.bin") == data);
  // Remembered in the program's own file, not in the user's.
  EXPECT_EQ(ReadFile(trust / kOwnKnownHostsName), server.KnownHostsLine() + "\n");
  EXPECT_FALSE(fs::exists(server.KnownHostsFile()));

  // Known now: no question.
  FtpSession again(account, accept);
  again.Connect();
  EXPECT_EQ(asked.size(), 1u);
}

TEST(SftpSession, AnUnknownKeyIsRefusedWithoutAQuestionOrWhenDeclined) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  FtpSession silent(server.Account());
  // Without a callback the unknown key is refused, and the error carries the key's fingerprint.
  EXPECT_NE(ErrorOf([&] { silent.Connect(); }).find(server.Fingerprint()), std::string::npos);
  int asked = 0;
  // The comma expression counts the question, then declines.
  FtpSession declined(server.Account(), [&](const UnknownHostKey&) { return ++asked, false; });
  EXPECT_NE(ErrorOf([&] { declined.Connect(); }).find("not accepted"), std::string::npos);
  EXPECT_EQ(asked, 1);
  // A missing file and an empty file both count as nothing recorded.
  EXPECT_FALSE(fs::exists(server.KnownHostsFile()) && !ReadFile(server.KnownHostsFile()).empty());
}

TEST(SftpSession, AChangedKeyIsRefused) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  // The current key is written into the user's known_hosts first, so the first session must
  // connect without any callback.
  WriteFile(server.KnownHostsFile(), server.KnownHostsLine() + "\n");
  {
    FtpSession session(server.Account());
    session.Connect();
  }
  // After the key changes, the lookup finds a conflicting entry instead of none, so even an
  // accepting callback is never consulted.
  server.ChangeHostKey();
  int asked = 0;
  FtpSession session(server.Account(), [&](const UnknownHostKey&) { return ++asked, true; });
  std::string error = ErrorOf([&] { session.Connect(); });
  EXPECT_NE(error.find("host key has changed"), std::string::npos) << error;
  EXPECT_EQ(asked, 0);
}

// --- TLS that cannot be stripped ---

// A man in the middle answers "no" to AUTH TLS. Where TLS is required, or the
// server has spoken TLS before, or the session logged in over TLS, the user
// name and password are never sent.
TEST(FtpSessionTls, AStrippedServerGetsNoLogin) {
  // One trust folder serves every case; a case with firstWithTls leaves a record there that the
  // later session of that case reads.
  testsupport::TempDir trust;
  struct Case {
    const char* what;
    FtpEncryption encryption;
    bool firstWithTls;  // connect once over TLS before the stripping
    const char* expected;
  };
  const Case cases[] = {
      {"TLS required", FtpEncryption::RequireTls, false, "does not offer an encrypted connection"},
      {"TLS required, known server", FtpEncryption::RequireTls, true, "does not offer an encrypted connection"},
      {"TLS if offered, known server", FtpEncryption::TlsIfOffered, true, "although it has used one before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtpTestServer server({FtpTestTls::Offered, 0});
    FtpAccount account = server.Account();
    account.encryption = c.encryption;
    account.trustFolder = trust.path();
    // The first connection is made while the server still offers TLS and must really use it.
    if (c.firstWithTls) {
      FtpSession first(account);
      first.Connect();
      EXPECT_EQ(first.Protection(), "TLS");
    }
    // From here on the server refuses AUTH TLS.
    server.RefuseTls();
    // The command count before the refused attempt; only commands after it are searched for a
    // login.
    const size_t before = server.ReceivedCommands().size();
    FtpSession session(account);
    std::string error = ErrorOf([&] { session.Connect(); });
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    std::vector<std::string> after = server.ReceivedCommands();
    // Drops the first before entries so that logins from the earlier TLS session are not counted.
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_FALSE(Contains(after, "USER") || Contains(after, "PASS"));
  }

  // A server never seen with TLS: "if offered" takes plain FTP, and says so.
  FtpTestServer plain;
  FtpAccount account = plain.Account();
  account.encryption = FtpEncryption::TlsIfOffered;
  account.trustFolder = trust.path();
  FtpSession session(account);
  session.Connect();
  EXPECT_EQ(session.Protection(), "");
  EXPECT_FALSE(TlsHostRecords(trust / kTlsHostsName).SpokeTls("127.0.0.1", plain.Port()));
}

// libcurl connects again by itself after a dropped connection; a session that
// logged in over TLS does not go on in plain FTP.
TEST(FtpSessionTls, AReconnectAfterATlsLoginStaysEncrypted) {
  FtpTestServer server({FtpTestTls::Offered, 0});
  testsupport::TempDir local;
  WriteFile(local / "f", "secret site");
  FtpAccount account = server.Account();
  account.encryption = FtpEncryption::TlsIfOffered;
  FtpSession session(account);
  session.Connect();
  ASSERT_EQ(session.Protection(), "TLS");
  // Command count after the TLS login; only later commands are searched for USER or PASS.
  const size_t logins = server.ReceivedCommands().size();
  server.DropConnections();
  server.RefuseTls();
  // The command on the dropped connection may fail by itself; the ones
  // after it connect again.
  for (int command = 0; command < 2; ++command) {
    // Both uploads must fail, and no file f may appear on the server, so no command after the drop
    // went through in plain FTP.
    EXPECT_NE(ErrorOf([&] { session.StoreFile(local / "f", "f"); }), "(no error)");
  }
  std::vector<std::string> after = server.ReceivedCommands();
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(logins));
  EXPECT_FALSE(Contains(after, "USER") || Contains(after, "PASS"));
  EXPECT_FALSE(fs::exists(server.Root() / "f"));
}

// --- certificates ---

namespace {

// Runs the openssl command-line tool and keeps the text after the first '=', the SHA-256
// fingerprint, with trailing whitespace removed. If there is no '=', npos + 1 wraps to 0 and the
// whole output is kept.
std::string OpenSslFingerprint(const fs::path& certificate) {
  std::string out = testsupport::ProgramOutput(
      {"/usr/bin/openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate.string()});
  std::string fingerprint = out.substr(out.find('=') + 1);
  while (!fingerprint.empty() && std::isspace(static_cast<unsigned char>(fingerprint.back()))) fingerprint.pop_back();
  return fingerprint;
}

}  // namespace

// The host name is checked: a certificate from a trusted authority that is
// issued for another name is refused unless the user trusts it for this
// server; a self-signed one likewise. Trusted once, it needs no question.
TEST(FtpSessionCertificate, AnUntrustedCertificateIsShownAndTrustedForItsServer) {
  struct Case {
    const char* what;
    std::string certificateName;
    bool systemTrusted;  // the certificate is among the trusted authorities
    const char* refusal;
  };
  // A certificate from an authority the account trusts but issued for "other.example", and a
  // self-signed one with the extra CA file cleared.
  const Case cases[] = {
      {"trusted, issued for another name", "other.example", true, "issued for another name than 127.0.0.1"},
      {"self-signed", "", false, "is not trusted (self-signed certificate)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty certificate name gives the server's default, which the subject check below expects
    // to be "localhost".
    FtpTestServer server({FtpTestTls::Offered, 0, c.certificateName});
    testsupport::TempDir trust;
    FtpAccount account = server.Account();
    account.encryption = FtpEncryption::RequireTls;
    account.trustFolder = trust.path();
    if (!c.systemTrusted) account.extraCaFile.clear();
    const std::string fingerprint = OpenSslFingerprint(server.CertificateFile());

    FtpSession silent(account);
    // Without a callback the certificate is refused, and the message carries both the reason and
    // the fingerprint.
    std::string error = ErrorOf([&] { silent.Connect(); });
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_NE(error.find(fingerprint), std::string::npos) << error;
    std::vector<UntrustedCertificate> asked;
    // The second argument {} leaves the host-key callback empty; the third is the certificate
    // callback.
    FtpSession declined(account, {}, [&](const UntrustedCertificate& certificate) {
      asked.push_back(certificate);
      return false;
    });
    EXPECT_NE(ErrorOf([&] { declined.Connect(); }).find("it was not accepted"), std::string::npos);
    // A TLS connection was opened, yet no USER or PASS reached the server, so the certificate is
    // judged before logging in.
    EXPECT_FALSE(SentLogin(server));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fingerprint, fingerprint);
    EXPECT_EQ(asked[0].host, "127.0.0.1");
    EXPECT_EQ(asked[0].port, server.Port());
    // otherName is true exactly in the name-mismatch case.
    EXPECT_EQ(asked[0].otherName, c.systemTrusted);
    const std::string name = c.certificateName.empty() ? "localhost" : c.certificateName;
    EXPECT_EQ(asked[0].subject, "CN=" + name);
    EXPECT_EQ(asked[0].issuer, "CN=" + name);
    EXPECT_FALSE(asked[0].validFrom.empty());
    EXPECT_FALSE(asked[0].validUntil.empty());
    // Declining leaves no trust record for this host and port.
    EXPECT_FALSE(TlsHostRecords(trust / kTlsHostsName).TrustedCertificate("127.0.0.1", server.Port()));

    // Trusted: connected over TLS; remembered for this server only.
    {
      FtpSession session(account, {}, [&](const UntrustedCertificate& certificate) {
        asked.push_back(certificate);
        return true;
      });
      session.Connect();
      EXPECT_EQ(session.Protection(), "TLS");
      EXPECT_EQ(session.CurrentFolder(), "/");
    }
    // Accepting asked one more question, two in all, and stored the fingerprint for this host and
    // port.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(TlsHostRecords(trust / kTlsHostsName).TrustedCertificate("127.0.0.1", server.Port()), fingerprint);
    // A session without a callback now connects and uploads, because the stored fingerprint
    // matches.
    FtpSession again(account);
    again.Connect();
    testsupport::TempDir local;
    WriteFile(local / "f", "over TLS");
    again.StoreFile(local / "f", "f");
    EXPECT_EQ(ReadFile(server.Root() / "f"), "over TLS");
  }
}

// A server whose certificate differs from the one trusted for it is refused,
// with no question and no login, even when its certificate would be trusted.
TEST(FtpSessionCertificate, ADifferentCertificateIsRefused) {
  FtpTestServer server({FtpTestTls::Offered, 0});
  FtpTestServer other({FtpTestTls::Offered, 0});
  testsupport::TempDir trust;
  // The record for server's port holds the fingerprint of other's certificate, so server's own
  // certificate differs from the one trusted for it.
  TlsHostRecords(trust / kTlsHostsName)
      .TrustCertificate("127.0.0.1", server.Port(), OpenSslFingerprint(other.CertificateFile()));
  FtpAccount account = server.Account();
  account.trustFolder = trust.path();
  int asked = 0;
  // The callback would accept, but the count must stay 0: a changed certificate is refused without
  // a question.
  FtpSession session(account, {}, [&](const UntrustedCertificate&) { return ++asked, true; });
  std::string error = ErrorOf([&] { session.Connect(); });
  EXPECT_NE(error.find("certificate has changed"), std::string::npos) << error;
  // The error shows the fingerprint actually presented, not the remembered one.
  EXPECT_NE(error.find(OpenSslFingerprint(server.CertificateFile())), std::string::npos) << error;
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(SentLogin(server));
}

// The user may read the question for longer than the connect time-out.
TEST(FtpSessionCertificate, ASlowAnswerDoesNotCountAgainstTheTimeOut) {
  FtpTestServer server({FtpTestTls::Offered, 0});
  FtpAccount account = server.Account();
  // Clearing the CA file makes the certificate untrusted, so the callback runs.
  account.extraCaFile.clear();
  account.connectTimeoutSeconds = 1;
  FtpSession session(account, {}, [](const UntrustedCertificate&) {
    // 2500 ms is more than twice the one-second connect time-out, yet Connect must still succeed
    // over TLS.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return true;
  });
  session.Connect();
  EXPECT_EQ(session.Protection(), "TLS");
}

// The user's known_hosts is read and never written: its comments, blank lines
// and a port-22 entry for the same address with another key stay byte for
// byte, that entry does not stand for another port, and the accepted key
// goes into the program's own file as "[127.0.0.1]:port".
TEST(SftpSession, TheUsersKnownHostsStaysAsItIs) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  testsupport::TempDir trust;
  testsupport::TempDir other;
  // Makes a separate ed25519 key pair with an empty passphrase; only its public key is used.
  RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (other / "key").string()});
  std::istringstream otherKey(ReadFile(other / "key.pub"));
  std::string type, blob;
  // Takes the first two whitespace-separated fields of the .pub line: key type and base64 blob.
  otherKey >> type >> blob;
  // A comment, a blank line, an entry with a trailing comment after two blanks, and a last line
  // without a line break; all of it must read back unchanged.
  const std::string userFile = "# my servers\n\n127.0.0.1 " + type + " " + blob + "  the port-22 server\n" +
                               "# end, without a line break";
  WriteFile(server.KnownHostsFile(), userFile);
  FtpAccount account = server.Account();
  account.trustFolder = trust.path();
  int asked = 0;
  {
    FtpSession session(account, [&](const UnknownHostKey&) { return ++asked, true; });
    session.Connect();
  }
  FtpSession again(account, [&](const UnknownHostKey&) { return ++asked, true; });
  again.Connect();
  // The port-22 entry does not count for the server's port, so one question; the second session
  // finds the key in the trust folder's file.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(server.KnownHostsFile()), userFile);
  EXPECT_EQ(ReadFile(trust / kOwnKnownHostsName), server.KnownHostsLine() + "\n");
  EXPECT_EQ(server.KnownHostsLine().rfind("[127.0.0.1]:" + std::to_string(server.Port()) + " ", 0), 0u);
}

TEST(SftpSession, ASlowAnswerDoesNotCountAgainstTheTimeOut) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  FtpAccount account = server.Account();
  account.connectTimeoutSeconds = 1;
  // Same check as for TLS certificates: 2500 ms against a one-second connect time-out.
  FtpSession session(account, [](const UnknownHostKey&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return true;
  });
  session.Connect();
  EXPECT_EQ(session.Protection(), "SFTP");
}

// --- the known-hosts files read as OpenSSH reads them ---

TEST(KnownHosts, LooksUpKeysAsOpenSshDoes) {
  testsupport::TempDir dir;
  const std::string key = "key of the server";
  const std::string otherKey = "another key";
  // Base64 through EVP_EncodeBlock, with a buffer of 4 * ceil(n/3) characters plus one for its
  // terminating NUL, trimmed to the returned length. For the 17-byte key: (17 + 2) / 3 = 6 groups,
  // 24 characters, a 25-byte buffer.
  auto b64 = [](const std::string& raw) {
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    out.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                   reinterpret_cast<const unsigned char*>(raw.data()),
                                                   static_cast<int>(raw.size()))));
    return out;
  };
  struct Case {
    const char* what;
    std::string line;
    std::string host;
    int port;
    HostKeyMatch expected;
  };
  // k and o are the " type base64" tails appended after a host pattern; o holds a different key.
  const std::string k = " ssh-ed25519 " + b64(key);
  const std::string o = " ssh-ed25519 " + b64(otherKey);
  // Host names match without regard to case, a bare name means port 22 only, the bracket form
  // binds a port, negation overrides a wildcard, a different key of the same type is Changed,
  // another type is Unknown, a revoked line outweighs a match, and cert-authority lines do not
  // count as keys.
  const Case cases[] = {
      {"plain name, port 22", "ftp.example.com" + k, "FTP.example.com", 22, HostKeyMatch::Known},
      {"port-22 entry, other port", "ftp.example.com" + o, "ftp.example.com", 2222, HostKeyMatch::Unknown},
      {"entry with port", "[ftp.example.com]:2222" + k, "ftp.example.com", 2222, HostKeyMatch::Known},
      {"entry with port, port 22", "[ftp.example.com]:2222" + k, "ftp.example.com", 22, HostKeyMatch::Unknown},
      {"list and wildcard", "a.example.com,*.example.org" + k, "ftp.example.org", 22, HostKeyMatch::Known},
      {"negated pattern", "*.example.org,!ftp.example.org" + k, "ftp.example.org", 22, HostKeyMatch::Unknown},
      {"changed key", "ftp.example.com" + o, "ftp.example.com", 22, HostKeyMatch::Changed},
      {"other key type", "ftp.example.com ssh-rsa " + b64(otherKey), "ftp.example.com", 22, HostKeyMatch::Unknown},
      {"revoked", "ftp.example.com" + k + "\n@revoked *" + k, "ftp.example.com", 22, HostKeyMatch::Revoked},
      {"certificate authority", "@cert-authority ftp.example.com" + o, "ftp.example.com", 22,
       HostKeyMatch::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "known_hosts", "# comment\n" + c.line + "\n");
    // The missing first file is passed over; the lookup takes the key type and the raw key bytes,
    // not base64.
    HostKeyLookup lookup = LookUpHostKey({dir / "missing", dir / "known_hosts"}, c.host, c.port, "ssh-ed25519", key);
    EXPECT_EQ(lookup.match, c.expected);
    if (c.expected == HostKeyMatch::Changed) {
      // For Changed, the lookup also names the file holding the conflicting entry.
      EXPECT_EQ(lookup.file, dir / "known_hosts");
    }
  }

  // Hashed names, as ssh-keygen -H writes them.
  WriteFile(dir / "hashed", "[ftp.example.com]:2222" + k + "\nftp.example.com" + o + "\n");
  // After hashing, the file must no longer contain the plain name.
  RunProgram({"/usr/bin/ssh-keygen", "-q", "-H", "-f", (dir / "hashed").string()});
  ASSERT_EQ(ReadFile(dir / "hashed").find("example"), std::string::npos);
  EXPECT_EQ(LookUpHostKey({dir / "hashed"}, "ftp.example.com", 2222, "ssh-ed25519", key).match, HostKeyMatch::Known);
  // The port-22 line in the hashed file holds the other key, so the lookup on port 22 gives
  // Changed.
  EXPECT_EQ(LookUpHostKey({dir / "hashed"}, "ftp.example.com", 22, "ssh-ed25519", key).match, HostKeyMatch::Changed);

  // Added: after the last line, which gets its line break first.
  WriteFile(dir / "own", "# kept");
  // The host is written in lower case, with brackets and port when the port is not 22; the file's
  // last line gets its missing line break before the new entry.
  AddHostKey(dir / "own", "FTP.example.com", 2222, "ssh-ed25519", key);
  AddHostKey(dir / "own", "ftp.example.com", 22, "ssh-ed25519", key);
  EXPECT_EQ(ReadFile(dir / "own"), "# kept\n[ftp.example.com]:2222" + k + "\nftp.example.com" + k + "\n");
}
