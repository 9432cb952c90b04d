#include "core/design/music.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/common/text_error.h"
#include "core/document/project.h"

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
  if (!IsFile(file) || folder_.empty()) return std::nullopt;
  std::error_code error;
  fs::create_directories(folder_, error);
  const fs::path target = folder_ / file.filename();
  std::error_code same;
  if (fs::equivalent(file, target, same)) return file.filename().string();
  try {
    CopyFileAtomically(file, target);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return file.filename().string();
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
  if (!library.Holds(name)) library.Import(*file);
  return name;
}

void ChooseMusic(TProject& project, const TMusicLibrary& library, const std::string& name,
                 const std::string& previousSrc) {
  const fs::path piece = library.FileOf(name);
  if (piece.empty()) throw TextError(msg::kCannotReadFile, {(library.Folder() / fs::u8path(name)).string()});
  const std::string src = std::string(bgm::kContentFolder) + "/" + name;
  const std::optional<fs::path> target = FileInProject(project, src, true);
  if (!target) throw TextError(msg::kCannotWriteFile, {src});
  // The new copy comes first: a failed copy leaves the previous piece in place.
  std::error_code error;
  fs::create_directories(target->parent_path(), error);
  CopyFileAtomically(piece, *target);
  const std::optional<fs::path> previous = FileInProject(project, previousSrc, true);
  if (!previous || previous->lexically_normal() != target->lexically_normal())
    DeleteProjectMusic(project, previousSrc);
  EnsureBgm(project);
  project.SetAttribute(bgm::kBgmPath, "src", src);
}

void ClearMusic(TProject& project, const std::string& previousSrc) {
  DeleteProjectMusic(project, previousSrc);
  project.SetAttribute(bgm::kBgmPath, "src", "");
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
