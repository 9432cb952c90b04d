#include "core/design/music.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/common/text_error.h"
#include "core/document/project.h"
#include "core/images/import_rules.h"
#include "core/projectfiles/project_files.h"

namespace trelvo {

namespace {

bool HasExtension(const fs::path& file, std::string_view extension) {
  return LowerAscii(file.extension().string()) == extension;
}

// The names of the regular files of folder with the extension (letter case
// ignored), in the order the folder lists them.
std::vector<std::string> FilesWithExtension(const fs::path& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError) || !HasExtension(it->path(), extension)) continue;
    names.push_back(it->path().filename().string());
  }
  return names;
}

fs::path ProjectFolder(const TProject& project) { return project.DocPath.parent_path(); }

// The file that src names in the project folder; nullopt when src is blank,
// absolute or leads out of the folder (or, with contentOnly, out of its
// zqcontent folder).
std::optional<fs::path> FileInProject(const TProject& project, const std::string& src, bool contentOnly) {
  if (project.DocPath.empty()) return std::nullopt;
  const fs::path file = FileInFolder(ProjectFolder(project), ToSlashes(Trim(src)));
  if (file.empty()) return std::nullopt;
  if (contentOnly && !IsBelow(file, ProjectFolder(project) / bgm::kContentFolder)) return std::nullopt;
  return file;
}

bool IsFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

// The bgm element; created under main when a template lacks it, so that a
// choice is never made without being kept.
void EnsureBgm(TProject& project) {
  if (project.SelectNode(bgm::kBgmPath)) return;
  project.AddElement("/template/main", "bgm");
}

bool SameContents(const fs::path& a, const fs::path& b) {
  std::error_code errorA, errorB;
  const auto sizeA = fs::file_size(a, errorA), sizeB = fs::file_size(b, errorB);
  if (errorA || errorB || sizeA != sizeB) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> x(65536), y(65536);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        std::memcmp(x.data(), y.data(), static_cast<std::size_t>(first.gcount())) != 0)
      return false;
  }
  return first.eof() && second.eof();
}

}  // namespace

// ---------------------------------------------------------------------------
// Library

TMusicLibrary::TMusicLibrary(fs::path folder, fs::path shippedFolder)
    : folder_(std::move(folder)), shippedFolder_(std::move(shippedFolder)) {}

TMusicLibrary TMusicLibrary::For(const AppFolders& folders) {
  return TMusicLibrary(folders.bgMusicDir, folders.shippedBgMusicDir);
}

std::vector<std::string> TMusicLibrary::Names() const {
  std::error_code error;
  if (!folder_.empty()) fs::create_directories(folder_, error);
  std::vector<fs::path> folders{folder_};
  if (!shippedFolder_.empty() && shippedFolder_ != folder_) folders.push_back(shippedFolder_);
  std::vector<std::string> names;
  for (std::string_view extension : {".mp3", ".swf"}) {
    std::set<std::string> seen;
    std::vector<std::string> group;
    for (const fs::path& folder : folders)
      for (std::string& name : FilesWithExtension(folder, extension))
        if (seen.insert(name).second) group.push_back(std::move(name));
    // Sorted with letter case ignored, the order in which the Windows file
    // systems list a folder; directory order on Linux is arbitrary.
    std::sort(group.begin(), group.end(), [](const std::string& a, const std::string& b) {
      const std::string la = LowerAscii(a), lb = LowerAscii(b);
      return la != lb ? la < lb : a < b;
    });
    names.insert(names.end(), group.begin(), group.end());
  }
  return names;
}

fs::path TMusicLibrary::FileOf(const std::string& name) const {
  const fs::path file = fs::u8path(name);
  // A name is one entry of the folder, never a path.
  if (name.empty() || file != file.filename() || file == "." || file == "..") return {};
  for (const fs::path& folder : {folder_, shippedFolder_}) {
    if (folder.empty()) continue;
    if (IsFile(folder / file)) return folder / file;
  }
  return {};
}

std::optional<std::string> TMusicLibrary::Import(const fs::path& file) const {
  return ImportAs(file, file.filename().string());
}

std::optional<std::string> TMusicLibrary::ImportAs(const fs::path& file, const std::string& name) const {
  if (!IsFile(file) || folder_.empty() || fs::u8path(name).filename() != fs::u8path(name)) return std::nullopt;
  std::error_code error;
  fs::create_directories(folder_, error);
  const fs::path target = folder_ / fs::u8path(name);
  std::error_code same;
  if (fs::equivalent(file, target, same)) return name;
  try {
    CopyFileAtomically(file, target);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return name;
}

// ---------------------------------------------------------------------------
// Document

TMusicSettings ReadMusicSettings(const TProject& project) {
  TMusicSettings settings;
  settings.Volume = std::clamp(StrToIntDefText(project.GetAttribute(bgm::kBgmPath, "volume"), "0"), 0, 100);
  settings.Startup = IsOn(project.GetAttribute(bgm::kBgmPath, "startup"));
  const std::string skip = project.GetAttribute(bgm::kIntroPath, "skip");
  // Read with itself as the default, so that a text that is no number fails.
  if (!skip.empty()) {
    try {
      settings.SkipIntro = StrToIntDefText(skip, skip) == 1;
    } catch (const std::invalid_argument&) {
      settings.SkipNotANumber = skip;
    }
  }
  return settings;
}

std::string MusicSrc(const TProject& project) { return project.GetAttribute(bgm::kBgmPath, "src"); }

std::string LoadMusicSelection(TProject& project, const TMusicLibrary& library) {
  const std::string src = MusicSrc(project);
  const std::optional<fs::path> file = FileInProject(project, src, false);
  if (!file || !IsFile(*file)) {
    if (!src.empty()) project.SetAttribute(bgm::kBgmPath, "src", "");
    return {};
  }
  const std::string name = file->filename().string();
  // A piece the library lacks joins it, so that other projects can use it
  // too. When the copy fails the project still keeps its piece.
  if (!library.Holds(name)) {
    library.Import(*file);
    return name;
  }
  // The library's piece of that name is another one: the project's piece
  // joins under a free name, so that the list tells the two apart and
  // choosing the library's never stands for this one.
  if (SameContents(library.FileOf(name), *file)) return name;
  // "song_1.mp3", "song_2.mp3" ...: the first that holds this piece already,
  // else the first free one.
  const fs::path base = fs::u8path(name);
  const std::string stem = base.stem().string(), extension = base.extension().string();
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = stem + "_" + std::to_string(n) + extension;
    const fs::path held = library.FileOf(candidate);
    if (held.empty()) return library.ImportAs(*file, candidate).value_or(name);
    if (SameContents(held, *file)) return candidate;
  }
  return name;
}

namespace {

// Deletes the project's file of the previous piece unless the document still
// refers to it (the new piece may be the same file, a page may show it).
void DeleteReplacedPiece(const TProject& project, const std::string& previousSrc) {
  if (IsReferenced(CollectReferencedPaths(project.Doc, ""), previousSrc)) return;
  DeleteProjectMusic(project, previousSrc);
}

}  // namespace

void ChooseMusic(TProject& project, const TMusicLibrary& library, const std::string& name,
                 const std::string& previousSrc) {
  const fs::path piece = library.FileOf(name);
  if (piece.empty()) throw TextError(msg::kCannotReadFile, {(library.Folder() / fs::u8path(name)).string()});
  std::string src = std::string(bgm::kContentFolder) + "/" + name;
  std::optional<fs::path> target = FileInProject(project, src, true);
  if (!target) throw TextError(msg::kCannotWriteFile, {src});
  // A file of that name with other contents is not the library's piece: the
  // project's own piece, or a page's movie. It stays, and the piece comes in
  // under a free name.
  std::error_code error;
  const bool present = fs::exists(fs::symlink_status(*target, error));
  const bool same = present && IsFile(*target) && SameContents(piece, *target);
  if (present && !same) {
    target = UniqueName(*target);
    src = std::string(bgm::kContentFolder) + "/" + target->filename().string();
  }
  // The new copy comes first: a failed copy leaves the previous piece in place.
  if (!same) {
    fs::create_directories(target->parent_path(), error);
    CopyFileAtomically(piece, *target);
  }
  EnsureBgm(project);
  project.SetAttribute(bgm::kBgmPath, "src", src);
  DeleteReplacedPiece(project, previousSrc);
}

void ClearMusic(TProject& project, const std::string& previousSrc) {
  project.SetAttribute(bgm::kBgmPath, "src", "");
  DeleteReplacedPiece(project, previousSrc);
}

bool DeleteProjectMusic(const TProject& project, const std::string& src) {
  const std::optional<fs::path> file = FileInProject(project, src, true);
  if (!file || !IsFile(*file)) return false;
  std::error_code error;
  return fs::remove(*file, error);
}

void SetMusicVolume(TProject& project, int volume) {
  EnsureBgm(project);
  project.SetAttribute(bgm::kBgmPath, "volume", std::to_string(std::clamp(volume, 0, 100)));
}

void SetMusicStartup(TProject& project, bool on) {
  EnsureBgm(project);
  project.SetAttribute(bgm::kBgmPath, "startup", OnOff(on));
}

void SetSkipIntro(TProject& project, bool skip) {
  if (!project.SelectNode(bgm::kIntroPath)) project.AddElement("/template/main", "intro");
  project.SetAttribute(bgm::kIntroPath, "skip", skip ? "1" : "0");
}

}  // namespace trelvo
