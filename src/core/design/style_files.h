// The ".sts" style files of the "Font Settings" dialog: named font sets kept
// as INI files in the styles folder of the per-user data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/fonts.h"

namespace trelvo {

// Slot 0 and the ten group slots become Arial, 10 points, black, neither bold
// nor italic ("[Remove Font Styles]"); the alignments and flags stay.
void RemoveFontStyles(TFontSettings& fonts);

class TStyleFiles {
 public:
  static constexpr const char* kExtension = ".sts";

  explicit TStyleFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return folder_; }

  // A style name is a file name: empty names, names with a path separator
  // and names holding ".." are refused, so no file outside the folder is
  // ever written, read or deleted.
  static bool IsUsableName(std::string_view name);
  // The style's file; none for a refused name.
  std::optional<std::filesystem::path> FileOf(std::string_view name) const;

  // The names of the style files (without the extension) in the order the
  // folder lists them; the folder is created when missing.
  std::vector<std::string> Names() const;
  // Reads a style; a missing or unreadable file, a missing key or a refused
  // name give empty texts, zeros and cleared flags.
  TFontSettings Load(std::string_view name) const;
  // Writes the style file (slot 0, the ten groups, the flags and the
  // alignments). False, and nothing written, for a refused name; throws
  // std::runtime_error when the file cannot be written.
  bool Save(std::string_view name, const TFontSettings& fonts) const;
  // Deletes the style file; false for a refused name or a file that could
  // not be deleted.
  bool Remove(std::string_view name) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace trelvo
