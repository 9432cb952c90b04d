// Windows and OS/2 bitmaps, read by our own code: every size and offset in a
// BMP header is checked against the length of the data before it is used.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/images/codec_internal.h"

namespace trelvo::image_codec {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
};

// One channel given by a bit mask; scales its value to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    const int bits = std::min(std::popcount(mask >> shift), 32);
    max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  }
  std::uint8_t Get(std::uint32_t px) const {
    if (!mask) return 0;
    const std::uint64_t v = std::min<std::uint64_t>((px & mask) >> shift, max);
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  int bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t offBits = 0;
  Channel red, green, blue, alpha;
  std::vector<Color> palette;
};

Header ParseHeader(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t size = bytes.size();
  if (size < kFileHeaderSize + 4 || p[0] != 'B' || p[1] != 'M') ThrowDamaged();
  Header h;
  h.offBits = Le32(p + 10);
  const std::uint32_t dibSize = Le32(p + 14);
  const bool core = dibSize == 12;  // OS/2 BITMAPCOREHEADER
  if (!core && dibSize != 40 && dibSize != 52 && dibSize != 56 && dibSize != 108 && dibSize != 124)
    throw ImageError(msg::kBmpKindUnsupported);
  if (size - kFileHeaderSize < dibSize) ThrowDamaged();
  const unsigned char* d = p + kFileHeaderSize;
  std::size_t paletteAt = kFileHeaderSize + dibSize;
  std::size_t paletteCount = 0;
  int entrySize = 4;
  if (core) {
    h.width = Le16(d + 4);
    h.height = Le16(d + 6);
    h.bpp = Le16(d + 10);
    entrySize = 3;
  } else {
    h.width = static_cast<std::int32_t>(Le32(d + 4));
    h.height = static_cast<std::int32_t>(Le32(d + 8));
    h.bpp = Le16(d + 14);
    h.compression = Le32(d + 16);
    paletteCount = Le32(d + 32);
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      // The masks follow a plain 40-byte header; larger headers hold them.
      const std::size_t maskCount = h.compression == kAlphaBitfields ? 4 : 3;
      const unsigned char* m = d + 40;
      if (dibSize == 40) {
        if (size - paletteAt < maskCount * 4) ThrowDamaged();
        m = p + paletteAt;
        paletteAt += maskCount * 4;
      }
      h.red = Channel(Le32(m));
      h.green = Channel(Le32(m + 4));
      h.blue = Channel(Le32(m + 8));
      if (maskCount == 4 || dibSize >= 56) h.alpha = Channel(Le32(m + 12));
    }
  }
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  CheckPictureSize(h.width, h.height);

  switch (h.compression) {
    case kRgb:
      if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) ThrowDamaged();
      break;
    case kRle8: if (h.bpp != 8 || h.topDown) ThrowDamaged(); break;
    case kRle4: if (h.bpp != 4 || h.topDown) ThrowDamaged(); break;
    case kBitfields:
    case kAlphaBitfields: if (h.bpp != 16 && h.bpp != 32) ThrowDamaged(); break;
    default: throw ImageError(msg::kBmpKindUnsupported);
  }
  if (h.compression == kRgb && h.bpp == 16) {
    h.red = Channel(0x7C00);
    h.green = Channel(0x03E0);
    h.blue = Channel(0x001F);
  }

  if (h.bpp <= 8) {
    const std::size_t full = std::size_t{1} << h.bpp;
    if (paletteCount == 0 || paletteCount > full) paletteCount = full;
    // A palette cut short by the pixel data or the end of the file: the
    // missing colours stay black.
    std::size_t available = paletteAt <= size ? (size - paletteAt) / entrySize : 0;
    if (h.offBits >= paletteAt) available = std::min<std::size_t>(available, (h.offBits - paletteAt) / entrySize);
    h.palette.resize(full);
    for (std::size_t i = 0; i < std::min(paletteCount, available); ++i) {
      const unsigned char* e = p + paletteAt + i * entrySize;
      h.palette[i] = {e[2], e[1], e[0]};
    }
  }
  if (h.offBits > size) ThrowDamaged();
  return h;
}

// Uncompressed rows, each padded to 4 bytes.
std::uint64_t Stride(const Header& h) { return (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4; }

// Checked before the picture is allocated: a short file declares no more
// rows than it holds.
void CheckRowsPresent(std::string_view bytes, const Header& h) {
  if (Stride(h) * static_cast<std::uint64_t>(h.height) > bytes.size() - h.offBits) ThrowDamaged();
}

void ReadRows(std::string_view bytes, const Header& h, Image& image) {
  const std::uint64_t stride = Stride(h);
  // Writers that declare an alpha mask but leave every alpha 0 mean an
  // opaque picture, as browsers take it.
  bool anyAlpha = false;
  for (int r = 0; r < image.height; ++r) {
    const unsigned char* src = Bytes(bytes) + h.offBits + stride * static_cast<std::uint64_t>(r);
    std::uint8_t* dst = image.row(h.topDown ? r : image.height - 1 - r);
    for (int x = 0; x < image.width; ++x, dst += 4) {
      Color c;
      std::uint8_t a = 255;
      switch (h.bpp) {
        case 1: c = h.palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: c = h.palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: c = h.palette[src[x]]; break;
        case 24: c = {src[x * 3 + 2], src[x * 3 + 1], src[x * 3]}; break;
        case 16:
        case 32: {
          if (h.compression == kRgb && h.bpp == 32) {
            // 32-bit without masks: B, G, R and an unused byte.
            c = {src[x * 4 + 2], src[x * 4 + 1], src[x * 4]};
            break;
          }
          const std::uint32_t px = h.bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
          c = {h.red.Get(px), h.green.Get(px), h.blue.Get(px)};
          if (h.alpha.mask) {
            a = h.alpha.Get(px);
            anyAlpha = anyAlpha || a != 0;
          }
          break;
        }
      }
      dst[0] = c.r; dst[1] = c.g; dst[2] = c.b; dst[3] = a;
    }
  }
  if (h.alpha.mask && !anyAlpha)
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
}

// RLE8 and RLE4: runs, literal groups and the escapes end of line, end of
// bitmap and delta. Rows go bottom up; pixels the data skips stay
// transparent. A write outside the picture, or data that ends before the
// end-of-bitmap escape, makes the file damaged.
void ReadRle(std::string_view bytes, const Header& h, Image& image) {
  const unsigned char* p = Bytes(bytes);
  std::size_t pos = h.offBits;
  const std::size_t end = bytes.size();
  const bool four = h.compression == kRle4;
  std::int64_t x = 0, r = 0;  // r counts rows from the bottom
  auto put = [&](int index) {
    if (x >= image.width || r >= image.height) ThrowDamaged();
    const Color c = h.palette[static_cast<std::size_t>(index)];
    std::uint8_t* dst = image.row(static_cast<int>(image.height - 1 - r)) + x * 4;
    dst[0] = c.r; dst[1] = c.g; dst[2] = c.b; dst[3] = 255;
    ++x;
  };
  for (;;) {
    if (end - pos < 2) ThrowDamaged();
    const int count = p[pos], value = p[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++r;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta: move right and up
      if (end - pos < 2) ThrowDamaged();
      x += p[pos];
      r += p[pos + 1];
      pos += 2;
      if (x > image.width || r > image.height) ThrowDamaged();
    } else {  // literal pixels, padded to a 16-bit boundary
      const std::size_t length = four ? (static_cast<std::size_t>(value) + 1) / 2 : static_cast<std::size_t>(value);
      const std::size_t padded = (length + 1) & ~std::size_t{1};
      if (end - pos < padded) ThrowDamaged();
      for (int i = 0; i < value; ++i) {
        const int b = p[pos + (four ? i / 2 : i)];
        put(four ? ((i & 1) ? b & 15 : b >> 4) : b);
      }
      pos += padded;
    }
  }
}

}  // namespace

ImageSize ReadBmpSize(std::string_view bytes) {
  const Header h = ParseHeader(bytes);
  return {static_cast<int>(h.width), static_cast<int>(h.height)};
}

Image DecodeBmp(std::string_view bytes) {
  const Header h = ParseHeader(bytes);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (!rle) CheckRowsPresent(bytes, h);
  Image image(static_cast<int>(h.width), static_cast<int>(h.height));
  if (rle) ReadRle(bytes, h, image);
  else ReadRows(bytes, h, image);
  return image;
}

}  // namespace trelvo::image_codec
