/*
 * Checks IniFile, which parses text into sections and keys, answers lookups by name, edits values
 * and writes the result back as text or to a file. Parse and Load fill the same model that Value,
 * Sections and Keys read and that SetValue and RemoveSection change; ToText and Save write it out.
 * The tests fix three behaviours: names match without regard to case or surrounding blanks, lines
 * nobody changed come back with their text kept, and edits that would break a line are refused.
 */
#include "core/settings/ini_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using trelvo::IniFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A file as another program or an older edition may have written it.
const char* const kStyleFile =
    "\xEF\xBB\xBF; text styles\r\n"
    "[Fonts]\r\n"
    "Title Face = Georgia \r\n"
    "title size=18\r\n"
    "Quoted=\"  two words  \"\r\n"
    "\r\n"
    "[Colors]\n"
    "Link=16711680\n"
    "not a key line\n";

}  // namespace

// Unquoted values lose their trailing blank, so "Title Face = Georgia " reads as Georgia. A quoted
// value loses only its quotes and keeps the blanks inside them. A key that sits in another
// section, or a section the file lacks, gives nullopt.
TEST(IniFile, ReadsNamesWithoutRegardToCaseOrBlanks) {
  const IniFile ini = IniFile::Parse(kStyleFile);
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"Fonts", "Title Face", "Georgia"},
      {"fonts", "TITLE FACE", "Georgia"},
      {" Fonts ", "Title Size", "18"},
      {"Fonts", "Quoted", "  two words  "},
      {"Colors", "link", "16711680"},
      {"Colors", "Title Face", std::nullopt},
      {"Missing", "Link", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.Value(c.section, c.key), c.expected) << c.section << "/" << c.key;
  // The three-argument Value returns its last argument when the key is absent.
  EXPECT_EQ(ini.Value("Fonts", "Missing", "fallback"), "fallback");
  // Sections and keys come back in file order and spelled as in the file, whatever spelling the
  // lookup used.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Fonts", "Colors"}));
  EXPECT_EQ(ini.Keys("FONTS"), (std::vector<std::string>{"Title Face", "title size", "Quoted"}));
}

TEST(IniFile, WritingKeepsWhatItDidNotChange) {
  IniFile ini = IniFile::Parse(kStyleFile);
  ASSERT_TRUE(ini.SetValue("fonts", "TITLE SIZE", "20"));  // replaced in place, under its new spelling
  ASSERT_TRUE(ini.SetValue("Fonts", "Body Face", "Arial"));  // after the last key, before the blank line
  ASSERT_TRUE(ini.SetValue("Path", "MostResentFolder", "/home/me/Pictures"));  // a new section at the end
  // Lines that were not changed keep their text. The lines that ended in a bare LF are written
  // with CRLF. The bytes in front of the comment line are not written back.
  EXPECT_EQ(ini.ToText(),
            "; text styles\r\n"
            "[Fonts]\r\n"
            "Title Face = Georgia \r\n"
            "TITLE SIZE=20\r\n"
            "Quoted=\"  two words  \"\r\n"
            "Body Face=Arial\r\n"
            "\r\n"
            "[Colors]\r\n"
            "Link=16711680\r\n"
            "not a key line\r\n"
            "[Path]\r\n"
            "MostResentFolder=/home/me/Pictures\r\n");

  // The section name given here matches the file's spelling only when case is ignored; the other
  // sections and their keys stay readable.
  ini.RemoveSection("colors");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Fonts", "Path"}));
  EXPECT_EQ(ini.Value("Path", "MostResentFolder"), "/home/me/Pictures");
}

TEST(IniFile, RefusesTextThatWouldBreakItsLine) {
  IniFile ini;
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"Path", "Folder", "/home/me/odd\nname"},  // folder names may hold line breaks
      {"Path", "Folder\r", "x"},
      {"Pa]th", "Folder", "x"},
      {"Path", "Fol=der", "x"},
      {"", "Folder", "x"},
      {"Path", " ", "x"},
  };
  // Each refused call leaves the model untouched, so after all of them ToText is still empty.
  for (const auto& c : refused) EXPECT_FALSE(ini.SetValue(c.section, c.key, c.value)) << c.section << c.key;
  EXPECT_EQ(ini.ToText(), "");
}

TEST(IniFile, LoadAndSave) {
  TempDir tmp;
  // Loading a file that does not exist yields an empty model instead of failing.
  EXPECT_TRUE(IniFile::Load(tmp / "missing.ini").Sections().empty());

  IniFile ini;
  ASSERT_TRUE(ini.SetValue("Path", "MostResentFolder", "/srv/photos & more/Ä"));
  ini.Save(tmp / "IodSett.ini");
  EXPECT_EQ(ReadFile(tmp / "IodSett.ini"), "[Path]\r\nMostResentFolder=/srv/photos & more/Ä\r\n");
  EXPECT_EQ(IniFile::Load(tmp / "IodSett.ini").Value("path", "mostresentfolder"), "/srv/photos & more/Ä");

  WriteFile(tmp / "IodSett.ini", "[Path]\nMostResentFolder=/old\n");
  EXPECT_EQ(IniFile::Load(tmp / "IodSett.ini").Value("Path", "MostResentFolder"), "/old");
  // Saving into a folder that does not exist throws std::runtime_error.
  EXPECT_THROW(ini.Save(tmp / "no such folder" / "IodSett.ini"), std::runtime_error);
}
