/*
 * Finds a JPEG's EXIF orientation and turns decoded pixels upright to match. JpegOrientation walks
 * the segments after the start marker to the first APP1 payload beginning "Exif\0\0" and passes it
 * to ExifOrientation. ExifOrientation checks the TIFF header and scans the first IFD through
 * TiffReader's bounds-checked reads. ApplyOrientation builds a new image, with its sides swapped
 * for orientations 5 to 8, and fills it pixel by pixel from the stored one.
 */
#include "core/images/exif.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace trelvo {

namespace {

// Reads the TIFF structure in either byte order; every read is checked
// against the length, so damaged offsets only end the search.
class TiffReader {
 public:
  TiffReader(const unsigned char* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), big_(bigEndian) {}

  bool U16(std::size_t at, std::uint16_t& out) const {
    // The test is written this way so that at + 2 cannot overflow; the bytes 01 12 read as 0x0112
    // big-endian and as 0x1201 little-endian.
    if (at > size_ || size_ - at < 2) return false;
    const unsigned char* p = data_ + at;
    out = big_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& out) const {
    std::uint16_t a = 0, b = 0;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    out = big_ ? (std::uint32_t{a} << 16 | b) : (std::uint32_t{b} << 16 | a);
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  bool big_;
};

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

}  // namespace

int ExifOrientation(std::string_view app1) {
  static constexpr char kHeader[] = "Exif\0\0";
  // Fourteen bytes cover the six-byte header plus the byte order mark, the magic 42 and the offset
  // of the first IFD.
  if (app1.size() < 6 + 8 || std::memcmp(app1.data(), kHeader, 6) != 0) return 1;
  const auto* tiff = reinterpret_cast<const unsigned char*>(app1.data()) + 6;
  const std::size_t size = app1.size() - 6;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') big = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M') big = true;
  else return 1;
  TiffReader r(tiff, size, big);
  std::uint16_t magic = 0, count = 0;
  std::uint32_t ifd = 0;
  if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd) || !r.U16(ifd, count)) return 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries are 12 bytes each and follow a 2-byte count, with the value field at +8: with ifd 8,
    // entry 1 starts at 22.
    const std::size_t entry = std::size_t{ifd} + 2 + std::size_t{i} * 12;
    std::uint16_t tag = 0, type = 0;
    if (!r.U16(entry, tag) || !r.U16(entry + 2, type)) return 1;
    if (tag != kOrientationTag) continue;
    std::uint32_t value = 0;
    if (type == kTypeShort) {
      std::uint16_t v = 0;
      if (!r.U16(entry + 8, v)) return 1;
      value = v;
    } else if (type == kTypeLong) {
      if (!r.U32(entry + 8, value)) return 1;
    } else {
      return 1;
    }
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

void ApplyOrientation(Image& image, int orientation) {
  // Orientation 1, unknown values and empty images return without copying anything.
  if (orientation < 2 || orientation > 8 || image.empty()) return;
  const int w = image.width, h = image.height;
  const bool swap = OrientationSwapsSides(orientation);
  Image out(swap ? h : w, swap ? w : h);
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* dst = out.row(y);
    for (int x = 0; x < out.width; ++x, dst += 4) {
      // The stored pixel that shows at (x, y) once upright.
      int sx = x, sy = y;
      // Orientation 6 on a stored 4 × 3 picture gives a 3 × 4 result, and output (0, 0) reads
      // stored (0, 2), the bottom-left pixel.
      switch (orientation) {
        case 2: sx = w - 1 - x; break;                   // mirrored left to right
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;   // turned by 180°
        case 4: sy = h - 1 - y; break;                   // mirrored top to bottom
        case 5: sx = y; sy = x; break;                   // mirrored along the main diagonal
        case 6: sx = y; sy = h - 1 - x; break;           // to be turned 90° clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;   // mirrored along the other diagonal
        case 8: sx = w - 1 - y; sy = x; break;           // to be turned 90° anticlockwise
      }
      std::memcpy(dst, image.row(sy) + static_cast<std::size_t>(sx) * 4, 4);
    }
  }
  image = std::move(out);
}

int JpegOrientation(std::string_view jpeg) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 1;
  std::size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    // Any byte other than FF where a marker belongs ends the search.
    if (byte(pos) != 0xFF) return 1;
    const unsigned marker = byte(pos + 1);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // The picture data, or a marker without a length: no orientation before it.
    if (marker == 0xDA || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) return 1;
    // The length counts its own two bytes but not the marker: FF E1 00 10 carries 14 payload
    // bytes, and the next marker sits at pos + 18.
    const std::size_t length = static_cast<std::size_t>(byte(pos + 2)) << 8 | byte(pos + 3);
    // A segment that runs past the bytes given, including a cut-off APP1, gives 1.
    if (length < 2 || pos + 2 + length > jpeg.size()) return 1;
    const std::string_view payload = jpeg.substr(pos + 4, length - 2);
    // Only the first APP1 with the Exif header is read; other APP1 segments are skipped.
    if (marker == 0xE1 && payload.substr(0, 6) == std::string_view("Exif\0\0", 6)) return ExifOrientation(payload);
    pos += 2 + length;
  }
  return 1;
}

}  // namespace trelvo
