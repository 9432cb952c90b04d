// What the format readers and writers share inside the image pipeline: the
// messages of their errors, the size check before any allocation, and the
// entry points of each format that codecs.cpp dispatches to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/images/codecs.h"
#include "core/images/image.h"

namespace trelvo::image_codec {

// A file that is not a complete, readable picture.
[[noreturn]] void ThrowDamaged();
// "This picture is too large (W × H pixels); ..."
// Throws unless 0 < width, height and width × height <= kMaxImagePixels; every
// reader calls it with the declared size before it allocates the picture.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// Little- and big-endian reads from a buffer the caller has checked.
inline std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t Be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t Be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
inline const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Per format: the whole picture, and its size from the header only (after a
// JPEG's EXIF orientation). All throw ImageError.
Image DecodeJpeg(std::string_view bytes, int minWidth, int minHeight);
ImageSize ReadJpegSize(std::string_view bytes);
std::string EncodeJpegData(const Image& image, int quality);

Image DecodePng(std::string_view bytes);
ImageSize ReadPngSize(std::string_view bytes);
std::string EncodePngData(const Image& image);

Image DecodeGif(std::string_view bytes);
ImageSize ReadGifSize(std::string_view bytes);

Image DecodeBmp(std::string_view bytes);
ImageSize ReadBmpSize(std::string_view bytes);

Image DecodeWebP(std::string_view bytes);
ImageSize ReadWebPSize(std::string_view bytes);

Image DecodeHeif(std::string_view bytes);
ImageSize ReadHeifSize(std::string_view bytes);

// Throws unless the picture handed to an encoder is well formed.
void CheckEncodable(const Image& image);

}  // namespace trelvo::image_codec
