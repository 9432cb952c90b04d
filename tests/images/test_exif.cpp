// The EXIF orientation parser on hand-made APP1 payloads, damaged ones above all.
#include <gtest/gtest.h>

#include <string>

#include "core/images/exif.h"

using namespace trelvo;

namespace {

// "Exif\0\0", a TIFF header in the byte order given and IFD0 at offset 8 with
// one entry: tag, type, count 1 and the value.
std::string Payload(bool bigEndian, unsigned tag, unsigned type, unsigned value) {
  // Layout: "Exif\0\0" takes 6 bytes; the byte order is at 6, the number 42 at 8 and the IFD
  // offset (8, counted from the byte order) at 10. The entry count is at 14 and the entry at 16:
  // tag, type, count at 20, value at 24. The next-IFD link at 28 brings the total to 32.
  std::string s("Exif\0\0", 6);
  auto u16 = [&](unsigned v) {
    if (bigEndian) s += {static_cast<char>(v >> 8), static_cast<char>(v)};
    else s += {static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  auto u32 = [&](unsigned v) {
    if (bigEndian) { u16(v >> 16); u16(v & 0xFFFF); }
    else { u16(v & 0xFFFF); u16(v >> 16); }
  };
  s += bigEndian ? "MM" : "II";
  u16(42);
  u32(8);
  u16(1);  // one entry
  u16(tag);
  u16(type);
  u32(1);
  // A type 3 value takes the first two bytes of the four-byte value field, followed by two bytes
  // of padding.
  if (type == 3) { u16(value); u16(0); }
  else u32(value);
  u32(0);  // no next IFD
  return s;
}

TEST(ExifOrientation, ReadsBothByteOrdersAndBothIntegerTypes) {
  for (bool big : {false, true})
    for (unsigned n = 1; n <= 8; ++n) {
      EXPECT_EQ(ExifOrientation(Payload(big, 0x0112, 3, n)), static_cast<int>(n));
      EXPECT_EQ(ExifOrientation(Payload(big, 0x0112, 4, n)), static_cast<int>(n));
    }
}

TEST(ExifOrientation, FallsBackToUprightOnAnythingMalformed) {
  // Orientation 6 in big-endian order is the base that each patched case damages in one place.
  const std::string good = Payload(true, 0x0112, 3, 6);
  ASSERT_EQ(ExifOrientation(good), 6);
  struct Case {
    const char* what;
    std::string payload;
  };
  // Overwrites bytes of the good payload at an offset from the layout of Payload, for example 10
  // for the IFD offset.
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // An IFD offset of 4096 and one of 0xFFFFFFF0 both point past the 32 bytes. An entry count of
  // 0xFFFF claims far more entries than follow, and 24 bytes end before the value field.
  const Case cases[] = {
      {"no Exif header", patched(0, "Exix")},
      {"unknown byte order", patched(6, "MI")},
      {"wrong magic number", patched(8, std::string("\0\x2B", 2))},
      {"IFD past the end", patched(10, std::string("\0\0\x10\0", 4))},
      {"IFD offset near 4 GB", patched(10, "\xFF\xFF\xFF\xF0")},
      {"more entries than data", Payload(true, 0x0110, 3, 6).replace(14, 2, "\xFF\xFF")},
      {"value out of range", Payload(true, 0x0112, 3, 9)},
      {"value 0", Payload(true, 0x0112, 3, 0)},
      {"wrong type", Payload(true, 0x0112, 2, 6)},
      {"another tag", Payload(true, 0x0110, 3, 6)},
      {"cut inside the entry", good.substr(0, 24)},
      {"header only", good.substr(0, 10)},
      {"empty", std::string()},
  };
  // Every malformed or irrelevant payload yields 1, upright, instead of an error.
  for (const Case& c : cases) EXPECT_EQ(ExifOrientation(c.payload), 1) << c.what;
}

TEST(ApplyOrientation, TurnsAndMirrorsEachWay) {
  // A 3×2 picture whose pixels carry their own number in red: 0 1 2 / 3 4 5.
  Image stored(3, 2);
  for (int i = 0; i < 6; ++i) stored.pixels[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(i);
  // Row by row, what each orientation shows upright.
  const std::vector<int> expected[] = {
      {0, 1, 2, 3, 4, 5}, {2, 1, 0, 5, 4, 3}, {5, 4, 3, 2, 1, 0}, {3, 4, 5, 0, 1, 2},
      {0, 3, 1, 4, 2, 5}, {3, 0, 4, 1, 5, 2}, {5, 2, 4, 1, 3, 0}, {2, 5, 1, 4, 0, 3},
  };
  // Orientations 5 to 8 swap the axes, so the 3×2 picture comes out 2 wide; the red byte of each
  // pixel says which stored pixel landed there.
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Image image = stored;
    ApplyOrientation(image, n);
    EXPECT_EQ(image.width, n >= 5 ? 2 : 3);
    std::vector<int> got;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) got.push_back(image.pixels[i]);
    EXPECT_EQ(got, expected[n - 1]);
  }
}

}  // namespace
