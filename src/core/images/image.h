// A decoded picture in memory, as the image pipeline passes it between the
// decoders, the resampler, the brightness-and-contrast pass and the encoders.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/text_error.h"

namespace trelvo {

// 8-bit RGBA pixels, rows from top to bottom without padding: pixel (x, y)
// starts at pixels[(y * width + x) * 4]. Alpha is straight (not premultiplied);
// opaque pictures have 255 everywhere.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
  const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
  // True when any pixel is not fully opaque.
  bool HasTransparency() const;
};

// A picture that cannot be read or written: a corrupt or truncated file, an
// unknown format, one too large to hold. It is a message for the user.
class ImageError : public TextError {
 public:
  using TextError::TextError;
};

// Pictures with more pixels than this are refused before any memory is taken
// for them (a 100-megapixel picture needs 400 MB as RGBA).
inline constexpr std::uint64_t kMaxImagePixels = 100'000'000;

}  // namespace trelvo
