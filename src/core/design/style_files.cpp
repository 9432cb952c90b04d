/*
 * Keeps named font sets as INI files in one folder. SectionOf maps each font slot to an INI
 * section, and Load and Save walk the same slots, sections and keys, skipping slots that have no
 * section. Every file access first goes through FileOf, which refuses names that could reach
 * outside the folder. Numbers are parsed strictly, so a malformed value reads as 0 rather than
 * failing the load.
 */
#include "core/design/style_files.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "core/settings/ini_file.h"

namespace trelvo {

namespace fs = std::filesystem;

namespace {

// The section of each slot in a style file; slots 1 to 5 have none.
const char* SectionOf(int slot) {
  // The array is indexed by slot. Entries not listed here are null, so any slot past the sixteen
  // named would have no section.
  static const char* const kSections[TFontSettings::kSlotCount] = {
      "usedefault",     nullptr,          nullptr,         nullptr,         nullptr,        nullptr,
      "namefont",       "desc1font",      "desc2font",     "footerfont",    "mainnormalfont",
      "mainactivefont", "subnormalfont",  "subactivefont", "contentfont",   "subtitlefont"};
  // There is no bounds check: slot must lie in [0, kSlotCount).
  return kSections[slot];
}

bool IsStyleSlot(int slot) { return SectionOf(slot) != nullptr; }

// The whole text must parse as a decimal int. For example "12" gives 12 and "-3" gives -3, while
// "12px", " 12", an empty text or an out-of-range number all give 0.
int IntValue(const IniFile& ini, std::string_view section, std::string_view key) {
  const std::string text = ini.Value(section, key, "");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

bool FlagValue(const IniFile& ini, std::string_view section, std::string_view key) {
  // Any nonzero number, such as "2" or "-1", counts as set.
  return IntValue(ini, section, key) != 0;
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace

void RemoveFontStyles(TFontSettings& fonts) {
  for (int slot = 0; slot < TFontSettings::kSlotCount; ++slot) {
    // Skips slots 1 up to kFirstGroupSlot, so only slot 0 and the slots from kFirstGroupSlot
    // onward are reset.
    if (slot != 0 && slot < TFontSettings::kFirstGroupSlot) continue;
    fonts.Fonts[static_cast<std::size_t>(slot)] = TMyFont{"Arial", 10, 0, false, false};
  }
}

bool TStyleFiles::IsUsableName(std::string_view name) {
  // ".." anywhere in the name is refused, so "a..b" is rejected as well.
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (const char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<fs::path> TStyleFiles::FileOf(std::string_view name) const {
  if (!IsUsableName(name)) return std::nullopt;
  // The name is taken as UTF-8 and the extension is appended, so "Blue" becomes folder/"Blue.sts".
  return folder_ / fs::u8path(std::string(name) + kExtension);
}

std::vector<std::string> TStyleFiles::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  // A creation error is ignored. If the folder is still missing, the iterator's constructor sets
  // error and the list comes back empty.
  fs::create_directories(folder_, error);
  // An error partway through ends the listing, and the names found so far are returned.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    // The extension is compared exactly, so a file ending in ".STS" is not listed.
    if (file.extension() != kExtension || !it->is_regular_file(error)) continue;
    names.push_back(file.stem().string());
  }
  return names;
}

TFontSettings TStyleFiles::Load(std::string_view name) const {
  TFontSettings fonts;
  const std::optional<fs::path> file = FileOf(name);
  // A refused name returns a default-constructed TFontSettings.
  if (!file) return fonts;
  const IniFile ini = IniFile::Load(*file);
  fonts.ApplyNew = FlagValue(ini, "style", "applynew");
  fonts.UseDef = FlagValue(ini, "style", "usedefault");
  fonts.Displ = FlagValue(ini, "style", "displaybtn");
  for (int slot = 0; slot < TFontSettings::kSlotCount; ++slot) {
    if (!IsStyleSlot(slot)) continue;
    const char* section = SectionOf(slot);
    TMyFont& font = fonts.Fonts[static_cast<std::size_t>(slot)];
    // Slots without a section keep their default-constructed values.
    font.Face = ini.Value(section, "face", "");
    font.Size = IntValue(ini, section, "size");
    font.Color = static_cast<std::uint32_t>(IntValue(ini, section, "color"));
    font.IsBold = FlagValue(ini, section, "isbold");
    font.IsItalic = FlagValue(ini, section, "isitalic");
  }
  // Alignments are stored under "alar" with keys "item0", "item1", and so on, up to kAlignCount -
  // 1.
  for (int k = 0; k < TFontSettings::kAlignCount; ++k)
    fonts.Align[static_cast<std::size_t>(k)] = IntValue(ini, "alar", "item" + std::to_string(k));
  return fonts;
}

bool TStyleFiles::Save(std::string_view name, const TFontSettings& fonts) const {
  const std::optional<fs::path> file = FileOf(name);
  if (!file) return false;
  std::error_code error;
  // Errors are ignored here; a folder that could not be made shows up when the file is saved.
  fs::create_directories(folder_, error);
  // Like any INI writer, the keys of an existing file are replaced and
  // whatever else it holds stays.
  IniFile ini = IniFile::Load(*file);
  ini.SetValue("style", "applynew", FlagText(fonts.ApplyNew));
  ini.SetValue("style", "usedefault", FlagText(fonts.UseDef));
  ini.SetValue("style", "displaybtn", FlagText(fonts.Displ));
  for (int slot = 0; slot < TFontSettings::kSlotCount; ++slot) {
    if (!IsStyleSlot(slot)) continue;
    const char* section = SectionOf(slot);
    const TMyFont& font = fonts.Fonts[static_cast<std::size_t>(slot)];
    ini.SetValue(section, "face", font.Face);
    ini.SetValue(section, "size", std::to_string(font.Size));
    ini.SetValue(section, "color", std::to_string(font.Color));
    ini.SetValue(section, "isbold", FlagText(font.IsBold));
    ini.SetValue(section, "isitalic", FlagText(font.IsItalic));
  }
  for (int k = 0; k < TFontSettings::kAlignCount; ++k)
    ini.SetValue("alar", "item" + std::to_string(k), std::to_string(fonts.Align[static_cast<std::size_t>(k)]));
  ini.Save(*file);
  return true;
}

bool TStyleFiles::Remove(std::string_view name) const {
  const std::optional<fs::path> file = FileOf(name);
  if (!file) return false;
  std::error_code error;
  // Also false when the file did not exist, since fs::remove then reports that nothing was
  // removed.
  return fs::remove(*file, error);
}

}  // namespace trelvo
