/*
 * Decides how the image resizer imports a file, as stateless free functions. ChooseImportAction
 * maps a file's lowercased extension to an action, and ConvertsToPng settles JPEG or PNG once the
 * picture is decoded. ImportDestination then builds the target path from DestinationName and swaps
 * in ".png" when needed. UniqueName probes the file system for a free numbered name, and both
 * auto-scale functions share ScaleSide, which refuses a zero best-fit side and results outside
 * int.
 */
#include "core/images/import_rules.h"

#include <limits>

namespace trelvo {

namespace {

// Photos of today's phones and web pages, which the movie cannot show: they
// enter converted.
bool IsPhotoExtension(const std::string& lowerExtension) {
  return lowerExtension == ".webp" || lowerExtension == ".heic" || lowerExtension == ".heif" ||
         lowerExtension == ".avif";
}

// Only ASCII letters are lowered, byte by byte, so ".JPG" gives ".jpg" and other bytes pass
// through unchanged.
std::string LowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& ch : ext)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ext;
}

// The name without its last `count` characters (code points of the UTF-8
// name, not bytes), empty when it has no more.
std::u8string DropLastCharacters(std::u8string name, int count) {
  // The loop stops early once the name is empty, so "a.b" with count 4 gives an empty string, and
  // "é.gif" gives "é".
  for (; count > 0 && !name.empty(); --count) {
    // Back over the continuation bytes to the first byte of the character.
    std::size_t end = name.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  return name;
}

std::optional<int> ScaleSide(int side, int numerator, int denominator) {
  if (!HasBestFitSize(numerator, denominator)) return std::nullopt;
  // The product is taken in long long so that a large side times a large best-fit side cannot
  // overflow before dividing; width 100 with best fit 640×480 gives 100 × 480 / 640 = 75.
  const long long value = static_cast<long long>(side) * numerator / denominator;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

fs::path DestinationName(const fs::path& workingFolder, const fs::path& file, bool legacyTemplate) {
  if (legacyTemplate) return {};
  const std::string ext = LowerExtension(file);
  // Any other extension, including none, ends in ".jpg".
  const char* newExt = ext == ".swf" ? ".swf" : ext == ".png" ? ".png" : ".jpg";
  // The photo formats came later than the name rule, which counts on
  // three-letter extensions: they keep their whole base name.
  std::u8string name = IsPhotoExtension(ext) ? file.stem().u8string()
                                             : DropLastCharacters(file.filename().u8string(), 4);
  // The new extension is ASCII, so each char is one UTF-8 code unit.
  for (const char* c = newExt; *c; ++c) name += static_cast<char8_t>(*c);
  return workingFolder / "zqcontent" / fs::path(name);
}

fs::path UniqueName(const fs::path& file) {
  const fs::path folder = file.parent_path();
  const std::u8string stem = file.stem().u8string(), ext = file.extension().u8string();
  // Numbering starts at 1, so the given name itself is never returned: "report.txt" first tries
  // "report_1.txt", and the loop only ends on a free name.
  for (unsigned long n = 1;; ++n) {
    const std::string number = std::to_string(n);
    std::u8string name = stem + u8"_";
    for (char c : number) name += static_cast<char8_t>(c);
    name += ext;
    fs::path candidate = folder / fs::path(name);
    // A dangling link counts as taken: writing through it would create a
    // file elsewhere.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

bool HasBestFitSize(int bestFitWidth, int bestFitHeight) { return bestFitWidth != 0 && bestFitHeight != 0; }

std::optional<int> AutoScaleHeight(int width, int bestFitWidth, int bestFitHeight) {
  return ScaleSide(width, bestFitHeight, bestFitWidth);
}

std::optional<int> AutoScaleWidth(int height, int bestFitWidth, int bestFitHeight) {
  return ScaleSide(height, bestFitWidth, bestFitHeight);
}

std::vector<ImageFileType> ResizerFileTypes(bool swfOffered) {
  std::vector<ImageFileType> types = {
      {"Supported Image Formats", "*.bmp;*.jpg;*.gif;*.png;*.jpeg;*.webp;*.heic;*.heif;*.avif"},
      {"JPG files", "*.jpg"},
      {"BMP files", "*.bmp"},
      {"GIF files", "*.gif"},
      {"SWF files", "*.swf"},
      {"PNG files", "*.png"},
      {"JPEG files", "*.jpeg"},
      {"WebP files", "*.webp"},
      {"HEIC files", "*.heic;*.heif"},
      {"AVIF files", "*.avif"},
  };
  // Only the entry whose mask is exactly "*.swf" is dropped; the combined first entry never lists
  // it.
  if (!swfOffered) std::erase_if(types, [](const ImageFileType& type) { return type.mask == "*.swf"; });
  return types;
}

bool MatchesFileMask(const fs::path& file, std::string_view mask) {
  const std::string ext = LowerExtension(file);
  if (ext.empty()) return false;
  while (!mask.empty()) {
    const std::size_t end = mask.find(';');
    std::string_view entry = mask.substr(0, end);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    // An entry needs something after the star, and the comparison is case-sensitive against the
    // lowered extension: " *.jpg " trims to "*.jpg" and matches "photo.JPG", but "*.JPG" matches
    // nothing.
    if (entry.size() > 1 && entry.front() == '*' && entry.substr(1) == ext) return true;
    if (end == std::string_view::npos) break;
    // A trailing ";" leaves an empty mask and ends the loop.
    mask.remove_prefix(end + 1);
  }
  return false;
}

ImportAction ChooseImportAction(const fs::path& file, bool bestFit) {
  const std::string ext = LowerExtension(file);
  if (ext == ".swf" || ext == ".png") return ImportAction::Copy;
  // A ".jpg" is re-encoded only when it is fitted to the best-fit size; otherwise its bytes are
  // kept.
  if (ext == ".jpg") return bestFit ? ImportAction::ConvertToJpeg : ImportAction::Copy;
  if (ext == ".gif" || ext == ".bmp" || ext == ".jpeg") return ImportAction::ConvertToJpeg;
  if (IsPhotoExtension(ext)) return ImportAction::ConvertPhoto;
  return ImportAction::None;
}

bool ConvertsToPng(ImportAction action, bool pictureHasTransparency) {
  // Only the photo formats can become PNG; a transparent GIF or BMP still goes through
  // ConvertToJpeg.
  return action == ImportAction::ConvertPhoto && pictureHasTransparency;
}

fs::path ImportDestination(const fs::path& workingFolder, const fs::path& file, bool legacyTemplate, bool writesPng) {
  fs::path destination = DestinationName(workingFolder, file, legacyTemplate);
  // The empty path of a legacy template stays empty instead of becoming ".png"; otherwise
  // "IMG_1.jpg" becomes "IMG_1.png".
  if (writesPng && !destination.empty()) destination.replace_extension(".png");
  return destination;
}

}  // namespace trelvo
