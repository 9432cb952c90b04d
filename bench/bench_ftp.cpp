// FTP upload speed: the built-in uploader (FtpSession and UploadJob) against
// lftp's "mirror -R --parallel=1", both sending the same trees to the same
// FTP server on 127.0.0.1 (the tests' pyftpdlib server) in the same run:
//   1,000 small files (1-20 KB) in 20 folders, and 20 files of 5 MB.
// Prints the seconds of each and the ratio (ours / lftp; below 1 is faster).
// Usage: bench_ftp [rounds]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/publish/ftp_session.h"
#include "core/publish/ftp_upload.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using trelvo::FtpAccount;
using trelvo::FtpLog;
using trelvo::FtpSession;
using trelvo::UploadJob;

namespace {

using Clock = std::chrono::steady_clock;

// Writes page0.html to page999.html, with file i in folder i % 20, so each of the 20 folders gets
// 50 files.
void MakeSmallFiles(const fs::path& root) {
  // A fixed seed makes the sequence of sizes the same on every run.
  std::mt19937 random(20240613);
  // Sizes are drawn from 1,024 to 20,480 bytes, both ends included.
  std::uniform_int_distribution<int> size(1024, 20 * 1024);
  for (int i = 0; i < 1000; ++i) {
    fs::path file = root / ("folder" + std::to_string(i % 20)) / ("page" + std::to_string(i) + ".html");
    testsupport::WriteFile(file, testsupport::RandomBytes(static_cast<size_t>(size(random)), static_cast<unsigned>(i)));
  }
}

void MakeLargeFiles(const fs::path& root) {
  for (int i = 0; i < 20; ++i) {
    // The arguments 1000 to 1019 stay clear of the 0 to 999 passed for the small files.
    testsupport::WriteFile(root / ("movie" + std::to_string(i) + ".swf"),
                           testsupport::RandomBytes(5 * 1024 * 1024, static_cast<unsigned>(1000 + i)));
  }
}

// The timed span covers opening the log, connecting, creating and entering the remote folder,
// scanning the local tree and uploading, up to disconnecting. A failed upload ends the program.
double Ours(const FtpAccount& account, const fs::path& local, const std::string& remote, const fs::path& logs) {
  auto start = Clock::now();
  FtpLog log(logs, std::chrono::system_clock::now());
  FtpSession session(account);
  session.Connect();
  session.MakeFolder(remote);
  session.ChangeFolder(remote);
  UploadJob job;
  job.localRoot = trelvo::NormaliseLocalRoot(local.string());
  job.remoteFolder = "/" + remote + "/";
  // The job gets the number of entries the scan returns for the local tree.
  job.total = static_cast<int>(trelvo::ScanLocalFolder(local, &log, {}).size());
  UploadJob::Result result = job.Run(
      session, log, [] {}, [] { return false; });
  session.Disconnect();
  if (result != UploadJob::Result::Completed) {
    std::fprintf(stderr, "upload failed: %s\n", job.errorText.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs lftp as a child process and times it from before fork until it exits, so the clock includes
// starting lftp.
double Lftp(const testsupport::FtpTestServer& server, const fs::path& local, const std::string& remote) {
  std::string script = "set ftp:ssl-allow no; set net:max-retries 1; set cmd:fail-exit yes; mirror -R --parallel=1 " +
                       local.string() + " /" + remote + "; quit";
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  auto start = Clock::now();
  pid_t pid = ::fork();
  // This branch runs in the child. If execlp returns, lftp could not be started, and _exit(127)
  // reports that as a non-zero exit status.
  if (pid == 0) {
    // The password goes through the environment, not the command line.
    ::setenv("LFTP_PASSWORD", server.Password().c_str(), 1);
    ::execlp("lftp", "lftp", "--env-password", "-u", server.User().c_str(), "-e", script.c_str(), host.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal fails as well as one with a non-zero exit. The raw wait status is
  // printed, not the exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "lftp failed (%d)\n", status);
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t CountFiles(const fs::path& root) {
  size_t count = 0;
  // Adding the bool counts each regular file as one.
  for (auto& entry : fs::recursive_directory_iterator(root)) count += entry.is_regular_file();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  // A zero, negative or non-numeric argument still gives one round; without an argument there are
  // two.
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  testsupport::TempDir work;
  MakeSmallFiles(work / "small");
  MakeLargeFiles(work / "large");
  fs::create_directories(work / "logs");

  testsupport::FtpTestServer server;
  FtpAccount account = server.Account();
  // Our side also uses plain FTP, matching the ftp:ssl-allow no that the lftp script sets.
  account.encryption = trelvo::FtpEncryption::PlainOnly;
  account.stallTimeoutSeconds = 60;

  std::printf("FTP upload to pyftpdlib on 127.0.0.1, best of %d rounds\n", rounds);
  for (const char* set : {"small", "large"}) {
    // Both start large, so the first round's times always replace them.
    double ours = 1e9;
    double lftp = 1e9;
    for (int round = 0; round < rounds; ++round) {
      // Tags such as small0 give every round and side its own remote folder, for example
      // ours-small0 and lftp-small0.
      std::string tag = std::string(set) + std::to_string(round);
      // Alternate who goes first, so that neither profits from warm caches.
      if (round % 2 == 0) {
        ours = std::min(ours, Ours(account, work / set, "ours-" + tag, work / "logs"));
        lftp = std::min(lftp, Lftp(server, work / set, "lftp-" + tag));
      } else {
        lftp = std::min(lftp, Lftp(server, work / set, "lftp-" + tag));
        ours = std::min(ours, Ours(account, work / set, "ours-" + tag, work / "logs"));
      }
      // Both remote trees must hold as many regular files as the local set. Only counts are
      // compared, not contents.
      size_t expected = CountFiles(work / set);
      if (CountFiles(server.Root() / ("ours-" + tag)) != expected ||
          CountFiles(server.Root() / ("lftp-" + tag)) != expected) {
        std::fprintf(stderr, "not every file arrived\n");
        return 1;
      }
      // The round's remote folders are removed, so the server holds no earlier upload when the
      // next round starts.
      fs::remove_all(server.Root() / ("ours-" + tag));
      fs::remove_all(server.Root() / ("lftp-" + tag));
    }
    // Prints the best time of each side over all rounds and their ratio.
    std::printf("%-6s %s: ours %.2f s, lftp %.2f s, ratio %.2f\n", set,
                std::string(set) == "small" ? "(1,000 files of 1-20 KB in 20 folders)" : "(20 files of 5 MB)", ours,
                lftp, ours / lftp);
  }
  return 0;
}
