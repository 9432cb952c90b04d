// JPEG through libjpeg-turbo's libjpeg API. libjpeg reports fatal errors by
// calling error_exit, which must not return: ours longjmps back to the
// setjmp in the Run* function. Those functions hold no C++ object with a
// destructor of its own (longjmp would skip it); everything that owns memory
// lives in the caller, which throws the ImageError once libjpeg has let go.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "core/images/codec_internal.h"
#include "core/images/exif.h"

namespace trelvo::image_codec {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings are mostly harmless quirks, but the two that say image data is
// missing (the file ends early, or a marker cuts a scan short) would leave a
// half-grey picture: those are fatal like errors.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
}

// ---- decoding ----

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  bool created = false;
  int orientation = 1;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// The orientation from the first APP1 segment that holds EXIF data.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return ExifOrientation(std::string_view(reinterpret_cast<const char*>(m->data), m->data_length));
  return 1;
}

// Reads the header: size, colour space, EXIF orientation. False on an error.
bool RunReadHeader(Decoder& d, std::string_view bytes) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_mem_src(&d.cinfo, Bytes(bytes), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  d.orientation = OrientationOf(d.cinfo);
  return true;
}

// The largest reduction 1/2, 1/4 or 1/8 whose result, once upright, is still
// at least minWidth × minHeight (a 0 leaves that side free); 1 for none.
int ScaleDenominator(const Decoder& d, int minWidth, int minHeight) {
  if (minWidth <= 0 && minHeight <= 0) return 1;
  long long needW = minWidth, needH = minHeight;
  if (OrientationSwapsSides(d.orientation)) std::swap(needW, needH);
  for (int denom : {8, 4, 2}) {
    // libjpeg rounds scaled sizes up.
    const long long w = (static_cast<long long>(d.cinfo.image_width) + denom - 1) / denom;
    const long long h = (static_cast<long long>(d.cinfo.image_height) + denom - 1) / denom;
    if (w >= needW && h >= needH) return denom;
  }
  return 1;
}

// Chooses the output colour space and scale and works out the output size.
bool RunPrepare(Decoder& d, unsigned scaleDenom) {
  if (setjmp(d.err.jump)) return false;
  switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: d.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: d.cinfo.out_color_space = JCS_CMYK; break;  // libjpeg turns YCCK into CMYK
    default: d.cinfo.out_color_space = JCS_RGB; break;
  }
  d.cinfo.scale_num = 1;
  d.cinfo.scale_denom = scaleDenom;
  jpeg_calc_output_dimensions(&d.cinfo);
  const int expected = d.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : d.cinfo.out_color_space == JCS_CMYK ? 4 : 3;
  return d.cinfo.output_components == expected;
}

// Decodes into image (already sized by the caller from output_width/height),
// row by row through the caller's row buffer.
bool RunDecode(Decoder& d, Image& image, std::vector<JSAMPLE>& row) {
  if (setjmp(d.err.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  const int channels = d.cinfo.output_components;
  // Photoshop writes CMYK JPEGs inverted (0 is full ink) and marks them with
  // an Adobe segment; files without it store CMYK the usual way round.
  const bool inverted = d.cinfo.saw_Adobe_marker;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const int y = static_cast<int>(d.cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&d.cinfo, rows, 1);
    std::uint8_t* dst = image.row(y);
    const JSAMPLE* src = row.data();
    for (int x = 0; x < image.width; ++x, dst += 4, src += channels) {
      if (channels == 1) {
        dst[0] = dst[1] = dst[2] = src[0];
      } else if (channels == 3) {
        dst[0] = src[0]; dst[1] = src[1]; dst[2] = src[2];
      } else {
        // CMYK: each of R, G, B is what the ink and the black leave of white.
        unsigned c = src[0], m = src[1], ye = src[2], k = src[3];
        if (!inverted) { c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k; }
        dst[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        dst[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        dst[2] = static_cast<std::uint8_t>((ye * k + 127) / 255);
      }
      dst[3] = 255;
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

ImageSize ReadJpegSize(std::string_view bytes) {
  Decoder d;
  InstallErrorManager(d.err);
  d.cinfo.err = &d.err.pub;
  if (!RunReadHeader(d, bytes)) ThrowDamaged();
  CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);
  ImageSize size{static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height)};
  if (OrientationSwapsSides(d.orientation)) std::swap(size.width, size.height);
  return size;
}

Image DecodeJpeg(std::string_view bytes, int minWidth, int minHeight) {
  Decoder d;
  InstallErrorManager(d.err);
  d.cinfo.err = &d.err.pub;
  if (!RunReadHeader(d, bytes)) ThrowDamaged();
  CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);

  if (!RunPrepare(d, static_cast<unsigned>(ScaleDenominator(d, minWidth, minHeight)))) ThrowDamaged();

  Image image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
  std::vector<JSAMPLE> row(static_cast<std::size_t>(d.cinfo.output_width) * d.cinfo.output_components);
  if (!RunDecode(d, image, row)) ThrowDamaged();
  ApplyOrientation(image, d.orientation);
  return image;
}

// ---- encoding ----

namespace {

// A destination that appends to a string the caller owns.
struct StringDestination {
  jpeg_destination_mgr pub;
  std::string* out;
  JOCTET buffer[16384];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = sizeof dest->buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  dest->out->append(reinterpret_cast<const char*>(dest->buffer), sizeof dest->buffer);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = sizeof dest->buffer;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  dest->out->append(reinterpret_cast<const char*>(dest->buffer), sizeof dest->buffer - dest->pub.free_in_buffer);
}

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  StringDestination dest{};
  bool created = false;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

bool RunEncode(Encoder& e, const Image& image, int quality, std::vector<JSAMPLE>& row) {
  if (setjmp(e.err.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  e.cinfo.dest = &e.dest.pub;
  e.cinfo.image_width = static_cast<JDIMENSION>(image.width);
  e.cinfo.image_height = static_cast<JDIMENSION>(image.height);
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.cinfo);  // 4:2:0 chroma subsampling
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  // High qualities keep the full colour resolution, as other tools do: at
  // 4:2:0 a "High (100)" picture loses colour detail along every edge.
  if (quality >= 90) {
    for (int c = 0; c < e.cinfo.num_components; ++c) {
      e.cinfo.comp_info[c].h_samp_factor = 1;
      e.cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  e.cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    const std::uint8_t* src = image.row(static_cast<int>(e.cinfo.next_scanline));
    JSAMPLE* dst = row.data();
    for (int x = 0; x < image.width; ++x, src += 4, dst += 3) {
      // JPEG has no alpha: what is transparent shows white.
      const unsigned a = src[3];
      for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<JSAMPLE>((src[c] * a + 255 * (255 - a) + 127) / 255);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&e.cinfo, rows, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

std::string EncodeJpegData(const Image& image, int quality) {
  CheckEncodable(image);
  quality = std::clamp(quality, 0, 100);
  std::string out;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) * 3);
  Encoder e;
  InstallErrorManager(e.err);
  e.cinfo.err = &e.err.pub;
  e.dest.out = &out;
  e.dest.pub.init_destination = InitDestination;
  e.dest.pub.empty_output_buffer = EmptyOutputBuffer;
  e.dest.pub.term_destination = TermDestination;
  if (!RunEncode(e, image, quality, row)) throw ImageError(msg::kPictureCannotSaveJpeg);
  return out;
}

}  // namespace trelvo::image_codec
