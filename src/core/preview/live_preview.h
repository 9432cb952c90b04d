// The live preview: how the editor drives the movie that plays in its web
// view. An edit is shown by the movie itself (it reads the site document
// again and redraws in place, on the page it shows); only a change of the
// page that hosts it or of the movie file needs the page loaded again. Movies
// that do not answer are shown anew, as before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace trelvo {

// The console line by which the preview's page hands a report of the movie to
// the editor: the prefix, then the report's JSON.
inline constexpr const char* kPreviewReportPrefix = "trelvo-report:";

// The script the preview's web view runs in every local page it shows, at
// document creation in the page's own world: it defines the page function
// trelvoReport (the movie calls it with its reports; it passes them on as
// console lines), trelvoPreviewCall(name, args) (calls a callback of the
// movie's player element: "ok", "refused" when the movie declined, "none"
// without a player or such a callback) and the page the movie opens with
// (trelvoStartPage "main sub"; mainId 0 for the movie's own first page).
std::string PreviewBridgeScript(int mainId, int subId);

// The script that asks the movie to read the document again and redraw,
// answering as trelvoPreviewCall.
std::string PreviewRefreshCall(const std::string& token);
// The script that asks the movie to show a menu item's page (subId 0 for a
// main item's own page), and makes it the page a movie that is still
// starting opens with.
std::string PreviewShowCall(int mainId, int subId);

// What a page load of the preview depends on besides the site document: the
// host page's text and the movie file beside it. While it is unchanged, the
// movie shows an edit in place.
struct PreviewPageStamp {
  std::string hostPage;
  std::uintmax_t movieSize = 0;
  std::filesystem::file_time_type movieTime{};
  bool operator==(const PreviewPageStamp&) const = default;
};

// The stamp of the host page "index.html" and the movie "index.swf" in folder
// (empty parts for missing files).
PreviewPageStamp StampPreviewPage(const std::filesystem::path& folder);

}  // namespace trelvo
