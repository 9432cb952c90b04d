// The resizer's brightness-and-contrast pass: one table from the two slider
// values, looked up for the red, green and blue value of every pixel.
#pragma once

#include <array>
#include <cstdint>

#include "core/images/image.h"

namespace trelvo {

using ChannelTable = std::array<std::uint8_t, 256>;

// The table for a brightness and a contrast of -100 to +100 (values outside
// are taken as the nearest end). Each channel value v becomes
//   v + brightness, then
//   for c < 0: (v * (100 - |c|) + |c| * 128) / 100   (towards grey),
//   for c > 0: (v * 100 - c * 128) / (100 - c)       (away from grey),
// divisions rounding towards zero, clamped to 0..255. Contrast +100 is the
// limit of the last formula: a step at 128 (below 0, above 255, 128 itself
// stays).
ChannelTable BrightnessContrastTable(int brightness, int contrast);

// Looks up the red, green and blue values of every pixel; alpha is kept.
void ApplyTable(Image& image, const ChannelTable& table);

// The same for the rows firstRow to endRow - 1 only, read from source and
// written to target (the same size; may be the same picture), so that a pass
// can run in steps and stop between them. Throws ImageError when the sizes
// differ or the rows are not inside the picture.
void ApplyTableRows(const Image& source, Image& target, const ChannelTable& table, int firstRow, int endRow);

}  // namespace trelvo
