#include "core/common/helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/common/text_error.h"

namespace trelvo {

namespace {

// Blanks are the space and every control character below it.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Reads a decimal integer with an optional sign; the whole text must be used.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  if (text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" or a lone "+" is no number.
    if (text.empty() || text.front() == '-') return false;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AddPermissions(const fs::path& path, fs::perms perms) {
  std::error_code ec;
  fs::permissions(path, perms, fs::perm_options::add, ec);
}

// The entries of a folder in name order, so that the outcome does not depend on
// the order in which the file system happens to list them. Empty on failure;
// ok tells whether the folder could be read.
std::vector<fs::path> ListFolder(const fs::path& folder, bool& ok) {
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  ok = !ec;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  if (ec) ok = false;
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Deletes everything inside folder; entries below it are never followed.
bool EmptyRealFolder(const fs::path& folder) {
  // Owner rights on the folder itself are needed to list it and to delete in it.
  AddPermissions(folder, fs::perms::owner_all);
  bool listed = false;
  const std::vector<fs::path> entries = ListFolder(folder, listed);
  bool ok = listed;
  bool subFolderFailed = false;
  for (const fs::path& entry : entries) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) {
      ok = false;
      continue;
    }
    if (status.type() == fs::file_type::directory) {
      if (subFolderFailed) continue;  // left as it is
      if (!EmptyRealFolder(entry) || (fs::remove(entry, ec), ec)) {
        subFolderFailed = true;
        ok = false;
      }
      continue;
    }
    // Files, links and anything else are deleted as they are; a link is
    // removed as a link and what it points at stays untouched.
    if (status.type() == fs::file_type::regular) AddPermissions(entry, fs::perms::owner_write);
    if (!fs::remove(entry, ec) || ec) ok = false;
  }
  return ok;
}

}  // namespace

void OpenInShell(std::string_view target) {
  const std::string text = Trim(target);
  if (text.empty()) return;

  // Everything the child processes need is prepared here, before fork().
  char program[] = "xdg-open";
  std::string argument = text;
  char* argv[] = {program, argument.data(), nullptr};
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  // Double fork: the intermediate child is reaped at once, and the grandchild
  // that runs xdg-open is adopted by init, so no zombie remains behind.
  const pid_t child = ::fork();
  if (child == 0) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
      }
      ::execvp(program, argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (devNull >= 0) ::close(devNull);
}

bool IsOn(std::string_view text) { return LowerAscii(text) == "on"; }

std::string OnOff(bool on) { return on ? "on" : "off"; }

int StrToIntDefText(std::string_view text, std::string_view defaultText) {
  std::string value = Trim(text);
  if (value.empty()) value = std::string(defaultText);
  int result = 0;
  if (ParseInt(value, result)) return result;
  if (ParseInt(Trim(defaultText), result)) return result;
  throw std::invalid_argument("'" + std::string(defaultText) + "' is not a valid integer value");
}

bool IsUrl(std::string_view text) {
  const std::string lower = LowerAscii(text);
  // "https://" counts too: most addresses typed today are secure ones.
  for (const char* scheme : {"http://", "https://", "ftp://", "file:///", "mailto:", "about:"}) {
    if (lower.find(scheme) != std::string::npos) return true;
  }
  return false;
}

long long HexToInt(std::string_view text) {
  std::string upper = UpperAscii(text);
  if (!upper.empty() && upper.back() == 'H') upper.pop_back();
  unsigned long long value = 0;
  for (char c : upper) {
    const int digit = HexDigit(c);
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<long long>(value);
}

bool CopyFileOverwrite(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  const bool copied = fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return copied && !ec;
}

bool EmptyFolder(const fs::path& folder, bool removeSelf) {
  std::error_code ec;
  // The folder named by the caller is taken as it is, even through a link;
  // below it nothing is followed.
  const fs::file_status status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || status.type() != fs::file_type::directory) return false;

  bool ok = EmptyRealFolder(folder);
  if (ok && removeSelf) {
    if (!fs::remove(folder, ec) || ec) ok = false;
  }
  return ok;
}

void CopyFolderTree(const fs::path& source, const fs::path& destination) {
  // First the whole listing, depth first, each folder before its content; a
  // destination inside the source therefore does not copy itself again.
  // Links are neither followed nor copied, so nothing from outside the tree
  // comes along.
  struct Entry {
    fs::path relative;
    bool folder;
  };
  std::vector<Entry> listing;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return;
  auto listInto = [&](const fs::path& relative, auto& self) -> void {
    bool listed = false;
    for (const fs::path& entry : ListFolder(relative.empty() ? source : source / relative, listed)) {
      const fs::path rel = relative / entry.filename();
      const fs::file_type type = fs::symlink_status(entry, ec).type();
      if (ec) continue;
      if (type == fs::file_type::directory) {
        listing.push_back({rel, true});
        self(rel, self);
      } else if (type == fs::file_type::regular) {
        listing.push_back({rel, false});
      }
    }
  };
  listInto(fs::path(), listInto);

  fs::create_directories(destination, ec);
  for (const Entry& entry : listing) {
    const fs::path target = destination / entry.relative;
    if (entry.folder) {
      fs::create_directories(target, ec);
    } else {
      fs::create_directories(target.parent_path(), ec);
      CopyFileOverwrite(source / entry.relative, target);
    }
  }
}

std::string ToSlashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::string ToBackslashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool ParseColorText(std::string_view text, Color& out) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  } else if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
  }
  if (text.size() != 6) return false;
  Color rgb = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    rgb = rgb * 16 + static_cast<Color>(digit);
  }
  const Color red = (rgb >> 16) & 0xFF;
  const Color green = (rgb >> 8) & 0xFF;
  const Color blue = rgb & 0xFF;
  out = red | (green << 8) | (blue << 16);
  return true;
}

std::string ColorToPlainText(Color color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned parts[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  std::string text;
  for (unsigned part : parts) {
    text += kDigits[part >> 4];
    text += kDigits[part & 0xF];
  }
  return text;
}

std::string ColorToDocText(Color color) { return "0x" + ColorToPlainText(color); }

std::string ColorToEditText(Color color) { return "#" + ColorToPlainText(color); }

std::string DocColorToEditText(std::string_view value) {
  return "#" + std::string(value.substr(std::min<std::size_t>(2, value.size()), 6));
}

std::string EditColorToDocText(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  return "0x" + std::string(text);
}

namespace {

[[noreturn]] void ThrowWriteError(const fs::path& file, int err) {
  throw TextError(msg::kCannotWriteFileBecause, {file.string(), std::strerror(err)});
}

}  // namespace

namespace {

// Writes a file's new contents to a temporary file in its folder, flushed to
// disk, and renames it over the file. write puts the bytes into the open
// descriptor and returns 0 or the errno of its failure, or throws its own
// error; the temporary file is removed either way.
void ReplaceFileThroughTemporary(const fs::path& requested, const std::function<int(int fd)>& write) {
  // A new file is no error: symlink_status reports "not found" for it.
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(requested, ec).type();
  if (ec && type != fs::file_type::not_found) ThrowWriteError(requested, ec.value());
  ec.clear();
  const fs::path target = type == fs::file_type::symlink ? fs::canonical(requested, ec) : requested;
  if (ec) ThrowWriteError(requested, ec.value());

  mode_t mode = 0666;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
      ThrowWriteError(target, EACCES);
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowWriteError(target, errno);

  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(pattern.c_str());
    ThrowWriteError(target, err);
  };
  try {
    if (const int err = write(fd); err != 0) fail(err);
  } catch (...) {
    ::close(fd);
    ::unlink(pattern.c_str());
    throw;
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(pattern.c_str());
    ThrowWriteError(target, err);
  }
  if (::rename(pattern.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(pattern.c_str());
    ThrowWriteError(target, err);
  }
}

// Writes all of size bytes; 0 or the errno of the failure.
int WriteAll(int fd, const char* p, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void ReplaceFileContents(const fs::path& file, const std::string& data) {
  ReplaceFileThroughTemporary(file, [&](int fd) { return WriteAll(fd, data.data(), data.size()); });
}

void CopyFileAtomically(const fs::path& source, const fs::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw TextError(msg::kCannotReadFileBecause, {source.string(), std::strerror(errno)});
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
    throw TextError(msg::kNotARegularFile, {source.string()});
  ReplaceFileThroughTemporary(target, [&](int fd) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw TextError(msg::kCannotReadFileBecause, {source.string(), std::strerror(errno)});
      }
      if (n == 0) return 0;
      if (const int err = WriteAll(fd, buffer.data(), static_cast<std::size_t>(n)); err != 0) return err;
    }
  });
}

bool IsBelow(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (const fs::path& part : folder) {
    if (part.empty()) continue;  // a trailing separator of folder
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return p != path.end() && !p->empty();
}

fs::path FileInFolder(const fs::path& folder, std::string_view src) {
  const fs::path rel = fs::u8path(src).lexically_normal();
  if (rel.empty() || rel.has_root_name() || rel.has_root_directory()) return {};
  // Normal paths have their ".." at the front only.
  const fs::path first = *rel.begin();
  if (first == ".." || first == ".") return {};
  return folder / rel;
}

}  // namespace trelvo
