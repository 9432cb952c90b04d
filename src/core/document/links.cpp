/*
 * Builds link texts from typed values: the PayPal payment address with its query values
 * percent-encoded, the link dialog's address and target or its anchor, and the anchor pair of the
 * add-link form. Each value is first passed through ReplaceAll to swap out any quote that would
 * end the quoted text it stands in. HrefPart and ScriptPart choose the replacement for each
 * context.
 */
#include "core/document/links.h"

#include "core/common/helpers.h"
#include "core/common/html_text.h"

namespace trelvo {

namespace {

bool IsAsciiAlnum(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); }

// Each occurrence of one character becomes a string. For example, a"b with '"' replaced by "%22"
// gives a%22b.
std::string ReplaceAll(std::string_view text, char what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (ch == what)
      out += with;
    else
      out += ch;
  }
  return out;
}

// A value inside href="...": a double quote would end the attribute.
std::string HrefPart(std::string_view text) { return ReplaceAll(text, '"', "%22"); }

// A value inside a single-quoted javascript string inside href="...".
std::string ScriptPart(std::string_view text) { return ReplaceAll(HrefPart(text), '\'', "%27"); }

// For example, address x, width 800 and height 600 give
// javascript:void(window.open('x',null,'width=800,height=600'));.
std::string PopupAddress(const LinkDialogFields& f) {
  return "javascript:void(window.open('" + ScriptPart(f.address) + "',null,'width=" + ScriptPart(f.width) +
         ",height=" + ScriptPart(f.height) + "'));";
}

}  // namespace

// No characters are kept beyond the ones PercentEncode always keeps.
std::string PercentEncodeUtf8(std::string_view text) { return PercentEncode(text, ""); }

namespace {

// A value of the payment address's query: the characters a query value may
// hold as they are ("shop@example.com", "12.50"), every other byte
// percent-encoded, so that a "+" (read as a blank), "&" or "#" in the account,
// price or currency cannot change the payment.
std::string QueryValue(std::string_view text) { return PercentEncode(text, "@.-_~"); }

}  // namespace

std::string BuildPayPalLink(std::string_view account, std::string_view itemName, std::string_view price,
                            std::string_view currency, std::string_view webPaymentAddress) {
  // The payment address goes in unencoded; only the query values after it are encoded.
  std::string link(webPaymentAddress);
  link += "?charset=utf-8&cmd=_xclick&business=";
  link += QueryValue(Trim(account));
  link += "&item_name=";
  // The item name keeps fewer characters than the other values, so "@" and "." in it are
  // percent-encoded too.
  link += PercentEncodeUtf8(Trim(itemName));
  link += "&amount=";
  link += QueryValue(Trim(price));
  link += "&currency_code=";
  link += QueryValue(Trim(currency));
  return link;
}

LinkDialogResult BuildLinkResult(LinkDialogMode mode, LinkShowIn showIn, const LinkDialogFields& f) {
  LinkDialogResult result;
  if (mode == LinkDialogMode::LinkItem) {
    switch (showIn) {
      // The target stays empty, which means the same window.
      case LinkShowIn::SameWindow: result.address = f.address; break;
      case LinkShowIn::PopupWindow:
        result.address = f.address;
        result.target = "_blank";
        break;
      case LinkShowIn::TargetWindow:
        result.address = f.address;
        result.target = f.targetName;
        break;
      // The target stays empty here as well; the window is opened by the script.
      case LinkShowIn::JavascriptPopup: result.address = PopupAddress(f); break;
    }
    return result;
  }
  switch (showIn) {
    case LinkShowIn::SameWindow: result.anchor = "<a href=\"" + HrefPart(f.address) + "\" >"; break;
    case LinkShowIn::PopupWindow: result.anchor = "<a href=\"" + HrefPart(f.address) + "\"  target=\"_blank\">"; break;
    case LinkShowIn::TargetWindow:
      result.anchor =
          "<a href=\"" + HrefPart(f.address) + "\"  target=\"" + ReplaceAll(f.targetName, '"', "&quot;") + "\">";
      break;
    case LinkShowIn::JavascriptPopup: result.anchor = "<a href=\"" + PopupAddress(f) + "\" >"; break;
  }
  // The description is appended as is, so any tags it holds stay live in the anchor.
  result.anchor += f.description;
  result.anchor += "</a>";
  return result;
}

TagPair AnchorTags(std::string_view address, std::string_view target, bool styled) {
  TagPair tags{"<a href=\"" + HrefPart(address) + "\" target=\"" + ReplaceAll(target, '"', "&quot;") + "\">", "</a>"};
  // The styling wraps outside the anchor. For example, address a with an empty target opens with
  // <font color="#0000FF"><u><a href="a" target=""> and closes with </a></u></font>.
  if (styled) tags = {"<font color=\"#0000FF\"><u>" + tags.open, tags.close + "</u></font>"};
  return tags;
}

}  // namespace trelvo
