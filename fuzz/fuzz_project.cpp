// The site document: the input is loaded as a project's index.xml and, when
// it loads, saved again into the same temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/document/project.h"

namespace {

std::filesystem::path folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// One folder for the whole run, removed when the fuzzer ends normally.
const std::filesystem::path& Folder() {
  if (folder.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "trelvo-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    folder = tmpl;
    std::atexit(RemoveFolder);
  }
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path doc = Folder() / "index.xml";
  {
    std::ofstream out(doc, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  trelvo::TProject project;
  project.DocPath = doc;
  if (!project.Load()) return 0;
  try {
    project.Save(false);
  } catch (const std::runtime_error&) {
    // A document that cannot be written is reported, not a fault.
  }
  return 0;
}
