// The built-in uploader's model: the paths and texts its window shows, the log
// it keeps, the reading of server listings, the site's address afterwards and
// the upload of the working folder itself (run by the window's worker thread).
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;
class FtpSession;

// The local root as a folder path ending with "/".
std::string NormaliseLocalRoot(std::string_view root);
// The remote folder with "/" for "\", and "/" at both ends ("" → "/").
std::string NormaliseRemoteFolder(std::string_view folder);
// The folder the uploader's window starts in, for the remote folder setting.
// FTP: NormaliseRemoteFolder(setting). SFTP knows no login folder of its own
// for "/" to stand for: there an empty or relative setting is read below the
// login (home) folder entryFolder, an absolute one as it is; "/" at both ends.
std::string StartFolder(std::string_view setting, bool sftp, std::string_view entryFolder);
// The port setting as a number: 21 when the text is not a number between 1
// and 65535.
int FtpPortNumber(std::string_view text);
// The same number as text, as the settings dialog stores and shows it.
std::string FtpPortText(std::string_view text);
// True when the host, in lower case, contains "http://" or "ftp://".
bool HostHasScheme(std::string_view host);

// One entry of a server folder as the remote view shows it.
struct RemoteEntry {
  std::string name;
  bool folder = false;
};
// Reads the lines of a detailed listing (DOS or Unix style, told from the
// first line), without "." and "..", folders before files, each group in the
// listing's order.
std::vector<RemoteEntry> ParseListing(const std::vector<std::string>& lines);

// The two addresses of the page "Complete".
struct SiteAddress {
  std::string url;        // lblC_Url
  std::string suggested;  // lblC_Url_suggest: without the folders "public_html", "htdocs" and "www" in the path
};
// address: the current address ("" or "http://" for the automatic one);
// automatic: computed by the program rather than typed by the user;
// remoteFolder: as AddressFolder gives it.
SiteAddress ComputeSiteAddress(std::string_view address, bool automatic, std::string_view host,
                               std::string_view remoteFolder);
// The server folder as a web address sees it, "/" at both ends. FTP shows
// the account's own tree, so the folder as it is; SFTP names file-system
// paths, so the part below the login (home) folder entryFolder, or the
// folder as it is when it lies elsewhere.
std::string AddressFolder(std::string_view remoteFolder, bool sftp, std::string_view entryFolder);

// The log of one use of the uploader's window: ftplog/yyyymmdd_hhnnss.log,
// one time-stamped line per message ("yyyy-mm-dd hh:mm:ss message", local
// time, the same on every system), each flushed at once. Lines may come from
// two threads; lines after Close are dropped.
class FtpLog {
 public:
  // Creates the file, empty. Throws std::runtime_error with the reason.
  FtpLog(const fs::path& folder, std::chrono::system_clock::time_point created);
  const fs::path& File() const { return file_; }
  void Line(std::string_view message);
  void Close();

 private:
  fs::path file_;
  std::mutex mutex_;
  std::ofstream out_;
};

// The files below root in the file system's order, depth first, as paths
// relative to root with "/" between the parts. Each file's full path is
// logged. Stops early when stop returns true.
std::vector<std::string> ScanLocalFolder(const fs::path& root, FtpLog* log, const std::function<bool()>& stop);

// The upload of the local root into the session's current folder.
class UploadJob {
 public:
  enum class Result { Completed, Failed, Stopped };

  std::string localRoot;     // NormaliseLocalRoot
  std::string remoteFolder;  // NormaliseRemoteFolder
  int total = 0;             // files found by the local scan

  // Written by Run while it works; read by progress while Run waits.
  std::string currentFile;  // relative to localRoot, "/" between the parts
  int currentNumber = 1;    // after the upload: one more than the files sent
  std::string errorText;    // why the upload failed, in English (the log's words)
  std::exception_ptr error;  // the same reason, for a window to show in its language

  // Logs "Selected Remote Directory: ", walks the local root (folders made
  // where the server has none in any letter case, files sent), and logs
  // "Uploading : " before each file. progress runs before each file is sent
  // and must return only once the window shows it; stop is asked before each
  // entry. After a stop nothing more is reported or logged. On failure
  // errorText holds the reason; the caller reports it and logs it.
  Result Run(FtpSession& session, FtpLog& log, const std::function<void()>& progress,
             const std::function<bool()>& stop);
};

}  // namespace trelvo
