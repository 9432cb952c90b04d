// The generated host page and the default page, compared byte for byte with
// hand-written golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/host_page.h"
#include "test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Golden files are read from under the source directory named by TRELVO_SOURCE_DIR, so every build
// compares against the same files.
const fs::path kGoldenDir = fs::path(TRELVO_SOURCE_DIR) / "tests/core/data/host_page";

// Arguments follow the order in which HostPageInput's fields are assigned below; anything not set
// here, such as AfterObject, keeps its default, so the goldens show pages without extra lines.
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

struct HostCase {
  const char* golden;
  HostPageInput input;
};

// Built once and returned by reference so other tests can pick a case by index; case 2 is the
// plain best-fit page that the write test compares against host_bestfit.html. Fixed sizes come
// with centring and "100%" sizes without it, each with and without Publish, and one case carries
// '&' and non-ASCII text so the goldens pin how these are written.
const std::vector<HostCase>& HostCases() {
  static const std::vector<HostCase> cases = {
      {"host_fixed_center.html", Page("Photography studio", "photo, studio", "Your Company Name, Trelvo",
                                      "<p>Welcome</p>", "#FFFFFF", "", true, "700", "400", false)},
      {"host_fixed_image_publish.html",
       Page("Kaffee & Kuchen", "café, Müller", "Café Müller – Start", "<b>Öffnungszeiten</b>", "#336699",
            "zqcontent/bg.jpg", true, "800", "600", true)},
      {"host_bestfit.html", Page("", "", "Best Fit", "", "", "", false, "100%", "100%", false)},
      {"host_bestfit_publish.html", Page("Garden design", "garden", "Green Gardens", "Call us: 555-0100", "#000000",
                                         "zqcontent/leaves.gif", false, "100%", "100%", true)},
  };
  return cases;
}

TEST(HostPage, MatchesGoldenFiles) {
  TempDir work;
  for (const HostCase& c : HostCases()) {
    SCOPED_TRACE(c.golden);
    const std::string expected = ReadFile(kGoldenDir / c.golden);
    // An empty golden would let an empty page pass, so the case stops here instead.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(BuildHostPage(c.input), expected);

    // Each case writes into its own folder named after its golden, so one case's index.html never
    // stands in for another's; the third argument is the working folder, which the next test shows
    // is the one cleaned.
    const fs::path folder = work / c.golden;
    fs::create_directories(folder);
    WriteHostPage(folder, c.input, work.path());
    EXPECT_EQ(ReadFile(folder / "index.html"), expected);
  }
}

// WriteHostPage takes the target folder and, separately, the working folder: only the working
// folder loses AC_RunActiveContent.js. The old index.html is longer than the new page, so any tail
// left over from writing in place would break the byte-for-byte match.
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

// Lines in AfterObject must come right after the "</object>" line and change nothing else: the
// expected list is the page without them plus that one line inserted after the first "</object>",
// checked for both Publish values and for the default page.
TEST(HostPage, ExtraLinesFollowTheObject) {
  for (bool publish : {false, true}) {
    HostPageInput in = HostCases()[0].input;
    in.Publish = publish;
    std::vector<std::string> lines = HostPageLines(in);
    in.AfterObject = {"<script src=\"player.js\"></script>"};
    const std::vector<std::string> extended = HostPageLines(in);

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

TEST(DefaultPage, MatchesGoldenFiles) {
  // The wizard case writes the sample link, whose URL holds '&' between its query parts, so the
  // golden also pins how that character appears.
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
    // The stale text is longer than the page written over it, so the check also proves the file is
    // truncated rather than overwritten in place.
    WriteFile(file, "previous content, replaced entirely by the new page and then some more text");
    WriteDefaultPage(file, c.input);
    EXPECT_EQ(ReadFile(file), expected);
  }
}

TEST(DefaultPage, UnwritableTargetThrows) {
  TempDir dir;
  // Neither writer creates a missing parent folder: both report it as std::runtime_error, even
  // with default inputs.
  EXPECT_THROW(WriteDefaultPage(dir / "missing" / "index.html", DefaultPageInput{}), std::runtime_error);
  EXPECT_THROW(WriteHostPage(dir / "missing", HostPageInput{}, fs::path()), std::runtime_error);
}

}  // namespace
