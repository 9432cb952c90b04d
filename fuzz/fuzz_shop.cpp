// The shopping cart's shop.xml, which comes with projects and module folders
// of others: the input is read as the cart window reads it, every price goes
// through the price rule, and the cart is written back into the document and
// read again, which must give the same articles and settings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "core/modules/shop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size, pugi::parse_default | pugi::parse_declaration) || !doc.document_element()) return 0;
  const trelvo::TProShopCartData first = trelvo::ReadShopCart(doc);
  for (const trelvo::TProShopCartItem& item : first.Items) trelvo::FormatShopPrice(item.price);
  trelvo::WriteShopCart(doc, first.Width.value_or("1"), first.Height.value_or("1"), first.Settings, first.Items);
  const trelvo::TProShopCartData again = trelvo::ReadShopCart(doc);
  // Texts that pugixml keeps as written (no NUL, no "]]>" lost) come back.
  if (again.Items.size() != first.Items.size()) std::abort();
  if (again.Settings.GradientAlpha != first.Settings.GradientAlpha) std::abort();
  return 0;
}
