// Shared test fixtures: temporary folders and small file helpers.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& file, const std::string& content);
std::string ReadFile(const fs::path& file);

}  // namespace testsupport
