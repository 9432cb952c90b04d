// Real FTP and SFTP servers on 127.0.0.1 for the publishing tests: an FTP
// server (pyftpdlib, run by Debian's /usr/bin/python3 from ftp_server.py) and
// OpenSSH's sshd with its SFTP subsystem. Each is started by its constructor
// on a free port, with a fresh folder of its own, and stopped by its
// destructor.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/publish/ftp_session.h"
#include "support/test_support.h"

namespace testsupport {

// Sets an environment variable while the object lives (HOME for the SSH
// client's keys and known hosts, for example); the old value comes back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A child process started without a shell, stopped (SIGTERM, then SIGKILL)
// when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with its arguments; standard error goes to errorFile,
  // standard output to a pipe that ReadLine reads. Throws std::runtime_error.
  void Start(const std::vector<std::string>& argv, const fs::path& errorFile);
  // One line of the child's standard output, without the line end; nullopt
  // when the child closed it or seconds went by without one.
  std::optional<std::string> ReadLine(int seconds);
  bool Running();
  void Kill();  // SIGKILL, and waits for the end
  void Stop();  // SIGTERM, SIGKILL after two seconds, and waits for the end
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

// Runs a program without a shell and waits for it; throws std::runtime_error
// with its error output when it fails.
void RunProgram(const std::vector<std::string>& argv);
// The same, and gives its standard output.
std::string ProgramOutput(const std::vector<std::string>& argv);

enum class FtpTestTls {
  None,      // plain FTP only: AUTH TLS is refused
  Offered,   // AUTH TLS offered, plain logins allowed
  Required,  // plain logins and plain data transfers refused
};

struct FtpTestServerOptions {
  FtpTestTls tls = FtpTestTls::None;
  // Bytes a second the server receives on a data connection; 0 for no limit.
  int readLimit = 0;
  // With TLS: the one name the certificate is issued for; empty for
  // 127.0.0.1 and localhost.
  std::string certificateName = {};
};

// pyftpdlib on 127.0.0.1: one user with a password, full rights below Root().
// Passive and active data connections are both allowed.
class FtpTestServer {
 public:
  explicit FtpTestServer(FtpTestServerOptions options = {});
  ~FtpTestServer();
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  int Port() const { return port_; }
  // The folder the user logs into ("/" on the server).
  const fs::path& Root() const { return root_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  // With TLS: the server's certificate (self-signed, for 127.0.0.1 and
  // localhost unless the options name another), a PEM file for
  // FtpAccount::extraCaFile; else empty.
  const fs::path& CertificateFile() const { return certificate_; }
  // An account for this server: host 127.0.0.1, its port, user and password,
  // passive, the encryption that fits the server and its certificate, and
  // short time-outs.
  trelvo::FtpAccount Account() const;

  // Closes every client connection; the server goes on listening, so a
  // client can connect again.
  void DropConnections();
  // From now on AUTH TLS is refused, as by a man in the middle who strips
  // TLS; plain logins are taken (unless TLS is required).
  void RefuseTls();
  // The names of the commands the server has received, in order ("USER",
  // "PASS", "AUTH" ...); a command the server does not know is left out.
  std::vector<std::string> ReceivedCommands() const;
  // Ends the server at once (SIGKILL): open connections break.
  void Kill();
  // Ends the server; the destructor does it too.
  void Stop();

 private:
  TempDir dir_;
  fs::path root_;
  fs::path certificate_;
  std::string user_ = "trelvo";
  std::string password_ = "S3cret pass";
  FtpTestServerOptions options_;
  int port_ = 0;
  ChildProcess process_;
};

// OpenSSH's sshd on 127.0.0.1 (sshd -D -e with a configuration of its own):
// a host key of its own (ed25519), public key log-in for the user running the
// tests, with a client key in ClientHome()/.ssh/id_rsa. The SFTP subsystem is
// sshd's internal one; the user's home folder is the system's.
class SshTestServer {
 public:
  SshTestServer();
  ~SshTestServer();
  SshTestServer(const SshTestServer&) = delete;
  SshTestServer& operator=(const SshTestServer&) = delete;

  int Port() const { return port_; }
  // The user the tests run as, who logs in.
  const std::string& User() const { return user_; }
  // A folder for the client's HOME: .ssh/id_rsa (and .pub) are the key sshd
  // accepts; .ssh/known_hosts is not there until someone writes it.
  fs::path ClientHome() const { return dir_.path() / "home"; }
  fs::path KnownHostsFile() const { return ClientHome() / ".ssh" / "known_hosts"; }
  // A folder in the temporary folder for the test's files on the server.
  fs::path Scratch() const { return dir_.path() / "files"; }
  // The host key's line for a known-hosts file ("[127.0.0.1]:port ssh-ed25519 AAAA...").
  std::string KnownHostsLine() const;
  // The host key's fingerprint as ssh-keygen -l shows it ("SHA256:...").
  std::string Fingerprint() const;
  // An account for this server: host 127.0.0.1, its port, the user, no
  // password, SFTP, KnownHostsFile(), short time-outs.
  trelvo::FtpAccount Account() const;

  // Gives the server a new host key and starts it again on the same port.
  void ChangeHostKey();
  void Stop();

 private:
  void MakeHostKey();
  void Start();

  TempDir dir_;
  std::string user_;
  int port_ = 0;
  ChildProcess process_;
};

}  // namespace testsupport
