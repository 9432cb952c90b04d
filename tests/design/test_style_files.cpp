// The ".sts" style files: written, listed, read back and deleted in a real
// styles folder, and style names that would leave that folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/design/fonts.h"
#include "core/design/style_files.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// Sorted paths relative to the root, so the comparison does not depend on the order of directory
// iteration.
std::vector<fs::path> FilesBelow(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  std::sort(files.begin(), files.end());
  return files;
}

// Gives each slot distinct values: for slot 9, the size is 8 + 9 = 17 and the colour is 0x010203 *
// 9 = 66051 * 9 = 594459; it is not bold since 9 is odd, and it is italic since 9 % 3 == 0.
TFontSettings Corporate() {
  TFontSettings fonts;
  for (int slot = 0; slot < TFontSettings::kSlotCount; ++slot)
    fonts.Fonts[slot] = {"Face " + std::to_string(slot), 8 + slot, 0x010203u * static_cast<unsigned>(slot),
                         slot % 2 == 0, slot % 3 == 0};
  fonts.ApplyNew = true;
  fonts.UseDef = false;
  fonts.Displ = true;
  // The alignments cycle through 0, 1 and 2.
  for (int k = 0; k < TFontSettings::kAlignCount; ++k) fonts.Align[k] = k % 3;
  return fonts;
}

TEST(StyleFiles, CorporateIsSavedListedReadAndDeleted) {
  TempDir dir;
  const TStyleFiles styles(dir / "styles");
  EXPECT_TRUE(styles.Names().empty());
  // Names creates the styles folder when it is missing.
  EXPECT_TRUE(fs::is_directory(dir / "styles"));  // created when listed

  const TFontSettings saved = Corporate();
  ASSERT_TRUE(styles.Save("Corporate", saved));
  const fs::path file = dir / "styles" / "Corporate.sts";
  ASSERT_TRUE(fs::exists(file));
  WriteFile(dir / "styles" / "notes.txt", "not a style");
  // Only ".sts" files are listed, by name without the extension.
  EXPECT_EQ(styles.Names(), std::vector<std::string>{"Corporate"});

  const std::string text = ReadFile(file);
  // Lines end in CRLF. The usedefault section holds slot 0, and footerfont holds slot 9 with the
  // colour worked out in Corporate.
  for (const char* line : {"[style]\r\napplynew=1\r\nusedefault=0\r\ndisplaybtn=1\r\n",
                           "[usedefault]\r\nface=Face 0\r\nsize=8\r\ncolor=0\r\nisbold=1\r\nisitalic=1\r\n",
                           "[footerfont]\r\nface=Face 9\r\nsize=17\r\ncolor=594459\r\nisbold=0\r\nisitalic=1\r\n",
                           "[alar]\r\nitem0=0\r\nitem1=1\r\nitem2=2\r\nitem3=0\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* section : {"[namefont]", "[desc1font]", "[desc2font]", "[mainnormalfont]", "[mainactivefont]",
                              "[subnormalfont]", "[subactivefont]", "[contentfont]", "[subtitlefont]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  // Slots 1 to 5 belong to the settings file only.
  EXPECT_EQ(text.find("Face 1\r"), std::string::npos);

  const TFontSettings loaded = styles.Load("Corporate");
  TFontSettings expected = saved;
  // The slots that are not saved load back as default fonts.
  for (int slot = 1; slot < TFontSettings::kFirstGroupSlot; ++slot) expected.Fonts[slot] = TMyFont();
  EXPECT_EQ(loaded, expected);

  ASSERT_TRUE(styles.Remove("Corporate"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(styles.Names().empty());
}

TEST(StyleFiles, MissingFilesAndKeysReadAsEmpty) {
  TempDir dir;
  const TStyleFiles styles(dir.path());
  // A missing file reads as default settings.
  EXPECT_EQ(styles.Load("Nothing"), TFontSettings());
  // LF endings are accepted. The unparseable size "big" and every absent key keep their defaults,
  // and the namefont section fills Fonts[6].
  WriteFile(dir / "Half.sts", "[style]\napplynew=1\n[namefont]\nface=Georgia\nsize=big\n[alar]\nitem3=2\n");
  TFontSettings expected;
  expected.ApplyNew = true;
  expected.Fonts[6].Face = "Georgia";
  expected.Align[3] = 2;
  EXPECT_EQ(styles.Load("Half"), expected);
}

TEST(StyleFiles, NamesThatWouldLeaveTheFolderAreRefused) {
  TempDir dir;
  const fs::path folder = dir / "data" / "styles";
  fs::create_directories(folder);
  WriteFile(dir / "data" / "x.sts", "[style]\napplynew=1\n");  // a file just outside
  const TStyleFiles styles(folder);
  // Each name tried here contains a separator, consists only of dots, or is empty, and every
  // member is expected to refuse it.
  for (const char* name : {"../x", "a/b", "/tmp/abs", "..", "...", "a\\b", "", "sub/../x"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TStyleFiles::IsUsableName(name));
    EXPECT_FALSE(styles.FileOf(name));
    EXPECT_FALSE(styles.Save(name, Corporate()));
    EXPECT_EQ(styles.Load(name), TFontSettings());
    EXPECT_FALSE(styles.Remove(name));
  }
  // Nothing was written, and the file just outside the folder is untouched.
  EXPECT_EQ(FilesBelow(dir.path()), std::vector<fs::path>{fs::path("data") / "x.sts"});
  // A leading dot, an inner dot and a single space are all allowed.
  for (const char* name : {"Corporate", "My style", ".hidden", "a.b", " "})
    EXPECT_TRUE(TStyleFiles::IsUsableName(name)) << name;
}

TEST(StyleFiles, RemoveFontStylesSetsArialTen) {
  TFontSettings fonts = Corporate();
  RemoveFontStyles(fonts);
  for (int slot = 0; slot < TFontSettings::kSlotCount; ++slot) {
    // Slots 1 to 5 keep their fonts, and every other slot becomes Arial 10 in colour 0, neither
    // bold nor italic.
    if (slot >= 1 && slot <= 5)
      EXPECT_EQ(fonts.Fonts[slot], Corporate().Fonts[slot]) << slot;
    else
      EXPECT_EQ(fonts.Fonts[slot], (TMyFont{"Arial", 10, 0, false, false})) << slot;
  }
  // The alignments and ApplyNew are left as they were.
  EXPECT_EQ(fonts.Align, Corporate().Align);
  EXPECT_TRUE(fonts.ApplyNew);
}

}  // namespace
