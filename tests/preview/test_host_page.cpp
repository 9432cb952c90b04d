// The generated host page and the default page, compared byte for byte with
// hand-written golden files, and the web player's lines in published pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/html_text.h"
#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/preview/host_page.h"
#include "core/preview/web_player.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Golden files are read from the source tree through TRELVO_SOURCE_DIR, not from the build tree.
// Each test asserts that the golden text is non-empty before comparing, so an absent file fails
// loudly instead of quietly matching nothing.
const fs::path kGoldenDir = fs::path(TRELVO_SOURCE_DIR) / "tests/data/preview/host_page";

// Fills a HostPageInput from positional arguments in field order and leaves AfterObject at its
// default, so every case built here describes a page with nothing after the object. Width and
// height stay strings, so "700" and "100%" pass through unchanged.
HostPageInput Page(std::string description, std::string keywords, std::string title, std::string html,
                   std::string color, std::string image, bool center, std::string width, std::string height,
                   bool publish) {
  HostPageInput in;
  in.Description = std::move(description);
  in.Keywords = std::move(keywords);
  in.Title = std::move(title);
  in.HtmlText = std::move(html);
  in.Color = std::move(color);
  in.Image = std::move(image);
  in.CenterTable = center;
  in.PageWidth = std::move(width);
  in.PageHeight = std::move(height);
  in.Publish = publish;
  return in;
}

// Pairs a golden file name under kGoldenDir with the input that must reproduce it byte for byte.
struct HostCase {
  const char* golden;
  HostPageInput input;
};

// A function-local static is built once and shared by several tests, which pick cases by position:
// [0] is the fixed, centred page and [2] is the best-fit page. Reordering the list changes what
// those tests check.
const std::vector<HostCase>& HostCases() {
  static const std::vector<HostCase> cases = {
      {"host_fixed_center.html", Page("Photography studio", "photo, studio", "Your Company Name, Trelvo",
                                      "<p>Welcome</p>", "#FFFFFF", "", true, "700", "400", false)},
      {"host_fixed_image_publish.html",
       Page("Kaffee & Kuchen", "café, Müller", "Café Müller – Start", "<b>Öffnungszeiten</b>", "#336699",
            "zqcontent/bg.jpg", true, "800", "600", true)},
      {"host_bestfit.html", Page("", "", "Best Fit", "", "", "", false, "100%", "100%", false)},
      // Title and META contents are text: their quotes, brackets and
      // ampersands become entities; the HTML text stays the author's HTML.
      {"host_quoted.html", Page("Say \"hi\" <now>", "5\" tiles, R&D", "The \"Best\" <Shop> & Co",
                                "<i>\"raw\" & <b>kept</b></i>", "", "", false, "100%", "100%", false)},
      {"host_bestfit_publish.html", Page("Garden design", "garden", "Green Gardens", "Call us: 555-0100", "#000000",
                                         "zqcontent/leaves.gif", false, "100%", "100%", true)},
  };
  return cases;
}

// Each case is checked twice: the string from BuildHostPage and the index.html that WriteHostPage
// writes must both equal the golden, so building and writing cannot drift apart.
TEST(HostPage, MatchesGoldenFiles) {
  TempDir work;
  for (const HostCase& c : HostCases()) {
    SCOPED_TRACE(c.golden);
    const std::string expected = ReadFile(kGoldenDir / c.golden);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(BuildHostPage(c.input), expected);

    // Each case gets its own subfolder, named after its golden file, so an index.html left by an
    // earlier case can never pass for this case's output.
    const fs::path folder = work / c.golden;
    fs::create_directories(folder);
    WriteHostPage(folder, c.input, work.path());
    EXPECT_EQ(ReadFile(folder / "index.html"), expected);
  }
}

// Hostile values reach attributes in two ways. The image becomes an address: '"' turns into %22, '
// ' into %20, '#' into %23, and the two UTF-8 bytes of é into %C3%A9. Colour, width and height are
// entity-escaped instead (" to &quot;, < to &lt;, > to &gt;). The expected body tag keeps the
// page's double spaces. The last check proves that no literal <script> survives anywhere in the
// page.
TEST(HostPage, AttributeValuesCannotBreakThePage) {
  const HostPageInput in = Page("", "", "T", "", "#FF0000\" onload=\"x", "zqcontent/6\" pizza #1 café.jpg", true,
                                "700\"", "400><script>", false);
  const std::string page = BuildHostPage(in);
  EXPECT_NE(page.find("<body  background=\"zqcontent/6%22%20pizza%20%231%20caf%C3%A9.jpg\"  "
                      "bgcolor=\"#FF0000&quot; onload=&quot;x\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("width=\"700&quot;\" height=\"400&gt;&lt;script&gt;\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

// Local references are percent-encoded except for '/', letters, digits and the dot, so '&', '?',
// '=' and '%' become %26, %3F, %3D and %25. A reference that starts with an http or https scheme,
// in any letter case, is kept verbatim, even with a space in it. Any other colon is encoded, so
// "javascript:alert(1)" turns into a plain relative path.
TEST(FileReferenceAddress, EncodesEverythingButThePathsOwnCharacters) {
  struct Case {
    const char* reference;
    const char* address;
  };
  const Case cases[] = {
      {"zqcontent/logo.png", "zqcontent/logo.png"},
      {"zqcontent/6\" pizza #1.jpg", "zqcontent/6%22%20pizza%20%231.jpg"},
      {"zqcontent/a&b?c=d%e.jpg", "zqcontent/a%26b%3Fc%3Dd%25e.jpg"},
      {"zqcontent/caf\xC3\xA9.jpg", "zqcontent/caf%C3%A9.jpg"},
      {"http://example.com/a b.jpg", "http://example.com/a b.jpg"},
      {"HTTPS://example.com/x.jpg", "HTTPS://example.com/x.jpg"},
      {"javascript:alert(1)", "javascript%3Aalert%281%29"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileReferenceAddress(c.reference), c.address) << c.reference;
}

// Both folders start with the script. After writing into target with work as the working folder,
// only work's copy is gone. The stale index.html in target must end up exactly the golden.
TEST(HostPage, WritingRemovesActiveContentScriptOfWorkingFolderOnly) {
  TempDir work, target;
  WriteFile(work / "AC_RunActiveContent.js", "x");
  WriteFile(target / "AC_RunActiveContent.js", "x");
  WriteFile(target / "index.html", "old page that is much longer than nothing");

  WriteHostPage(target.path(), HostCases()[2].input, work.path());

  EXPECT_FALSE(fs::exists(work / "AC_RunActiveContent.js"));
  EXPECT_TRUE(fs::exists(target / "AC_RunActiveContent.js"));
  EXPECT_EQ(ReadFile(target / "index.html"), ReadFile(kGoldenDir / "host_bestfit.html"));
}

// For both publish settings, the lines built with AfterObject set must equal the plain lines with
// the extras spliced in right after "</object>", and nothing else may change. The same rule is
// then checked for the default page.
TEST(HostPage, ExtraLinesFollowTheObject) {
  for (bool publish : {false, true}) {
    HostPageInput in = HostCases()[0].input;
    in.Publish = publish;
    std::vector<std::string> lines = HostPageLines(in);
    in.AfterObject = {"<script src=\"player.js\"></script>"};
    const std::vector<std::string> extended = HostPageLines(in);

    // std::find matches whole elements, so this also requires "</object>" to be a line of its own.
    const auto object = std::find(lines.begin(), lines.end(), "</object>");
    ASSERT_NE(object, lines.end());
    lines.insert(object + 1, in.AfterObject.front());
    EXPECT_EQ(extended, lines);
  }
  DefaultPageInput page;
  std::vector<std::string> lines = DefaultPageLines(page);
  page.AfterObject = {"<script src=\"player.js\"></script>"};
  const auto object = std::find(lines.begin(), lines.end(), "</object>");
  ASSERT_NE(object, lines.end());
  lines.insert(object + 1, page.AfterObject.front());
  EXPECT_EQ(DefaultPageLines(page), lines);
}

struct DefaultCase {
  const char* golden;
  DefaultPageInput input;
};

// The wizard page carries a sample link. The publish page's sample fields hold text that its
// golden lacks, so the match proves the publish variant ignores them.
TEST(DefaultPage, MatchesGoldenFiles) {
  DefaultPageInput wizard;
  wizard.Variant = DefaultPageVariant::Wizard;
  wizard.SampleUrl = "https://www.trelvo.com/templates/show.php?id=1001&seed=42";
  wizard.SampleText = "View Online Sample";

  DefaultPageInput publishLegacy;
  publishLegacy.Variant = DefaultPageVariant::Publish;
  publishLegacy.LegacyTemplate = true;
  publishLegacy.SampleUrl = "https://never.written/";  // the publish page has no sample link
  publishLegacy.SampleText = "never written";

  TempDir dir;
  for (const DefaultCase& c : {DefaultCase{"default_wizard.html", wizard},
                               DefaultCase{"default_publish_legacy.html", publishLegacy}}) {
    SCOPED_TRACE(c.golden);
    const std::string expected = ReadFile(kGoldenDir / c.golden);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(BuildDefaultPage(c.input), expected);

    const fs::path file = dir / c.golden;
    // Existing content at the target path must be fully replaced by the new page.
    WriteFile(file, "previous content, replaced entirely by the new page and then some more text");
    WriteDefaultPage(file, c.input);
    EXPECT_EQ(ReadFile(file), expected);
  }
}

// The "missing" folder is never created. Both writers must report that with std::runtime_error:
// WriteDefaultPage for a file path, WriteHostPage for a folder.
TEST(DefaultPage, UnwritableTargetThrows) {
  TempDir dir;
  EXPECT_THROW(WriteDefaultPage(dir / "missing" / "index.html", DefaultPageInput{}), std::runtime_error);
  EXPECT_THROW(WriteHostPage(dir / "missing", HostPageInput{}, fs::path()), std::runtime_error);
}

// --- published pages and the web player ----------------------------------

// The page settings behind host_fixed_image_publish.html.
THtmlPageFields CafeFields() {
  // Keyword slots 0 and 3 are filled and slots 1 and 2 are left empty. The result must still equal
  // the page built from "café, Müller", so empty slots are skipped when the keywords are joined.
  THtmlPageFields f;
  f.Description = "Kaffee & Kuchen";
  f.Keywords[0] = "café";
  f.Keywords[3] = "Müller";
  f.Title = "Café Müller – Start";
  f.HTMLText = "<b>Öffnungszeiten</b>";
  f.BGColor = "#336699";
  f.BGImage = "zqcontent/bg.jpg";
  return f;
}

// The page settings behind host_fixed_center.html.
THtmlPageFields StudioFields() {
  // Title and colour are not set, yet the result must match a golden that has both. Those values
  // therefore come from defaults of THtmlPageFields or TProject.
  THtmlPageFields f;
  f.Description = "Photography studio";
  f.Keywords[0] = "photo";
  f.Keywords[1] = "studio";
  f.HTMLText = "<p>Welcome</p>";
  return f;
}

// Only the page size is set; every other project field keeps its default.
TProject SizedProject(const char* width, const char* height) {
  TProject project;
  project.PageWidth = width;
  project.PageHeight = height;
  return project;
}

// With publish and webPlayer both on, ToHostPageInput puts exactly PublishedWebPlayerLines() after
// the object. The page is checked both as a string and as a written index.html, here with an empty
// working-folder path.
TEST(PublishedPage, PlayerLinesFollowTheObjectWithTheSettingOn) {
  const TProject project = SizedProject("800", "600");
  const HostPageInput in = CafeFields().ToHostPageInput(project, /*publish=*/true, /*webPlayer=*/true);
  EXPECT_EQ(in.AfterObject, PublishedWebPlayerLines());
  const std::string expected = ReadFile(kGoldenDir / "host_fixed_image_publish_player.html");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BuildHostPage(in), expected);

  TempDir dir;
  WriteHostPage(dir.path(), in, fs::path());
  EXPECT_EQ(ReadFile(dir / "index.html"), expected);
}

// With publish on and the player off, the page is the older golden. With publish off, webPlayer is
// ignored and AfterObject stays empty either way.
TEST(PublishedPage, SettingOffOrNoPublishFlagLeavesThePageAsBefore) {
  const TProject cafe = SizedProject("800", "600");
  EXPECT_EQ(BuildHostPage(CafeFields().ToHostPageInput(cafe, /*publish=*/true, /*webPlayer=*/false)),
            ReadFile(kGoldenDir / "host_fixed_image_publish.html"));
  // The working folder's page: the preview adds the player by itself.
  const TProject studio = SizedProject("700", "400");
  for (bool webPlayer : {false, true}) {
    SCOPED_TRACE(webPlayer);
    const HostPageInput in = StudioFields().ToHostPageInput(studio, /*publish=*/false, webPlayer);
    EXPECT_TRUE(in.AfterObject.empty());
    EXPECT_EQ(BuildHostPage(in), ReadFile(kGoldenDir / "host_fixed_center.html"));
  }
}

// PublishedDefaultPageInput always picks the Publish variant. Legacy template with the player off
// gives the legacy golden; non-legacy with the player on gives the player golden.
TEST(PublishedPage, DefaultPageForPublishing) {
  TProject project;
  project.LegacyTemplate = true;
  const DefaultPageInput plain = PublishedDefaultPageInput(project, /*webPlayer=*/false);
  EXPECT_EQ(plain.Variant, DefaultPageVariant::Publish);
  EXPECT_EQ(BuildDefaultPage(plain), ReadFile(kGoldenDir / "default_publish_legacy.html"));

  project.LegacyTemplate = false;
  const std::string expected = ReadFile(kGoldenDir / "default_publish_player.html");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BuildDefaultPage(PublishedDefaultPageInput(project, /*webPlayer=*/true)), expected);
}

// Without an argument the configuration has no publicPath. With one, it is the same object with
// publicPath appended as the last key, which the substr check shows by dropping the closing brace.
// Published pages get exactly two lines, and the second loads the player from "ruffle/ruffle.js",
// a path relative to the page. The loopback server's second tag, the text after its first CRLF,
// must be that same line plus CRLF.
TEST(PublishedPage, PlayerLinesShareTheConfigurationWithoutALocalPath) {
  EXPECT_EQ(WebPlayerConfigJson(),
            "{\"autoplay\":\"on\",\"unmuteOverlay\":\"hidden\",\"splashScreen\":false,"
            "\"deviceFontRenderer\":\"canvas\"}");
  // The configuration of the preview's pages is the same one plus publicPath.
  const std::string local = WebPlayerConfigJson("file:///opt/app/ruffle/");
  const std::string shared = WebPlayerConfigJson();
  EXPECT_EQ(local, shared.substr(0, shared.size() - 1) + ",\"publicPath\":\"file:///opt/app/ruffle/\"}");

  const std::vector<std::string> lines = PublishedWebPlayerLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "<script>window.RufflePlayer = window.RufflePlayer || {}; window.RufflePlayer.config = " +
                          shared + "; " +
                          "if (document.compatMode === \"CSS1Compat\") { var fit = document.createElement(\"style\"); fit.textContent = \"html, body { height: 100%; margin-top: 0; margin-bottom: 0; }\"; (document.head || document.documentElement).appendChild(fit); }</script>");
  EXPECT_EQ(lines[1], "<script src=\"ruffle/ruffle.js\"></script>");
  // The entry tag is the one the loopback server puts into its pages.
  const std::string served = WebPlayerScriptTags("ruffle/");
  EXPECT_EQ(served.substr(served.find("\r\n") + 2), lines[1] + "\r\n");
}

}  // namespace
