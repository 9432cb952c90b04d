// The colour elements and scrollbar colours of a site document, read from and
// written to real files, and the colour texts of the fields.
#include <gtest/gtest.h>

#include <string>

#include "core/common/helpers.h"
#include "core/design/site_colours.h"
#include "core/document/project.h"
#include "core/settings/ini_file.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Wraps a style block in a small site document with a main title, so each test varies only the
// style part.
std::string Site(const std::string& style) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="4711" version="2">
  <main><title><![CDATA[Site]]></title></main>
  <style>
)" + style + R"(
  </style>
</template>
)";
}

// Four colours: a normal one, the HTML page colour, one with an empty alpha, and a short value
// with a non-numeric alpha. Then the scrollbar attributes, scrolltrack before symbol.
const char* const kStyle = R"(    <layout>
      <color id="1" name="Menu Color" value="0x336699" alpha="70"/>
      <color id="HTMLBG" name="Page Color" value="0x000000" alpha="100"/>
      <color id="2" name="Background Color" value="0xabcdef" alpha=""/>
      <color id="3" name="Short" value="0x12" alpha="x"/>
    </layout>
    <scrollbar scrolltrack="0x112233" symbol="0xFFEEDD"/>)";

// Open writes and loads a document. Saved saves the open project and loads the written file into a
// fresh project, so checks see only what reached the disk.
class SiteColoursTest : public ::testing::Test {
 protected:
  TempDir work;
  TProject p;

  void Open(const std::string& xml) {
    WriteFile(work / "index.xml", xml);
    p.DocPath = work / "index.xml";
    ASSERT_TRUE(p.Load());
  }
  // The document as saved.
  TProject Saved() {
    p.Save(false);
    TProject saved;
    saved.DocPath = p.DocPath;
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(saved.Load());
    return saved;
  }
};

}  // namespace

// Document values carry 0x and field texts carry #. Letter case and short values pass through as
// they are, and a longer value is cut to six digits, so 0x12345678 becomes #123456. The reverse
// accepts text with or without #.
TEST(ColourTexts, DocumentAndFieldForms) {
  struct Case {
    const char* doc;
    const char* field;
  } cases[] = {{"0x336699", "#336699"}, {"0xabCDef", "#abCDef"}, {"0x12", "#12"}, {"", "#"}, {"0x12345678", "#123456"}};
  for (const Case& c : cases) EXPECT_EQ(DocColorToEditText(c.doc), c.field) << c.doc;
  EXPECT_EQ(EditColorToDocText("#ff0000"), "0xff0000");
  EXPECT_EQ(EditColorToDocText("ff0000"), "0xff0000");
}

// Text shorter than seven characters is Incomplete, not wrong. From seven on it is a Colour only
// as # plus six hex digits. The swatch reverses the bytes, so #336699 gives 0x996633.
TEST(ColourTexts, TypedTextIsJudgedOnceLongerThanSixCharacters) {
  struct Case {
    const char* text;
    TTypedColour::Kind kind;
    const char* doc;
    Color swatch;
  } cases[] = {
      {"#ff000", TTypedColour::Kind::Incomplete, "", 0},
      {"", TTypedColour::Kind::Incomplete, "", 0},
      {"#ff0000", TTypedColour::Kind::Colour, "0xff0000", 0x0000FF},
      {"#336699", TTypedColour::Kind::Colour, "0x336699", 0x996633},
      {"#12zz56", TTypedColour::Kind::Invalid, "", 0},
      {"ff00001", TTypedColour::Kind::Invalid, "", 0},
      {"#ff 000", TTypedColour::Kind::Invalid, "", 0},
  };
  for (const Case& c : cases) {
    const TTypedColour typed = ReadTypedColour(c.text);
    EXPECT_EQ(typed.kind, c.kind) << c.text;
    EXPECT_EQ(typed.DocValue, c.doc) << c.text;
    if (c.kind == TTypedColour::Kind::Colour) EXPECT_EQ(typed.Swatch, c.swatch) << c.text;
  }
}

// The list keeps document order and leaves out HTMLBG. The default is the element named Background
// Color, index 1 here, or else the first, and -1 for an empty list. Number() turns the id 2 into
// the integer 2.
TEST_F(SiteColoursTest, ListLeavesOutTheHtmlPageColourAndPrefersTheBackground) {
  Open(Site(kStyle));
  const TColourElements elements = ColourElements(p);
  EXPECT_EQ(elements, (TColourElements{{"Menu Color", "1"}, {"Background Color", "2"}, {"Short", "3"}}));
  EXPECT_EQ(elements[1].Number(), 2);
  EXPECT_EQ(DefaultColourElement(elements), 1);
  EXPECT_EQ(DefaultColourElement({{"A", "1"}, {"B", "2"}}), 0);
  EXPECT_EQ(DefaultColourElement({}), -1);
}

// An empty or non-numeric alpha reads as 0. A value too short for a colour gives no swatch but
// keeps its field text, and an unknown id gives an empty field text.
TEST_F(SiteColoursTest, ElementViews) {
  Open(Site(kStyle));
  const TColourView menu = ReadColourElement(p, "1");
  EXPECT_EQ(menu.FieldText, "#336699");
  EXPECT_EQ(menu.Swatch, Color{0x996633});
  EXPECT_EQ(menu.Alpha, 70);
  EXPECT_EQ(ReadColourElement(p, "2").Alpha, 0);  // empty alpha
  const TColourView shortValue = ReadColourElement(p, "3");
  EXPECT_EQ(shortValue.FieldText, "#12");
  EXPECT_FALSE(shortValue.Swatch);
  EXPECT_EQ(shortValue.Alpha, 0);
  EXPECT_EQ(ReadColourElement(p, "9").FieldText, "");
}

// Changes reach the saved file while other colours and attributes stay. Scrollbar indexes count
// the attributes in order (0 scrolltrack, 1 symbol), so index 2 and the unknown id 9 both return
// false.
TEST_F(SiteColoursTest, WritesReachTheSavedDocument) {
  Open(Site(kStyle));
  EXPECT_TRUE(SetColourElementValue(p, "2", ReadTypedColour("#ff0000").DocValue));
  EXPECT_TRUE(SetColourElementAlpha(p, "2", 40));
  EXPECT_TRUE(SetScrollbarValue(p, 1, "0xFF0000"));
  EXPECT_FALSE(SetColourElementValue(p, "9", "0x000000"));
  EXPECT_FALSE(SetScrollbarValue(p, 2, "0x000000"));
  const TProject saved = Saved();
  EXPECT_EQ(saved.GetAttribute("/template/style/layout/color[@id='2']", "value"), "0xff0000");
  EXPECT_EQ(saved.GetAttribute("/template/style/layout/color[@id='2']", "alpha"), "40");
  EXPECT_EQ(saved.GetAttribute("/template/style/layout/color[@id='1']", "value"), "0x336699");
  EXPECT_EQ(saved.GetAttribute(kScrollbarPath, "symbol"), "0xFF0000");
  EXPECT_EQ(saved.GetAttribute(kScrollbarPath, "scrolltrack"), "0x112233");
}

// Each slot's sample shows the colour behind its text, blended over the background by alpha. For
// title, the header byte 0x2C at 60 % and the background's 0x38 at 40 % give 48.8, stored as 0x31.
// Alpha 0, or a slot with no colour of its own, shows the background.
TEST_F(SiteColoursTest, StyleSamplesAreDrawnOnThePartOfThePageTheirTextIsOn) {
  Open(Site(R"(    <layout>
      <color id="1" name="Background Color" value="0x0E2238" alpha="100"/>
      <color id="2" name="Header Color" value="0x0A1A2C" alpha="60"/>
      <color id="3" name="Menu Bar Color" value="0x14304F" alpha="100"/>
      <color id="4" name="Menu Highlight Color" value="0xF2B134" alpha="100"/>
      <color id="5" name="Page Area Color" value="0xFAFBFC" alpha="0"/>
    </layout>)"));
  struct Case {
    const char* slot;
    std::optional<Color> colour;
  };
  const Case cases[] = {
      {"title", 0x311D0C},       // the header, 60 % over the background
      {"mainnormal", 0x4F3014},  // the menu bar
      {"mainactive", 0x34B1F2},  // the highlight
      {"subactive", 0x34B1F2},
      {"content", 0x38220E},     // a page area at 0 % shows the background
      {"footer", 0x38220E},      // no footer colour: the background
  };
  for (const Case& c : cases) EXPECT_EQ(StyleSampleBackground(p, c.slot), c.colour) << c.slot;

  // An empty layout has no background, so there is no sample.
  Open(Site("    <layout/>"));
  EXPECT_EQ(StyleSampleBackground(p, "title"), std::nullopt);
}

// Parts follow attribute order. With an empty IniFile each label is the attribute name. A loaded
// file supplies labels only from its Scrollbars section, matching keys regardless of case, so the
// symbol key under Other is ignored. A part index past the end gives an empty field text.
TEST_F(SiteColoursTest, ScrollbarPartsInDocumentOrderWithNamesFromTheIniFile) {
  Open(Site(kStyle));
  EXPECT_EQ(ScrollbarParts(p, IniFile()),
            (TScrollbarParts{{"scrolltrack", "scrolltrack"}, {"symbol", "symbol"}}));
  WriteFile(work / kScrollbarNamesFile, "[Other]\r\nsymbol=Wrong\r\n[Scrollbars]\r\nScrollTrack=Track Colour\r\n");
  EXPECT_EQ(ScrollbarParts(p, IniFile::Load(work / kScrollbarNamesFile)),
            (TScrollbarParts{{"scrolltrack", "Track Colour"}, {"symbol", "symbol"}}));
  EXPECT_EQ(ReadScrollbarPart(p, 1).FieldText, "#FFEEDD");
  EXPECT_EQ(ReadScrollbarPart(p, 1).Swatch, Color{0xDDEEFF});
  EXPECT_EQ(ReadScrollbarPart(p, 5).FieldText, "");
}

// After the parts are listed for a style with no scrollbar, the saved document holds an empty
// scrollbar element as the last child of style.
TEST_F(SiteColoursTest, MissingScrollbarElementIsCreatedEmptyAtTheEndOfTheStyle) {
  Open(Site(R"(    <layout><color id="1" name="A" value="0x000000" alpha="100"/></layout>
    <font/>)"));
  EXPECT_TRUE(ScrollbarParts(p, IniFile()).empty());
  const TProject saved = Saved();
  const pugi::xml_node scrollbar = saved.SelectNode(kScrollbarPath);
  ASSERT_TRUE(scrollbar);
  EXPECT_FALSE(scrollbar.first_attribute());
  EXPECT_EQ(std::string(saved.SelectNode("/template/style").last_child().name()), "scrollbar");
  EXPECT_NE(ReadFile(work / "index.xml").find("<scrollbar"), std::string::npos);
}

// The five capitalised names give true. English, an empty name, lower-case french and Dutch give
// false, so the match depends on case.
TEST(ColourLists, WiderForLanguagesWithLongerNames) {
  for (const char* language : {"French", "Italian", "German", "Spanish", "Hungarian"})
    EXPECT_TRUE(WidensColourLists(language)) << language;
  for (const char* language : {"English", "", "french", "Dutch"}) EXPECT_FALSE(WidensColourLists(language)) << language;
}
