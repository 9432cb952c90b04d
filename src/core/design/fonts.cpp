// Slot names of the font set, shared by the settings file and the style files.
#include "core/design/fonts.h"

namespace trelvo {

// The position of each name is the slot's index in Fonts, so the order decides which stored font
// lands in which slot.
const std::array<const char*, TFontSettings::kSlotCount>& TFontSettings::SlotNames() {
  static const std::array<const char*, kSlotCount> names = {
      "deffont", "namefont",   "basefont",   "emailfont", "menufont",  "contentfont",
      "title",   "desc1",      "desc2",      "footer",    "mainnormal", "mainactive",
      "subnormal", "subactive", "content",   "subtitle"};
  return names;
}

// Linear search with an exact, case-sensitive match; -1 must be checked before the result indexes
// Fonts.
int TFontSettings::SlotIndex(const std::string& name) {
  const auto& names = SlotNames();
  for (int i = 0; i < kSlotCount; ++i) {
    if (name == names[i]) return i;
  }
  return -1;
}

// The loop starts at kFirstGroupSlot, which is what leaves slots 1 to 5 untouched.
void TFontSettings::SetFromDialog(const TFontSettings& dialog) {
  Fonts[0] = dialog.Fonts[0];
  for (int slot = kFirstGroupSlot; slot < kSlotCount; ++slot)
    Fonts[static_cast<std::size_t>(slot)] = dialog.Fonts[static_cast<std::size_t>(slot)];
  UseDef = dialog.UseDef;
  Displ = dialog.Displ;
  ApplyNew = dialog.ApplyNew;
  Align = dialog.Align;
}

}  // namespace trelvo
