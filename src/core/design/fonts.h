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
  // The slots the dialog shows as its ten groups, and the alignment index each
  // group carries (the footer's alignment comes last, after the sub title's).
  static constexpr int kFirstGroupSlot = 6;
  static constexpr int kGroupCount = 10;
  static constexpr int GroupAlignIndex(int slot) {
    constexpr int kAlign[kGroupCount] = {0, 1, 2, 9, 3, 4, 5, 6, 7, 8};
    return kAlign[slot - kFirstGroupSlot];
  }

  std::array<TMyFont, kSlotCount> Fonts{};
  bool UseDef = false;
  bool Displ = false;
  bool ApplyNew = false;
  std::array<int, kAlignCount> Align{};  // 0 left, 1 centre, 2 right

  void Clear() { *this = TFontSettings(); }
  void Assign(const TFontSettings& other) { *this = other; }
  // Takes what the "Font Settings" dialog edits: slot 0, the ten group slots
  // (6 to 15), the three flags and the alignments. Slots 1 to 5 belong to the
  // settings file only and keep their values.
  void SetFromDialog(const TFontSettings& dialog);
  bool operator==(const TFontSettings&) const = default;
};

}  // namespace trelvo
