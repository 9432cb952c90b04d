#include "core/publish/ftp_upload.h"

#include <sys/stat.h>

#include <ctime>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/common/helpers.h"
#include "core/publish/ftp_session.h"

namespace trelvo {

namespace {

struct LocalEntry {
  std::string name;
  fs::path path;
  bool folder = false;
};

// What the scan and the upload walk of a local root may see. Folders are
// entered only as themselves, never through a symbolic link, so a link can
// neither lead the walk in a circle nor out of the root; a linked file is
// sent only when the file it names lies inside the root. A folder that is
// already on the way down (a bind mount of a parent) is not entered again.
class LocalTree {
 public:
  explicit LocalTree(const fs::path &root) {
    std::error_code error;
    root_ = fs::canonical(root, error);
    if (error) root_ = root.lexically_normal();
  }

  // The folders and files of a folder in the file system's order, hidden
  // ones included; other kinds of entries (sockets, pipes, devices, broken
  // links) are left out.
  std::vector<LocalEntry> Entries(const fs::path &folder, std::error_code &error) const {
    std::vector<LocalEntry> entries;
    fs::directory_iterator it(folder, fs::directory_options::none, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      std::error_code typeError;
      const fs::file_status own = it->symlink_status(typeError);
      if (typeError) continue;
      const std::string name = it->path().filename().string();
      if (fs::is_directory(own)) {
        entries.push_back({name, it->path(), true});
      } else if (fs::is_regular_file(own)) {
        entries.push_back({name, it->path(), false});
      } else if (fs::is_symlink(own) && LinkedFileInside(it->path())) {
        entries.push_back({name, it->path(), false});
      }
    }
    return entries;
  }

  // Marks folder as being walked; false when it is on the way down already.
  bool Enter(const fs::path &folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    return walking_.insert({info.st_dev, info.st_ino}).second;
  }
  void Leave(const fs::path &folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) walking_.erase({info.st_dev, info.st_ino});
  }

 private:
  bool LinkedFileInside(const fs::path &link) const {
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    if (error || !fs::is_regular_file(target, error) || error) return false;
    const fs::path relative = target.lexically_relative(root_);
    return !relative.empty() && *relative.begin() != "..";
  }

  fs::path root_;
  std::set<std::pair<dev_t, ino_t>> walking_;
};

void Scan(LocalTree &tree, const fs::path &folder, const std::string &prefix, FtpLog *log,
          const std::function<bool()> &stop, std::vector<std::string> &files, bool &stopped) {
  std::error_code error;
  std::vector<LocalEntry> entries = tree.Entries(folder, error);
  for (const LocalEntry &entry : entries) {
    if (stop && stop()) {
      stopped = true;
      return;
    }
    if (entry.folder) {
      if (!tree.Enter(entry.path)) continue;
      Scan(tree, entry.path, prefix + entry.name + "/", log, stop, files, stopped);
      tree.Leave(entry.path);
      if (stopped) return;
    } else {
      files.push_back(prefix + entry.name);
      if (log) log->Line(entry.path.string());
    }
  }
}

bool SameIgnoringCase(const std::string &a, const std::string &b) { return LowerAscii(a) == LowerAscii(b); }

// The server's name for a local folder name: the same name, else one that
// differs only in letter case; empty when there is none.
std::string ServerName(const std::vector<std::string> &names, const std::string &name) {
  for (const std::string &n : names) {
    if (n == name) return n;
  }
  for (const std::string &n : names) {
    if (SameIgnoringCase(n, name)) return n;
  }
  return "";
}

std::string TimeText(std::chrono::system_clock::time_point time, const char *format) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::string NormaliseLocalRoot(std::string_view root) {
  std::string result(root);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

std::string NormaliseRemoteFolder(std::string_view folder) {
  std::string result = ToSlashes(folder);
  if (result.empty() || result.front() != '/') result.insert(result.begin(), '/');
  if (result.back() != '/') result += '/';
  return result;
}

std::string StartFolder(std::string_view setting, bool sftp, std::string_view entryFolder) {
  std::string folder = ToSlashes(setting);
  if (sftp && (folder.empty() || folder.front() != '/')) {
    std::string home(entryFolder);
    if (home.empty() || home.back() != '/') home += '/';
    folder = home + folder;
  }
  return NormaliseRemoteFolder(folder);
}

int FtpPortNumber(std::string_view text) {
  int port = StrToIntDefText(text, "21");
  return port >= 1 && port <= 65535 ? port : 21;
}

std::string FtpPortText(std::string_view text) { return std::to_string(FtpPortNumber(text)); }

bool HostHasScheme(std::string_view host) {
  std::string lower = LowerAscii(host);
  return lower.find("http://") != std::string::npos || lower.find("ftp://") != std::string::npos;
}

std::vector<RemoteEntry> ParseListing(const std::vector<std::string> &lines) {
  std::vector<RemoteEntry> folders;
  std::vector<RemoteEntry> files;
  if (lines.empty()) return {};
  std::string head = lines.front().substr(0, 10);
  bool unix = head.find_first_of("rwx") != std::string::npos;
  for (const std::string &line : lines) {
    RemoteEntry entry;
    if (unix) {
      // The eight fields before the name are split at blanks and commas
      // (double quotes group a field); the name is the rest of the line as
      // it stands, so that blanks and commas in it stay as they are.
      int fields = 0;
      std::string first;
      size_t i = 0;
      while (i < line.size() && fields < 8) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string field;
        bool quoted = line[i] == '"';
        if (quoted) {
          ++i;
          while (i < line.size()) {
            if (line[i] == '"') {
              if (i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                i += 2;
                continue;
              }
              ++i;
              break;
            }
            field += line[i++];
          }
        }
        while (i < line.size() && line[i] != ' ' && line[i] != ',') field += line[i++];
        if (fields++ == 0) first = field;
        if (fields == 8) break;
        while (i < line.size() && line[i] == ' ') ++i;
        if (i < line.size() && line[i] == ',') ++i;
      }
      while (i < line.size() && line[i] == ' ') ++i;
      entry.folder = !first.empty() && first[0] == 'd';
      entry.name = fields == 8 ? line.substr(i) : std::string();
    } else {
      entry.folder = line.size() >= 29 && line.compare(24, 5, "<DIR>") == 0;
      entry.name = line.size() > 39 ? Trim(std::string_view(line).substr(39)) : "";
    }
    if (entry.name == "." || entry.name == "..") continue;
    (entry.folder ? folders : files).push_back(entry);
  }
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

SiteAddress ComputeSiteAddress(std::string_view address, bool automatic, std::string_view host,
                               std::string_view remoteFolder) {
  std::string url(address);
  if (url.empty() || url == "http://") {
    url = "http://" + std::string(host) + std::string(remoteFolder) + "index.html";
    automatic = true;
  }
  size_t separator = url.find_last_of("/\\");
  std::string last = separator == std::string::npos ? url : url.substr(separator + 1);
  if (last.find('.') == std::string::npos && (url.empty() || url.back() != '/')) url += '/';
  if (automatic) url = url.substr(0, url.rfind('/') + 1) + "index.html";

  SiteAddress result;
  result.url = url;
  // The usual web folders of a hosting account are left out of the path,
  // as whole folder names in the path only (never in the host name, as in
  // "www.example.com"); letter case matters.
  size_t scheme = url.find("://");
  size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  std::string suggested = url.substr(0, path);
  while (path != std::string::npos) {
    size_t next = url.find('/', path + 1);
    std::string_view part = std::string_view(url).substr(path + 1, next == std::string::npos ? std::string::npos
                                                                                              : next - path - 1);
    bool webFolder = next != std::string::npos && (part == "public_html" || part == "htdocs" || part == "www");
    if (!webFolder) suggested += "/" + std::string(part);
    path = next;
  }
  result.suggested = suggested;
  return result;
}

std::string AddressFolder(std::string_view remoteFolder, bool sftp, std::string_view entryFolder) {
  std::string folder(remoteFolder);
  if (!sftp) return folder;
  std::string home(entryFolder);
  if (home.empty() || home.back() != '/') home += '/';
  if (home == "/" || folder.compare(0, home.size(), home) != 0) return folder;
  return folder.substr(home.size() - 1);
}

// --- FtpLog ---

FtpLog::FtpLog(const fs::path &folder, std::chrono::system_clock::time_point created)
    : file_(folder / (TimeText(created, "%Y%m%d_%H%M%S") + ".log")) {
  out_.open(file_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    throw TextError(msg::kCannotCreateLog, {file_.string(), std::generic_category().message(errno)});
  }
}

void FtpLog::Line(std::string_view message) {
  std::string line =
      TimeText(std::chrono::system_clock::now(), "%Y-%m-%d %H:%M:%S") + " " + std::string(message) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!out_.is_open()) return;
  out_ << line;
  out_.flush();
}

void FtpLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_.is_open()) out_.close();
}

// --- The upload ---

std::vector<std::string> ScanLocalFolder(const fs::path &root, FtpLog *log, const std::function<bool()> &stop) {
  std::vector<std::string> files;
  LocalTree tree(root);
  tree.Enter(root);
  bool stopped = false;
  Scan(tree, root, "", log, stop, files, stopped);
  return files;
}

namespace {

struct Walk {
  UploadJob &job;
  FtpSession &session;
  FtpLog &log;
  const std::function<void()> &progress;
  const std::function<bool()> &stop;
  LocalTree tree;

  bool Stopped() const { return stop && stop(); }

  // Uploads folder into the server's current folder; false after a stop.
  bool Folder(const fs::path &folder, const std::string &prefix) {
    std::error_code error;
    std::vector<LocalEntry> entries = tree.Entries(folder, error);
    if (error) throw FtpError(msg::kCannotReadFolder, {folder.string(), error.message()});
    for (const LocalEntry &entry : entries) {
      if (Stopped()) return false;
      if (entry.folder) {
        if (!tree.Enter(entry.path)) continue;
        std::string name = ServerName(session.ListNames(), entry.name);
        if (name.empty()) {
          try {
            session.MakeFolder(entry.name);
          } catch (const FtpError &) {
            // It may be there after all; entering it tells.
          }
          name = entry.name;
        }
        // Back to this very folder afterwards, by its path: a linked folder
        // on the server has a parent of its own.
        std::string here = session.CurrentFolder();
        session.ChangeFolder(name);
        bool done = Folder(entry.path, prefix + entry.name + "/");
        tree.Leave(entry.path);
        if (!done) return false;
        session.ChangeFolder(here);
      } else {
        job.currentFile = prefix + entry.name;
        if (progress) progress();
        if (Stopped()) return false;
        log.Line("Uploading : " + job.localRoot + job.currentFile);
        session.StoreFile(entry.path, entry.name);
        ++job.currentNumber;
      }
    }
    return true;
  }
};

}  // namespace

UploadJob::Result UploadJob::Run(FtpSession &session, FtpLog &log, const std::function<void()> &progress,
                                 const std::function<bool()> &stop) {
  Walk walk{*this, session, log, progress, stop, LocalTree(localRoot)};
  try {
    std::string folder = session.CurrentFolder();
    if (walk.Stopped()) return Result::Stopped;
    log.Line("Selected Remote Directory: " + folder);
    walk.tree.Enter(localRoot);
    return walk.Folder(localRoot, "") ? Result::Completed : Result::Stopped;
  } catch (const std::exception &error) {
    if (walk.Stopped()) return Result::Stopped;
    errorText = error.what();
    this->error = std::current_exception();
    return Result::Failed;
  }
}

}  // namespace trelvo
