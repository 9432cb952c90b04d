// The shopping cart's rules on real documents and folders: shop.xml read and
// written with its exact layout, the old cart completed, the price rule, the
// currency list, the colours, the PayPal links of the rows and the images
// that articles share.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/common/helpers.h"
#include "core/common/web_addresses.h"
#include "core/modules/modules.h"
#include "core/modules/shop.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A cart as the window writes it, after an element of another program.
const char* const kCart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<shop width=\"500\" height=\"400\">"
    "\n\t<extra a=\"1\"><![CDATA[kept]]></extra>"
    "\n\t<title><![CDATA[<b>Harbour Shop</b>]]></title>"
    "\n\t<desc><![CDATA[Thank you]]></desc>"
    "\n\t<buy><![CDATA[Buy now]]></buy>"
    "\n\t<noimage><![CDATA[No picture]]></noimage>"
    "\n\t<noitem><![CDATA[Cart is empty]]></noitem>"
    "\n\t<paypalac><![CDATA[seller@example.com]]></paypalac>"
    "\n\t<currency><![CDATA[XYZ]]></currency>"
    "\n\t<symbol><![CDATA[€]]></symbol>"
    "\n\t<titlecolor><![CDATA[112233]]></titlecolor>"
    "\n\t<desccolor><![CDATA[445566]]></desccolor>"
    "\n\t<pricecolor><![CDATA[778899]]></pricecolor>"
    "\n\t<buybtntextcolor><![CDATA[AABBCC]]></buybtntextcolor>"
    "\n\t<bgcolor gradientalpha=\"40\"><![CDATA[F0E0D0]]></bgcolor>"
    "\n\t<bg inratio=\"0\" alpha=\"70\"><![CDATA[back.jpg]]></bg>\n"
    "\n\t<item id=\"0\">"
    "\n\t\t<itemid><![CDATA[Blue Mug]]></itemid>"
    "\n\t\t<img><![CDATA[mug.jpg]]></img>"
    "\n\t\t<link href=\"https://example.org/mug\" target=\"_top\"/>"
    "\n\t\t<desc><![CDATA[A <i>blue</i> mug]]></desc>"
    "\n\t\t<tooltip><![CDATA[Mug]]></tooltip>"
    "\n\t\t<price>12.50</price>"
    "\n\t</item>\n"
    "\n\t<item id=\"1\">"
    "\n\t\t<itemid><![CDATA[Café]]></itemid>"
    "\n\t\t<img><![CDATA[]]></img>"
    "\n\t\t<link href=\"\" target=\"_blank\"/>"
    "\n\t\t<desc><![CDATA[]]></desc>"
    "\n\t\t<tooltip><![CDATA[]]></tooltip>"
    "\n\t\t<price>0.00</price>"
    "\n\t</item>\n"
    "</shop>\n";

// Parses the text into a fresh document and reads the cart from it; a parse failure only counts as
// a failed expectation, and ReadShopCart still runs on that document.
TProShopCartData Read(const std::string& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(text.c_str()));
  return ReadShopCart(doc);
}

}  // namespace

// kCart makes a full round trip through a real file: it is written, loaded with LoadModuleXml,
// read field by field, then written and saved back. The foreign extra element and every tab and
// newline must survive, because the file is compared with kCart byte for byte.
TEST(ShopCart, FileReadAndWrittenAsItWas) {
  TempDir dir;
  WriteFile(dir / "shop.xml", kCart);
  pugi::xml_document doc;
  ASSERT_TRUE(LoadModuleXml(doc, dir / "shop.xml"));
  const TProShopCartData data = ReadShopCart(doc);
  EXPECT_EQ(data.Width, "500");
  EXPECT_EQ(data.Height, "400");
  EXPECT_FALSE(data.Old);
  const TProShopCartSettings& s = data.Settings;
  EXPECT_EQ(s.Title, "<b>Harbour Shop</b>");
  EXPECT_EQ(s.Footer, "Thank you");
  EXPECT_EQ(s.BuyText, "Buy now");
  EXPECT_EQ(s.NoImageText, "No picture");
  EXPECT_EQ(s.NoItemText, "Cart is empty");
  EXPECT_EQ(s.PaypalAccount, "seller@example.com");
  // A currency the list does not know is kept.
  EXPECT_EQ(s.Currency, "XYZ");
  // -1 is the index of a code that ShopCurrencies does not hold. The stored text is still returned
  // as it was read.
  EXPECT_EQ(ShopCurrencyIndex(s.Currency), -1);
  EXPECT_EQ(s.Symbol, "€");
  EXPECT_EQ(s.TitleColor, "112233");
  EXPECT_EQ(s.BgColor, "F0E0D0");
  EXPECT_EQ(s.GradientAlpha, 40);
  EXPECT_EQ(s.BgImage, "back.jpg");
  // inratio="0" is the one value that reads as false; KeepRatioReadAsTheMovieShowsIt covers the
  // others.
  EXPECT_FALSE(s.KeepRatio);
  EXPECT_EQ(s.BgImageAlpha, 70);
  ASSERT_EQ(data.Items.size(), 2u);
  // The brace list follows the member order name, description, price, image, tooltip, link,
  // target, which matches the element values of the first item.
  EXPECT_EQ(data.Items[0], (TProShopCartItem{"Blue Mug", "A <i>blue</i> mug", "12.50", "mug.jpg", "Mug",
                                             "https://example.org/mug", "_top"}));
  // The second item's empty image, link, description and tooltip, its "_blank" target and its 0.00
  // price equal what NewShopCartItem gives a new article named "Café".
  EXPECT_EQ(data.Items[1], NewShopCartItem("Café"));

  // Written back, twice over the same document: byte for byte the same.
  for (int pass = 0; pass < 2; ++pass) {
    WriteShopCart(doc, "500", "400", data.Settings, data.Items);
    SaveModuleXml(doc, dir / "shop.xml");
    EXPECT_EQ(ReadFile(dir / "shop.xml"), kCart) << pass;
  }
}

// Rows hold record indices. Move and Remove change only the rows, and InRowOrder then takes the
// records in row order, leaving out record 0 ("A"), which no longer has a row.
TEST(ShopCart, RowsGiveOrderAndIds) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<shop/>"));
  std::vector<TProShopCartItem> records = {NewShopCartItem("A"), NewShopCartItem("B"), NewShopCartItem("C")};
  TModuleRows rows;
  for (int record = 0; record < 3; ++record) rows.Add(record);
  rows.Move(2, -1);  // A C B
  rows.Remove(0);    // C B
  // The settings are value-initialised, because this test only looks at the items.
  WriteShopCart(doc, "1", "2", {}, InRowOrder(records, rows));
  const TProShopCartData data = ReadShopCart(doc);
  ASSERT_EQ(data.Items.size(), 2u);
  EXPECT_EQ(data.Items[0].name, "C");
  EXPECT_EQ(data.Items[1].name, "B");
  // The ids are renumbered 0, 1 in written order rather than taken from record indices: "C" is
  // record 2 but is written with id 0.
  std::vector<std::string> ids;
  for (const pugi::xml_node item : doc.document_element().children("item")) ids.push_back(item.attribute("id").value());
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1"}));
}

// An older cart lacks the PayPal and colour elements; with articles it is
// old, and both ways it is completed with the defaults when written.
TEST(ShopCart, OldCartCompletedOnWrite) {
  const std::string items = "<item id=\"0\"><itemid><![CDATA[Mug]]></itemid><img><![CDATA[]]></img>"
                            "<link href=\"\" target=\"_blank\"/><desc><![CDATA[]]></desc>"
                            "<tooltip><![CDATA[]]></tooltip></item>";
  // Each case pairs a root body with the Old flag expected when it is read. The first two cases
  // lack every PayPal and colour element; the third lacks only bgcolor and bg.
  const struct {
    std::string body;
    bool old;
  } cases[] = {
      {"<title><![CDATA[T]]></title><bgcolor gradientalpha=\"50\"><![CDATA[FFFFFF]]></bgcolor>"
       "<bg inratio=\"1\" alpha=\"100\"><![CDATA[]]></bg>" + items,
       true},
      {"<title><![CDATA[T]]></title><bgcolor gradientalpha=\"50\"><![CDATA[FFFFFF]]></bgcolor>"
       "<bg inratio=\"1\" alpha=\"100\"><![CDATA[]]></bg>",
       false},
      // One element missing is enough.
      {"<paypalac><![CDATA[a]]></paypalac><currency><![CDATA[EUR]]></currency><symbol><![CDATA[€]]></symbol>"
       "<titlecolor><![CDATA[000000]]></titlecolor><desccolor><![CDATA[000000]]></desccolor>"
       "<pricecolor><![CDATA[000000]]></pricecolor>" + items,
       true},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<shop>" + c.body + "</shop>").c_str()));
    const TProShopCartData data = ReadShopCart(doc);
    EXPECT_EQ(data.Old, c.old) << c.body;
    // Only old carts are indexed here, since the second case has no items and Items[0] would be
    // out of range.
    if (data.Old) EXPECT_EQ(data.Items[0].price, "0.00");
    // The case that carries its own PayPal and colour elements only checks Old; the defaults
    // asserted below assume those elements were missing.
    if (c.body.find("<paypalac>") != std::string::npos) continue;
    // After writing, the missing elements appear with their defaults: USD, an empty symbol and
    // account, colours FF0000, 000000, DD0000 and FFFFFF. The gradientalpha of 50 that was read is
    // kept.
    WriteShopCart(doc, "1", "1", data.Settings, data.Items);
    const pugi::xml_node root = doc.document_element();
    EXPECT_EQ(ElementText(root.child("currency")), "USD");
    EXPECT_EQ(ElementText(root.child("symbol")), "");
    EXPECT_EQ(ElementText(root.child("paypalac")), "");
    // An empty account is still written as a CDATA child, which an empty ElementText alone would
    // not show.
    EXPECT_TRUE(root.child("paypalac").first_child().type() == pugi::node_cdata);
    EXPECT_EQ(ElementText(root.child("titlecolor")), "FF0000");
    EXPECT_EQ(ElementText(root.child("desccolor")), "000000");
    EXPECT_EQ(ElementText(root.child("pricecolor")), "DD0000");
    EXPECT_EQ(ElementText(root.child("buybtntextcolor")), "FFFFFF");
    EXPECT_EQ(std::string(root.child("bgcolor").attribute("gradientalpha").value()), "50");
    // The written cart now has every element, so reading it again no longer marks it old.
    EXPECT_FALSE(ReadShopCart(doc).Old);
  }
}

// An unparsable gradientalpha ("x") and an alpha of 250 both read as 100.
TEST(ShopCart, MalformedNumbersReadAsFullOpacity) {
  const TProShopCartData data =
      Read("<shop><bgcolor gradientalpha=\"x\"><![CDATA[12]]></bgcolor><bg inratio=\"1\" alpha=\"250\"/></shop>");
  EXPECT_EQ(data.Settings.GradientAlpha, 100);
  EXPECT_EQ(data.Settings.BgImageAlpha, 100);
  EXPECT_TRUE(data.Settings.KeepRatio);
  // A colour the buttons cannot show is kept as it came.
  EXPECT_EQ(data.Settings.BgColor, "12");
}

// The cart movie stretches the background only for inratio "0"; the window
// reads the flag the same way, so that opening and closing it writes back
// what visitors saw.
TEST(ShopCart, KeepRatioReadAsTheMovieShowsIt) {
  // Each case gives the bg element, the expected KeepRatio and the inratio written back. Only "0"
  // reads as false. A missing attribute, an empty one, "yes" and a missing bg element all read as
  // true and are written as "1".
  const struct {
    const char* bg;
    bool keepRatio;
    const char* written;
  } cases[] = {
      {"<bg alpha=\"70\"><![CDATA[back.jpg]]></bg>", true, "1"},
      {"<bg inratio=\"1\" alpha=\"70\"><![CDATA[back.jpg]]></bg>", true, "1"},
      {"<bg inratio=\"0\" alpha=\"70\"><![CDATA[back.jpg]]></bg>", false, "0"},
      {"<bg inratio=\"\" alpha=\"70\"><![CDATA[back.jpg]]></bg>", true, "1"},
      {"<bg inratio=\"yes\" alpha=\"70\"><![CDATA[back.jpg]]></bg>", true, "1"},
      {"", true, "1"},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string((std::string("<shop width=\"500\" height=\"400\"><title><![CDATA[T]]></title>") + c.bg +
                                 "</shop>").c_str()));
    const TProShopCartData data = ReadShopCart(doc);
    EXPECT_EQ(data.Settings.KeepRatio, c.keepRatio) << c.bg;
    // The root carries width and height here, so Width and Height hold values to dereference.
    WriteShopCart(doc, *data.Width, *data.Height, data.Settings, data.Items);
    EXPECT_STREQ(doc.document_element().child("bg").attribute("inratio").value(), c.written) << c.bg;
    // Reading the written document gives the same settings, so opening and closing the window
    // leaves the flag as the movie showed it.
    EXPECT_EQ(ReadShopCart(doc).Settings, data.Settings) << c.bg;
  }
}

// The results show decimal rounding on the text. 0.125 gives 0.13, 9.995 gives 10.00 (a double
// printed with two decimals would give 9.99), and -0.001 gives 0.00 with no minus sign. Twenty-one
// digits keep every digit, and 1e99999 is rejected. Outer spaces are trimmed, while an inner
// space, a comma, a second point or a currency sign is rejected.
TEST(ShopCart, Price) {
  const struct {
    const char* text;
    std::optional<std::string> price;
  } cases[] = {
      {"999", "999.00"},     {"12.5", "12.50"},   {"-3", "-3.00"},     {"1e2", "100.00"},
      {"12,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"1e", std::nullopt},
      {" 7.1 ", "7.10"},     {".5", "0.50"},      {"5.", "5.00"},      {"0.125", "0.13"},
      {"0.005", "0.01"},     {"9.995", "10.00"},  {"-0.001", "0.00"},  {"2.5E-1", "0.25"},
      {"+4", "4.00"},        {"007", "7.00"},     {"1 000", std::nullopt}, {"1.2.3", std::nullopt},
      {"$5", std::nullopt},  {"1e99999", std::nullopt}, {"123456789012345678901", "123456789012345678901.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatShopPrice(c.text), c.price) << c.text;
}

// The list holds 23 codes with "AUD" first and "THB" last, and "USD" sits at index 5. The lookup
// is case-sensitive, so "usd" is not found.
TEST(ShopCart, Currencies) {
  const std::vector<std::string>& codes = ShopCurrencies();
  ASSERT_EQ(codes.size(), 23u);
  EXPECT_EQ(codes.front(), "AUD");
  EXPECT_EQ(codes.back(), "THB");
  EXPECT_EQ(ShopCurrencyIndex("USD"), 5);
  EXPECT_EQ(ShopCurrencyIndex("XYZ"), -1);
  EXPECT_EQ(ShopCurrencyIndex("usd"), -1);
}

// The colour buttons hold 0x00BBGGRR values; the file holds RRGGBB.
TEST(ShopCart, Colours) {
  // The text's RR pair lands in the low byte: "123456" becomes 0x00563412, with 12 as red, 34 as
  // green and 56 as blue.
  const struct {
    const char* text;
    Color value;
  } cases[] = {{"FF0000", 0x000000FF}, {"DD0000", 0x000000DD}, {"123456", 0x00563412}, {"0000FF", 0x00FF0000}};
  for (const auto& c : cases) {
    Color value = 0;
    ASSERT_TRUE(ParseColorText(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(ColorToPlainText(value), c.text);
  }
  Color value = 0;
  EXPECT_TRUE(ParseColorText("abcdef", value));
  // Lowercase hex is accepted on input, and ColorToPlainText writes it back in uppercase.
  EXPECT_EQ(ColorToPlainText(value), "ABCDEF");
}

// Every article with a row gets its link; names are encoded, the target stays.
TEST(ShopCart, PayPalLinksOfTheRows) {
  std::vector<TProShopCartItem> records = {NewShopCartItem("Blue Mug"), NewShopCartItem("Gone"),
                                           NewShopCartItem("é")};
  records[0].price = "12.50";
  records[2].target = "_self";
  TModuleRows rows;
  for (int record = 0; record < 3; ++record) rows.Add(record);
  rows.Remove(1);
  // The spaces around the account are trimmed in the link. The name is percent-encoded as UTF-8
  // bytes ("é" becomes %C3%A9, a space becomes %20), and the amount is the article's price text.
  UpdatePayPalLinks(records, rows, " seller@example.com ", "EUR");
  const std::string address = std::string(web::kPayPalWebPayment);
  EXPECT_EQ(records[0].link, address + "?charset=utf-8&cmd=_xclick&business=seller@example.com&item_name=Blue%20Mug"
                                       "&amount=12.50&currency_code=EUR");
  EXPECT_EQ(records[2].link, address + "?charset=utf-8&cmd=_xclick&business=seller@example.com&item_name=%C3%A9"
                                       "&amount=0.00&currency_code=EUR");
  EXPECT_EQ(records[1].link, "");
  EXPECT_EQ(records[0].target, "_blank");
  EXPECT_EQ(records[2].target, "_self");
  // Without an account the business is empty.
  UpdatePayPalLinks(records, rows, "", "USD");
  EXPECT_NE(records[0].link.find("business=&item_name=Blue%20Mug"), std::string::npos);
}

// ImportedShopCartItem names the article after its image and gives it a 0.00 price and a "_blank"
// target. ShopImageUnshared is true only when no other record with a row names the image. The
// fifth argument equal to the image also counts as a user, and a blank name is never unshared.
TEST(ShopCart, SharedImagesStay) {
  std::vector<TProShopCartItem> records = {ImportedShopCartItem("a.jpg"), ImportedShopCartItem("a.jpg"),
                                           ImportedShopCartItem("b.jpg"), ImportedShopCartItem("c.jpg")};
  EXPECT_EQ(records[0].name, "a.jpg");
  EXPECT_EQ(records[0].price, "0.00");
  EXPECT_EQ(records[0].target, "_blank");
  TModuleRows rows;
  for (int record = 0; record < 4; ++record) rows.Add(record);
  EXPECT_FALSE(ShopImageUnshared(records, rows, 0, "a.jpg", ""));
  EXPECT_FALSE(ShopImageUnshared(records, rows, 1, "a.jpg", ""));  // the later of the two as well
  EXPECT_TRUE(ShopImageUnshared(records, rows, 2, "b.jpg", ""));
  EXPECT_FALSE(ShopImageUnshared(records, rows, 2, "b.jpg", "b.jpg"));
  EXPECT_FALSE(ShopImageUnshared(records, rows, 2, " ", ""));
  // The background is deleted when no article names it (record -1).
  EXPECT_FALSE(ShopImageUnshared(records, rows, -1, "c.jpg", ""));
  EXPECT_TRUE(ShopImageUnshared(records, rows, -1, "d.jpg", ""));
  // A deleted row's record no longer counts.
  rows.Remove(1);
  // With row 1 removed, record 1 no longer counts, so record 0 is the only one left naming
  // "a.jpg".
  EXPECT_TRUE(ShopImageUnshared(records, rows, 0, "a.jpg", ""));
}

// The application's shop.swf replaces the one under the working folder's zqcontent/zqproshopcart.
TEST(ShopCart, UpgradeCopiesTheApplicationsMovie) {
  TempDir dir;
  WriteFile(dir / "app" / "zqproshopcart" / "shop.swf", "new movie");
  WriteFile(dir / "work" / "zqcontent" / "zqproshopcart" / "shop.swf", "old movie");
  EXPECT_TRUE(UpgradeShopCartMovie(dir / "work", dir / "app"));
  EXPECT_EQ(ReadFile(dir / "work" / "zqcontent" / "zqproshopcart" / "shop.swf"), "new movie");
}
