// The live preview's rules: which files decide that the page must be loaded
// again, and the scripts by which the view drives the movie.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/preview/live_preview.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(LivePreview, StampFollowsTheHostPageAndTheMovieOnly) {
  testsupport::TempDir dir;
  const fs::path folder = dir.path();
  Write(folder / "index.html", "<html>one</html>");
  Write(folder / "index.swf", "FWS movie");
  Write(folder / "index.xml", "<template/>");
  const trelvo::PreviewPageStamp first = trelvo::StampPreviewPage(folder);
  EXPECT_EQ(first.hostPage, "<html>one</html>");
  EXPECT_EQ(first.movieSize, 9u);

  // The document is the movie's to read again: no new page for it.
  Write(folder / "index.xml", "<template id=\"1\"/>");
  EXPECT_EQ(trelvo::StampPreviewPage(folder), first);

  struct Case {
    const char* name;
    const char* file;
    const char* text;
  };
  for (const Case& c : {Case{"host page", "index.html", "<html>two</html>"},
                        Case{"movie of another size", "index.swf", "FWS the updated movie"}}) {
    SCOPED_TRACE(c.name);
    const trelvo::PreviewPageStamp before = trelvo::StampPreviewPage(folder);
    Write(folder / c.file, c.text);
    EXPECT_NE(trelvo::StampPreviewPage(folder), before);
  }

  // A movie of the same size written again (a template update) counts by its time.
  const trelvo::PreviewPageStamp before = trelvo::StampPreviewPage(folder);
  fs::last_write_time(folder / "index.swf", before.movieTime + std::chrono::seconds(2));
  EXPECT_NE(trelvo::StampPreviewPage(folder), before);

  // Missing files are empty parts, never an error.
  testsupport::TempDir empty;
  const trelvo::PreviewPageStamp none = trelvo::StampPreviewPage(empty.path());
  EXPECT_EQ(none.hostPage, "");
  EXPECT_EQ(none.movieSize, 0u);
}

TEST(LivePreview, ScriptsCarryTheirValuesAsLiterals) {
  const std::string bridge = trelvo::PreviewBridgeScript(2, 3);
  EXPECT_NE(bridge.find("window.trelvoStartPage = \"2 3\";"), std::string::npos);
  EXPECT_NE(bridge.find(std::string("\"") + trelvo::kPreviewReportPrefix + "\""), std::string::npos);
  EXPECT_NE(bridge.find("location.protocol !== \"file:\""), std::string::npos);
  // Without a page the movie opens on its own first page.
  EXPECT_NE(trelvo::PreviewBridgeScript(0, 0).find("window.trelvoStartPage = \"\";"), std::string::npos);

  EXPECT_EQ(trelvo::PreviewRefreshCall("7\"</script>"),
            "(window.trelvoPreviewCall ? window.trelvoPreviewCall(\"trelvoRefresh\", [\"7\\\"\\u003c/script\\u003e\"]) "
            ": \"none\")");
  const std::string show = trelvo::PreviewShowCall(4, 0);
  EXPECT_NE(show.find("window.trelvoStartPage = \"4 0\";"), std::string::npos);
  EXPECT_NE(show.find("trelvoPreviewCall(\"trelvoShow\", [4, 0])"), std::string::npos);
}

}  // namespace
