#include "core/templates/template_package.h"

#include <system_error>

#include <pugixml.hpp>

#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/modules/modules.h"
#include "core/projectfiles/archive.h"
#include "core/templates/template_library.h"

namespace trelvo {

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

void ResetFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder, ec)) EmptyFolder(folder, false);
  fs::create_directories(folder, ec);
}

// Copies source over target when both can be; a failure leaves target as it was.
void ReplaceWithCopy(const fs::path& source, const fs::path& target) {
  if (!IsFile(source)) return;
  try {
    CopyFileAtomically(source, target);
  } catch (const std::exception&) {
    // Not reported: the update goes on with the next movie.
  }
}

}  // namespace

bool IsValidTemplateId(std::string_view id) {
  if (id.empty() || id == "." || LowerAscii(id) == kContentFolder) return false;
  if (id.find_first_of("/\\") != std::string_view::npos) return false;
  return id.find("..") == std::string_view::npos;
}

fs::path TemplateInstallLibrary(const fs::path& appDir, const fs::path& appTemplatesDir,
                                const fs::path& userTemplatesDir) {
  std::error_code ec;
  const bool exists = fs::is_directory(appTemplatesDir, ec);
  if (exists ? IsFolderWritable(appTemplatesDir) : IsFolderWritable(appDir)) return appTemplatesDir;
  return userTemplatesDir;
}

TemplateInstallResult InstallTemplatePackage(const fs::path& package, const fs::path& stagingDir,
                                             const fs::path& library) {
  TemplateInstallResult result;
  // 1.
  ResetFolder(stagingDir);
  const auto refuse = [&](TemplateInstallStatus status) {
    EmptyFolder(stagingDir, false);
    result.Status = status;
    return result;
  };
  // 2. What a damaged archive left behind is never installed, even when the
  //    required entries happen to be complete.
  switch (UnpackArchive(package, stagingDir, {}, &result.Error)) {
    case UnpackResult::Ok:
      break;
    case UnpackResult::Unreadable:
      return refuse(TemplateInstallStatus::UnreadablePackage);
    case UnpackResult::UnsafeEntry:
      return refuse(TemplateInstallStatus::InvalidPackage);
  }
  // 3.
  const fs::path original = stagingDir / "original";
  if (!IsFile(stagingDir / "index.swf") || !IsFolder(original) || !IsFile(original / "index.xml") ||
      !IsFile(original / kThumbnailName))
    return refuse(TemplateInstallStatus::InvalidPackage);
  // 4.
  pugi::xml_document doc;
  if (!doc.load_file((original / "index.xml").c_str())) {
    result.Status = TemplateInstallStatus::BadDocument;
    return result;
  }
  // The project's lookups trim the ID; the folder must be found by them.
  result.TemplateId = Trim(doc.child("template").attribute("id").value());
  if (!IsValidTemplateId(result.TemplateId)) return refuse(TemplateInstallStatus::InvalidPackage);
  // 5.
  result.Folder = library / fs::u8path(result.TemplateId);
  std::error_code ec;
  fs::create_directories(result.Folder, ec);
  CopyFolderTree(stagingDir, result.Folder);
  // 6.
  EmptyFolder(stagingDir, false);
  result.Status = TemplateInstallStatus::Installed;
  return result;
}

bool UpdateTemplateInProject(const TProject& project, const fs::path& workDir, const fs::path& appDir) {
  // 1. The document is the project's own and may come from anywhere.
  const std::string id = Trim(project.GetAttribute("/template", "id"));
  if (!IsValidTemplateId(id)) return false;
  // 2.
  const fs::path movie = project.InstalledTemplateFolder(id) / "index.swf";
  if (!IsFile(movie)) return false;
  // 3.
  ReplaceWithCopy(movie, workDir / "index.swf");
  // 4. Only the modules the project has.
  for (const TModuleInfo& module : ModuleTable()) {
    const fs::path name = fs::path(module.MoviePath).filename();
    const fs::path used = ModuleFolder(workDir, module) / name;
    if (IsFile(used)) ReplaceWithCopy(ModuleSourceFolder(appDir, module) / name, used);
  }
  return true;
}

}  // namespace trelvo
