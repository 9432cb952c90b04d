/*
 * Builds the HTML pages that host the Flash movie as lists of lines and joins them with CR LF.
 * HostPageLines and DefaultPageLines assemble fixed tags and the input fields; BuildHostPage joins
 * the generated page with no line end after its last line, while BuildDefaultPage ends every line.
 * WriteHostPage and WriteDefaultPage write the joined text in binary mode. WithObjectFallback then
 * works on any finished page text: it splices a fallback into the page's first object element and,
 * for the web player, adds a hiding rule to the head.
 */
#include "core/preview/host_page.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/common/html_text.h"
#include "core/common/text_error.h"
#include "core/common/web_addresses.h"

namespace trelvo {

namespace {

// The line end of every written page; WriteBytes opens the file in binary mode, so these two bytes
// reach the file unchanged.
constexpr const char* kCrLf = "\r\n";
constexpr const char* kDefaultColor = "#808080";
constexpr const char* kHtmlStartTag = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">";
constexpr const char* kContentTypeMeta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />";
constexpr const char* kObjectClassId = "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000";
constexpr const char* kPlayerVersion = "#version=9,0,115,0";
constexpr const char* kFallbackRules =
    "<style>ruffle-embed ~ *, ruffle-object ~ *, ruffle-player ~ * {display: none;}</style>"
    "<noscript><style>object > embed {display: none;}</style></noscript>";

// The opening object tag shared by both pages; sizeAttributes is put in as given, so callers pass
// text that is already escaped or fixed.
std::string ObjectStart(const std::string& sizeAttributes) {
  return std::string("<object classid=\"") + kObjectClassId + "\" codebase=\"" + std::string(web::kFlashCabUrl) +
         kPlayerVersion + "\" " + sizeAttributes + ">";
}

std::string PluginPage() { return std::string(web::kFlashPlayerPage); }

// Truncates the file and writes the whole text. The stream is checked after opening and again
// after close, so a failure while flushing the buffered text also throws TextError with the file
// name.
void WriteBytes(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw TextError(msg::kCannotWriteFile, {file.string()});
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw TextError(msg::kCannotWriteFile, {file.string()});
}

}  // namespace

std::vector<std::string> HostPageLines(const HostPageInput& in) {
  // Every value is written escaped: a quote in a typed width or a picture
  // named "6\" pizza #1.jpg" must not end the attribute or lose the picture.
  const std::string color = HtmlAttributeText(in.Color.empty() ? kDefaultColor : in.Color);
  const std::string size =
      "width=\"" + HtmlAttributeText(in.PageWidth) + "\" height=\"" + HtmlAttributeText(in.PageHeight) + "\"";

  // The two blanks after "<body" are part of the fixed output. With an image, the background
  // address comes from FileReferenceAddress and is escaped like the other values, and bgcolor is
  // still written beside it.
  std::string body = in.Image.empty() ? "<body  bgcolor=\"" + color + "\">"
                                      : "<body  background=\"" + HtmlAttributeText(FileReferenceAddress(in.Image)) +
                                            "\"  bgcolor=\"" + color + "\">";
  // The table opened here is closed by the line pushed near the end; both depend on the same
  // CenterTable flag, so the markup stays balanced either way.
  if (in.CenterTable) {
    body += "<table width=\"100%\" height=\"100%\"><tr><td width=\"100%\" height=\"100%\" align=\"center\" "
            "valign=\"middle\">";
  }

  // The object names the movie in a param and again in a nested embed, and both carry the same
  // escaped width and height string.
  std::vector<std::string> lines = {
      "<!-- saved from url=(0014)about:internet -->",
      kHtmlStartTag,
      "<head>",
      kContentTypeMeta,
      "<meta name=\"description\" content=\"" + HtmlAttributeText(in.Description) + "\">",
      "<meta name=\"keywords\" content=\"" + HtmlAttributeText(in.Keywords) + "\">",
      "<title>" + HtmlAttributeText(in.Title) + "</title>",
      "<style type=\"text/css\">",
      "<!-- body {text-align: center;}-->",
      "</style>",
      "</head>",
      body,
      ObjectStart(size + " align=\"middle\""),
      "  <param name=\"allowScriptAccess\" value=\"sameDomain\" />",
      "  <param name=\"movie\" value=\"index.swf\" />",
      "  <param name=\"play\" value=\"True\" />",
      "  <param name=\"loop\" value=\"False\" />",
      "  <param name=\"menu\" value=\"False\" />",
      "  <param name=\"quality\" value=\"best\" />",
      "  <param name=\"wmode\" value=\"transparent\" />",
      "  <embed src=\"index.swf\" play=\"False\" loop=\"False\" menu=\"False\" quality=\"best\"  "
      "wmode=\"transparent\" " +
          size +
          " align=\"middle\" allowscriptaccess=\"sameDomain\" type=\"application/x-shockwave-flash\" "
          "pluginspage=\"" +
          PluginPage() + "\" />",
      "</object>",
  };
  // AfterObject lines are copied as they are, right after </object> and before the HTML text.
  lines.insert(lines.end(), in.AfterObject.begin(), in.AfterObject.end());
  lines.push_back("<br>");
  lines.push_back(in.HtmlText);
  if (in.Publish) {
    lines.push_back("&nbsp;&nbsp;<a href=\"" + std::string(web::kProductHome) +
                    "\" rel=\"nofollow\"><font size=\"-2\" color=\"E8E8E8\">Created by Trelvo - Website "
                    "Builder</font></a>");
  }
  // Without the table an empty line is still pushed, so the line count does not change; after
  // joining it shows as a blank line before </body>.
  lines.push_back(in.CenterTable ? "</td></tr></table>" : "");
  lines.push_back("</body>");
  lines.push_back("</html>");
  return lines;
}

// CR LF goes only between lines: the lines "a", "b" and "c" give "a\r\nb\r\nc", with nothing after
// the last one.
std::string BuildHostPage(const HostPageInput& in) {
  std::string text;
  bool first = true;
  for (const std::string& line : HostPageLines(in)) {
    if (!first) text += kCrLf;
    text += line;
    first = false;
  }
  return text;
}

std::vector<std::string> DefaultPageLines(const DefaultPageInput& in) {
  const char* movie = in.LegacyTemplate ? "quenby.swf" : "index.swf";
  std::vector<std::string> lines = {
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
      kHtmlStartTag,
      "<head>",
      kContentTypeMeta,
      "<title>Flash Site Builder Template</title>",
      "<style type=\"text/css\"><!--body  {text-align: center;}--></style>",
      "</head>",
      "<body bgcolor=\"#808080\">",
  };
  // Only the wizard variant gets the sample link; the publish variant goes straight from <body> to
  // the object.
  if (in.Variant == DefaultPageVariant::Wizard) {
    lines.push_back("<a href=\"" + in.SampleUrl +
                    "\" target=\"_blank\"><font size=\"1\" color=\"#FFFFFF\" face=\"Arial\"><b>" + in.SampleText +
                    "</b></font></a><br>");
  }
  const std::vector<std::string> object = {
      ObjectStart("width=\"100%\" height=\"90%\""),
      "  <param name=\"allowScriptAccess\" value=\"sameDomain\" />",
      std::string("  <param name=\"movie\" value=\"") + movie + "\" />",
      "  <param name=\"play\" value=\"true\" />",
      "  <param name=\"loop\" value=\"false\" />",
      "  <param name=\"menu\" value=\"false\" />",
      "  <param name=\"quality\" value=\"high\" />",
      "  <param name=\"wmode\" value=\"transparent\" />",
      "  <embed src=\"index.swf\" play=\"false\" loop=\"false\" menu=\"false\" quality=\"high\" "
      "wmode=\"transparent\" ",
      "     width=\"100%\" height=\"90%\" allowscriptaccess=\"sameDomain\" "
      "type=\"application/x-shockwave-flash\" pluginspage=\"" +
          PluginPage() + "\" />",
      "</object>",
  };
  lines.insert(lines.end(), object.begin(), object.end());
  lines.insert(lines.end(), in.AfterObject.begin(), in.AfterObject.end());
  // The three empty strings become three bare CR LF lines after </html>, because BuildDefaultPage
  // ends every line, empty ones included.
  lines.insert(lines.end(), {"</body>", "</html>", "", "", ""});
  return lines;
}

// Every line, the last one included, is followed by CR LF: the lines "a" and "b" give
// "a\r\nb\r\n".
std::string BuildDefaultPage(const DefaultPageInput& in) {
  std::string text;
  for (const std::string& line : DefaultPageLines(in)) {
    text += line;
    text += kCrLf;
  }
  return text;
}

// The old script is removed from workDir, not from folder, so writing a copy elsewhere still
// clears it from the working folder. A failed removal is ignored through ec, while a failed write
// throws.
void WriteHostPage(const fs::path& folder, const HostPageInput& in, const fs::path& workDir) {
  if (!workDir.empty()) {
    std::error_code ec;
    fs::remove(workDir / kActiveContentScript, ec);  // absent is fine
  }
  WriteBytes(folder / kHostPageName, BuildHostPage(in));
}

void WriteDefaultPage(const fs::path& file, const DefaultPageInput& in) { WriteBytes(file, BuildDefaultPage(in)); }

std::string WithObjectFallback(std::string_view page, std::string_view fallback, bool webPlayer) {
  // Only the first "<object" and the first "</object>" after it are used; if either is absent, the
  // page comes back unchanged.
  const std::size_t object = page.find("<object");
  if (object == std::string_view::npos) return std::string(page);
  const std::size_t close = page.find("</object>", object);
  if (close == std::string_view::npos) return std::string(page);
  // At the start of the line of </object>, so that the page's own lines stay
  // whole.
  std::size_t at = close;
  // Example: for "...<param />\r\n</object>", at moves to just after that newline, so the fallback
  // and its CR LF stand on their own line before </object>. If there is no newline between <object
  // and </object>, the fallback goes directly before </object>.
  const std::size_t lineStart = page.rfind('\n', at);
  if (lineStart != std::string_view::npos && lineStart > object) at = lineStart + 1;
  std::string out(page.substr(0, at));
  out += fallback;
  out += kCrLf;
  out += page.substr(at);
  // The web player puts its element where the <embed> was, inside the object,
  // which a browser without the plug-in shows with all its content: the rule
  // hides the fallback behind a player element. Without scripts no player
  // comes, and the embed would only show an empty plug-in box above the text.
  const std::size_t head = out.find("</head>");
  // The rule goes in only when </head> comes before the object. The object's position from the
  // original page is still valid in out, because everything before it was copied unchanged.
  if (webPlayer && head != std::string::npos && head < object) {
    out.insert(head, std::string(kFallbackRules) + kCrLf);
  }
  return out;
}

}  // namespace trelvo
