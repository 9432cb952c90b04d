// Font records shared by the settings file, the project and the font dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace trelvo {

struct TMyFont {
  std::string Face;      // empty: not set
  int Size = 0;          // points
  std::uint32_t Color = 0;  // 0x00BBGGRR
  bool IsBold = false;
  bool IsItalic = false;
  bool operator==(const TMyFont&) const = default;
};

class TFontSettings {
 public:
  static constexpr int kSlotCount = 16;
  static constexpr int kAlignCount = 10;
  // Slot names in slot order, as written in the settings and style files.
  static const std::array<const char*, kSlotCount>& SlotNames();
  // Index of a slot name, or -1.
  static int SlotIndex(const std::string& name);

  std::array<TMyFont, kSlotCount> Fonts{};
  bool UseDef = false;
  bool Displ = false;
  bool ApplyNew = false;
  std::array<int, kAlignCount> Align{};  // 0 left, 1 centre, 2 right

  void Clear() { *this = TFontSettings(); }
  void Assign(const TFontSettings& other) { *this = other; }
  bool operator==(const TFontSettings&) const = default;
};

}  // namespace trelvo
