// Reading and writing picture files: JPEG, PNG, GIF and BMP as the movie shows
// them, and WebP, HEIC and AVIF photos, which enter a site converted.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/images/image.h"

namespace trelvo {

enum class ImageFormat { Invalid, Jpeg, Png, Gif, Bmp, WebP, Heif };

// The format by the file's first bytes (not its name); Invalid when unknown.
ImageFormat DetectImageFormat(std::string_view bytes);

// Decodes a picture (a GIF's first frame). A JPEG's EXIF orientation is
// applied, so the result is upright. minWidth and minHeight, when not 0, let a
// JPEG be decoded at 1/2, 1/4 or 1/8 of its size as long as the result stays
// at least that large (for a picture that is to be scaled down anyway).
// Throws ImageError for anything that is not a complete, readable picture of
// at most kMaxImagePixels.
Image DecodeImage(std::string_view bytes, int minWidth = 0, int minHeight = 0);
Image DecodeImageFile(const std::filesystem::path& file, int minWidth = 0, int minHeight = 0);

// The size of the picture in a file without decoding all of it, after its
// EXIF orientation; throws ImageError like DecodeImage.
struct ImageSize {
  int width = 0;
  int height = 0;
};
ImageSize ReadImageSize(const std::filesystem::path& file);

// Encodes a JPEG at quality 0 to 100 (alpha is dropped onto white), and a PNG
// with the row filter None (with alpha only when the picture has
// transparency). Throw ImageError.
std::string EncodeJpeg(const Image& image, int quality);
std::string EncodePng(const Image& image);

// Writes the encoded picture through a temporary file and a rename, so that a
// failure never leaves a half-written file under the name. Throw ImageError.
void WriteJpegFile(const Image& image, int quality, const std::filesystem::path& file);
void WritePngFile(const Image& image, const std::filesystem::path& file);

}  // namespace trelvo
