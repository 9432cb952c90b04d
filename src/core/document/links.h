// Links: the PayPal payment link and the results of the link dialog
// ("Insert a link"), which serves link items and the links inside page texts.
#pragma once

#include <string>
#include <string_view>

#include "core/common/web_addresses.h"
#include "core/document/text_edit.h"

namespace trelvo {

// Encodes the UTF-8 text byte by byte: A-Z, a-z and 0-9 stay, every other byte
// becomes "%" and two upper-case hexadecimal digits ("Blue Mug" -> "Blue%20Mug",
// "é" -> "%C3%A9").
std::string PercentEncodeUtf8(std::string_view text);

// The PayPal web-payment link of one item:
//   webPaymentAddress + "?charset=utf-8&cmd=_xclick&business=" + account
//   + "&item_name=" + PercentEncodeUtf8(itemName) + "&amount=" + price
//   + "&currency_code=" + currency
// Each value is trimmed of blanks first; only the item name is encoded.
std::string BuildPayPalLink(std::string_view account, std::string_view itemName, std::string_view price,
                            std::string_view currency,
                            std::string_view webPaymentAddress = web::kPayPalWebPayment);

// The link dialog serves a link item (the item's address and target) or a page
// text (an anchor that replaces the selection).
enum class LinkDialogMode { LinkItem, Text };

// The choices of the group "Show Link in".
enum class LinkShowIn { SameWindow, PopupWindow, TargetWindow, JavascriptPopup };

// The dialog's fields, with their initial texts.
struct LinkDialogFields {
  std::string address = "http://";                   // ed_url
  std::string description = "Your description here";  // ed_desc (text mode only)
  std::string targetName;                             // editTarget
  std::string width = "800";                          // edWidth
  std::string height = "600";                         // edHeight
};

// What "&Add" hands back. Link-item mode fills address and target; text mode
// fills anchor.
struct LinkDialogResult {
  std::string address;
  std::string target;
  std::string anchor;

  bool operator==(const LinkDialogResult&) const = default;
};

// Builds the dialog's result. Link-item mode: the address typed, or for the
// pop-up with custom size
//   javascript:void(window.open('ADDRESS',null,'width=WIDTH,height=HEIGHT'));
// and the target "" (same window, pop-up with custom size), "_blank" (popup
// window) or the target name. Text mode:
//   <a href="ADDRESS" >DESCRIPTION</a>                  same window
//   <a href="ADDRESS"  target="_blank">DESCRIPTION</a>  popup window
//   <a href="ADDRESS"  target="NAME">DESCRIPTION</a>    target window
//   <a href="javascript:void(...);" >DESCRIPTION</a>    pop-up with custom size
// Values go in as typed, except characters that would end the quoted text they
// stand in: a double quote in an address, width or height becomes "%22", a
// single quote inside the javascript call "%27", and a double quote in the
// target name "&quot;". The description is page text and may hold tags.
LinkDialogResult BuildLinkResult(LinkDialogMode mode, LinkShowIn showIn, const LinkDialogFields& fields);

// The anchor of the add-link form (the shopping cart's text tool bar):
//   <a href="ADDRESS" target="TARGET"> </a>
// or, with the link style,
//   <font color="#0000FF"><u><a href="ADDRESS" target="TARGET"> </a></u></font>
// The target is "" for the same window. A double quote in the address becomes
// "%22", in the target "&quot;", as in the link dialog.
TagPair AnchorTags(std::string_view address, std::string_view target, bool styled);

}  // namespace trelvo
