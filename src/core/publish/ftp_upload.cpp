#include "core/publish/ftp_upload.h"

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

// The folders and regular files of a folder in the file system's order,
// hidden ones included; links count as what they point to, other kinds of
// entries (sockets, pipes, devices) are left out.
std::vector<LocalEntry> ListLocalFolder(const fs::path &folder, std::error_code &error) {
  std::vector<LocalEntry> entries;
  fs::directory_iterator it(folder, fs::directory_options::none, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    fs::file_status status = it->status(typeError);
    if (typeError) continue;
    if (fs::is_directory(status)) {
      entries.push_back({it->path().filename().string(), it->path(), true});
    } else if (fs::is_regular_file(status)) {
      entries.push_back({it->path().filename().string(), it->path(), false});
    }
  }
  return entries;
}

// A linked folder that leads back to one of the folders being walked would
// never end; such a folder is left out.
bool Loops(const fs::path &folder, const std::set<fs::path> &walking) {
  std::error_code error;
  fs::path real = fs::canonical(folder, error);
  return error || walking.count(real) > 0;
}

void Scan(const fs::path &folder, const std::string &prefix, FtpLog *log, const std::function<bool()> &stop,
          std::set<fs::path> &walking, std::vector<std::string> &files, bool &stopped) {
  std::error_code error;
  std::vector<LocalEntry> entries = ListLocalFolder(folder, error);
  for (const LocalEntry &entry : entries) {
    if (stop && stop()) {
      stopped = true;
      return;
    }
    if (entry.folder) {
      if (Loops(entry.path, walking)) continue;
      fs::path real = fs::canonical(entry.path, error);
      walking.insert(real);
      Scan(entry.path, prefix + entry.name + "/", log, stop, walking, files, stopped);
      walking.erase(real);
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
      // Fields are split at blanks and commas; double quotes group a field.
      std::vector<std::string> fields;
      size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string field;
        if (line[i] == '"') {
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
          while (i < line.size() && line[i] != ' ' && line[i] != ',') field += line[i++];
        } else {
          while (i < line.size() && line[i] != ' ' && line[i] != ',') field += line[i++];
        }
        fields.push_back(field);
        while (i < line.size() && line[i] == ' ') ++i;
        if (i < line.size() && line[i] == ',') ++i;
      }
      entry.folder = !fields.empty() && !fields[0].empty() && fields[0][0] == 'd';
      std::string name;
      for (size_t f = 8; f < fields.size(); ++f) name += (f > 8 ? " " : "") + fields[f];
      entry.name = Trim(name);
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
  std::string suggested = url;
  for (std::string_view part : {std::string_view("/public_html"), std::string_view("/htdocs")}) {
    for (size_t at = suggested.find(part); at != std::string::npos; at = suggested.find(part, at)) {
      suggested.erase(at, part.size());
    }
  }
  result.suggested = suggested;
  return result;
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
  std::set<fs::path> walking;
  std::error_code error;
  walking.insert(fs::canonical(root, error));
  bool stopped = false;
  Scan(root, "", log, stop, walking, files, stopped);
  return files;
}

namespace {

struct Walk {
  UploadJob &job;
  FtpSession &session;
  FtpLog &log;
  const std::function<void()> &progress;
  const std::function<bool()> &stop;
  std::set<fs::path> walking;

  bool Stopped() const { return stop && stop(); }

  // Uploads folder into the server's current folder; false after a stop.
  bool Folder(const fs::path &folder, const std::string &prefix) {
    std::error_code error;
    std::vector<LocalEntry> entries = ListLocalFolder(folder, error);
    if (error) throw FtpError(msg::kCannotReadFolder, {folder.string(), error.message()});
    for (const LocalEntry &entry : entries) {
      if (Stopped()) return false;
      if (entry.folder) {
        if (Loops(entry.path, walking)) continue;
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
        fs::path real = fs::canonical(entry.path, error);
        walking.insert(real);
        bool done = Folder(entry.path, prefix + entry.name + "/");
        walking.erase(real);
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
  Walk walk{*this, session, log, progress, stop, {}};
  try {
    std::string folder = session.CurrentFolder();
    if (walk.Stopped()) return Result::Stopped;
    log.Line("Selected Remote Directory: " + folder);
    std::error_code error;
    walk.walking.insert(fs::canonical(localRoot, error));
    return walk.Folder(localRoot, "") ? Result::Completed : Result::Stopped;
  } catch (const std::exception &error) {
    if (walk.Stopped()) return Result::Stopped;
    errorText = error.what();
    this->error = std::current_exception();
    return Result::Failed;
  }
}

}  // namespace trelvo
