#include "core/modules/shop.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/common/helpers.h"
#include "core/document/links.h"
#include "core/document/project.h"

namespace trelvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTargetBlank = "_blank";
constexpr const char* kZeroPrice = "0.00";

// Beyond this many places a price is no number the cart could show.
constexpr long kMaxPriceExponent = 4000;

// The settings elements in the order the file lists them, with the member
// that holds each one's text (bgcolor and bg carry numbers besides).
struct TextElement {
  const char* name;
  std::string TProShopCartSettings::*member;
  bool marksOld;  // an older cart did not write it
};
const TextElement kTextElements[] = {
    {"title", &TProShopCartSettings::Title, false},
    {"desc", &TProShopCartSettings::Footer, false},
    {"buy", &TProShopCartSettings::BuyText, false},
    {"noimage", &TProShopCartSettings::NoImageText, false},
    {"noitem", &TProShopCartSettings::NoItemText, false},
    {"paypalac", &TProShopCartSettings::PaypalAccount, true},
    {"currency", &TProShopCartSettings::Currency, true},
    {"symbol", &TProShopCartSettings::Symbol, true},
    {"titlecolor", &TProShopCartSettings::TitleColor, true},
    {"desccolor", &TProShopCartSettings::DescColor, true},
    {"pricecolor", &TProShopCartSettings::PriceColor, true},
    {"buybtntextcolor", &TProShopCartSettings::BuyButtonTextColor, true},
    {"bgcolor", &TProShopCartSettings::BgColor, false},
    {"bg", &TProShopCartSettings::BgImage, false},
};

// A whole number 0..100; 100 for anything else.
int Percent(const char* text) {
  const std::optional<int> value = ParseModuleSide(text);
  if (!value) return 100;
  return std::clamp(*value, 0, 100);
}

pugi::xml_node AppendCData(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node element = parent.append_child(name);
  element.append_child(pugi::node_cdata).set_value(text.c_str());
  return element;
}

bool IsLayout(pugi::xml_node node) {
  if (node.type() != pugi::node_pcdata) return false;
  const std::string_view text = node.value();
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void RemoveLayout(pugi::xml_node parent) {
  for (pugi::xml_node child = parent.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (IsLayout(child)) parent.remove_child(child);
    child = next;
  }
}

void AppendItem(pugi::xml_node root, const TProShopCartItem& item, int position) {
  AppendLayout(root, "\n\t");
  pugi::xml_node element = root.append_child("item");
  element.append_attribute("id").set_value(position);
  AppendLayout(element, "\n\t\t");
  AppendCData(element, "itemid", item.name);
  AppendLayout(element, "\n\t\t");
  AppendCData(element, "img", item.img);
  AppendLayout(element, "\n\t\t");
  pugi::xml_node link = element.append_child("link");
  link.append_attribute("href").set_value(item.link.c_str());
  link.append_attribute("target").set_value(item.target.c_str());
  AppendLayout(element, "\n\t\t");
  AppendCData(element, "desc", item.desc);
  AppendLayout(element, "\n\t\t");
  AppendCData(element, "tooltip", item.tooltip);
  AppendLayout(element, "\n\t\t");
  element.append_child("price").append_child(pugi::node_pcdata).set_value(item.price.c_str());
  AppendLayout(element, "\n\t");
  AppendLayout(root, "\n");
}

}  // namespace

TProShopCartItem NewShopCartItem(const std::string& name) { return {name, "", kZeroPrice, "", "", "", kTargetBlank}; }

TProShopCartItem ImportedShopCartItem(const std::string& storedName) {
  return {storedName, "", kZeroPrice, storedName, "", "", kTargetBlank};
}

// ---------------------------------------------------------------------------
// shop.xml

TProShopCartData ReadShopCart(const pugi::xml_document& doc) {
  TProShopCartData data;
  const pugi::xml_node root = doc.document_element();
  if (const pugi::xml_attribute width = root.attribute("width")) data.Width = width.value();
  if (const pugi::xml_attribute height = root.attribute("height")) data.Height = height.value();

  // 1. The settings; an element an older cart did not write marks it old.
  bool old = false;
  for (const TextElement& element : kTextElements) {
    const pugi::xml_node node = root.child(element.name);
    if (node)
      data.Settings.*element.member = ElementText(node);
    else if (element.marksOld)
      old = true;
  }
  const pugi::xml_node bgcolor = root.child("bgcolor");
  if (bgcolor) data.Settings.GradientAlpha = Percent(bgcolor.attribute("gradientalpha").value());
  const pugi::xml_node bg = root.child("bg");
  if (bg) {
    // The cart movie stretches the background only for "0"; a cart without
    // the attribute has always been shown with its proportions kept, and
    // reading it so keeps the site as visitors saw it when the window
    // writes the flag back.
    data.Settings.KeepRatio = std::string_view(bg.attribute("inratio").value()) != "0";
    data.Settings.BgImageAlpha = Percent(bg.attribute("alpha").value());
  }

  // 2. The articles in document order; a missing part reads as empty, a
  // missing price as "0.00".
  for (const pugi::xml_node item : root.children("item")) {
    TProShopCartItem article;
    article.name = ElementText(item.child("itemid"));
    article.desc = ElementText(item.child("desc"));
    article.tooltip = ElementText(item.child("tooltip"));
    article.img = ElementText(item.child("img"));
    const pugi::xml_node link = item.child("link");
    article.link = link.attribute("href").value();
    article.target = link.attribute("target").value();
    const pugi::xml_node price = item.child("price");
    article.price = price ? ElementText(price) : kZeroPrice;
    data.Items.push_back(std::move(article));
  }

  // 3. A cart without articles has nothing to adjust: it is not old.
  data.Old = old && !data.Items.empty();
  return data;
}

void WriteShopCart(pugi::xml_document& doc, const std::string& width, const std::string& height,
                   const TProShopCartSettings& settings, const std::vector<TProShopCartItem>& items) {
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  TProject::AddAttribute(root, "width", width);
  TProject::AddAttribute(root, "height", height);

  // 1. Away with the old layout, the known elements and the articles; what
  // the cart does not know stays, in its order. Every element of a known
  // name goes, so that the movie cannot read a stale duplicate.
  RemoveLayout(root);
  for (const TextElement& element : kTextElements) RemoveChildElements(root, element.name);
  RemoveChildElements(root, "item");

  // 2. The unknown nodes, each on a line of its own.
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    root.insert_child_before(pugi::node_pcdata, child).set_value("\n\t");

  // 3. The settings.
  for (const TextElement& element : kTextElements) {
    AppendLayout(root, "\n\t");
    pugi::xml_node node = AppendCData(root, element.name, settings.*element.member);
    if (std::string_view(element.name) == "bgcolor") {
      node.append_attribute("gradientalpha").set_value(settings.GradientAlpha);
    } else if (std::string_view(element.name) == "bg") {
      node.append_attribute("inratio").set_value(settings.KeepRatio ? "1" : "0");
      node.append_attribute("alpha").set_value(settings.BgImageAlpha);
      AppendLayout(root, "\n");
    }
  }

  // 4. The articles.
  int position = 0;
  for (const TProShopCartItem& item : items) AppendItem(root, item, position++);
}

// ---------------------------------------------------------------------------
// Prices

std::optional<std::string> FormatShopPrice(std::string_view text) {
  // 1. The number's parts: sign, digits (the separator's place noted) and
  // exponent. Blanks may stand around it, nothing else.
  const std::string trimmed = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) negative = trimmed[i++] == '-';
  std::string digits;
  long pointPlace = -1;  // digits before the separator
  for (; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == '.' && pointPlace < 0) {
      pointPlace = static_cast<long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (pointPlace < 0) pointPlace = static_cast<long>(digits.size());
  long exponent = 0;
  if (i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) negativeExponent = trimmed[i++] == '-';
    const size_t start = i;
    for (; i < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[i])); ++i) {
      exponent = exponent * 10 + (trimmed[i] - '0');
      if (exponent > kMaxPriceExponent) return std::nullopt;
    }
    if (i == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != trimmed.size()) return std::nullopt;

  // 2. The digits with the separator moved by the exponent: whole part and
  // every decimal place, computed on the decimal digits so that nothing is
  // lost to binary fractions.
  const long place = pointPlace + exponent;  // digits before the separator now
  auto digitAt = [&digits](long k) {
    return k >= 0 && k < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
  };
  std::string whole;
  for (long k = 0; k < place; ++k) whole += digitAt(k);
  std::string decimals;
  for (long k = place; k < place + 3; ++k) decimals += digitAt(k);

  // 3. Two places, the third rounding half away from zero.
  std::string number = whole + decimals.substr(0, 2);
  if (decimals[2] >= '5') {
    int k = static_cast<int>(number.size()) - 1;
    for (; k >= 0 && number[static_cast<size_t>(k)] == '9'; --k) number[static_cast<size_t>(k)] = '0';
    if (k >= 0)
      ++number[static_cast<size_t>(k)];
    else
      number.insert(number.begin(), '1');
  }
  // 4. Leading zeros off, at least one whole digit; no sign on zero.
  std::string integer = number.substr(0, number.size() - 2);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  const std::string fraction = number.substr(number.size() - 2);
  const bool zero = integer == "0" && fraction == "00";
  return (negative && !zero ? "-" : "") + integer + "." + fraction;
}

// ---------------------------------------------------------------------------
// Currencies and links

const std::vector<std::string>& ShopCurrencies() {
  static const std::vector<std::string> codes = {"AUD", "CAD", "EUR", "GBP", "JPY", "USD", "NZD", "CHF",
                                                 "HKD", "SGD", "SEK", "DKK", "PLN", "NOK", "HUF", "CZK",
                                                 "ILS", "MXN", "BRL", "MYR", "PHP", "TWD", "THB"};
  return codes;
}

int ShopCurrencyIndex(std::string_view code) {
  const std::vector<std::string>& codes = ShopCurrencies();
  const auto found = std::find(codes.begin(), codes.end(), code);
  return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
}

std::string ShopPayPalLink(const TProShopCartItem& item, std::string_view account, std::string_view currency) {
  return BuildPayPalLink(account, item.name, item.price, currency);
}

void UpdatePayPalLinks(std::vector<TProShopCartItem>& records, const TModuleRows& rows, std::string_view account,
                       std::string_view currency) {
  for (int record : rows.Records()) {
    TProShopCartItem& item = records.at(static_cast<size_t>(record));
    item.link = ShopPayPalLink(item, account, currency);
  }
}

bool ShopImageUnshared(const std::vector<TProShopCartItem>& records, const TModuleRows& rows, int record,
                       const std::string& name, const std::string& bgImage) {
  return Trim(bgImage) != Trim(name) && FileUnshared(records, rows, record, name, &TProShopCartItem::img);
}

bool UpgradeShopCartMovie(const fs::path& workDir, const fs::path& appDir) {
  const TModuleInfo& module = ModuleInfo(ModuleKind::ShopCart);
  std::error_code ec;
  fs::create_directories(ModuleFolder(workDir, module), ec);
  return CopyFileOverwrite(ModuleSourceFolder(appDir, module) / "shop.swf", ModuleFolder(workDir, module) / "shop.swf");
}

}  // namespace trelvo
