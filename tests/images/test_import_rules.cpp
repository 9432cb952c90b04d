/*
 * Checks the image import rules: how an imported file gets its destination name under the work
 * folder's zqcontent folder, how a free numbered name is found next to a taken one, how best-fit
 * sizes are scaled, which file types the resizer offers and how a file matches a mask, and which
 * import action each extension gets. Each test feeds literal inputs to these functions and
 * compares the results. The table-driven tests stream the failing file name into the assertion.
 */
#include "core/images/import_rules.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The stem loses its last four characters, counted as characters and not as UTF-8 bytes:
// "photo.jpeg" keeps "photo.", "日本語.日本語" keeps "日本語", and "ab" or ".png" are left with an empty
// stem. Only png and swf keep their own type, in lower case; every other extension in the table
// becomes jpg.
TEST(DestinationName, CutsFourCharactersAndTakesTheExtensionByType) {
  const fs::path work = "/projects/site";
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"/pictures/photo.gif", "photo.jpg"},  {"/pictures/photo.bmp", "photo.jpg"},
      {"/pictures/photo.jpg", "photo.jpg"},  {"/pictures/Logo.PNG", "Logo.png"},
      {"/movies/intro.SwF", "intro.swf"},    {"/pictures/photo.jpeg", "photo..jpg"},
      {"/pictures/cat.webp", "cat.jpg"},    {"/phone/IMG_0042.HEIC", "IMG_0042.jpg"},    {"/pictures/a.b.png", "a.b.png"},
      {"/pictures/ab", ".jpg"},              {"/pictures/.png", ".jpg"},
      {"/pictures/фото.gif", "фото.jpg"},    {"/pictures/日本語.日本語", "日本語.jpg"},
  };
  for (const auto& c : cases) {
    // u8path reads the UTF-8 literals as UTF-8, so the Cyrillic and Japanese names compare equal.
    // Each case expects the name directly under work/zqcontent.
    EXPECT_EQ(DestinationName(work, fs::u8path(c.file), false), work / "zqcontent" / fs::u8path(c.name)) << c.file;
  }
}

// With the legacy-template flag set, both functions return an empty path, whatever the file and
// the png flag.
TEST(DestinationName, EmptyForLegacyTemplate) {
  EXPECT_TRUE(DestinationName("/projects/site", "/pictures/photo.gif", true).empty());
  EXPECT_TRUE(ImportDestination("/projects/site", "/pictures/photo.webp", true, true).empty());
}

// The last argument picks png over jpg for a picture the import writes as png, so the same webp
// lands as cat.png or cat.jpg.
TEST(ImportDestination, PngOnlyForPicturesWrittenAsPng) {
  EXPECT_EQ(ImportDestination("/w", "/p/cat.webp", false, true), fs::path("/w/zqcontent/cat.png"));
  EXPECT_EQ(ImportDestination("/w", "/p/cat.webp", false, false), fs::path("/w/zqcontent/cat.jpg"));
}

TEST(UniqueName, TakesTheFirstFreeNumber) {
  TempDir dir;
  const fs::path taken = dir / "photo.jpg";
  WriteFile(taken, "x");
  // The argument is the taken path itself. The first free suffix counts from 1 and goes between
  // the stem and the extension.
  EXPECT_EQ(UniqueName(taken), dir / "photo_1.jpg");
  WriteFile(dir / "photo_1.jpg", "x");
  EXPECT_EQ(UniqueName(taken), dir / "photo_2.jpg");
  // A gap is filled, and a dangling link counts as taken.
  WriteFile(dir / "photo_3.jpg", "x");
  fs::remove(dir / "photo_1.jpg");
  fs::create_symlink(dir / "nowhere", dir / "photo_1.jpg");
  // photo_1 is now a dangling link and photo_3 exists, so the search returns 2, the lowest free
  // number, not one past the highest.
  EXPECT_EQ(UniqueName(taken), dir / "photo_2.jpg");
  WriteFile(dir / "photo_2.jpg", "x");
  // 1, 2 and 3 are all taken, so the answer is 4.
  EXPECT_EQ(UniqueName(taken), dir / "photo_4.jpg");
}

TEST(AutoScale, KeepsTheBestFitProportions) {
  // Height = width * sourceHeight / sourceWidth: 200 * 100 / 400 = 50. Width goes the other way:
  // 50 * 400 / 100 = 200.
  EXPECT_EQ(AutoScaleHeight(200, 400, 100), 50);
  EXPECT_EQ(AutoScaleWidth(50, 400, 100), 200);
  EXPECT_EQ(AutoScaleHeight(100, 300, 200), 66);  // rounds towards zero
  // 1 * 2000 / 3 = 666.67, truncated to 666.
  EXPECT_EQ(AutoScaleWidth(1, 2000, 3), 666);
  // A zero source dimension, or a product beyond int range (2,000,000,000 * 2), gives no size
  // instead of a value.
  EXPECT_EQ(AutoScaleHeight(200, 0, 100), std::nullopt);
  EXPECT_EQ(AutoScaleWidth(200, 400, 0), std::nullopt);
  EXPECT_EQ(AutoScaleHeight(2'000'000'000, 1, 2), std::nullopt);
  // A best-fit size needs both dimensions non-zero.
  EXPECT_FALSE(HasBestFitSize(0, 0));
  EXPECT_FALSE(HasBestFitSize(200, 0));
  EXPECT_TRUE(HasBestFitSize(200, 100));
}

TEST(ResizerFileTypes, OriginalTypesFirstThenThePhotoTypes) {
  std::vector<std::string> names, masks;
  for (const ImageFileType& type : ResizerFileTypes(true)) names.push_back(type.name), masks.push_back(type.mask);
  EXPECT_EQ(names, (std::vector<std::string>{"Supported Image Formats", "JPG files", "BMP files", "GIF files",
                                             "SWF files", "PNG files", "JPEG files", "WebP files", "HEIC files",
                                             "AVIF files"}));
  // The combined first mask omits swf even when swf is offered, and lists heif without an entry of
  // its own.
  EXPECT_EQ(masks[0], "*.bmp;*.jpg;*.gif;*.png;*.jpeg;*.webp;*.heic;*.heif;*.avif");
  EXPECT_EQ(masks[4], "*.swf");

  const auto withoutSwf = ResizerFileTypes(false);
  // Without swf, exactly the SWF entry drops out, and the PNG entry moves up into its slot.
  ASSERT_EQ(withoutSwf.size(), names.size() - 1);
  EXPECT_EQ(withoutSwf[4].name, "PNG files");
  EXPECT_EQ(withoutSwf[4].mask, "*.png");
}

TEST(MatchesFileMask, LowerCaseExtensionAmongTheEntries) {
  const std::string supported = ResizerFileTypes(true)[0].mask;
  const struct {
    const char* file;
    std::string mask;
    bool matches;
  } cases[] = {
      {"a.jpg", supported, true},     {"A.JPG", supported, true},      {"b.HeIf", supported, true},
      {"c.swf", supported, false},    {"c.swf", "*.swf", true},        {"d.jp", supported, false},
      {"noext", supported, false},    {"e.png", "*.gif", false},       {"f.tar.gif", "*.bmp; *.gif", true},
      {"g.pngx", supported, false},
  };
  // Only the text after the last dot counts, compared without regard to case and as a whole
  // extension, so "d.jp" and "g.pngx" fail. Spaces after a ';' in the mask are tolerated.
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.file, c.mask), c.matches) << c.file << " in " << c.mask;
}

TEST(ChooseImportAction, ByExtensionAndBestFit) {
  using enum ImportAction;
  const struct {
    const char* file;
    ImportAction atOwnSize, atBestFit;
  } cases[] = {
      {"a.jpg", Copy, ConvertToJpeg},          {"a.JPG", Copy, ConvertToJpeg},
      {"a.jpeg", ConvertToJpeg, ConvertToJpeg}, {"a.gif", ConvertToJpeg, ConvertToJpeg},
      {"a.Bmp", ConvertToJpeg, ConvertToJpeg},  {"a.png", Copy, Copy},
      {"a.swf", Copy, Copy},                    {"a.webp", ConvertPhoto, ConvertPhoto},
      {"a.HEIC", ConvertPhoto, ConvertPhoto},   {"a.heif", ConvertPhoto, ConvertPhoto},
      {"a.avif", ConvertPhoto, ConvertPhoto},   {"a.txt", None, None},
      {"jpg", None, None},
  };
  for (const auto& c : cases) {
    // jpg is copied at its own size but re-encoded when best fit applies. jpeg, gif and bmp always
    // become jpeg, and png and swf are always copied. A name without a dot, such as "jpg", gets
    // None.
    EXPECT_EQ(ChooseImportAction(c.file, false), c.atOwnSize) << c.file;
    EXPECT_EQ(ChooseImportAction(c.file, true), c.atBestFit) << c.file;
  }
  // Only ConvertPhoto with the png flag set writes png, which matches the cat.png destination
  // above.
  EXPECT_TRUE(ConvertsToPng(ConvertPhoto, true));
  EXPECT_FALSE(ConvertsToPng(ConvertPhoto, false));
  EXPECT_FALSE(ConvertsToPng(ConvertToJpeg, true));
}

}  // namespace
