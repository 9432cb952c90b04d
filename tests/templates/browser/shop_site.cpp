// Makes a new site from a template variant, gives its main item 3 a shopping
// cart the way the shopping cart window does (the module folder from the
// application folder, pictures imported into it, prices checked, PayPal links
// built for every article, shop.xml written, the cart linked to the item) and
// publishes the site with the built-in web player.
//
//   trelvo_shop_site <application folder> <variant folder> <working folder> <target folder>
//
// The cart: "Blue Mug" (prints.jpg, 12.5), "Café Lamp" (a copy of
// portrait.jpg named "café menu.jpg", whose address needs encoding; 1e2,
// opened in the same window), "Kite" without a picture and "Gift Card" with a
// picture that is missing, so that the list has two pages; the account
// seller@example.com in euros, colours of its own and background.jpg as its
// background picture.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/modules.h"
#include "core/modules/shop.h"
#include "site_tool.h"

namespace {

std::string Price(const std::string& text) {
  const std::optional<std::string> price = trelvo::FormatShopPrice(text);
  if (!price) throw std::runtime_error("Item price is invalid: " + text);
  return *price;
}

}  // namespace

int main(int argc, char** argv) {
  return sitetool::Run(argc, argv, [](sitetool::Site& site) {
    const trelvo::fs::path& work = site.work;
    // The window's work: provisioning, loading, imports, prices, links, the
    // size check, the file and the link to the menu.
    const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::ShopCart);
    trelvo::ProvisionModuleFolder(work, site.app, module);
    const trelvo::fs::path xml = trelvo::ModuleFolder(work, module) / module.XmlName;
    pugi::xml_document doc;
    if (!trelvo::LoadModuleXml(doc, xml)) throw std::runtime_error("Error in opening XML file " + xml.string());
    trelvo::TProShopCartData data = trelvo::ReadShopCart(doc);
    const auto importFile = [&](const trelvo::fs::path& file) {
      return trelvo::CopyIntoModuleFolder(file, trelvo::ModuleMediaFolder(work, module),
                                          [](const std::string&) { return false; });
    };
    const auto import = [&](const char* name) { return importFile(work / "zqcontent" / name); };
    const trelvo::fs::path camera = work.parent_path() / "camera";
    trelvo::fs::create_directories(camera);
    const trelvo::fs::path lamp = camera / trelvo::fs::u8path("café menu.jpg");
    trelvo::fs::copy_file(work / "zqcontent" / "portrait.jpg", lamp, trelvo::fs::copy_options::overwrite_existing);

    std::vector<trelvo::TProShopCartItem> records;
    records.push_back(trelvo::ImportedShopCartItem(import("prints.jpg")));
    records.back().name = "Blue Mug";
    records.back().price = Price("12.5");
    records.back().desc = "A <b>blue</b> mug &amp; saucer";
    records.back().tooltip = "Holds 300 ml";
    records.push_back(trelvo::ImportedShopCartItem(importFile(lamp)));
    records.back().name = "Café Lamp";
    records.back().price = Price("1e2");
    records.back().target = "_self";
    records.push_back(trelvo::NewShopCartItem("Kite"));
    records.back().price = Price("7");
    records.push_back(trelvo::NewShopCartItem("Gift Card"));
    records.back().img = "missing.jpg";
    records.back().price = Price("25");
    trelvo::TModuleRows rows;
    for (int record = 0; record < static_cast<int>(records.size()); ++record) rows.Add(record);

    trelvo::TProShopCartSettings& s = data.Settings;
    s.Title = "<b>Harbour Shop</b>";
    s.Footer = "Prices in euros";
    s.BuyText = "Add to cart";
    s.NoImageText = "No picture";
    s.NoItemText = "Nothing yet";
    s.PaypalAccount = "seller@example.com";
    s.Currency = "EUR";
    s.Symbol = "€";
    s.TitleColor = "0033AA";
    s.PriceColor = "AA2200";
    s.BuyButtonTextColor = "FFEE00";
    s.BgColor = "EEF4FA";
    s.GradientAlpha = 60;
    s.BgImage = import("background.jpg");
    s.KeepRatio = false;
    s.BgImageAlpha = 30;
    trelvo::UpdatePayPalLinks(records, rows, s.PaypalAccount, s.Currency);

    const trelvo::TModuleArea area = trelvo::ContentMovieArea(site.project);
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {trelvo::DefaultModuleSide(area.Width), trelvo::DefaultModuleSide(area.Height)}, area);
    trelvo::WriteShopCart(doc, std::to_string(size.Width), std::to_string(size.Height), s,
                          trelvo::InRowOrder(records, rows));
    trelvo::SaveModuleXml(doc, xml);
    trelvo::LinkModuleToMenu(site.project, module.MoviePath, trelvo::ItemRef::MainItem(3));
  });
}
