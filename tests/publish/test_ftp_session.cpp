// The FTP session against real servers on 127.0.0.1: pyftpdlib for FTP and
// FTP over TLS, OpenSSH's sshd for SFTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "core/publish/ftp_session.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::FtpTestServer;
using testsupport::FtpTestTls;
using testsupport::ReadFile;
using testsupport::SshTestServer;
using testsupport::WriteFile;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FtpError& error) {
    return error.what();
  }
  return "(no error)";
}

struct ModeCase {
  const char* name;
  FtpTestTls serverTls;
  FtpEncryption encryption;
  bool passive;
};

class FtpSessionModes : public ::testing::TestWithParam<ModeCase> {};

}  // namespace

TEST(FtpEncryptionSetting, TextsGoBothWays) {
  for (FtpEncryption e :
       {FtpEncryption::TlsIfOffered, FtpEncryption::RequireTls, FtpEncryption::PlainOnly, FtpEncryption::Sftp}) {
    EXPECT_EQ(EncryptionFromSetting(EncryptionSetting(e)), e);
  }
  EXPECT_EQ(EncryptionFromSetting(""), FtpEncryption::TlsIfOffered);
  EXPECT_EQ(EncryptionFromSetting("bogus"), FtpEncryption::TlsIfOffered);
  EXPECT_EQ(EncryptionFromSetting(" SFTP "), FtpEncryption::Sftp);
}

// Folders and files with blanks and non-ASCII names are made, entered, listed
// and filled; the server's files equal the local ones byte for byte.
TEST_P(FtpSessionModes, MakesEntersListsAndStores) {
  const ModeCase& c = GetParam();
  FtpTestServer server({c.serverTls, 0});
  testsupport::TempDir local;
  std::string data = testsupport::RandomBytes(300 * 1024, 7);
  WriteFile(local / "big.bin", data);
  WriteFile(local / "small.txt", "hello");

  FtpAccount account = server.Account();
  account.encryption = c.encryption;
  account.passive = c.passive;
  FtpSession session(account);
  session.Connect();
  EXPECT_EQ(session.EntryFolder(), "/");
  EXPECT_EQ(session.CurrentFolder(), "/");

  session.MakeFolder("Größe 1");
  session.ChangeFolder("Größe 1");
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1");
  session.StoreFile(local / "big.bin", "bild été.bin");
  session.MakeFolder("sub");
  session.ChangeFolder("sub");
  session.StoreFile(local / "small.txt", "a;b#c%20d.txt");
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1/sub");
  session.ParentFolder();
  EXPECT_EQ(session.CurrentFolder(), "/Größe 1");

  std::vector<std::string> names = session.ListNames();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(Contains(names, "sub"));
  EXPECT_TRUE(Contains(names, "bild été.bin"));
  std::vector<std::string> details = session.ListDetails();
  ASSERT_EQ(details.size(), 2u);
  EXPECT_TRUE(std::any_of(details.begin(), details.end(),
                          [](const std::string& l) { return l.front() == 'd' && l.ends_with(" sub"); }));

  session.ChangeFolder("/");
  EXPECT_EQ(session.CurrentFolder(), "/");
  session.Disconnect();

  EXPECT_TRUE(ReadFile(server.Root() / "Größe 1" / "bild été.bin") == data)
      << "size on the server: " << fs::file_size(server.Root() / "Größe 1" / "bild été.bin");
  EXPECT_EQ(ReadFile(server.Root() / "Größe 1" / "sub" / "a;b#c%20d.txt"), "hello");
}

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
  server.DropConnections();
  session.StoreFile(local / "f", "f");
  server.DropConnections();
  session.MakeFolder("c");
  server.DropConnections();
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
  EXPECT_NE(ErrorOf([&] { session.ChangeFolder("missing"); }).find("550"), std::string::npos);
  EXPECT_EQ(session.CurrentFolder(), "/a");
  // Making a folder that exists is refused by the server; the session goes on.
  fs::create_directories(server.Root() / "a" / "b");
  EXPECT_NE(ErrorOf([&] { session.MakeFolder("b"); }), "(no error)");
  testsupport::TempDir local;
  WriteFile(local / "f", "x");
  session.StoreFile(local / "f", "f");
  EXPECT_EQ(ReadFile(server.Root() / "a" / "f"), "x");
}

TEST(FtpSession, ParentOfTheRootIsTheRoot) {
  FtpTestServer server;
  FtpSession session(server.Account());
  session.Connect();
  session.ParentFolder();
  EXPECT_EQ(session.CurrentFolder(), "/");
}

TEST(FtpSession, FailuresSayWhy) {
  FtpTestServer plain;
  FtpTestServer tls({FtpTestTls::Offered, 0});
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
  std::vector<Case> cases;
  FtpAccount wrong = plain.Account();
  wrong.password = "wrong password";
  cases.push_back({"wrong password", wrong, "530 Authentication failed"});
  FtpAccount refused = plain.Account();
  refused.port = deadPort;
  cases.push_back({"refused connection", refused, "Couldn't connect to server"});
  FtpAccount requireTls = plain.Account();
  requireTls.encryption = FtpEncryption::RequireTls;
  cases.push_back({"TLS required, plain server", requireTls, "does not offer an encrypted connection"});
  FtpAccount untrusted = tls.Account();
  untrusted.extraCaFile.clear();
  cases.push_back({"certificate not trusted", untrusted, "certificate is not trusted"});
  FtpAccount noHost = plain.Account();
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
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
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
  account.stallTimeoutSeconds = 1;
  FtpSession session(account);
  std::string error = ErrorOf([&] { session.Connect(); });
  ::close(listener);
  EXPECT_NE(error.find("The server stopped answering"), std::string::npos) << error;
}

TEST(FtpSession, CommandsBeforeConnectingFail) {
  FtpSession session(FtpAccount{});
  EXPECT_NE(ErrorOf([&] { session.CurrentFolder(); }), "(no error)");
  EXPECT_TRUE(session.ListNames().empty());
}

// --- SFTP ---

namespace {

std::string HomeOf(const std::string& user) {
  passwd* entry = ::getpwnam(user.c_str());
  return entry ? entry->pw_dir : "";
}

}  // namespace

TEST(SftpSession, AnUnknownKeyIsAskedAboutAndRememberedWhenAccepted) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  testsupport::TempDir local;
  std::string data = testsupport::RandomBytes(200 * 1024, 3);
  WriteFile(local / "data.bin", data);

  std::vector<UnknownHostKey> asked;
  auto accept = [&](const UnknownHostKey& key) {
    asked.push_back(key);
    return true;
  };
  {
    FtpSession session(server.Account(), accept);
    session.Connect();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fingerprint, server.Fingerprint());
    EXPECT_EQ(asked[0].keyType, "ssh-ed25519");
    EXPECT_EQ(asked[0].host, "127.0.0.1");
    EXPECT_EQ(asked[0].port, server.Port());
    // The login folder is the user's home folder.
    EXPECT_EQ(session.EntryFolder(), fs::path(HomeOf(server.User())).lexically_normal().string());

    session.ChangeFolder(server.Scratch().string());
    session.MakeFolder("Größe \"1\"");
    session.ChangeFolder("Größe \"1\"");
    session.StoreFile(local / "data.bin", "bild été.bin");
    session.StoreFile(local / "data.bin", "bild été.bin");
    EXPECT_EQ(session.ListNames(), std::vector<std::string>{"bild été.bin"});
    std::vector<std::string> details = session.ListDetails();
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
  EXPECT_TRUE(ReadFile(server.Scratch() / "Größe \"1\"" / "bild été.bin") == data);
  EXPECT_NE(ReadFile(server.KnownHostsFile()).find(server.KnownHostsLine().substr(server.KnownHostsLine().find(' '))),
            std::string::npos);

  // Known now: no question.
  FtpSession again(server.Account(), accept);
  again.Connect();
  EXPECT_EQ(asked.size(), 1u);
}

TEST(SftpSession, AnUnknownKeyIsRefusedWithoutAQuestionOrWhenDeclined) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  FtpSession silent(server.Account());
  EXPECT_NE(ErrorOf([&] { silent.Connect(); }).find(server.Fingerprint()), std::string::npos);
  int asked = 0;
  FtpSession declined(server.Account(), [&](const UnknownHostKey&) { return ++asked, false; });
  EXPECT_NE(ErrorOf([&] { declined.Connect(); }).find("not accepted"), std::string::npos);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(server.KnownHostsFile()) && !ReadFile(server.KnownHostsFile()).empty());
}

TEST(SftpSession, AChangedKeyIsRefused) {
  SshTestServer server;
  testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
  WriteFile(server.KnownHostsFile(), server.KnownHostsLine() + "\n");
  {
    FtpSession session(server.Account());
    session.Connect();
  }
  server.ChangeHostKey();
  int asked = 0;
  FtpSession session(server.Account(), [&](const UnknownHostKey&) { return ++asked, true; });
  std::string error = ErrorOf([&] { session.Connect(); });
  EXPECT_NE(error.find("host key has changed"), std::string::npos) << error;
  EXPECT_EQ(asked, 0);
}
