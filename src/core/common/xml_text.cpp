/*
 * Joins the values of pugixml text nodes. ElementText reads only direct plain-text and CDATA
 * children, while DeepText also recurses into child elements. Comments and processing instructions
 * are skipped by both.
 */
#include "core/common/xml_text.h"

namespace trelvo {

namespace {

bool IsText(pugi::xml_node node) { return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata; }

}  // namespace

std::string ElementText(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children())
    if (IsText(child)) text += child.value();
  return text;
}

std::string DeepText(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node child : element.children()) {
    if (IsText(child)) text += child.value();
    else if (child.type() == pugi::node_element) text += DeepText(child);
  }
  return text;
}

}  // namespace trelvo
