// The HTML pages that host the site's Flash movie: the generated page written
// into the working folder on every save (and into published sites), and the
// default page written for a freshly copied template and for publishing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

// Everything the generated page is made of. All texts are UTF-8. The
// description, keywords and title are plain text and are written with "&",
// "<", ">" and '"' as entities; the HTML text is the site author's own HTML
// and, like the other fields, is written as it is.
struct HostPageInput {
  std::string Description;  // <meta name="description">
  std::string Keywords;     // <meta name="keywords">
  std::string Title;        // <title>
  std::string HtmlText;     // free HTML below the movie
  std::string Color;        // page background "#RRGGBB"; empty gives "#808080"
  std::string Image;        // page background image; empty for none
  // Wrap the movie in a full-page table that centres it ("Center Vertically in
  // Page" enabled and checked).
  bool CenterTable = false;
  std::string PageWidth = "100%";
  std::string PageHeight = "100%";
  // Written for publishing: adds the credit line after the HTML text.
  bool Publish = false;
  // Lines placed right after the closing </object> tag (for example a script
  // line that plays the movie without the plug-in). Empty for none.
  std::vector<std::string> AfterObject;
};

// Which default page to write: the wizard's (with the online-sample link) or
// the one of a published site.
enum class DefaultPageVariant { Wizard, Publish };

struct DefaultPageInput {
  DefaultPageVariant Variant = DefaultPageVariant::Wizard;
  // Legacy templates play "quenby.swf" instead of "index.swf".
  bool LegacyTemplate = false;
  std::string SampleUrl;   // online-sample address (wizard variant only)
  std::string SampleText;  // its link text, "View Online Sample" in English
  // Lines placed right after the closing </object> tag. Empty for none.
  std::vector<std::string> AfterObject;
};

// The file the host pages are written to.
inline constexpr const char* kHostPageName = "index.html";
// An old helper script of earlier host pages, removed from the working folder
// whenever the generated page is written.
inline constexpr const char* kActiveContentScript = "AC_RunActiveContent.js";

// The lines of the generated page, without line ends.
std::vector<std::string> HostPageLines(const HostPageInput& in);
// The whole generated page: the lines joined by CR LF, the last line without one.
std::string BuildHostPage(const HostPageInput& in);

// The lines of the default page, without line ends (the three empty lines at
// the end included).
std::vector<std::string> DefaultPageLines(const DefaultPageInput& in);
// The whole default page: every line ended by CR LF.
std::string BuildDefaultPage(const DefaultPageInput& in);

// Removes kActiveContentScript from workDir when it is there (whatever the
// target folder), then writes the generated page to folder/"index.html",
// replacing it. An empty workDir skips the removal. Throws std::runtime_error
// when the page cannot be written.
void WriteHostPage(const fs::path& folder, const HostPageInput& in, const fs::path& workDir);

// Writes the default page to file, replacing it. Throws std::runtime_error when
// the file cannot be written.
void WriteDefaultPage(const fs::path& file, const DefaultPageInput& in);

// The page with fallback placed inside the movie's <object>, as its last
// content: what a browser shows where no player plays the movie. The web
// player puts its element in place of the <embed> before it; with webPlayer,
// a rule added to the page's head hides what follows a player element, so the
// fallback is not shown beside a playing movie. A page without an object is
// returned as it is.
std::string WithObjectFallback(std::string_view page, std::string_view fallback, bool webPlayer);

}  // namespace trelvo
