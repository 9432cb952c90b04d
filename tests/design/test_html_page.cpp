// The HTML page settings: loading and storing "htmldata" through the
// document's hooks, the values the host page gets, the aspect-ratio rule and
// the typed background colour.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/design/html_page.h"
#include "core/design/site_colours.h"
#include "core/document/project.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Builds a minimal site with CRLF line ends whose main title, "Harbour Lights", is the fallback
// page title; a non-empty htmldata becomes the root's last child, indented four spaces, and an
// empty argument leaves the element out entirely.
std::string Site(const std::string& htmldata) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template id=\"1001\" version=\"2\">\r\n"
         "    <main><title><![CDATA[Harbour Lights]]></title></main>\r\n" +
         (htmldata.empty() ? std::string() : "    " + htmldata + "\r\n") + "</template>\r\n";
}

// A project whose document hands its page settings to fields.
class HtmlPageTest : public ::testing::Test {
 protected:
  // The hooks are set before Load so loading hands the htmldata node to LoadHtmlData and saving
  // calls BuildHtmlData; both lambdas capture this, so they write into this fixture's fields_ and
  // project_.
  void Open(const std::string& htmldata) {
    WriteFile(dir_ / "index.xml", Site(htmldata));
    project_.DocPath = dir_ / "index.xml";
    project_.Hooks.LoadHtmlData = [this](pugi::xml_node node) { LoadHtmlData(fields_, project_, node); };
    project_.Hooks.BuildHtmlData = [this](pugi::xml_node root) { BuildHtmlData(fields_, project_, root); };
    ASSERT_TRUE(project_.Load());
  }
  // Saves and reads the file back, so checks see the bytes BuildHtmlData produced rather than the
  // in-memory tree.
  std::string SavedDocument() {
    project_.Save(false);
    return ReadFile(dir_ / "index.xml");
  }

  TempDir dir_;
  TProject project_;
  THtmlPageFields fields_;
};

TEST_F(HtmlPageTest, LoadFillsTheFieldsAndTakesTheElementOut) {
  struct Case {
    const char* name;
    std::string htmldata;
    std::string width, height, color;
    bool fixed, center;
    std::string pageWidth;
  };
  // With nothing usable stored the defaults are 760 by 420, white, fixed and centred; empty values
  // and a bare "0x" colour fall back to them too. BestFit "1" clears Fixed and makes the project's
  // PageWidth "100%", while BestFit "0" keeps Fixed and PageWidth takes Width; VertInPage "0"
  // turns centring off. A missing Height keeps 420 beside a stored width. Every case requires
  // loading to remove htmldata from the document.
  const std::vector<Case> cases = {
      {"no htmldata", "", "760", "420", "#FFFFFF", true, true, "760"},
      {"empty values", R"(<htmldata><Width value=""/><BestFit value=""/><HTMLBGColor value="0x"/></htmldata>)",
       "760", "420", "#FFFFFF", true, true, "760"},
      {"best fit", R"(<htmldata><Width value="900"/><Height value="500"/><BestFit value="1"/>)"
                   R"(<VertInPage value="0"/><HTMLBGColor value="0x336699"/></htmldata>)",
       "900", "500", "#336699", false, false, "100%"},
      {"fixed", R"(<htmldata><Width value="640"/><BestFit value="0"/><VertInPage value="7"/></htmldata>)", "640",
       "420", "#FFFFFF", true, true, "640"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before each case because a missing VertInPage leaves the previous value, as the next
    // test shows; without it one case's false would carry into the next.
    fields_.CenterVertically = true;
    Open(c.htmldata);
    EXPECT_EQ(fields_.Width, c.width);
    EXPECT_EQ(fields_.Height, c.height);
    EXPECT_EQ(fields_.BGColor, c.color);
    EXPECT_EQ(fields_.Fixed, c.fixed);
    EXPECT_EQ(fields_.CenterVertically, c.center);
    EXPECT_EQ(project_.PageWidth, c.pageWidth);
    EXPECT_EQ(project_.CountNodes("/template/htmldata"), 0);
  }
}

TEST_F(HtmlPageTest, MissingVertInPageKeepsTheBox) {
  fields_.CenterVertically = false;
  // Only an explicit VertInPage changes centring, so a box that was cleared stays cleared here.
  Open(R"(<htmldata><Width value="640"/></htmldata>)");
  EXPECT_FALSE(fields_.CenterVertically);
}

TEST_F(HtmlPageTest, ColourAndTextsSurviveLoadAndSave) {
  // TemplPth goes to the project's TemplatePath, not the fields; KeyWord02 fills Keywords[1]
  // because the element names count from 01; the colour is stored with an "0x" prefix and read
  // into the field with "#".
  Open(R"(<htmldata><TemplPth src="/opt/templates/1001"/><Title><![CDATA[Fish & "Chips"]]></Title>)"
       R"(<KeyWord02><![CDATA[boats]]></KeyWord02><HTMLText><![CDATA[<b>Hi</b>]]></HTMLText>)"
       R"(<HTMLBGColor value="0x336699"/><HTMLBGImage src="zqcontent/sea.jpg"/></htmldata>)");
  EXPECT_EQ(fields_.BGColor, "#336699");
  EXPECT_EQ(fields_.Title, "Fish & \"Chips\"");
  EXPECT_EQ(fields_.Keywords[1], "boats");
  EXPECT_EQ(fields_.BGImage, "zqcontent/sea.jpg");
  EXPECT_EQ(project_.TemplatePath, "/opt/templates/1001");

  const std::string saved = SavedDocument();
  // The field's "#336699" is written back in the stored "0x" form.
  EXPECT_NE(saved.find(R"(<HTMLBGColor value="0x336699"/>)"), std::string::npos) << saved;
  // Loading what was saved gives the same fields.
  const THtmlPageFields before = fields_;
  // Fields are cleared before reloading, so equal values can only come from the saved file.
  fields_ = THtmlPageFields();
  ASSERT_TRUE(project_.Load());
  EXPECT_EQ(fields_.BGColor, before.BGColor);
  EXPECT_EQ(fields_.Title, before.Title);
  EXPECT_EQ(fields_.Keywords, before.Keywords);
  EXPECT_EQ(fields_.HTMLText, before.HTMLText);
  EXPECT_EQ(fields_.BGImage, before.BGImage);
}

TEST_F(HtmlPageTest, TextsHoldingTheEndOfACDataSectionSurviveSaveAndReopen) {
  // "]]>" cannot stand inside one CDATA section: it is written as two.
  Open("");
  fields_.Title = "Fish ]]> Chips";
  // HTMLText holds a whole CDATA pair plus "]]" followed by ';', so both a real end marker and a
  // near miss must come back unchanged.
  fields_.HTMLText = "<script>//<![CDATA[\nvar a = b[c[0]];\n//]]></script><p>below</p>";
  fields_.Keywords[0] = "]]>";
  const std::string saved = SavedDocument();
  // The first section ends with "]]" and the next starts with ">", so a reader joining the
  // sections gets "]]>" back.
  ASSERT_NE(saved.find("]]]]><![CDATA[>"), std::string::npos) << saved;
  const THtmlPageFields before = fields_;
  fields_ = THtmlPageFields();
  ASSERT_TRUE(project_.Load());
  EXPECT_EQ(fields_.Title, before.Title);
  EXPECT_EQ(fields_.HTMLText, before.HTMLText);
  EXPECT_EQ(fields_.Keywords[0], "]]>");
}

// Pins the exact bytes of the stored element: each child on its own CRLF line indented eight
// spaces, the closing tag indented four, TemplPth first, all fifteen keyword slots written even
// when empty, and a cleared Fixed and cleared centring stored as BestFit "1" and VertInPage "0".
TEST_F(HtmlPageTest, StoredElementHasItsExactWhitespace) {
  Open("");
  project_.TemplatePath = "tpl";
  fields_.Width = "800";
  fields_.Height = "600";
  fields_.Fixed = false;
  fields_.CenterVertically = false;
  fields_.Title = "T";
  fields_.Keywords[0] = "one";
  fields_.Keywords[14] = "fifteen";
  fields_.BGColor = "#00FF80";
  std::string expected = "<htmldata>";
  const auto child = [&expected](const std::string& element) { expected += "\r\n        " + element; };
  child(R"(<TemplPth src="tpl"/>)");
  child(R"(<Width value="800"/>)");
  child(R"(<Height value="600"/>)");
  child(R"(<BestFit value="1"/>)");
  child(R"(<VertInPage value="0"/>)");
  child("<Title><![CDATA[T]]></Title>");
  child("<Description><![CDATA[]]></Description>");
  child("<KeyWord01><![CDATA[one]]></KeyWord01>");
  for (int i = 2; i <= 14; ++i) {
    // Slots below ten get a leading zero: 9 gives KeyWord09, 10 gives KeyWord10.
    const std::string name = (i < 10 ? "KeyWord0" : "KeyWord") + std::to_string(i);
    child("<" + name + "><![CDATA[]]></" + name + ">");
  }
  child("<KeyWord15><![CDATA[fifteen]]></KeyWord15>");
  child("<HTMLText><![CDATA[]]></HTMLText>");
  // "#00FF80" is stored as "0x00FF80": the '#' becomes the prefix and the digits keep their order.
  child(R"(<HTMLBGColor value="0x00FF80"/>)");
  child(R"(<HTMLBGImage src=""/>)");
  expected += "\r\n    </htmldata>";

  const std::string saved = SavedDocument();
  const std::size_t at = saved.find("<htmldata>");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(saved.substr(at, expected.size()), expected);
  // The last child of the root.
  EXPECT_EQ(saved.substr(at + expected.size(), 11), "</template>");
}

TEST(HtmlPageFields, HostPageValues) {
  TProject project;
  THtmlPageFields fields;
  fields.Keywords[0] = "harbour";
  fields.Keywords[2] = "lights";
  // KeywordList joins the non-empty slots with ", ", skipping the empty slot between them; with no
  // keywords it is empty. An empty Title falls back to the document's main title.
  EXPECT_EQ(fields.KeywordList(), "harbour, lights");
  EXPECT_EQ(THtmlPageFields().KeywordList(), "");

  TempDir dir;
  WriteFile(dir / "index.xml", Site(""));
  project.DocPath = dir / "index.xml";
  ASSERT_TRUE(project.Load());
  fields.Title = "";
  EXPECT_EQ(fields.PageTitle(project), "Harbour Lights");
  EXPECT_EQ(fields.ToHostPageInput(project, false, false).Title, "Harbour Lights");
  fields.Title = "Welcome";
  EXPECT_EQ(fields.ToHostPageInput(project, false, false).Title, "Welcome");
  // The site title as the movie shows it: the title bar gets its words.
  project.SetCDataText("/template/main", "title", "", "",
                       R"(<b><font face="Georgia" color="#FFCC00">Fish &amp; Chips</font></b><br>Harbour)");
  fields.Title = "";
  // The expected title shows markup taken out of the stored title: tags dropped, "&amp;" read as
  // '&', and the <br> giving a space between the words.
  EXPECT_EQ(fields.ToHostPageInput(project, false, false).Title, "Fish & Chips Harbour");
  EXPECT_EQ(fields.ToHostPageInput(project, false, false).Keywords, "harbour, lights");
}

TEST(HtmlPageFields, AspectRatio) {
  struct Case {
    bool fromWidth;
    const char* typed;
    int movieWidth, movieHeight;
    std::optional<std::string> linked;
  };
  // The linked side is the typed value times the other movie side over this one, with halves going
  // to the even neighbour: width 400 of 800x600 gives 300; height 301 gives 301*800/600 = 401.33,
  // so 401; 5 of 2x1 gives 2.5, so 2, while 7 gives 3.5, so 4; height 3 of 1x2 gives 1.5, so 2. A
  // zero movie side, an empty entry or a non-number such as "4x" gives no value.
  const std::vector<Case> cases = {
      {true, "400", 800, 600, "300"},  {false, "301", 800, 600, "401"}, {true, "800", 800, 600, "600"},
      {true, "5", 2, 1, "2"},          {true, "7", 2, 1, "4"},          {false, "3", 1, 2, "2"},
      {true, "400", 0, 600, std::nullopt}, {false, "400", 800, 0, std::nullopt},
      {true, "", 800, 600, std::nullopt},  {true, "4x", 800, 600, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fromWidth ? "width " : "height ") + c.typed + " of " +
                 std::to_string(c.movieWidth) + "x" + std::to_string(c.movieHeight));
    const std::optional<std::string> linked = c.fromWidth ? AspectHeight(c.typed, c.movieWidth, c.movieHeight)
                                                          : AspectWidth(c.typed, c.movieWidth, c.movieHeight);
    EXPECT_EQ(linked, c.linked);
  }
}

TEST(HtmlPageFields, TypedColour) {
  using State = TTypedColour::Kind;
  struct Case {
    const char* typed;
    State state;
    std::uint32_t color;
  };
  // Only a '#' followed by six hex digits is a colour; its Swatch holds the byte pairs reversed,
  // so "#123456" gives 0x563412 and lower-case "#ff0080" gives 0x8000FF. Shorter entries, the
  // empty one included, are Incomplete; a non-hex digit or a missing '#' makes the entry Invalid,
  // and neither kind has a swatch.
  const std::vector<Case> cases = {
      {"#12345", State::Incomplete, 0},    {"", State::Incomplete, 0},
      {"#123456", State::Colour, 0x563412}, {"#ff0080", State::Colour, 0x8000FF},
      {"#12345G", State::Invalid, 0},      {"1234567", State::Invalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TTypedColour typed = ReadTypedColour(c.typed);
    EXPECT_EQ(typed.kind, c.state);
    EXPECT_EQ(typed.Swatch, c.color);
  }
}

// The project is never loaded: only DocPath is set, and the image path is resolved against its
// folder. An empty path means no image, a Flash movie can't be changed even with an upper-case
// extension, a missing file is reported with its full path, and an existing one yields an open
// request that offers no Flash and carries Width 0.
TEST(HtmlPageFields, BackgroundImageChange) {
  TempDir dir;
  TProject project;
  project.DocPath = dir / "index.xml";
  WriteFile(dir / "zqcontent" / "sea.png", "png");
  using Result = TImageChange::Result;
  EXPECT_EQ(PageImageChangeRequest(project, "").result, Result::NoImage);
  EXPECT_EQ(PageImageChangeRequest(project, "zqcontent/intro.SWF").result, Result::CannotChange);
  const TImageChange missing = PageImageChangeRequest(project, "zqcontent/gone.jpg");
  EXPECT_EQ(missing.result, Result::FileMissing);
  EXPECT_EQ(missing.File, dir / "zqcontent" / "gone.jpg");
  const TImageChange open = PageImageChangeRequest(project, "zqcontent/sea.png");
  EXPECT_EQ(open.result, Result::Open);
  EXPECT_EQ(open.Request.ImageFile, dir / "zqcontent" / "sea.png");
  EXPECT_FALSE(open.Request.OfferSwf);
  EXPECT_EQ(open.Request.Width, 0);
}

}  // namespace
