// The picture codecs on the sample files of tests/data/images (see
// make_fixtures.sh there for what each one holds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/images/codecs.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::TempDir;

namespace {

// Built from the TRELVO_SOURCE_DIR macro, so the samples are found in the source tree whatever the
// working directory of the test run.
const std::filesystem::path kData = std::filesystem::path(TRELVO_SOURCE_DIR) / "tests/data/images";

// Returns the whole sample file as raw bytes for the in-memory decoders.
std::string Sample(const std::string& name) { return testsupport::ReadFile(kData / name); }

struct Rgba {
  int r, g, b, a;
};

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBrown{200, 100, 50, 255};
const Rgba kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
constexpr int kAnyColour = -1;  // only the alpha of this pixel counts
const Rgba kClear{kAnyColour, kAnyColour, kAnyColour, 0};

// Pixels are four bytes, red, green, blue, alpha, so x is scaled by 4 within the row; Near checks
// x and y against the size before calling this.
Rgba Pixel(const Image& image, int x, int y) {
  const std::uint8_t* p = image.row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult Near(const Image& image, int x, int y, Rgba want, int tolerance) {
  if (x >= image.width || y >= image.height)
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") outside " << image.width << "x" << image.height;
  const Rgba got = Pixel(image, x, y);
  // Alpha is allowed at least 1 of difference even at tolerance 0, so the half-transparent 128 of
  // kPatternAlpha also passes at 127 or 129.
  bool ok = std::abs(got.a - want.a) <= std::max(tolerance, 1);
  // Colour is only compared when the expected pixel names one; kClear entries test alpha alone.
  if (want.r != kAnyColour)
    ok = ok && std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << got.r << "," << got.g << "," << got.b
                                       << "," << got.a << ", expected " << want.r << "," << want.g << ","
                                       << want.b << "," << want.a << " within " << tolerance;
}

struct PixelCheck {
  int x, y;
  Rgba colour;
};

// The four corners of the 8×6 pattern and of the 16×16 blocks.
const std::vector<PixelCheck> kPattern = {{0, 0, kRed}, {7, 0, kGreen}, {0, 5, kBlue}, {7, 5, kBrown}, {3, 2, kRed}};
// Same corners as kPattern, but the top right pixel is fully transparent and the bottom right one
// has alpha 128.
const std::vector<PixelCheck> kPatternAlpha = {
    {0, 0, kRed}, {7, 0, kClear}, {0, 5, kBlue}, {7, 5, {200, 100, 50, 128}}};
// One pixel in from each corner of the 16×16 samples.
const std::vector<PixelCheck> kBlocks = {{1, 1, kRed}, {14, 1, kGreen}, {1, 14, kBlue}, {14, 14, kBrown}};

struct DecodeCase {
  const char* file;
  ImageFormat format;
  int width, height;
  // Points to check in the decoded picture, each compared channel by channel within tolerance.
  std::vector<PixelCheck> pixels;
  int tolerance;
};

// Replaces each colour by its Rec. 709 grey, rounded half up: red becomes 0.2126 × 255 + 0.5 =
// 54.7, so 54, and green 182. Alpha-only entries are kept as they are.
std::vector<PixelCheck> Gray(const std::vector<PixelCheck>& checks) {
  std::vector<PixelCheck> out = checks;
  for (PixelCheck& c : out) {
    if (c.colour.r == kAnyColour) continue;
    // ImageMagick's grey of an sRGB colour: Rec. 709 luma.
    const int v = static_cast<int>(0.2126 * c.colour.r + 0.7152 * c.colour.g + 0.0722 * c.colour.b + 0.5);
    c.colour = {v, v, v, c.colour.a};
  }
  return out;
}

// One point per row of the 2×9 interlaced samples, grey 10, 30, … up to 170 at y = 8. Every row
// has its own value, so a row put in the wrong place by the interlace passes fails the check.
std::vector<PixelCheck> Rows() {
  std::vector<PixelCheck> out;
  for (int y = 0; y < 9; ++y) out.push_back({1, y, {20 * y + 10, 20 * y + 10, 20 * y + 10, 255}});
  return out;
}

std::vector<DecodeCase> DecodeCases() {
  const auto Jpeg = ImageFormat::Jpeg, Png = ImageFormat::Png, Gif = ImageFormat::Gif, Bmp = ImageFormat::Bmp;
  std::vector<PixelCheck> rle = kPattern;
  rle.push_back({2, 0, kClear});  // skipped by a delta escape
  rle.push_back({4, 0, kGreen});
  std::vector<PixelCheck> withTransparentGreen = kPattern;
  // Index 1 is the top right pixel, which the samples with a transparent colour store as fully
  // transparent.
  withTransparentGreen[1].colour = kClear;
  // Tolerance 0 requires exact pixels. The lossy formats and CMYK JPEG get 6 to 16, and the 16-bit
  // BMPs get 8 because their channels keep only five or six bits.
  return {
      {"baseline.jpg", Jpeg, 16, 16, kBlocks, 6},
      {"progressive.jpg", Jpeg, 16, 16, kBlocks, 6},
      {"gray.jpg", Jpeg, 16, 16, Gray(kBlocks), 6},
      {"cmyk.jpg", Jpeg, 16, 16, kBlocks, 8},
      {"rgb.png", Png, 8, 6, kPattern, 0},
      {"rgba.png", Png, 8, 6, kPatternAlpha, 0},
      {"rgb16.png", Png, 8, 6, kPattern, 0},
      {"gray.png", Png, 8, 6, Gray(kPattern), 1},
      {"gray_alpha.png", Png, 8, 6, Gray(kPatternAlpha), 1},
      {"interlaced.png", Png, 2, 9, Rows(), 0},
      {"palette_trns.png", Png, 8, 6, withTransparentGreen, 0},
      {"pattern.gif", Gif, 8, 6, kPattern, 0},
      {"interlaced.gif", Gif, 2, 9, Rows(), 0},
      {"transparent.gif", Gif, 8, 6, withTransparentGreen, 0},
      {"offset_frame.gif", Gif, 10, 8, {{0, 0, kClear}, {2, 1, kRed}, {5, 3, kRed}, {6, 1, kClear}, {9, 7, kClear}}, 0},
      {"bmp_1bit.bmp", Bmp, 8, 6, {{0, 0, kWhite}, {7, 0, kBlack}, {0, 5, kBlack}, {7, 5, kWhite}}, 0},
      {"bmp_4bit.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_8bit.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_os2.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_rle4.bmp", Bmp, 8, 6, rle, 0},
      {"bmp_rle8.bmp", Bmp, 8, 6, rle, 0},
      {"bmp_16bit_555.bmp", Bmp, 8, 6, kPattern, 8},
      {"bmp_16bit_565.bmp", Bmp, 8, 6, kPattern, 8},
      {"bmp_24bit.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_24bit_topdown.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_32bit.bmp", Bmp, 8, 6, kPattern, 0},
      {"bmp_32bit_v4_alpha.bmp", Bmp, 8, 6, kPatternAlpha, 0},
      {"bmp_32bit_v5_alpha.bmp", Bmp, 8, 6, kPatternAlpha, 0},
      {"lossless_alpha.webp", ImageFormat::WebP, 8, 6, kPatternAlpha, 0},
      {"lossy.webp", ImageFormat::WebP, 16, 16, kBlocks, 12},
      {"blocks.heic", ImageFormat::Heif, 16, 16, kBlocks, 16},
      {"blocks.avif", ImageFormat::Heif, 16, 16, kBlocks, 16},
  };
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// Each sample goes through format detection, a full decode and a header-only size read, and all
// three must agree on the stored format and size.
TEST_P(Decode, GivesTheStoredPixels) {
  const DecodeCase& c = GetParam();
  const std::string bytes = Sample(c.file);
  EXPECT_EQ(DetectImageFormat(bytes), c.format);
  const Image image = DecodeImage(bytes);
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);
  // Four bytes per pixel, packed with no row padding: an 8×6 picture needs 192 bytes.
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
  for (const PixelCheck& p : c.pixels) EXPECT_TRUE(Near(image, p.x, p.y, p.colour, c.tolerance));
  // Reads only the size from the file on disk; it must match the decoded dimensions.
  const ImageSize size = ReadImageSize(kData / c.file);
  EXPECT_EQ(size.width, c.width);
  EXPECT_EQ(size.height, c.height);
}

// Cut short anywhere (in the middle, or just the last bytes), every format is
// refused instead of being decoded in part.
TEST_P(Decode, RefusesTheFileCutShort) {
  // Three cut lengths are tried: half the file, the file less its last 3 bytes, and the first 20
  // bytes.
  const std::string bytes = Sample(GetParam().file);
  // offset_frame.gif's last bytes belong to its second frame, which is not read.
  const bool lastBytesRead = std::string(GetParam().file) != "offset_frame.gif";
  // For offset_frame.gif the second length is 30 bytes instead, because losing its unread tail
  // would not be an error.
  for (std::size_t keep : {bytes.size() / 2, lastBytesRead ? bytes.size() - 3 : 30, std::size_t{20}}) {
    SCOPED_TRACE(keep);
    EXPECT_THROW(DecodeImage(bytes.substr(0, keep)), ImageError);
  }
}

// Test names may hold only letters, digits and underscores, so "bmp_16bit_555.bmp" becomes
// "bmp_16bit_555_bmp".
INSTANTIATE_TEST_SUITE_P(Samples, Decode, ::testing::ValuesIn(DecodeCases()), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// ---- orientation and scaled decoding ----

TEST(DecodeJpeg, TurnsEveryExifOrientationUpright) {
  // The upright picture is 24×16 with three 8-pixel blocks per row in two rows, and the checked
  // points are the centres of those six blocks.
  const std::vector<PixelCheck> upright = {{4, 4, kRed},     {12, 4, kGreen},   {20, 4, kBlue},
                                           {4, 12, kYellow}, {12, 12, kMagenta}, {20, 12, kWhite}};
  // The files orient1.jpg to orient8.jpg store the same picture under each EXIF orientation. Every
  // one must decode, and report its size, as the same upright 24×16 picture.
  for (int n = 1; n <= 8; ++n) {
    const std::string file = "orient" + std::to_string(n) + ".jpg";
    SCOPED_TRACE(file);
    const Image image = DecodeImageFile(kData / file);
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 16);
    for (const PixelCheck& p : upright) EXPECT_TRUE(Near(image, p.x, p.y, p.colour, 8));
    const ImageSize size = ReadImageSize(kData / file);
    EXPECT_EQ(size.width, 24);
    EXPECT_EQ(size.height, 16);
  }
}

TEST(DecodeJpeg, ScalesDownWhileTheResultStaysAsLargeAsAskedUpright) {
  struct Case {
    const char* file;
    int minWidth, minHeight, width, height;
  };
  // large.jpg is 64×48; large_orient6.jpg is stored 64×32 and upright 32×64.
  const Case cases[] = {
      {"large.jpg", 0, 0, 64, 48},         {"large.jpg", 8, 6, 8, 6},
      {"large.jpg", 16, 12, 16, 12},       {"large.jpg", 17, 12, 32, 24},
      {"large.jpg", 0, 20, 32, 24},        {"large.jpg", 65, 0, 64, 48},
      {"large_orient6.jpg", 0, 0, 32, 64}, {"large_orient6.jpg", 8, 16, 8, 16},
      {"large_orient6.jpg", 9, 16, 16, 32}, {"large_orient6.jpg", 4, 17, 16, 32},
  };
  // The result is the smallest halving of the upright size that still meets both minimums. For
  // 64×48 asked for 17 wide, 16 is too narrow, so 32×24. A minimum above the full size (65) still
  // gives 64×48, with no enlarging. For large_orient6.jpg the minimums count against the upright
  // 32×64: a minimum width of 9 rules out 8×16 and gives 16×32.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.minWidth) + "x" + std::to_string(c.minHeight));
    const Image image = DecodeImage(Sample(c.file), c.minWidth, c.minHeight);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Still the same picture: red in the top left corner.
    EXPECT_TRUE(Near(image, 0, 0, kRed, 12));
  }
}

// Only the JPEG path scales while decoding, so a PNG comes back at its full 8×6 however small the
// minimum.
TEST(DecodeImage, OtherFormatsIgnoreTheMinimumSize) {
  const Image image = DecodeImage(Sample("rgb.png"), 2, 2);
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 6);
}

// ---- refused files ----

TEST(DecodeImage, RefusesPicturesAboveTheLimitFromTheirHeader) {
  struct Case {
    const char* file;
    const char* size;
  };
  // Each sample declares a size over the limit in its header. The expected message quotes that
  // size with a multiplication sign, and the refusal must come both from decoding and from reading
  // the size alone.
  const Case cases[] = {{"huge.jpg", "30000 \u00d7 30000"},
                        {"huge.png", "20000 \u00d7 20000"},
                        {"huge.gif", "65535 \u00d7 65535"},
                        {"huge.bmp", "20000 \u00d7 20000"},
                        {"huge.webp", "16384 \u00d7 16384"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = std::string("This picture is too large (") + c.size +
                                " pixels); pictures of up to 100 megapixels can be imported.";
    try {
      DecodeImageFile(kData / c.file);
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.what(), message);
    }
    try {
      ReadImageSize(kData / c.file);
      ADD_FAILURE() << "size read";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(DecodeImage, RefusesUnknownAndDamagedData) {
  // Empty data, plain text and a cut-off GIF signature must all be refused as unknown, rather than
  // handed to some decoder.
  for (const std::string& bytes : {std::string(), std::string("hello, world"), std::string("GIF8")}) {
    try {
      DecodeImage(bytes);
      ADD_FAILURE() << "decoded " << bytes;
    } catch (const ImageError& e) {
      EXPECT_STREQ(e.what(), "Unknown picture format.");
    }
  }
  // Each format's signature followed by noise.
  const char* magic[] = {"\xFF\xD8\xFF\xE0", "\x89PNG\r\n\x1A\n", "GIF89a", "BM", "RIFF\x40\0\0\0WEBPVP8 ",
                         "\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"};
  for (unsigned seed = 0; seed < 4; ++seed)
    for (const char* m : magic) {
      // Only the HEIF signature begins with a zero byte and holds more zeros, so it is built with
      // its explicit 24-byte length (4 + 8 + 4 + 8); the others are read up to their first zero
      // byte.
      const std::string prefix = m[0] == 0 ? std::string(m, 24) : std::string(m);
      // Four seeds times six signatures: each recognised header followed by 300 random bytes must
      // end in ImageError, whatever message it carries.
      EXPECT_THROW(DecodeImage(prefix + testsupport::RandomBytes(300, seed)), ImageError) << m;
    }
}

TEST(DecodeImage, RefusesABrokenChecksumOrAnRleRunOutsideThePicture) {
  std::string png = Sample("rgb.png");
  // Offset 6 from "IDAT" is the third byte of that chunk's data, since the chunk type itself takes
  // 4 bytes.
  png[png.find("IDAT") + 6] ^= 0x40;  // the data no longer matches its CRC
  EXPECT_THROW(DecodeImage(png), ImageError);

  // The first RLE8 run claims 9 pixels in a row of 8.
  std::string bmp = Sample("bmp_rle8.bmp");
  // Bytes 10 and 11 are the low half of the little-endian pixel-data offset in the BMP file
  // header, enough for this small sample. The first byte there is the run count of the first RLE8
  // run.
  const std::size_t pixels = static_cast<unsigned char>(bmp[10]) | static_cast<unsigned char>(bmp[11]) << 8;
  ASSERT_EQ(bmp[pixels], 4);
  bmp[pixels] = 9;
  EXPECT_THROW(DecodeImage(bmp), ImageError);
}

// A BMP file made of its headers (a 40-byte info header) and what follows
// them: masks or palette, then the pixel data at offBits.
std::string BmpFile(int width, int height, int bpp, std::uint32_t compression, const std::string& afterHeader,
                    std::size_t offBits, std::uint32_t colours = 0) {
  // BMP fields are little-endian; le32 writes the low 16 bits first, through le16.
  auto le16 = [](std::string& s, unsigned v) { s += char(v & 255); s += char(v >> 8 & 255); };
  auto le32 = [&](std::string& s, std::uint32_t v) { le16(s, v & 0xFFFF); le16(s, v >> 16); };
  std::string f = "BM";
  // The file size counts the 14-byte file header and the 40-byte info header, plus what follows.
  le32(f, static_cast<std::uint32_t>(54 + afterHeader.size()));
  le32(f, 0);
  le32(f, static_cast<std::uint32_t>(offBits));
  le32(f, 40);
  le32(f, static_cast<std::uint32_t>(width));
  // A positive height stores rows bottom-up, so the first row in the data is the bottom row of the
  // picture.
  le32(f, static_cast<std::uint32_t>(height));
  le16(f, 1);
  le16(f, static_cast<unsigned>(bpp));
  le32(f, compression);
  // Image size 0, 2835 pixels per metre on both axes, the number of palette colours used, and 0
  // important colours.
  for (std::uint32_t v : {0u, 2835u, 2835u, colours, 0u}) le32(f, v);
  return f + afterHeader;
}

// An 8 x 2 RLE8 picture (palette black, white) whose rows hold the given
// runs: each row's run of `count` pixels, then end of line / end of bitmap.
std::string Rle8File(int bottomRun, int topRun) {
  // Two four-byte palette entries, in the file's blue, green, red, reserved order.
  std::string data = std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  // An RLE8 run is a count then a palette index: the bottom row is filled with index 1, the top
  // row with index 0.
  data += char(bottomRun);
  data += char(1);
  data += std::string("\0\0", 2);  // end of line
  data += char(topRun);
  data += char(0);
  data += std::string("\0\1", 2);  // end of bitmap
  // Compression 1 is RLE8; the pixel data starts right after the 8-byte palette, and the palette
  // has 2 colours.
  return BmpFile(8, 2, 8, 1, data, 54 + 8, 2);
}

TEST(DecodeBmp, RefusesDataThatOverrunsThePictureOrItsHeaders) {
  // Each run exactly fills its row of 8: the picture reads.
  const Image fits = DecodeImage(Rle8File(8, 8));
  EXPECT_TRUE(Near(fits, 7, 1, kWhite, 0));
  EXPECT_TRUE(Near(fits, 7, 0, kBlack, 0));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      // One pixel more than the row: in the top row the pixel would land in
      // the next row of memory, in the bottom row (last in memory) past the
      // end of the picture.
      {"top row run of 9", Rle8File(8, 9)},
      {"bottom row run of 9", Rle8File(9, 8)},
      // Bit-field masks declared by the header but cut off by the end of the
      // file: 58 bytes hold only the red mask.
      {"bit-field masks missing", BmpFile(1, 1, 32, 3, std::string("\0\0\xFF\0", 4), 66)},
      {"bit-field masks missing, 16 bits", BmpFile(1, 1, 16, 3, std::string("\0\x7C\0\0", 4), 66)},
  };
  for (const Case& c : cases) EXPECT_THROW(DecodeImage(c.bytes), ImageError) << c.what;
  // 54 header bytes plus one 4-byte mask: the file ends before the other masks the header calls
  // for.
  EXPECT_EQ(cases[2].bytes.size(), 58u);
}

TEST(DecodeImageFile, RefusesAMissingFile) {
  TempDir dir;
  // A path that does not exist is reported as ImageError, both for a full decode and for a size
  // read.
  EXPECT_THROW(DecodeImageFile(dir / "none.png"), ImageError);
  EXPECT_THROW(ReadImageSize(dir / "none.png"), ImageError);
}

// ---- encoding ----

Image Quadrants(int size) {
  Image image(size, size);
  const Rgba colours[] = {kRed, kGreen, kBlue, kBrown};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Index 0 to 3 is the left or right half plus 2 for the lower half: red top left, green top
      // right, blue bottom left, brown bottom right.
      const Rgba c = colours[(x < size / 2 ? 0 : 1) + (y < size / 2 ? 0 : 2)];
      std::uint8_t* p = image.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(c.r); p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.b); p[3] = 255;
    }
  return image;
}

TEST(EncodeJpeg, ReadsBackCloseToTheOriginalAtEachQuality) {
  const Image original = Quadrants(32);
  // Quality 50 must give a smaller file than 100, and is allowed a per-channel error of 24 instead
  // of 4 at points well inside each quadrant.
  const std::string best = EncodeJpeg(original, 100), half = EncodeJpeg(original, 50);
  EXPECT_LT(half.size(), best.size());
  for (auto [bytes, tolerance] : {std::pair{best, 4}, std::pair{half, 24}}) {
    ASSERT_EQ(DetectImageFormat(bytes), ImageFormat::Jpeg);
    const Image back = DecodeImage(bytes);
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 32);
    EXPECT_TRUE(Near(back, 2, 2, kRed, tolerance));
    EXPECT_TRUE(Near(back, 29, 2, kGreen, tolerance));
    EXPECT_TRUE(Near(back, 2, 29, kBlue, tolerance));
    EXPECT_TRUE(Near(back, 29, 29, kBrown, tolerance));
  }
  // Out-of-range qualities are clamped.
  EXPECT_EQ(EncodeJpeg(original, 250), best);
  EXPECT_EQ(EncodeJpeg(original, -5), EncodeJpeg(original, 0));
}

TEST(EncodeJpeg, PutsTransparentPixelsOnWhite) {
  Image image = Quadrants(16);
  // Sets every alpha byte to 0; the JPEG, which has no alpha, must show white there instead of the
  // hidden colours.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0;
  const Image back = DecodeImage(EncodeJpeg(image, 90));
  EXPECT_TRUE(Near(back, 3, 3, kWhite, 3));
  EXPECT_TRUE(Near(back, 12, 12, kWhite, 3));
}

TEST(EncodePng, ReadsBackTheSamePixelsWithAlphaOnlyWhenNeeded) {
  Image image(13, 7);
  // Random bytes with seed 7 fill all four channels; the first pass then forces alpha to 255.
  const std::string noise = testsupport::RandomBytes(image.pixels.size(), 7);
  std::copy(noise.begin(), noise.end(), image.pixels.begin());
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
      image.pixels[i] = transparent ? static_cast<std::uint8_t>(noise[i]) : 255;
    // Byte 25 is the IHDR colour type: 8 signature bytes, 4 of chunk length, 4 of chunk type, 4
    // each for width and height, then 1 for bit depth.
    const std::string png = EncodePng(image);
    // IHDR's colour type: 2 for RGB, 6 for RGBA.
    EXPECT_EQ(png[25], transparent ? 6 : 2);
    const Image back = DecodeImage(png);
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    // Every byte is compared, colour and alpha alike, so the PNG round trip must be lossless.
    EXPECT_EQ(back.pixels, image.pixels);
  }
}

TEST(EncodeImage, RefusesAnEmptyPicture) {
  // A default Image has no pixels, and both encoders refuse it.
  EXPECT_THROW(EncodePng(Image()), ImageError);
  EXPECT_THROW(EncodeJpeg(Image(), 80), ImageError);
}

// ---- writing files ----

TEST(WriteImageFile, WritesAReadablePicture) {
  TempDir dir;
  WriteJpegFile(Quadrants(16), 90, dir / "a.jpg");
  WritePngFile(Quadrants(16), dir / "a.png");
  EXPECT_EQ(ReadImageSize(dir / "a.jpg").width, 16);
  EXPECT_EQ(DecodeImageFile(dir / "a.png").pixels, Quadrants(16).pixels);
  // Only the two pictures: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(WriteImageFile, LeavesNothingWhereItCannotWrite) {
  TempDir dir;
  EXPECT_THROW(WriteJpegFile(Quadrants(16), 90, dir / "missing" / "a.jpg"), ImageError);
  // The missing folder must not be created as a side effect of the failed write.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

  // A disk that fills up during the write: the old file stays as it was, and
  // the temporary file goes again.
  testsupport::WriteFile(dir / "a.jpg", "old");
  {
    // Within this scope writes beyond 100 bytes fail; a 64×64 picture at quality 100 does not fit,
    // so both writes must throw.
    testsupport::FileSizeLimit limit(100);
    EXPECT_THROW(WriteJpegFile(Quadrants(64), 100, dir / "a.jpg"), ImageError);
    EXPECT_THROW(WritePngFile(Quadrants(64), dir / "b.png"), ImageError);
  }
  // The failed write must leave the old contents of a.jpg in place, and create no b.png.
  EXPECT_EQ(testsupport::ReadFile(dir / "a.jpg"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
