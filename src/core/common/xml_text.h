// Reading the text of site document and module file elements.
#pragma once

#include <string>

#include <pugixml.hpp>

namespace trelvo {

// The text of the element's own children, CDATA sections and plain text, in
// order. A text holding "]]>" is written as several CDATA sections; this
// reads them back as the one text.
std::string ElementText(pugi::xml_node element);

// The text of the element and everything below it, in document order.
std::string DeepText(pugi::xml_node element);

}  // namespace trelvo
