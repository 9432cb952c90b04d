// The ten text styles of the site document: the tag text of one font, both
// ways, and the "/template/style/font" elements of a real document file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/design/fonts.h"
#include "core/design/project_fonts.h"
#include "core/document/project.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One read/write case: the tag text, the font it reads as, and the alignment code. The cases pair
// left with 0, center with 1 and right with 2.
struct TextCase {
  const char* text;
  TMyFont font;
  int align;
};

// Texts that read as the font and alignment given and are written back the same.
const std::vector<TextCase> kRoundTrips = {
    {R"(<b><p align="center"><font size="14" color="#FF0000" face="Verdana">)", {"Verdana", 14, 0x0000FF, true, false}, 1},
    {R"(<b><p align="center"><font size="12" color="#FFFFFF" face="Arial">)", {"Arial", 12, 0xFFFFFF, true, false}, 1},
    {R"(<b><i><p align="right"><font size="9" color="#12AB3C" face="Times New Roman">)",
     {"Times New Roman", 9, 0x3CAB12, true, true}, 2},
    {R"(<i><p align="left"><font size="11" color="#C9D6E3" face="Arial">)", {"Arial", 11, 0xE3D6C9, false, true}, 0},
    {R"(<p align="left"><font size="0" color="#000000" face="">)", {}, 0},
};

// Each text is read into values that no case expects, so the equality checks show that reading
// overwrites every field. Writing the result back must give the same string. The colour is stored
// with its bytes reversed from the tag text: #12AB3C reads as 0x3CAB12, and an all-empty font
// writes size 0, color #000000 and an empty face.
TEST(FontDocText, RoundTripsByteForByte) {
  for (const TextCase& c : kRoundTrips) {
    SCOPED_TRACE(c.text);
    TMyFont font{"stale", 99, 1, true, true};
    // 7 is no alignment code any case expects, so a correct result proves the reader wrote it.
    int align = 7;
    ASSERT_TRUE(FontFromDocText(c.text, font, align));
    EXPECT_EQ(font, c.font);
    EXPECT_EQ(align, c.align);
    // In these cases the writer emits the tags as bold, italic, paragraph, font, and always gives
    // the size, color and face attributes.
    EXPECT_EQ(FontToDocText(font, align), c.text);
  }
}

// Only a tag named exactly p counts, and only the first such tag. Its align must be right, center
// or left, and it must be the last attribute. An attribute after align, an unknown value, no p tag
// or a tag left open all give 0, while an attribute before align does not matter.
TEST(FontDocText, ParagraphTagCases) {
  struct Case {
    const char* text;
    int align;
  };
  const Case cases[] = {
      {R"(<p align="right"><font size="1">)", 2},
      {R"(<p align="center"><font size="1">)", 1},
      {R"(<p align="left"><font size="1">)", 0},
      {R"(<p align="center" class="x"><font size="1">)", 0},  // another attribute after align
      {R"(<p class="x" align="right"><font size="1">)", 2},
      {R"(<font size="1">)", 0},                              // no paragraph tag
      {R"(<pre align="right"><font size="1">)", 0},           // not a paragraph tag
      {R"(<p align="justify"><font size="1">)", 0},
      {R"(<p align="right")", 0},                             // never closed
      {R"(<b><p align="right"><p align="center">)", 2},       // the first one counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TMyFont font;
    // -1 is not a valid code, so a 0 result proves the reader set it.
    int align = -1;
    ASSERT_TRUE(FontFromDocText(c.text, font, align));
    EXPECT_EQ(align, c.align);
  }
  // Writing: a code other than 0, 1 and 2 gets no paragraph tag.
  EXPECT_EQ(FontToDocText({"A", 1, 0, false, false}, 5), R"(<font size="1" color="#000000" face="A">)");
}

// A partial tag sets the fields it finds and resets the rest to empty values. A non-hexadecimal
// colour and an empty size read as 0 without failing. Only the first font tag is read, and with no
// p tag the alignment falls to 0.
TEST(FontDocText, LooseTagsReadAsFarAsTheyGo) {
  struct Case {
    const char* text;
    TMyFont font;
  };
  const Case cases[] = {
      {"", {}},
      {"<b>", {"", 0, 0, true, false}},
      {R"(<font face="Arial" color="#GG0000" size="">)", {"Arial", 0, 0, false, false}},  // not hexadecimal
      {R"(<font color="#0000FF">)", {"", 0, 0xFF0000, false, false}},
      {R"(<i><font size="8"><font face="Other">)", {"", 8, 0, false, true}},  // the first font tag only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TMyFont font{"stale", 99, 1, true, true};
    int align = 3;
    ASSERT_TRUE(FontFromDocText(c.text, font, align));
    EXPECT_EQ(font, c.font);
    // No case has a p tag, so the alignment goes from 3 to 0.
    EXPECT_EQ(align, 0);
  }
  // A size that is present but not a number makes the read fail, and then neither the font nor the
  // alignment is changed.
  TMyFont kept{"Kept", 5, 5, false, false};
  int align = 2;
  EXPECT_FALSE(FontFromDocText(R"(<font size="big" face="X">)", kept, align));
  EXPECT_EQ(kept, (TMyFont{"Kept", 5, 5, false, false}));
  EXPECT_EQ(align, 2);
}

// A site document whose style block lists every element; `subtitle` can be
// left out and the footer can stand without a CDATA section.
std::string Site(const std::string& subtitle, const std::string& footer) {
  // The ten style elements come in this order: title, desc 1, desc 2, the footer text, the normal
  // and active mainmenu, the normal and active submenu, content, and the subtitle text last. An
  // empty argument leaves just indentation in its place.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template id=\"1001\" version=\"2\">\n"
         "    <style>\n        <font>\n"
         "            <title><![CDATA[<b><p align=\"left\"><font size=\"28\" color=\"#FFFFFF\" face=\"Georgia\">]]></title>\n"
         "            <desc id=\"1\"><![CDATA[<i><p align=\"left\"><font size=\"14\" color=\"#F6D58E\" face=\"Arial\">]]></desc>\n"
         "            <desc id=\"2\"><![CDATA[<p align=\"right\"><font size=\"11\" color=\"#C9D6E3\" face=\"Arial\">]]></desc>\n"
         "            " + footer + "\n"
         "            <mainmenu state=\"normal\"><![CDATA[<b><p align=\"center\"><font size=\"14\" color=\"#E8EEF5\" face=\"Arial\">]]></mainmenu>\n"
         "            <mainmenu state=\"active\"><![CDATA[<b><p align=\"center\"><font size=\"14\" color=\"#0E2238\" face=\"Arial\">]]></mainmenu>\n"
         "            <submenu state=\"normal\"><![CDATA[<p align=\"left\"><font size=\"13\" color=\"#DCE5EE\" face=\"Arial\">]]></submenu>\n"
         "            <submenu state=\"active\"><![CDATA[<b><p align=\"left\"><font size=\"13\" color=\"#FFFFFF\" face=\"Arial\">]]></submenu>\n"
         "            <content id=\"1\"><![CDATA[<p align=\"left\"><font size=\"12\" color=\"#24313F\" face=\"Arial\">]]></content>\n"
         "            " + subtitle + "\n"
         "        </font>\n    </style>\n</template>\n";
}

// The footer is desc id 3, bold italic, centred, in Verdana 10.
const std::string kFooter =
    R"(<desc id="3"><![CDATA[<b><i><p align="center"><font size="10" color="#808080" face="Verdana">]]></desc>)";
const std::string kSubtitle =
    R"(<subtitle><![CDATA[<b><p align="right"><font size="20" color="#0E2238" face="Georgia">]]></subtitle>)";

// Open writes the text to a temporary index.xml, points the project at it and returns what Load
// returns. The WriteFonts hook is set before loading, and it is what puts ProjectFonts back into
// the document when these tests call Save.
struct DocumentFixture : ::testing::Test {
  TempDir dir;
  TProject project;
  bool Open(const std::string& text) {
    WriteFile(dir / "index.xml", text);
    project.DocPath = dir / "index.xml";
    project.Hooks.WriteFonts = [this] { WriteProjectFonts(project); };
    return project.Load();
  }
};

// Reading fills the document slots: title in 6, desc 2 in 8, footer in 9 and subtitle in 15. Slot
// 1 is not among them, so its value set beforehand must survive.
TEST_F(DocumentFixture, ReadsEveryGroupAndWritesTheDocumentBackUnchanged) {
  const std::string text = Site(kSubtitle, kFooter);
  ASSERT_TRUE(Open(text));
  project.ProjectFonts.Fonts[1] = {"Kept", 3, 3, true, true};
  ReadProjectFonts(project);
  const TFontSettings& fonts = project.ProjectFonts;
  EXPECT_EQ(fonts.Fonts[6], (TMyFont{"Georgia", 28, 0xFFFFFF, true, false}));
  EXPECT_EQ(fonts.Fonts[8], (TMyFont{"Arial", 11, 0xE3D6C9, false, false}));
  EXPECT_EQ(fonts.Fonts[9], (TMyFont{"Verdana", 10, 0x808080, true, true}));
  // The tag's #0E2238 reads as 0x38220E, the same byte reversal as for the other colours.
  EXPECT_EQ(fonts.Fonts[15], (TMyFont{"Georgia", 20, 0x38220E, true, false}));
  EXPECT_EQ(fonts.Fonts[1], (TMyFont{"Kept", 3, 3, true, true}));
  // Title, desc 1, desc 2, main normal, main active, sub normal, sub active,
  // content, sub title, footer.
  EXPECT_EQ(fonts.Align, (std::array<int, 10>{0, 0, 2, 1, 1, 0, 0, 0, 2, 1}));
  // Writing back the values just read must reproduce the file byte for byte, CDATA sections and
  // indentation included.
  project.Save(false);
  EXPECT_EQ(ReadFile(dir / "index.xml"), text);
}

// A missing element, or one without a CDATA section, reads as an empty font. On writing it is
// skipped, so no subtitle element is created and the bare footer stays bare.
TEST_F(DocumentFixture, WritesTheSetIntoTheElementsThatHaveText) {
  // No subtitle element, a footer without a CDATA section.
  const std::string bareFooter = R"(<desc id="3"/>)";
  ASSERT_TRUE(Open(Site("", bareFooter)));
  ReadProjectFonts(project);
  EXPECT_EQ(project.ProjectFonts.Fonts[15], TMyFont());
  EXPECT_EQ(project.ProjectFonts.Fonts[9], TMyFont());
  // Every document slot gets the same font with code 1 (center), so each CDATA section in the
  // saved file should hold the same tag text.
  for (int slot = 6; slot < 16; ++slot) project.ProjectFonts.Fonts[slot] = {"Verdana", 14, 0x0000FF, true, false};
  project.ProjectFonts.Align.fill(1);
  project.Save(false);

  const std::string verdana = R"(<![CDATA[<b><p align="center"><font size="14" color="#FF0000" face="Verdana">]]>)";
  const std::string saved = ReadFile(dir / "index.xml");
  std::string expected = Site("", bareFooter);
  // Builds the expected file by replacing each CDATA section of the original, from its start
  // through the closing ]]>, with the written tag text.
  for (std::size_t at = expected.find("<![CDATA["); at != std::string::npos; at = expected.find("<![CDATA[", at + 1))
    expected.replace(at, expected.find("]]>", at) + 3 - at, verdana);
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved.find("subtitle"), std::string::npos);
}

// The size 1x in desc 2 stops the reading. Slots read before it, 6 and 7, are set. Slot 8 compares
// equal to a default font, and the subtitle slot 15, which comes later, keeps its earlier value.
TEST_F(DocumentFixture, ASizeThatIsNotANumberEndsTheReading) {
  std::string text = Site(kSubtitle, kFooter);
  text.replace(text.find("size=\"11\""), 9, "size=\"1x\"");  // desc 2
  ASSERT_TRUE(Open(text));
  project.ProjectFonts.Fonts[15] = {"Before", 1, 1, false, false};
  ReadProjectFonts(project);
  EXPECT_EQ(project.ProjectFonts.Fonts[6].Face, "Georgia");
  EXPECT_EQ(project.ProjectFonts.Fonts[7].Face, "Arial");
  EXPECT_EQ(project.ProjectFonts.Fonts[8], TMyFont());
  EXPECT_EQ(project.ProjectFonts.Fonts[15].Face, "Before");
}

// The dialog copy replaces every slot except 1 through 5, the settings file slots. It takes the
// UseDef, Displ and ApplyNew flags and the whole alignment array as they are.
TEST(FontSettings, SetFromDialogKeepsTheSettingsFileSlots) {
  TFontSettings target;
  for (int slot = 0; slot < 16; ++slot) target.Fonts[slot] = {"Old" + std::to_string(slot), slot, 0, false, false};
  TFontSettings dialog;
  for (int slot = 0; slot < 16; ++slot) dialog.Fonts[slot] = {"New" + std::to_string(slot), slot, 1, true, true};
  dialog.UseDef = dialog.Displ = dialog.ApplyNew = true;
  dialog.Align.fill(2);
  target.SetFromDialog(dialog);
  for (int slot = 0; slot < 16; ++slot)
    EXPECT_EQ(target.Fonts[slot].Face, (slot >= 1 && slot <= 5 ? "Old" : "New") + std::to_string(slot));
  EXPECT_TRUE(target.UseDef && target.Displ && target.ApplyNew);
  EXPECT_EQ(target.Align, dialog.Align);
}

}  // namespace
