/*
 * Builds the brightness-and-contrast lookup table and applies it row by row to four-byte pixels,
 * leaving alpha untouched; ApplyTable is ApplyTableRows over every row.
 */
#include "core/images/adjust.h"

#include <algorithm>

namespace trelvo {

ChannelTable BrightnessContrastTable(int brightness, int contrast) {
  const int b = std::clamp(brightness, -100, 100);
  const int c = std::clamp(contrast, -100, 100);
  ChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    int v = i + b;
    if (c < 0) {
      // Example c = -50, v = 200: (50·200 + 50·128) / 100 = 164, pulled toward 128.
      v = ((100 + c) * v - c * 128) / 100;
    } else if (c == 100) {
      // Handled on its own because the general formula would divide by 100 - c = 0.
      v = v < 128 ? 0 : v > 128 ? 255 : 128;
    } else if (c > 0) {
      // Example c = 50, v = 200: (20000 - 6400) / 50 = 272, then clamped to 255.
      v = (v * 100 - c * 128) / (100 - c);
    }
    table[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  }
  return table;
}

void ApplyTable(Image& image, const ChannelTable& table) { ApplyTableRows(image, image, table, 0, image.height); }

void ApplyTableRows(const Image& source, Image& target, const ChannelTable& table, int firstRow, int endRow) {
  if (source.width != target.width || source.height != target.height)
    throw ImageError(msg::kPicturesDifferInSize);
  if (firstRow < 0 || endRow > source.height || firstRow > endRow) throw ImageError(msg::kRowsNotInPicture);
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint8_t* in = source.row(y);
    std::uint8_t* out = target.row(y);
    for (int x = 0; x < source.width; ++x, in += 4, out += 4) {
      out[0] = table[in[0]];
      out[1] = table[in[1]];
      out[2] = table[in[2]];
      out[3] = in[3];
    }
  }
}

}  // namespace trelvo
