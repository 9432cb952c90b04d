// Archives for the GoogleTest programs that read zip files: built entry by
// entry with libzip, exactly as given, the way another program might have.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
  std::string name;
  std::string data;
  bool folder = false;
  std::optional<zip_uint32_t> unixMode;
};

// Fails the calling test when libzip refuses the archive or an entry.
inline void MakeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(za, nullptr);
  for (const ZipEntry& e : entries) {
    zip_int64_t index;
    if (e.folder) {
      index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_GUESS);
    } else {
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      ASSERT_NE(src, nullptr);
      index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_GUESS);
    }
    ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
    if (e.unixMode) ASSERT_EQ(zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, *e.unixMode << 16), 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

}  // namespace testsupport
