// Format detection, dispatch to the format readers and writers, and the file
// side: reading a picture file and writing one through a temporary file.
#include "core/images/codecs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/common/helpers.h"
#include "core/images/codec_internal.h"

namespace trelvo {

namespace image_codec {

void ThrowDamaged() { throw ImageError(msg::kPictureDamaged); }

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) ThrowDamaged();
  // Both sides fit 32 bits in every format, so the product cannot overflow.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels)
    throw ImageError(msg::kPictureOverLimit,
                     {std::to_string(width), std::to_string(height), std::to_string(kMaxImagePixels / 1'000'000)});
}

void CheckEncodable(const Image& image) {
  if (image.empty() ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    throw ImageError(msg::kNoPictureToSave);
}

}  // namespace image_codec

using namespace image_codec;

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

// HEIF and AVIF files open with an ISO box "ftyp" whose major or one of whose
// compatible brands names an image format libheif reads.
bool IsHeifBrand(std::string_view brand) {
  static constexpr std::string_view kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                 "mif1", "msf1", "avif", "avis"};
  for (std::string_view b : kBrands)
    if (brand == b) return true;
  return false;
}

bool IsHeif(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp") return false;
  const std::uint32_t boxSize = Be32(Bytes(bytes));
  if (boxSize < 16 || boxSize > bytes.size()) return false;
  if (IsHeifBrand(bytes.substr(8, 4))) return true;
  for (std::size_t at = 16; at + 4 <= boxSize; at += 4)
    if (IsHeifBrand(bytes.substr(at, 4))) return true;
  return false;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImageError(msg::kPictureCannotOpen, {file.filename().string()});
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ImageError(msg::kPictureCannotRead, {file.filename().string()});
  return bytes;
}

// Writes the picture whole or not at all (see ReplaceFileContents).
void WriteAtomically(const std::string& bytes, const std::filesystem::path& file) {
  try {
    ReplaceFileContents(file, bytes);
  } catch (const std::runtime_error&) {
    throw ImageError(msg::kPictureCannotSaveAs, {file.filename().string()});
  }
}

}  // namespace

ImageFormat DetectImageFormat(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ImageFormat::Gif;
  if (StartsWith(bytes, "BM")) return ImageFormat::Bmp;
  if (bytes.size() >= 12 && StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return ImageFormat::WebP;
  if (IsHeif(bytes)) return ImageFormat::Heif;
  return ImageFormat::Invalid;
}

Image DecodeImage(std::string_view bytes, int minWidth, int minHeight) {
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Jpeg: return DecodeJpeg(bytes, minWidth, minHeight);
    case ImageFormat::Png: return DecodePng(bytes);
    case ImageFormat::Gif: return DecodeGif(bytes);
    case ImageFormat::Bmp: return DecodeBmp(bytes);
    case ImageFormat::WebP: return DecodeWebP(bytes);
    case ImageFormat::Heif: return DecodeHeif(bytes);
    case ImageFormat::Invalid: break;
  }
  throw ImageError(msg::kPictureFormatUnknown);
}

Image DecodeImageFile(const std::filesystem::path& file, int minWidth, int minHeight) {
  return DecodeImage(ReadWholeFile(file), minWidth, minHeight);
}

ImageSize ReadImageSize(const std::filesystem::path& file) {
  // The headers sit at the start of every format but HEIF, whose boxes may
  // come in any order; the files are photos, so reading them whole is cheap
  // next to decoding them.
  const std::string bytes = ReadWholeFile(file);
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Jpeg: return ReadJpegSize(bytes);
    case ImageFormat::Png: return ReadPngSize(bytes);
    case ImageFormat::Gif: return ReadGifSize(bytes);
    case ImageFormat::Bmp: return ReadBmpSize(bytes);
    case ImageFormat::WebP: return ReadWebPSize(bytes);
    case ImageFormat::Heif: return ReadHeifSize(bytes);
    case ImageFormat::Invalid: break;
  }
  throw ImageError(msg::kPictureFormatUnknown);
}

std::string EncodeJpeg(const Image& image, int quality) { return EncodeJpegData(image, quality); }

std::string EncodePng(const Image& image) { return EncodePngData(image); }

void WriteJpegFile(const Image& image, int quality, const std::filesystem::path& file) {
  WriteAtomically(EncodeJpegData(image, quality), file);
}

void WritePngFile(const Image& image, const std::filesystem::path& file) {
  WriteAtomically(EncodePngData(image), file);
}

}  // namespace trelvo
