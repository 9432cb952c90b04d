/*
 * Runs external programs as child processes for tests. A small fork/exec helper wires each child's
 * stdout to a pipe and its stderr to a file. ChildProcess reads that pipe line by line with a
 * deadline and ends the child with SIGTERM, falling back to SIGKILL. FtpTestServer starts a Python
 * FTP script, optionally with an openssl certificate, and learns its port from the script's first
 * line. SshTestServer runs sshd on a free loopback port with freshly generated keys.
 * ScopedEnvironment sets a variable for one scope, and RunProgram and ProgramOutput run a command
 * to completion, throwing with its stderr when it fails.
 */
#include "support/ftp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef TRELVO_SOURCE_DIR
#error "TRELVO_SOURCE_DIR must name the source folder"
#endif

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Starts argv[0] with stdout on outFd (or /dev/null when -1) and stderr on
// errFd; the child dies with the test program.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, int errFd) {
  // The pointers point into argv's strings; fork gives the child its own copy of memory, so they
  // stay valid until execv.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl ran, the death signal would never come, so the child gives
    // up at once.
    if (::getppid() != parent) ::_exit(127);
    // dup2 clears close-on-exec on the copies, so the pipe and file ends opened with O_CLOEXEC
    // become stdout and stderr while the originals close at exec.
    int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(outFd >= 0 ? outFd : devNull, 1);
    ::dup2(errFd >= 0 ? errFd : devNull, 2);
    ::setpgid(0, 0);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address has port 0, so bind lets the kernel pick a free port, and getsockname reads it
  // back. The socket is closed afterwards, so the port is only known to be free at that moment;
  // the SSH constructor retries with a new one.
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(s);
    throw std::runtime_error("no free port");
  }
  ::close(s);
  return ntohs(address.sin_port);
}

bool Listening(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // A successful connect means something accepts on the port.
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return ok;
}

std::string RunAndRead(const std::vector<std::string>& argv) {
  int out[2];
  // Both ends are close-on-exec, so only the child's dup2 copies survive exec, and read sees end
  // of file once the child and this process have closed the write end.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  TempDir errDir;
  fs::path errFile = errDir / "stderr";
  int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = Spawn(argv, out[1], err);
  ::close(out[1]);
  ::close(err);
  std::string text;
  char buffer[4096];
  ssize_t n;
  // All output is read before waitpid, so a child that fills the pipe is never left blocked. The
  // loop ends at end of file or on a read error other than EINTR.
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as failed, as does any nonzero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed: " + ReadFile(errFile));
  }
  return text;
}

}  // namespace

// --- ScopedEnvironment ---

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
  // old_ stays empty when the variable was unset, which lets the destructor tell unset apart from
  // set to an empty string.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

// --- ChildProcess ---

void ChildProcess::Start(const std::vector<std::string>& argv, const fs::path& errorFile) {
  // Any earlier child is ended first, so one object holds at most one child.
  Stop();
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The log is opened for appending, so a restart, as in SshTestServer::ChangeHostKey, keeps the
  // earlier output.
  int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (err < 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("cannot write " + errorFile.string());
  }
  try {
    pid_ = Spawn(argv, out[1], err);
  } catch (...) {
    ::close(out[0]);
    ::close(out[1]);
    ::close(err);
    throw;
  }
  ::close(out[1]);
  ::close(err);
  out_ = out[0];
  // Leftover text from an earlier child is dropped.
  buffered_.clear();
}

// The deadline covers the whole call, not each read. Text after the last newline is kept for the
// next call. For example, with "PORT 2121\nDRO" buffered, "PORT 2121" is returned and "DRO" stays.
// A last line without a newline is never returned.
std::optional<std::string> ChildProcess::ReadLine(int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (true) {
    size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[1024];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // At end of file the pipe is closed and the loop runs again, so complete lines still buffered
    // are handed out before nullopt.
    if (n <= 0) {
      ::close(out_);
      out_ = -1;
      continue;
    }
    buffered_.append(buffer, static_cast<size_t>(n));
  }
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG reaps an exited child without blocking; once reaped, pid_ is cleared, so later calls
  // never wait on it.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void ChildProcess::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
}

void ChildProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(2);
    // The child gets up to 2 seconds, checked every 10 ms, to exit on SIGTERM. Kill then sends
    // SIGKILL only if it is still there, and always closes the pipe.
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  Kill();
}

void RunProgram(const std::vector<std::string>& argv) { RunAndRead(argv); }

std::string ProgramOutput(const std::vector<std::string>& argv) { return RunAndRead(argv); }

// --- FtpTestServer ---

FtpTestServer::FtpTestServer(FtpTestServerOptions options) : options_(options) {
  root_ = dir_.path() / "root";
  fs::create_directories(root_);
  std::vector<std::string> argv = {"/usr/bin/python3", TRELVO_SOURCE_DIR "/tests/support/ftp_server.py", "--root",
                                   root_.string()};
  if (options_.tls != FtpTestTls::None) {
    certificate_ = dir_.path() / "cert.pem";
    fs::path key = dir_.path() / "key.pem";
    const std::string name = options_.certificateName.empty() ? "localhost" : options_.certificateName;
    const std::string altNames =
        options_.certificateName.empty() ? "IP:127.0.0.1,DNS:localhost" : "DNS:" + options_.certificateName;
    RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-days", "2", "-subj", "/CN=" + name, "-addext", "subjectAltName=" + altNames, "-keyout",
                key.string(), "-out", certificate_.string()});
    argv.insert(argv.end(), {"--tls", certificate_.string(), key.string()});
    if (options_.tls == FtpTestTls::Required) argv.push_back("--tls-required");
  }
  // A read limit is passed only when positive.
  if (options_.readLimit > 0) argv.insert(argv.end(), {"--read-limit", std::to_string(options_.readLimit)});
  argv.insert(argv.end(), {"--record", (dir_.path() / "commands.log").string()});

  // The credentials reach the script through its environment, which it gets at fork inside Start;
  // both variables are restored when the constructor returns.
  ScopedEnvironment user("FTP_TEST_USER", user_);
  ScopedEnvironment password("FTP_TEST_PASSWORD", password_);
  process_.Start(argv, dir_.path() / "server.log");
  std::optional<std::string> line = process_.ReadLine(20);
  // The script's first stdout line must be "PORT " followed by the number; "PORT 40123" gives
  // 40123. stoi throws if the rest is not a number.
  if (!line || line->rfind("PORT ", 0) != 0) {
    process_.Kill();
    throw std::runtime_error("the FTP test server did not start: " + ReadFile(dir_.path() / "server.log"));
  }
  port_ = std::stoi(line->substr(5));
}

FtpTestServer::~FtpTestServer() { Stop(); }

trelvo::FtpAccount FtpTestServer::Account() const {
  trelvo::FtpAccount account;
  account.host = "127.0.0.1";
  account.port = port_;
  account.user = user_;
  account.password = password_;
  account.passive = true;
  account.encryption =
      options_.tls == FtpTestTls::None ? trelvo::FtpEncryption::PlainOnly : trelvo::FtpEncryption::TlsIfOffered;
  account.extraCaFile = certificate_;
  account.connectTimeoutSeconds = 5;
  account.stallTimeoutSeconds = 5;
  return account;
}

void FtpTestServer::DropConnections() {
  ::kill(process_.Pid(), SIGUSR1);
  // Waiting for the script's "DROPPED" reply means the test only goes on after the connections are
  // really closed.
  std::optional<std::string> line = process_.ReadLine(10);
  if (!line || *line != "DROPPED") {
    throw std::runtime_error("the FTP test server did not close its connections: " +
                             ReadFile(dir_.path() / "server.log"));
  }
}

void FtpTestServer::RefuseTls() {
  ::kill(process_.Pid(), SIGUSR2);
  std::optional<std::string> line = process_.ReadLine(10);
  // Same handshake as DropConnections, using SIGUSR2 and the reply "STRIPPING".
  if (!line || *line != "STRIPPING") {
    throw std::runtime_error("the FTP test server did not start refusing TLS: " +
                             ReadFile(dir_.path() / "server.log"));
  }
}

std::vector<std::string> FtpTestServer::ReceivedCommands() const {
  std::vector<std::string> commands;
  // No log file yet gives an empty list; otherwise there is one entry per line.
  std::istringstream lines(fs::exists(dir_.path() / "commands.log") ? ReadFile(dir_.path() / "commands.log") : "");
  for (std::string line; std::getline(lines, line);) commands.push_back(line);
  return commands;
}

void FtpTestServer::Kill() { process_.Kill(); }

void FtpTestServer::Stop() { process_.Stop(); }

// --- SshTestServer ---

SshTestServer::SshTestServer() {
  // The login name of the effective user, which sshd will accept on the authorized key.
  if (passwd* entry = ::getpwuid(::geteuid())) user_ = entry->pw_name;
  if (user_.empty()) throw std::runtime_error("the test user has no name");
  fs::create_directories(ClientHome() / ".ssh");
  // replace leaves exactly the owner's read, write and execute bits on the client's .ssh folder.
  fs::permissions(ClientHome() / ".ssh", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(Scratch());
  fs::path clientKey = ClientHome() / ".ssh" / "id_rsa";
  // An RSA key in PEM format without a passphrase; the sshd config re-enables ssh-rsa so this key
  // is accepted.
  RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "rsa", "-b", "2048", "-m", "PEM", "-N", "", "-C", "trelvo-test", "-f",
              clientKey.string()});
  fs::copy_file(clientKey.string() + ".pub", dir_.path() / "authorized_keys");
  MakeHostKey();
  // sshd started by root needs its privilege separation folder.
  if (::geteuid() == 0) fs::create_directories("/run/sshd");

  // Attempts 0 to 4 give five ports in all; the fifth failure is rethrown.
  for (int attempt = 0;; ++attempt) {
    port_ = FreePort();
    try {
      Start();
      return;
    } catch (const std::exception&) {
      if (attempt == 4) throw;
    }
  }
}

SshTestServer::~SshTestServer() { Stop(); }

void SshTestServer::MakeHostKey() {
  fs::path key = dir_.path() / "host_key";
  // The old key files are removed first; ssh-keygen asks before overwriting, and the child's stdin
  // is /dev/null.
  fs::remove(key);
  fs::remove(key.string() + ".pub");
  RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "trelvo-test-host", "-f", key.string()});
}

void SshTestServer::Start() {
  fs::path config = dir_.path() / "sshd_config";
  WriteFile(config, "Port " + std::to_string(port_) +
                        "\n"
                        "ListenAddress 127.0.0.1\n"
                        "HostKey " +
                        (dir_.path() / "host_key").string() +
                        "\n"
                        "PidFile none\n"
                        "AuthorizedKeysFile " +
                        (dir_.path() / "authorized_keys").string() +
                        "\n"
                        "StrictModes no\n"
                        "UsePAM no\n"
                        "PermitRootLogin prohibit-password\n"
                        "PasswordAuthentication no\n"
                        "KbdInteractiveAuthentication no\n"
                        "PubkeyAcceptedAlgorithms +ssh-rsa\n"
                        "Subsystem sftp internal-sftp\n");
  // -D keeps sshd in the foreground, so the tracked pid is sshd itself, and -e sends its log to
  // stderr, which lands in sshd.log.
  process_.Start({"/usr/sbin/sshd", "-D", "-e", "-f", config.string()}, dir_.path() / "sshd.log");
  auto deadline = Clock::now() + std::chrono::seconds(10);
  // The port is polled every 20 ms; startup fails if sshd exits or 10 seconds pass first.
  while (!Listening(port_)) {
    if (!process_.Running() || Clock::now() > deadline) {
      process_.Kill();
      throw std::runtime_error("the SSH test server did not start: " + ReadFile(dir_.path() / "sshd.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string SshTestServer::KnownHostsLine() const {
  std::istringstream key(ReadFile(dir_.path() / "host_key.pub"));
  std::string type, blob;
  // The public key file reads "type key comment"; only the first two fields are used.
  key >> type >> blob;
  return "[127.0.0.1]:" + std::to_string(port_) + " " + type + " " + blob;
}

std::string SshTestServer::Fingerprint() const {
  std::istringstream line(
      RunAndRead({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", (dir_.path() / "host_key.pub").string()}));
  std::string bits, fingerprint;
  // ssh-keygen -l prints the bit count first and the fingerprint second; only these two are read.
  line >> bits >> fingerprint;
  return fingerprint;
}

trelvo::FtpAccount SshTestServer::Account() const {
  trelvo::FtpAccount account;
  account.host = "127.0.0.1";
  account.port = port_;
  account.user = user_;
  account.encryption = trelvo::FtpEncryption::Sftp;
  account.knownHostsFile = KnownHostsFile();
  account.connectTimeoutSeconds = 5;
  account.stallTimeoutSeconds = 5;
  return account;
}

void SshTestServer::ChangeHostKey() {
  // The restart reuses port_, so clients see the same address with a new host key.
  process_.Stop();
  MakeHostKey();
  Start();
}

void SshTestServer::Stop() { process_.Stop(); }

}  // namespace testsupport
