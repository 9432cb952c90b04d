#include "core/images/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace trelvo;

namespace {

Image Filled(int width, int height, std::array<std::uint8_t, 4> rgba) {
  Image image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = rgba[i % 4];
  return image;
}

Image Random(int width, int height, bool opaque, unsigned seed) {
  std::mt19937 gen(seed);
  Image image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = opaque && i % 4 == 3 ? 255 : static_cast<std::uint8_t>(gen() & 0xFF);
  return image;
}

// The definition, written out directly: every output pixel is the
// normalised sum over the whole source of Lanczos-3(dx) * Lanczos-3(dy), with
// pixel centres at half positions, the kernel stretched by the scale when
// shrinking, colours weighted by alpha.
double Lanczos3(double x) {
  if (x == 0) return 1;
  if (std::abs(x) >= 3) return 0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px * std::sin(px / 3) / (px / 3);
}

Image Reference(const Image& source, int width, int height) {
  const double scaleX = static_cast<double>(source.width) / width, scaleY = static_cast<double>(source.height) / height;
  const double stretchX = std::max(scaleX, 1.0), stretchY = std::max(scaleY, 1.0);
  Image out(width, height);
  for (int oy = 0; oy < height; ++oy) {
    for (int ox = 0; ox < width; ++ox) {
      const double cx = (ox + 0.5) * scaleX, cy = (oy + 0.5) * scaleY;
      double sum[4] = {}, total = 0;
      // Only pixels within the kernel's reach; the rest weigh 0.
      const int x0 = std::max(0, static_cast<int>(cx - 3 * stretchX) - 1);
      const int x1 = std::min(source.width, static_cast<int>(cx + 3 * stretchX) + 2);
      const int y0 = std::max(0, static_cast<int>(cy - 3 * stretchY) - 1);
      const int y1 = std::min(source.height, static_cast<int>(cy + 3 * stretchY) + 2);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const double w = Lanczos3((x + 0.5 - cx) / stretchX) * Lanczos3((y + 0.5 - cy) / stretchY);
          const std::uint8_t* p = source.row(y) + 4 * x;
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3] / 255.0;
          sum[3] += w * p[3];
          total += w;
        }
      }
      std::uint8_t* q = out.row(oy) + 4 * ox;
      const double alpha = sum[3] / total;
      for (int c = 0; c < 3; ++c)
        q[c] = alpha > 0 ? static_cast<std::uint8_t>(std::clamp(std::round(sum[c] / total * 255 / alpha), 0.0, 255.0)) : 0;
      q[3] = static_cast<std::uint8_t>(std::clamp(std::round(alpha), 0.0, 255.0));
    }
  }
  return out;
}

struct Sizes {
  int sourceWidth, sourceHeight, width, height;
};

// Down, up, mixed, and the degenerate sizes of one row, one column, one pixel.
const Sizes kSizes[] = {
    {64, 48, 32, 24}, {64, 48, 7, 5},  {10, 8, 37, 29}, {33, 17, 12, 40}, {1, 1, 5, 3},   {1, 1, 1, 1},
    {9, 1, 4, 1},     {1, 9, 1, 20},   {1, 9, 6, 2},    {20, 20, 1, 1},   {300, 2, 1, 7}, {640, 480, 321, 239},
};

TEST(ResizeLanczos, ConstantPictureStaysConstantAtExactSize) {
  const std::array<std::uint8_t, 4> colours[] = {{12, 200, 99, 255}, {255, 0, 255, 255}, {30, 140, 250, 77}, {0, 0, 0, 1}};
  for (const Sizes& s : kSizes) {
    for (const auto& colour : colours) {
      SCOPED_TRACE(testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " -> " << s.width << "x"
                                      << s.height << ", alpha " << int(colour[3]));
      const Image out = ResizeLanczos(Filled(s.sourceWidth, s.sourceHeight, colour), s.width, s.height);
      ASSERT_EQ(out.width, s.width);
      ASSERT_EQ(out.height, s.height);
      ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(s.width) * s.height * 4);
      EXPECT_EQ(out.pixels, Filled(s.width, s.height, colour).pixels);
    }
  }
}

TEST(ResizeLanczos, MatchesDirectTwoDimensionalFilter) {
  // Includes a picture large enough for the rows to be split over threads.
  const Sizes cases[] = {{24, 18, 12, 9}, {25, 19, 12, 9}, {30, 20, 11, 13}, {9, 7, 23, 15}, {320, 240, 160, 120}};
  for (const Sizes& s : cases) {
    for (bool opaque : {true, false}) {
      SCOPED_TRACE(testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " -> " << s.width << "x"
                                      << s.height << (opaque ? " opaque" : " with alpha"));
      const Image source = Random(s.sourceWidth, s.sourceHeight, opaque, 7 + s.width);
      const Image out = ResizeLanczos(source, s.width, s.height);
      const Image expected = Reference(source, s.width, s.height);
      int worst = 0;
      for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        // Opaque stays exactly opaque; the colour of an almost transparent
        // pixel carries no information and is not compared.
        if (i % 4 == 3 && opaque) ASSERT_EQ(out.pixels[i], 255);
        if (i % 4 != 3 && expected.pixels[i - i % 4 + 3] < 16) continue;
        worst = std::max(worst, std::abs(out.pixels[i] - expected.pixels[i]));
      }
      EXPECT_LE(worst, 1);
    }
  }
}

TEST(ResizeLanczos, TransparentPixelsDoNotDarkenTheirNeighbours) {
  // Left half opaque red, right half fully transparent black: filtering
  // without alpha weighting would mix black into the red near the edge.
  Image source(16, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) std::copy_n(std::array<std::uint8_t, 4>{220, 40, 10, 255}.data(), 4, source.row(y) + 4 * x);
  const Image out = ResizeLanczos(source, 7, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 7; ++x) {
      const std::uint8_t* p = out.row(y) + 4 * x;
      if (p[3] < 16) continue;
      EXPECT_NEAR(p[0], 220, 1) << x;
      EXPECT_NEAR(p[1], 40, 1) << x;
      EXPECT_NEAR(p[2], 10, 1) << x;
    }
  }
}

TEST(ResizeLanczos, RefusesEmptySourcesAndSizes) {
  const Image picture = Filled(4, 4, {1, 2, 3, 255});
  const struct {
    const Image& source;
    int width, height;
  } cases[] = {{picture, 0, 4}, {picture, 4, 0}, {picture, -3, 4}, {Image(), 4, 4}, {picture, 20000, 20000}};
  for (const auto& c : cases) EXPECT_THROW(ResizeLanczos(c.source, c.width, c.height), ImageError);
}

}  // namespace
