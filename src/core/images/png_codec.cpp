// PNG through libpng. libpng reports errors through png_error, which must not
// return: it longjmps to the setjmp in the Run* function. As with JPEG those
// functions own nothing with a destructor; the caller holds the memory and
// throws once libpng has been torn down.
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "core/images/codec_internal.h"

namespace trelvo::image_codec {

namespace {

struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

// Reading past the end is an error: a truncated file is refused, not padded.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (r->size - r->pos < length) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}
void ErrorToJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryReader reader{};
  png_uint_32 width = 0, height = 0;
  ~Decoder() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

bool Create(Decoder& d, std::string_view bytes) {
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorToJump, IgnoreWarning);
  if (!d.png) return false;
  d.info = png_create_info_struct(d.png);
  if (!d.info) return false;
  d.reader = {Bytes(bytes), bytes.size(), 0};
  png_set_read_fn(d.png, &d.reader, ReadFromMemory);
  return true;
}

bool RunReadInfo(Decoder& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_info(d.png, d.info);
  d.width = png_get_image_width(d.png, d.info);
  d.height = png_get_image_height(d.png, d.info);
  return true;
}

// Asks libpng for 8-bit RGBA whatever the file holds: palettes and gray
// expanded, tRNS turned into alpha, 16-bit samples cut to 8, interlaced
// passes merged.
bool RunSetTransforms(Decoder& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  const int colorType = png_get_color_type(d.png, d.info);
  png_set_expand(d.png);
  png_set_strip_16(d.png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
  if (!hasAlpha) png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  return png_get_rowbytes(d.png, d.info) == static_cast<png_size_t>(d.width) * 4;
}

bool RunReadImage(Decoder& d, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_image(d.png, rows.data());
  // The chunks after the image data, down to IEND, must be there and sound.
  png_read_end(d.png, nullptr);
  return true;
}

bool StartDecoding(Decoder& d, std::string_view bytes) {
  return Create(d, bytes) && RunReadInfo(d);
}

}  // namespace

ImageSize ReadPngSize(std::string_view bytes) {
  Decoder d;
  if (!StartDecoding(d, bytes)) ThrowDamaged();
  CheckPictureSize(d.width, d.height);
  return {static_cast<int>(d.width), static_cast<int>(d.height)};
}

Image DecodePng(std::string_view bytes) {
  Decoder d;
  if (!StartDecoding(d, bytes)) ThrowDamaged();
  CheckPictureSize(d.width, d.height);
  if (!RunSetTransforms(d)) ThrowDamaged();
  Image image(static_cast<int>(d.width), static_cast<int>(d.height));
  std::vector<png_bytep> rows(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) rows[y] = image.row(static_cast<int>(y));
  if (!RunReadImage(d, rows)) ThrowDamaged();
  return image;
}

// ---- encoding ----

namespace {

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

struct Encoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Encoder() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

bool RunEncode(Encoder& e, const Image& image, bool alpha, std::vector<png_bytep>& rows, std::string& out) {
  if (setjmp(png_jmpbuf(e.png))) return false;
  png_set_write_fn(e.png, &out, WriteToString, FlushNothing);
  png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(e.png, e.info);
  // Without alpha libpng drops the fourth byte of each pixel itself.
  if (!alpha) png_set_filler(e.png, 0, PNG_FILLER_AFTER);
  png_write_image(e.png, rows.data());
  png_write_end(e.png, nullptr);
  return true;
}

}  // namespace

std::string EncodePngData(const Image& image) {
  CheckEncodable(image);
  const bool alpha = image.HasTransparency();
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  // libpng takes non-const rows but only reads them when writing.
  for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.row(y));
  std::string out;
  Encoder e;
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorToJump, IgnoreWarning);
  if (e.png) e.info = png_create_info_struct(e.png);
  if (!e.png || !e.info || !RunEncode(e, image, alpha, rows, out))
    throw ImageError(msg::kPictureCannotSavePng);
  return out;
}

}  // namespace trelvo::image_codec
