/*
 * Produces the JavaScript the editor runs in its preview web view, and a stamp of the files a page
 * load depends on. The refresh and show calls go through the bridge's trelvoPreviewCall and answer
 * "none" when the bridge is absent; two equal stamps mean the page need not be loaded again.
 */
#include "core/preview/live_preview.h"

#include <fstream>
#include <sstream>

#include "core/preview/host_page.h"
#include "core/preview/web_player.h"

namespace fs = std::filesystem;

namespace trelvo {

namespace {

// A mainId of 0 or below gives the empty text, which stands for the movie's own first page;
// otherwise mainId 3 and subId 2 give "3 2".
std::string StartPage(int mainId, int subId) {
  return mainId > 0 ? std::to_string(mainId) + " " + std::to_string(subId) : std::string();
}

}  // namespace

std::string PreviewBridgeScript(int mainId, int subId) {
  // On a page not loaded from a file: address, the script defines nothing, so the calls below
  // answer "none" there.
  return "(function () {\n"
         "  if (location.protocol !== \"file:\") return;\n"
         "  window.trelvoStartPage = " +
         JsonString(StartPage(mainId, subId)) +
         ";\n"
         "  window.trelvoReport = function (json) { console.log(" +
         JsonString(kPreviewReportPrefix) +
         " + json); };\n"
         "  window.trelvoPreviewCall = function (name, args) {\n"
         "    var p = document.querySelector(\"ruffle-embed, ruffle-object, ruffle-player\");\n"
         "    if (!p || typeof p[name] !== \"function\") return \"none\";\n"
         "    try { return p[name].apply(p, args) ? \"ok\" : \"refused\"; } catch (e) { return \"none\"; }\n"
         "  };\n"
         "})();\n";
}

std::string PreviewRefreshCall(const std::string& token) {
  return "(window.trelvoPreviewCall ? window.trelvoPreviewCall(\"trelvoRefresh\", [" + JsonString(token) +
         "]) : \"none\")";
}

std::string PreviewShowCall(int mainId, int subId) {
  return "(function () { window.trelvoStartPage = " + JsonString(StartPage(mainId, subId)) +
         "; return window.trelvoPreviewCall ? window.trelvoPreviewCall(\"trelvoShow\", [" + std::to_string(mainId) +
         ", " + std::to_string(subId) + "]) : \"none\"; })()";
}

PreviewPageStamp StampPreviewPage(const fs::path& folder) {
  PreviewPageStamp stamp;
  {
    std::ifstream in(folder / kHostPageName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    stamp.hostPage = text.str();
  }
  std::error_code ec;
  const fs::path movie = folder / "index.swf";
  // Each error leaves size 0 or a default time, so two stamps of a missing movie compare equal. A
  // missing index.html leaves hostPage empty.
  stamp.movieSize = fs::file_size(movie, ec);
  if (ec) stamp.movieSize = 0;
  stamp.movieTime = fs::last_write_time(movie, ec);
  if (ec) stamp.movieTime = {};
  return stamp;
}

}  // namespace trelvo
