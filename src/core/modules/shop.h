// The shopping cart: its articles, its settings and the file "shop.xml" that
// the cart movie reads from its module folder; the price rule, the currency
// list and the PayPal links of the articles.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/modules/modules.h"

namespace trelvo {

// One article of the cart.
struct TProShopCartItem {
  std::string name;     // shown in the list and by the movie
  std::string desc;     // HTML text
  std::string price;    // "." decimals, two places
  std::string img;      // the image's file name in the module folder, or empty
  std::string tooltip;  // HTML text shown as the article's tip
  std::string link;     // the address the purchase button opens
  std::string target;   // "_self", "_blank" or a window name
  bool operator==(const TProShopCartItem&) const = default;
};

// A new article ("Add Item"): the given name, price "0.00", target "_blank".
TProShopCartItem NewShopCartItem(const std::string& name);
// An article for an image just imported under the stored file name ("Add
// Multiple Items"): name and image are that name.
TProShopCartItem ImportedShopCartItem(const std::string& storedName);

// The cart's own settings. Colours are kept as the file's text (RRGGBB), so
// that a text the colour buttons cannot show goes back into the file as it
// came; the same holds for a currency code that is not in the list.
struct TProShopCartSettings {
  std::string Title;           // title
  std::string Footer;          // desc
  std::string BuyText;         // buy: the purchase button's text
  std::string NoImageText;     // noimage: shown for an article without image
  std::string NoItemText;      // noitem: shown while the cart is empty
  std::string PaypalAccount;   // paypalac
  std::string Currency = "USD";
  std::string Symbol;
  std::string TitleColor = "FF0000";
  std::string DescColor = "000000";
  std::string PriceColor = "DD0000";
  std::string BuyButtonTextColor = "FFFFFF";
  std::string BgColor = "FFFFFF";
  int GradientAlpha = 100;     // 0..100
  std::string BgImage;         // file name in the module folder, or empty
  bool KeepRatio = true;       // inratio: only "0" stretches the picture
  int BgImageAlpha = 100;      // 0..100
  bool operator==(const TProShopCartSettings&) const = default;
};

// What "shop.xml" holds.
struct TProShopCartData {
  std::optional<std::string> Width, Height;
  TProShopCartSettings Settings;
  std::vector<TProShopCartItem> Items;
  // Written by an older cart: one of paypalac, currency, symbol or the four
  // text colours is missing and the cart has articles. Such a cart gets the
  // application's movie; the missing elements are written on the next save.
  bool Old = false;
};

// Reads the root's width and height, the settings elements (missing ones
// give the defaults of TProShopCartSettings, a number that is no whole
// number gives 100) and every item under the root, in order.
TProShopCartData ReadShopCart(const pugi::xml_document& doc);

// Sets width and height on the root, replaces every settings element and
// every item, and lays the root out as the cart has always written it:
// the elements the cart does not know first (as they are), then title, desc,
// buy, noimage, noitem, paypalac, currency, symbol, titlecolor, desccolor,
// pricecolor, buybtntextcolor, bgcolor (with gradientalpha), bg (with inratio
// and alpha) and one item per article with id = its position. Each child of
// the root stands after a line break and a tab, each child of an item after
// a line break and two tabs; bg and each item are followed by a line break.
void WriteShopCart(pugi::xml_document& doc, const std::string& width, const std::string& height,
                   const TProShopCartSettings& settings, const std::vector<TProShopCartItem>& items);

// The price rule: the text as a decimal number with "." as the separator
// (blanks around it, a sign and an exponent allowed), written with exactly two
// decimals, rounded half away from zero: "999" -> "999.00", "12.5" ->
// "12.50", "-3" -> "-3.00", "1e2" -> "100.00". None for anything else
// ("12,5", "", "abc").
std::optional<std::string> FormatShopPrice(std::string_view text);

// The codes of the currency list, in the list's order.
const std::vector<std::string>& ShopCurrencies();
// The code's position in the list; -1 for a code that is not in it.
int ShopCurrencyIndex(std::string_view code);

// The purchase link of an article: BuildPayPalLink(account, name, price,
// currency).
std::string ShopPayPalLink(const TProShopCartItem& item, std::string_view account, std::string_view currency);
// "Update All Item to PayPal Link": every article that has a row gets its
// PayPal link; the records without a row (deleted) are left alone.
void UpdatePayPalLinks(std::vector<TProShopCartItem>& records, const TModuleRows& rows, std::string_view account,
                       std::string_view currency);

// True when the image named by name may be deleted from the module folder
// along with the record `record`: no other record that still has a row, nor
// the background, names it.
bool ShopImageUnshared(const std::vector<TProShopCartItem>& records, const TModuleRows& rows, int record,
                       const std::string& name, const std::string& bgImage);

// The upgrade of an old cart: the application's movie replaces the project's
// shop.swf. False when it could not be copied.
bool UpgradeShopCartMovie(const std::filesystem::path& workDir, const std::filesystem::path& appDir);

}  // namespace trelvo
