// Template packages: the input is installed as a package's zip file into a
// staging folder and a library inside one temporary folder. Whatever the
// archive holds, nothing may appear outside those two folders, and the
// library gets a template only under a valid ID.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/common/helpers.h"
#include "core/templates/template_package.h"

namespace fs = std::filesystem;

namespace {

fs::path folder;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// One folder for the whole run, removed when the fuzzer ends normally.
const fs::path& Folder() {
  if (folder.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "trelvo-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    folder = tmpl;
    std::atexit(RemoveFolder);
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = Folder() / "root";
  const fs::path package = Folder() / "package.zip";
  {
    std::ofstream out(package, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  const fs::path staging = root / "install";
  const fs::path library = root / "templates" / "pro";
  const trelvo::TemplateInstallResult result = trelvo::InstallTemplatePackage(package, staging, library);

  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!trelvo::IsBelow(it->path(), staging) && !trelvo::IsBelow(it->path(), library) && it->path() != staging &&
        it->path() != library && it->path() != library.parent_path())
      std::abort();
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), ec))
    if (entry.path() != root && entry.path() != package) std::abort();
  if (result.Status == trelvo::TemplateInstallStatus::Installed &&
      (!trelvo::IsValidTemplateId(result.TemplateId) || !fs::is_regular_file(library / result.TemplateId / "index.swf")))
    std::abort();
  return 0;
}
