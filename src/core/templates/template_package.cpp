#include "core/templates/template_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include <pugixml.hpp>

#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/modules/modules.h"
#include "core/templates/template_library.h"

namespace trelvo {

namespace {

// Hidden folders of the library (IDs cannot begin with "."): a template
// being built, and a replaced template until it is deleted; the latter ends
// with "-" and the template's ID so that an interrupted swap can be undone.
constexpr std::string_view kNewFolderPrefix = ".trelvo-new-";
constexpr std::string_view kOldFolderPrefix = ".trelvo-old-";
constexpr std::size_t kRandomPartLength = 6;

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void ResetFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder, ec)) EmptyFolder(folder, false);
  fs::create_directories(folder, ec);
}

bool IsContentFolderName(const std::string& name) { return LowerAscii(name) == kContentFolder; }

// True when every sequence of bytes is a shortest-form UTF-8 character
// outside the surrogates.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t code;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
      code = byte & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string RandomPart() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string part;
  for (std::size_t i = 0; i < kRandomPartLength; ++i) part += kLetters[pick(random)];
  return part;
}

// ------------------------------------------------------------ the package

// False when the package's directory goes beyond the limits. A file that is
// no zip archive passes: the extraction reports it.
bool WithinLimits(const fs::path& package, const TemplatePackageLimits& limits) {
  int code = 0;
  zip_t* za = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (!za) return true;
  const std::unique_ptr<zip_t, void (*)(zip_t*)> closer(za, zip_discard);
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.MaxEntries) return false;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) return true;  // the extraction reports it
    if (!(st.valid & ZIP_STAT_SIZE)) continue;
    if (st.size > limits.MaxUnpackedBytes - total) return false;
    total += st.size;
    // comp_size * MaxRatio < size, without overflow.
    if (st.size > limits.RatioCheckedFrom && (st.valid & ZIP_STAT_COMP_SIZE) && limits.MaxRatio > 0 &&
        st.comp_size <= (st.size - 1) / limits.MaxRatio)
      return false;
  }
  return true;
}

// The trimmed /template id of a document; nullopt when it is not well-formed.
std::optional<std::string> DocumentId(const fs::path& document) {
  pugi::xml_document doc;
  if (!doc.load_file(document.c_str())) return std::nullopt;
  // The project's lookups trim the ID; the folder must be found by them.
  return Trim(doc.child("template").attribute("id").value());
}

// The variant folders of the staged package other than original, sorted.
std::vector<std::string> OtherVariants(const fs::path& staging) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden folders are no variants: the wizard does not list them.
    if (name != "original" && name.front() != '.' && !IsContentFolderName(name) && IsFolder(it->path()))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ------------------------------------------------------ building the template

struct InstallCancelled {};

[[noreturn]] void ThrowWrite(const fs::path& path, int err) {
  throw TextError(msg::kCannotWriteFileBecause, {path.string(), std::strerror(err)});
}

[[noreturn]] void ThrowRead(const fs::path& path, int err) {
  throw TextError(msg::kCannotReadFileBecause, {path.string(), std::strerror(err)});
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowWrite(folder, errno);
  const int failed = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  // Some file systems cannot sync a folder; their data is written all the same.
  if (failed != 0 && failed != EINVAL) ThrowWrite(folder, failed);
}

std::uint64_t BytesBelow(const fs::path& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeEc;
    if (it->is_regular_file(sizeEc) && !it->is_symlink(sizeEc)) total += it->file_size(sizeEc);
  }
  return total;
}

// Copies folder trees into the new template, every failure thrown as a
// TextError, the user's stop as InstallCancelled.
class TreeCopier {
 public:
  TreeCopier(const std::function<void(std::uint64_t)>& advance, const std::function<bool()>& cancelled)
      : advance_(advance), cancelled_(cancelled), buffer_(1u << 18) {}

  // Copies what is in from into the folder to, replacing what has the same
  // name there; files are flushed to the disk, and so is every folder.
  void CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) ThrowRead(from, ec.value());
    for (; it != end; it.increment(ec)) {
      if (ec) ThrowRead(from, ec.value());
      const fs::path source = it->path();
      const fs::path target = to / source.filename();
      const fs::file_status status = fs::symlink_status(source, ec);
      if (ec) ThrowRead(source, ec.value());
      if (fs::is_directory(status)) {
        if (Exists(target) && !IsFolder(target)) Remove(target);
        if (!IsFolder(target) && ::mkdir(target.c_str(), 0777) != 0) ThrowWrite(target, errno);
        CopyTree(source, target);
      } else if (fs::is_regular_file(status)) {
        if (Exists(target)) Remove(target);
        CopyFile(source, target);
      } else if (fs::is_symlink(status)) {
        // Only a template already in the library can hold links; they stay links.
        if (Exists(target)) Remove(target);
        const fs::path link = fs::read_symlink(source, ec);
        if (ec) ThrowRead(source, ec.value());
        fs::create_symlink(link, target, ec);
        if (ec) ThrowWrite(target, ec.value());
      }
    }
    if (ec) ThrowRead(from, ec.value());
    SyncFolder(to);
  }

  void CheckCancelled() const {
    if (cancelled_ && cancelled_()) throw InstallCancelled{};
  }

 private:
  static void Remove(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) ThrowWrite(path, ec.value());
  }

  void CopyFile(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) ThrowRead(source, errno);
    struct Closer {
      int fd;
      ~Closer() {
        if (fd >= 0) ::close(fd);
      }
    } input{in};
    struct stat st {};
    if (::fstat(in, &st) != 0) ThrowRead(source, errno);
    Closer output{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777)};
    if (output.fd < 0) ThrowWrite(target, errno);
    for (;;) {
      const ssize_t n = ::read(in, buffer_.data(), buffer_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowRead(source, errno);
      }
      if (n == 0) break;
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(output.fd, buffer_.data() + done, static_cast<std::size_t>(n - done));
        if (w < 0) {
          if (errno == EINTR) continue;
          ThrowWrite(target, errno);
        }
        done += w;
      }
      advance_(static_cast<std::uint64_t>(n));
      CheckCancelled();
    }
    if (::fsync(output.fd) != 0) ThrowWrite(target, errno);
    const int fd = output.fd;
    output.fd = -1;
    if (::close(fd) != 0) ThrowWrite(target, errno);
  }

  const std::function<void(std::uint64_t)>& advance_;
  const std::function<bool()>& cancelled_;
  std::vector<char> buffer_;
};

// A new hidden folder in the library.
fs::path MakeNewFolder(const fs::path& library) {
  for (;;) {
    const fs::path folder = library / (std::string(kNewFolderPrefix) + RandomPart());
    if (::mkdir(folder.c_str(), 0777) == 0) return folder;
    if (errno != EEXIST) ThrowWrite(folder, errno);
  }
}

// Finishes what an installation that was interrupted (a crash, a kill) left
// in the library: a template renamed aside goes back when its place is
// empty, and is deleted otherwise; a half-built template is deleted.
void CleanUpInterruptedInstalls(const fs::path& library) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(library, ec), end; !ec && it != end; it.increment(ec)) found.push_back(it->path());
  for (const fs::path& folder : found) {
    const std::string name = folder.filename().string();
    std::error_code ignored;
    if (name.rfind(kNewFolderPrefix, 0) == 0) {
      fs::remove_all(folder, ignored);
    } else if (name.rfind(kOldFolderPrefix, 0) == 0 && name.size() > kOldFolderPrefix.size() + kRandomPartLength + 1) {
      const std::string id = name.substr(kOldFolderPrefix.size() + kRandomPartLength + 1);
      const fs::path place = library / fs::u8path(id);
      if (!IsValidTemplateId(id) || Exists(place) || ::rename(folder.c_str(), place.c_str()) != 0)
        fs::remove_all(folder, ignored);
    }
  }
}

// Puts the complete built folder in the place of library/<ID>, which stays
// untouched until it is renamed aside; when the built folder cannot take its
// place the old one is renamed back.
void SwapIn(const fs::path& built, const fs::path& library, const std::string& id) {
  const fs::path place = library / fs::u8path(id);
  fs::path aside;
  if (Exists(place)) {
    do {
      aside = library / (std::string(kOldFolderPrefix) + RandomPart() + "-" + id);
    } while (Exists(aside));
    if (::rename(place.c_str(), aside.c_str()) != 0) ThrowWrite(place, errno);
  }
  if (::rename(built.c_str(), place.c_str()) != 0) {
    const int err = errno;
    if (!aside.empty()) ::rename(aside.c_str(), place.c_str());
    ThrowWrite(place, err);
  }
  try {
    SyncFolder(library);
  } catch (const TextError&) {
    // The rename has been made; only its flushing could not be asked for.
  }
  if (!aside.empty()) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);  // what is left goes with the next installation
  }
}

}  // namespace

bool IsValidTemplateId(std::string_view id) {
  if (id.empty() || id.size() > kMaxTemplateIdLength || id.front() == '.' || LowerAscii(id) == kContentFolder)
    return false;
  if (id.find_first_of("/\\") != std::string_view::npos || id.find("..") != std::string_view::npos) return false;
  if (std::any_of(id.begin(), id.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      }))
    return false;
  // The C1 controls, U+0080 to U+009F, are "\xC2\x80" to "\xC2\x9F".
  for (std::size_t i = 0; i + 1 < id.size(); ++i) {
    if (static_cast<unsigned char>(id[i]) == 0xC2 && static_cast<unsigned char>(id[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(id[i + 1]) <= 0x9F)
      return false;
  }
  return IsUtf8(id);
}

fs::path TemplateInstallLibrary(const fs::path& appDir, const fs::path& appTemplatesDir,
                                const fs::path& userTemplatesDir) {
  std::error_code ec;
  const bool exists = fs::is_directory(appTemplatesDir, ec);
  if (exists ? IsFolderWritable(appTemplatesDir) : IsFolderWritable(appDir)) return appTemplatesDir;
  return userTemplatesDir;
}

TemplateInstallResult InstallTemplatePackage(const fs::path& package, const fs::path& stagingDir,
                                             const fs::path& library, const TemplateInstallOptions& options) {
  TemplateInstallResult result;
  const auto cancelled = [&] { return options.Cancelled && options.Cancelled(); };
  // Progress: the extraction is the first half, the building of the new
  // template (a copy of the old one and of the package) the second.
  constexpr std::uint64_t kHalf = 1000;
  const auto report = [&](std::uint64_t half, std::uint64_t done, std::uint64_t total) {
    if (!options.Progress) return;
    const std::uint64_t part = total == 0 ? kHalf : std::min(done, total) * kHalf / total;
    options.Progress(half * kHalf + part, 2 * kHalf);
  };
  // 1.
  if (!WithinLimits(package, options.Limits)) {
    result.Status = TemplateInstallStatus::TooLarge;
    return result;
  }
  // 2.
  ResetFolder(stagingDir);
  const auto refuse = [&](TemplateInstallStatus status) {
    EmptyFolder(stagingDir, false);
    result.Status = status;
    return result;
  };
  // What a damaged archive left behind is never installed, even when the
  // required entries happen to be complete.
  switch (UnpackArchive(
      package, stagingDir, [&](std::uint64_t done, std::uint64_t total) { report(0, done, total); }, &result.Error,
      cancelled)) {
    case UnpackResult::Ok:
      break;
    case UnpackResult::Unreadable:
      return refuse(TemplateInstallStatus::UnreadablePackage);
    case UnpackResult::UnsafeEntry:
      return refuse(TemplateInstallStatus::InvalidPackage);
    case UnpackResult::Stopped:
      return refuse(TemplateInstallStatus::Cancelled);
  }
  // A zip made by the Mac's Finder carries its file metadata in "__MACOSX";
  // it is no part of the template and no variant.
  {
    std::error_code ec;
    fs::remove_all(stagingDir / "__MACOSX", ec);
  }
  // 3.
  const fs::path original = stagingDir / "original";
  if (!IsFile(stagingDir / "index.swf") || !IsFolder(original) || !IsFile(original / "index.xml") ||
      !IsFile(original / kThumbnailName))
    return refuse(TemplateInstallStatus::InvalidPackage);
  const std::vector<std::string> variants = OtherVariants(stagingDir);
  for (const std::string& variant : variants)
    if (!IsFile(stagingDir / variant / "index.xml")) return refuse(TemplateInstallStatus::InvalidPackage);
  // 4.
  const std::optional<std::string> id = DocumentId(original / "index.xml");
  if (!id) {
    result.Status = TemplateInstallStatus::BadDocument;
    return result;
  }
  result.TemplateId = *id;
  if (!IsValidTemplateId(result.TemplateId)) return refuse(TemplateInstallStatus::InvalidPackage);
  // A project made from any variant carries that variant's ID, by which
  // Update Template in Project finds the template's movie.
  for (const std::string& variant : variants) {
    const std::optional<std::string> variantId = DocumentId(stagingDir / variant / "index.xml");
    if (!variantId) {
      result.Status = TemplateInstallStatus::BadDocument;
      return result;
    }
    if (*variantId != result.TemplateId) {
      result.Variant = variant;
      result.VariantId = *variantId;
      return refuse(TemplateInstallStatus::MixedIds);
    }
  }
  if (cancelled()) return refuse(TemplateInstallStatus::Cancelled);
  // 5.
  const fs::path folderName = fs::u8path(result.TemplateId);
  fs::path target = library;
  for (const fs::path& hiding : options.HidingLibraries) {
    if (Exists(hiding / folderName)) {
      target = hiding;
      break;
    }
  }
  const fs::path place = target / folderName;
  bool taken = Exists(place);
  for (const fs::path& other : options.OtherLibraries) taken = taken || Exists(other / folderName);
  if (taken && !(options.ConfirmReplace && options.ConfirmReplace(result.TemplateId)))
    return refuse(TemplateInstallStatus::Declined);
  // 6. and 7.
  fs::path built;
  try {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) ThrowWrite(target, ec.value());
    CleanUpInterruptedInstalls(target);
    const bool replacing = fs::is_directory(place, ec);
    const std::uint64_t total = BytesBelow(stagingDir) + (replacing ? BytesBelow(place) : 0);
    std::uint64_t done = 0;
    const std::function<void(std::uint64_t)> advance = [&](std::uint64_t bytes) {
      const std::uint64_t before = done;
      done += bytes;
      if (done / (1u << 20) != before / (1u << 20)) report(1, done, total);
    };
    TreeCopier copier(advance, options.Cancelled);
    built = MakeNewFolder(target);
    if (replacing) copier.CopyTree(place, built);
    copier.CopyTree(stagingDir, built);
    copier.CheckCancelled();
    report(1, total, total);
    SwapIn(built, target, result.TemplateId);
  } catch (const InstallCancelled&) {
    std::error_code ignored;
    if (!built.empty()) fs::remove_all(built, ignored);
    return refuse(TemplateInstallStatus::Cancelled);
  } catch (const TextError& error) {
    std::error_code ignored;
    if (!built.empty()) fs::remove_all(built, ignored);
    result.WriteError = error;
    return refuse(TemplateInstallStatus::NotWritten);
  }
  // 8.
  EmptyFolder(stagingDir, false);
  result.Folder = place;
  result.Status = TemplateInstallStatus::Installed;
  return result;
}

bool UpdateTemplateInProject(const TProject& project, const fs::path& workDir, const fs::path& appDir,
                             std::vector<fs::path>* notReplaced) {
  // 1. The document is the project's own and may come from anywhere.
  const std::string id = Trim(project.GetAttribute("/template", "id"));
  if (!IsValidTemplateId(id)) return false;
  // 2.
  const fs::path movie = project.InstalledTemplateFolder(id) / "index.swf";
  if (!IsFile(movie)) return false;
  // Each movie is replaced whole or stays as it was.
  const auto replace = [&](const fs::path& source, const fs::path& target) {
    try {
      CopyFileAtomically(source, target);
    } catch (const std::exception&) {
      if (notReplaced) notReplaced->push_back(target);
    }
  };
  // 3.
  replace(movie, workDir / "index.swf");
  // 4. Only the modules the project has.
  for (const TModuleInfo& module : ModuleTable()) {
    const fs::path name = fs::path(module.MoviePath).filename();
    const fs::path used = ModuleFolder(workDir, module) / name;
    if (IsFile(used)) replace(ModuleSourceFolder(appDir, module) / name, used);
  }
  return true;
}

}  // namespace trelvo
