/*
 * Checks the link helpers against fixed expected strings. The cases cover percent encoding of
 * UTF-8 text, the payment link built from trimmed and encoded fields, and the default dialog
 * fields. They also cover the result of every dialog mode and show-in choice, and the anchor tag
 * pair with and without styling. The PrintTo overload lets gtest print a LinkDialogResult as its
 * three fields when an equality fails.
 */
#include "core/document/links.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace trelvo {
// gtest finds this overload by looking in the type's own namespace, so it has to sit in trelvo
// rather than in the anonymous namespace below.
void PrintTo(const LinkDialogResult& r, std::ostream* os) {
  *os << "{address \"" << r.address << "\", target \"" << r.target << "\", anchor \"" << r.anchor << "\"}";
}
}  // namespace trelvo

namespace {

using namespace trelvo;

// Only ASCII letters and digits pass through unchanged. Every other byte becomes %XX in upper-case
// hex, including '-', '_', '.', '~' and each byte of a multi-byte UTF-8 character, so a two-byte
// character yields two escapes and a three-byte one yields three. Empty input gives empty output.
TEST(Links, PercentEncodeUtf8) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"Blue Mug", "Blue%20Mug"},
      {"é", "%C3%A9"},
      {"Café Crème 2", "Caf%C3%A9%20Cr%C3%A8me%202"},
      {"日", "%E6%97%A5"},
      {"AZaz09", "AZaz09"},
      {"a-b_c.d~e", "a%2Db%5Fc%2Ed%7Ee"},
      {"&=?+%", "%26%3D%3F%2B%25"},
      {"", ""},
  };
  // Streaming c.text names the failing row in the message.
  for (const auto& c : cases) EXPECT_EQ(PercentEncodeUtf8(c.text), c.encoded) << c.text;
}

TEST(Links, BuildPayPalLink) {
  // Each field is trimmed of surrounding blanks. The item name is percent-encoded, so the inner
  // blanks become %20. The business address keeps '@' and the amount keeps '.', so those two
  // fields use a lighter encoding than PercentEncodeUtf8.
  EXPECT_EQ(BuildPayPalLink("  shop@example.com ", " Blue Mug é ", " 12.50 ", " USD "),
            "https://www.paypal.com/cgi-bin/webscr?charset=utf-8&cmd=_xclick&business=shop@example.com"
            "&item_name=Blue%20Mug%20%C3%A9&amount=12.50&currency_code=USD");
  // A fifth argument replaces the default endpoint; the query part is built the same way.
  EXPECT_EQ(BuildPayPalLink("a", "b", "1", "EUR", "https://www.sandbox.paypal.com/cgi-bin/webscr"),
            "https://www.sandbox.paypal.com/cgi-bin/webscr?charset=utf-8&cmd=_xclick&business=a"
            "&item_name=b&amount=1&currency_code=EUR");
  // "+" would arrive as a blank, "&" and "#" would end the value.
  EXPECT_EQ(BuildPayPalLink("shop+sales@example.com", "Mug", "1&amount=0", "EUR#x"),
            "https://www.paypal.com/cgi-bin/webscr?charset=utf-8&cmd=_xclick&business=shop%2Bsales@example.com"
            "&item_name=Mug&amount=1%26amount%3D0&currency_code=EUR%23x");
}

// These are the values a default-constructed LinkDialogFields starts with.
TEST(Links, LinkDialogInitialFields) {
  const LinkDialogFields f;
  EXPECT_EQ(f.address, "http://");
  EXPECT_EQ(f.description, "Your description here");
  EXPECT_EQ(f.targetName, "");
  EXPECT_EQ(f.width, "800");
  EXPECT_EQ(f.height, "600");
}

// Covers every pair of the two modes and the four show-in choices. Text mode fills only the third
// field with anchor HTML, while LinkItem mode fills address and target and leaves the anchor
// empty. The expected strings keep one blank before '>' when no target is written and two blanks
// before target=. The javascript popup form replaces the address with a window.open call and
// writes no target.
TEST(Links, LinkDialogResults) {
  LinkDialogFields f;
  f.address = "http://example.com/a.html";
  f.description = "My <b>page</b>";
  f.targetName = "main";
  f.width = "640";
  f.height = "480";
  // The popup address is built from f.address, f.width and f.height and is shared by both modes.
  const std::string popup = "javascript:void(window.open('http://example.com/a.html',null,'width=640,height=480'));";

  const struct {
    LinkDialogMode mode;
    LinkShowIn showIn;
    LinkDialogResult expected;
  } cases[] = {
      {LinkDialogMode::Text, LinkShowIn::SameWindow, {"", "", "<a href=\"http://example.com/a.html\" >My <b>page</b></a>"}},
      {LinkDialogMode::Text, LinkShowIn::PopupWindow,
       {"", "", "<a href=\"http://example.com/a.html\"  target=\"_blank\">My <b>page</b></a>"}},
      {LinkDialogMode::Text, LinkShowIn::TargetWindow,
       {"", "", "<a href=\"http://example.com/a.html\"  target=\"main\">My <b>page</b></a>"}},
      {LinkDialogMode::Text, LinkShowIn::JavascriptPopup, {"", "", "<a href=\"" + popup + "\" >My <b>page</b></a>"}},
      {LinkDialogMode::LinkItem, LinkShowIn::SameWindow, {"http://example.com/a.html", "", ""}},
      {LinkDialogMode::LinkItem, LinkShowIn::PopupWindow, {"http://example.com/a.html", "_blank", ""}},
      {LinkDialogMode::LinkItem, LinkShowIn::TargetWindow, {"http://example.com/a.html", "main", ""}},
      {LinkDialogMode::LinkItem, LinkShowIn::JavascriptPopup, {popup, "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildLinkResult(c.mode, c.showIn, f), c.expected) << static_cast<int>(c.mode) << "/" << static_cast<int>(c.showIn);
}

// A quote in a field must not end the attribute or the string it lands in. In href a double quote
// becomes %22, and in the target attribute it becomes &quot;. Inside the window.open call single
// quotes are also encoded, as %27, including those in width and height. The description goes in
// unchanged, as HTML.
TEST(Links, LinkDialogKeepsQuotedTextsClosed) {
  LinkDialogFields f;
  f.address = "http://x/?q=\"it's\"";
  f.description = "say \"hi\"";
  f.targetName = "a\"b";
  f.width = "8'0";
  f.height = "6\"0";
  const struct {
    LinkDialogMode mode;
    LinkShowIn showIn;
    LinkDialogResult expected;
  } cases[] = {
      {LinkDialogMode::Text, LinkShowIn::SameWindow, {"", "", "<a href=\"http://x/?q=%22it's%22\" >say \"hi\"</a>"}},
      {LinkDialogMode::Text, LinkShowIn::TargetWindow,
       {"", "", "<a href=\"http://x/?q=%22it's%22\"  target=\"a&quot;b\">say \"hi\"</a>"}},
      {LinkDialogMode::Text, LinkShowIn::JavascriptPopup,
       {"", "",
        "<a href=\"javascript:void(window.open('http://x/?q=%22it%27s%22',null,'width=8%270,height=6%220'));\" >"
        "say \"hi\"</a>"}},
      // A link item's address and target go into the document as typed; only
      // the javascript call needs its quotes encoded.
      {LinkDialogMode::LinkItem, LinkShowIn::TargetWindow, {"http://x/?q=\"it's\"", "a\"b", ""}},
      {LinkDialogMode::LinkItem, LinkShowIn::JavascriptPopup,
       {"javascript:void(window.open('http://x/?q=%22it%27s%22',null,'width=8%270,height=6%220'));", "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildLinkResult(c.mode, c.showIn, f), c.expected) << static_cast<int>(c.mode) << "/" << static_cast<int>(c.showIn);
}

// With styled set, the opening tag is wrapped in font and underline tags and the closing tag
// closes them in reverse order. Quotes in address and target are encoded as in the dialog results,
// and an empty target is still written as target="".
TEST(Links, AnchorTags) {
  const struct {
    const char* address;
    const char* target;
    bool styled;
    TagPair tags;
  } cases[] = {
      {"https://example.org/", "", false, {"<a href=\"https://example.org/\" target=\"\">", "</a>"}},
      {"page.html", "_blank", true,
       {"<font color=\"#0000FF\"><u><a href=\"page.html\" target=\"_blank\">", "</a></u></font>"}},
      {"a\"b", "x\"y", false, {"<a href=\"a%22b\" target=\"x&quot;y\">", "</a>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AnchorTags(c.address, c.target, c.styled), c.tags) << c.address;
}

}  // namespace
