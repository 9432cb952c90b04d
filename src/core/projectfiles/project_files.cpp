#include "core/projectfiles/project_files.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include "core/common/helpers.h"

namespace trelvo {

namespace {

// Position of the extension (its dot) in a path: the last "." of the last
// path component, or npos.
std::size_t ExtensionStart(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && slash > dot) return std::string_view::npos;
  return dot;
}

// Lower-cases a UTF-8 text character by character with the Unicode tables of
// the C library, so that names compare in any letter case, not only A to Z.
std::u32string FoldCase(std::string_view text) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t c = lead;
    std::size_t length = 1;
    if (lead >= 0xC0 && lead < 0xF8) {
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      c = lead & (0x3F >> (length - 1));
      bool valid = i + length <= text.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
      }
      if (!valid) {
        // Not UTF-8: keep the byte as it is, in a range no character uses.
        c = 0xDC00 + lead;
        length = 1;
      }
    } else if (lead >= 0x80) {
      c = 0xDC00 + lead;
    }
    const bool isCharacter = c < 0xD800 || c > 0xDFFF;
    if (unicode != static_cast<locale_t>(nullptr) && isCharacter) {
      c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode));
    } else if (c >= 'A' && c <= 'Z') {
      c += 'a' - 'A';
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

}  // namespace

std::vector<std::string> CollectReferencedPaths(const pugi::xml_document& doc, std::string_view pageBackgroundImage) {
  static const char* const kQueries[] = {
      "/template/main/img/@src",
      // The background music: a Flash piece is no ".mp3", which the clean-up
      // spares anyway.
      "/template/main/bgm/@src",
      "/template/mainmenu/item[@type='external']/@src",
      "/template/submenu/item[@type='external']/@src",
      "/template/maincontent/item/img/@src",
      "/template/subcontent/item/img/@src",
  };
  std::vector<std::string> paths;
  auto add = [&paths](std::string_view value) {
    std::string trimmed = Trim(value);
    if (!trimmed.empty()) paths.push_back(std::move(trimmed));
  };
  for (const char* query : kQueries) {
    for (const pugi::xpath_node& node : doc.select_nodes(query)) add(node.attribute().value());
  }
  add(pageBackgroundImage);
  return paths;
}

bool IsReferenced(const std::vector<std::string>& referencedPaths, std::string_view src) {
  const std::u32string wanted = FoldCase(Trim(src));
  if (wanted.empty()) return false;
  for (const std::string& path : referencedPaths)
    if (FoldCase(Trim(path)) == wanted) return true;
  return false;
}

std::vector<std::string> CleanUnusedFiles(const fs::path& workDir, const std::vector<std::string>& referencedPaths) {
  std::set<std::u32string> referenced;
  for (const std::string& path : referencedPaths) referenced.insert(FoldCase(path));

  std::vector<std::string> deleted;
  const fs::path content = workDir / kContentFolder;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) files.push_back(it->path());
  }
  for (const fs::path& file : files) {
    const std::string fileName = file.filename().string();
    const std::size_t dot = ExtensionStart(fileName);
    if (dot != std::string::npos && LowerAscii(fileName.substr(dot)) == ".mp3") continue;
    const std::string name = std::string(kContentFolder) + "/" + fileName;
    if (referenced.count(FoldCase(name))) continue;
    if (fs::remove(file, ec)) deleted.push_back(name);
  }
  return deleted;
}

std::string ProjectFileNameFor(std::string_view chosenName) {
  const std::size_t dot = ExtensionStart(chosenName);
  std::string name(chosenName);
  if (dot == std::string_view::npos || chosenName.substr(dot) != kProjectExtension) name += kProjectExtension;
  return name;
}

bool IsInSampleFolder(const fs::path& projectFile, const fs::path& sampleProjectDir) {
  if (projectFile.empty() || sampleProjectDir.empty()) return false;
  auto resolved = [](const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : full;
  };
  const fs::path file = resolved(projectFile);
  const fs::path folder = resolved(sampleProjectDir);
  auto f = file.begin();
  for (const fs::path& part : folder) {
    if (part.empty()) continue;  // the trailing "/" of a folder name
    if (f == file.end() || *f != part) return false;
    ++f;
  }
  return f != file.end();
}

bool SaveNeedsNewName(const std::string& projectFile, const fs::path& sampleProjectDir) {
  return projectFile.empty() || IsInSampleFolder(projectFile, sampleProjectDir);
}

fs::path BackupPathFor(const fs::path& projectFile) {
  const std::string path = projectFile.string();
  const std::size_t dot = ExtensionStart(path);
  return fs::path(path.substr(0, dot) + kBackupExtension);
}

fs::path LeftBackupFor(const fs::path& projectFile) {
  struct stat st {};
  if (::lstat(projectFile.c_str(), &st) == 0 || errno != ENOENT) return {};
  const fs::path backup = BackupPathFor(projectFile);
  if (backup == projectFile || ::lstat(backup.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Only what looks like a project archive: "name.pro" is a common name of
  // other programs' files too.
  char start[4] = {};
  const int fd = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, start, sizeof start);
  ::close(fd);
  const bool zip = n == sizeof start && start[0] == 'P' && start[1] == 'K' &&
                   ((start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6));
  return zip ? backup : fs::path();
}

bool RestoreBackup(const fs::path& backup, const fs::path& projectFile, std::string* error) {
  // One step that fails when the name is taken, so that nothing that appears
  // there meanwhile is replaced.
  int result = ::renameat2(AT_FDCWD, backup.c_str(), AT_FDCWD, projectFile.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    // A file system without that kind of rename: a second name, which cannot
    // replace anything either, then the backup name goes.
    result = ::link(backup.c_str(), projectFile.c_str());
    if (result == 0) ::unlink(backup.c_str());
  }
  if (result != 0) {
    if (error) *error = "cannot rename " + backup.string() + " to " + projectFile.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

SaveArchiveResult SaveProjectArchive(const fs::path& workDir, const fs::path& projectFile,
                                     const ArchiveProgress& progress, std::string* error) {
  return PackFolder(workDir, projectFile, progress, error) ? SaveArchiveResult::Saved : SaveArchiveResult::Failed;
}

}  // namespace trelvo
