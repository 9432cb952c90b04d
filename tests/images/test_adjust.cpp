/*
 * Checks the brightness and contrast lookup table against fixed input and output pairs, then
 * checks that applying a table maps the three colour bytes of each pixel and copies alpha
 * unchanged. It covers two ways of applying it: over a whole image in place, and from a source
 * into a target for a range of rows. The row form writes rows from first up to but not including
 * last, and leaves the other target rows as they were built. It throws ImageError for a range
 * outside the picture, a reversed range or a target of another size.
 */
#include "core/images/adjust.h"

#include <gtest/gtest.h>

using namespace trelvo;

namespace {

// Contrast 100 makes the table a step around 128 (127 gives 0, 128 stays, 129 gives 255), while 99
// still maps 129 to 228. The last case expects the same 128 that contrast -100 gives, so arguments
// beyond the range are expected to act like its bounds.
TEST(BrightnessContrastTable, DocumentedValues) {
  const struct {
    int brightness, contrast, in, out;
  } cases[] = {
      {100, 0, 200, 255},  {0, -50, 0, 64},     {0, -50, 255, 191}, {0, 50, 100, 72},   {0, 50, 200, 255},
      {0, 0, 0, 0},        {0, 0, 137, 137},    {-100, 0, 60, 0},   {-40, 0, 60, 20},   {40, 0, 60, 100},
      {0, -100, 0, 128},   {0, -100, 255, 128}, {0, 50, 128, 128},  {0, 50, 60, 0},     {-20, 30, 100, 59},
      {0, 100, 127, 0},    {0, 100, 128, 128},  {0, 100, 129, 255}, {0, 99, 129, 228},  {300, -300, 0, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrightnessContrastTable(c.brightness, c.contrast)[c.in], c.out)
        << "brightness " << c.brightness << ", contrast " << c.contrast << ", value " << c.in;
  }
}

Image Gradient() {
  Image image(5, 3);
  // Byte i holds i * 13 cut to eight bits, so the 60 bytes wrap (byte 20 holds 260 - 256 = 4) and
  // put both low and high values in colour and alpha positions.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 13);
  return image;
}

TEST(ApplyTable, MapsColoursAndKeepsAlpha) {
  const ChannelTable table = BrightnessContrastTable(30, 20);
  const Image before = Gradient();
  Image after = before;
  ApplyTable(after, table);
  // Byte 3 of each four-byte pixel is alpha, so it must come through untouched while every other
  // byte goes through the table.
  for (std::size_t i = 0; i < before.pixels.size(); ++i)
    EXPECT_EQ(after.pixels[i], i % 4 == 3 ? before.pixels[i] : table[before.pixels[i]]) << i;
}

TEST(ApplyTable, RowRangeWritesOnlyItsRows) {
  const ChannelTable table = BrightnessContrastTable(-50, 0);
  const Image source = Gradient();
  Image target(5, 3);
  // Rows 1 to 2 means row 1 alone. A row is 5 pixels of 4 bytes, hence the 20-byte slices, and
  // rows 0 and 2 of the freshly built target are expected to stay all zero.
  ApplyTableRows(source, target, table, 1, 2);
  Image whole = source;
  ApplyTable(whole, table);
  for (int y = 0; y < 3; ++y) {
    const bool inRange = y == 1;
    EXPECT_EQ(std::vector<std::uint8_t>(target.row(y), target.row(y) + 20),
              inRange ? std::vector<std::uint8_t>(whole.row(y), whole.row(y) + 20) : std::vector<std::uint8_t>(20, 0))
        << y;
  }
}

TEST(ApplyTable, RefusesRowsOutsideThePictureAndOtherSizes) {
  const ChannelTable table = BrightnessContrastTable(0, 0);
  const Image source = Gradient();
  Image target(5, 3), other(4, 3);
  // A negative first row, a last row past the 3 rows, a first row after the last and a target
  // narrower than the source must each be refused.
  EXPECT_THROW(ApplyTableRows(source, target, table, -1, 2), ImageError);
  EXPECT_THROW(ApplyTableRows(source, target, table, 0, 4), ImageError);
  EXPECT_THROW(ApplyTableRows(source, target, table, 2, 1), ImageError);
  EXPECT_THROW(ApplyTableRows(source, other, table, 0, 3), ImageError);
}

}  // namespace
