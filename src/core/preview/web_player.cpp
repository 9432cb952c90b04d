/*
 * Builds the player's configuration JSON and the script text that loads the player, and splices
 * that text into HTML. The shared settings in kConfigFields, plus an optional publicPath escaped
 * by JsonString, make up the configuration. ConfigScript and EntryScript wrap it into tags for
 * served pages (WebPlayerScriptTags) and published pages (PublishedWebPlayerLines).
 * WebPlayerInjectionScript wraps the same configuration and the percent-size fix in a self-running
 * function for web views. InsertWebPlayerTags places the tags into the page text.
 */
#include "core/preview/web_player.h"

#include <cstdio>

#include "core/common/helpers.h"
#include "core/common/html_text.h"

namespace trelvo {

namespace {

// The settings every page shares, without the braces.
constexpr std::string_view kConfigFields =
    "\"autoplay\":\"on\",\"unmuteOverlay\":\"hidden\",\"splashScreen\":false,\"deviceFontRenderer\":\"canvas\"";

// Movies sized in percent ("100%" wide, "90%" high) were measured against the
// browser window by the plug-in browsers of their day. A page with a document
// type runs in standards mode, where such a height collapses to nothing unless
// the page and its body have a height: give them the window's.
constexpr std::string_view kPercentSizeScript =
    "if (document.compatMode === \"CSS1Compat\") { var fit = document.createElement(\"style\"); "
    "fit.textContent = \"html, body { height: 100%; margin-top: 0; margin-bottom: 0; }\"; "
    "(document.head || document.documentElement).appendChild(fit); }";

// configJson is inserted as raw script text; the callers here pass WebPlayerConfigJson output,
// whose only variable part has "<" escaped by JsonString, so it cannot close the element early.
std::string ConfigScript(const std::string& configJson) {
  return "<script>window.RufflePlayer = window.RufflePlayer || {}; window.RufflePlayer.config = " + configJson +
         "; " + std::string(kPercentSizeScript) + "</script>";
}

std::string EntryScript(std::string_view src) { return "<script src=\"" + HtmlAttributeText(src) + "\"></script>"; }

// These are the characters that can end a tag name, so "<body>" and "<body onload=x>" match but
// "<bodyguard>" does not.
bool IsTagNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast to unsigned char makes UTF-8 bytes 0x80 and above compare as large values rather
    // than negative ones, so the c < 0x20 test below does not catch them.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line in older JavaScript.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // This skips the two continuation bytes: E2 80 A8 is the UTF-8 form of U+2028 and has
          // become one escape.
          i += 2;
        } else {
          // All other bytes, including the rest of any multi-byte UTF-8 sequence, are copied
          // unchanged.
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string WebPlayerConfigJson(std::string_view publicPath) {
  return "{" + std::string(kConfigFields) + ",\"publicPath\":" + JsonString(publicPath) + "}";
}

std::string WebPlayerConfigJson() { return "{" + std::string(kConfigFields) + "}"; }

std::string WebPlayerInjectionScript(std::string_view playerUrl) {
  const std::string entry = std::string(playerUrl) + kWebPlayerEntry;
  // The configuration is assigned before the entry script is appended, so the player finds it when
  // it loads. If there is no root element yet, the observer retries on each child change of the
  // document and disconnects after the first success.
  return "(function () {\n"
         "  if (location.protocol !== \"file:\") return;\n"
         "  window.RufflePlayer = window.RufflePlayer || {};\n"
         "  window.RufflePlayer.config = " +
         WebPlayerConfigJson(playerUrl) +
         ";\n"
         "  var entry = " +
         JsonString(entry) +
         ";\n"
         "  function addPlayer() {\n"
         "    var root = document.documentElement;\n"
         "    if (!root) return false;\n"
         "    " + std::string(kPercentSizeScript) + "\n"
         "    var script = document.createElement(\"script\");\n"
         "    script.src = entry;\n"
         "    (document.head || root).appendChild(script);\n"
         "    return true;\n"
         "  }\n"
         "  if (addPlayer()) return;\n"
         "  var observer = new MutationObserver(function () {\n"
         "    if (addPlayer()) observer.disconnect();\n"
         "  });\n"
         "  observer.observe(document, {childList: true});\n"
         "})();\n";
}

std::string WebPlayerScriptTags(std::string_view playerUrl) {
  return ConfigScript(WebPlayerConfigJson(playerUrl)) + "\r\n" +
         EntryScript(std::string(playerUrl) + kWebPlayerEntry) + "\r\n";
}

std::vector<std::string> PublishedWebPlayerLines() {
  return {ConfigScript(WebPlayerConfigJson()),
          EntryScript(std::string(kWebPlayerFolder) + "/" + kWebPlayerEntry)};
}

std::string InsertWebPlayerTags(std::string_view html, std::string_view tags) {
  const std::string lower = LowerAscii(html);
  // Positions found in lower are used to cut html, which relies on the lowering keeping every byte
  // in place.
  std::size_t at = lower.find("</head");
  if (at == std::string::npos) {
    // With neither a head nor a body start tag, the tags go at offset 0.
    at = 0;
    for (std::size_t body = lower.find("<body"); body != std::string::npos; body = lower.find("<body", body + 1)) {
      // A "<body" at the very end of the text has no following character and is skipped. If the
      // start tag has no closing '>', the tags go at the end of the page.
      if (body + 5 < lower.size() && IsTagNameEnd(lower[body + 5])) {
        const std::size_t end = lower.find('>', body);
        at = end == std::string::npos ? html.size() : end + 1;
        break;
      }
    }
  }
  std::string out;
  out.reserve(html.size() + tags.size());
  out.append(html.substr(0, at));
  out.append(tags);
  out.append(html.substr(at));
  return out;
}

}  // namespace trelvo
