#include "core/design/site_colours.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/document/project.h"
#include "core/settings/ini_file.h"
#include "core/settings/localization.h"

namespace trelvo {

namespace {

// Element lookups walk the nodes instead of building an XPath from the id,
// which is text of the template.
pugi::xml_node ColourElementNode(const TProject& project, const std::string& id) {
  for (const pugi::xpath_node& node : project.Doc.select_nodes(kColourElementsPath))
    if (id == node.node().attribute("id").value()) return node.node();
  return {};
}

pugi::xml_attribute ScrollbarAttribute(const TProject& project, int position) {
  if (position < 0) return {};
  pugi::xml_attribute attribute = project.SelectNode(kScrollbarPath).first_attribute();
  for (int i = 0; attribute && i < position; ++i) attribute = attribute.next_attribute();
  return attribute;
}

int ToInt(std::string_view text, int fallback) {
  const std::string trimmed = Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) return fallback;
  return value;
}

TColourView ViewOf(std::string_view value) {
  TColourView view;
  view.FieldText = DocColorToEditText(value);
  Color colour = 0;
  if (ParseColorText(value, colour)) view.Swatch = colour;
  return view;
}

}  // namespace

int TColourElement::Number() const { return ToInt(Id, 0); }

TColourElements ColourElements(const TProject& project) {
  TColourElements elements;
  for (const pugi::xpath_node& node : project.Doc.select_nodes(kColourElementsPath)) {
    const std::string id = node.node().attribute("id").value();
    if (id == kHiddenColourId) continue;
    elements.push_back({node.node().attribute("name").value(), id});
  }
  return elements;
}

int DefaultColourElement(const TColourElements& elements) {
  if (elements.empty()) return -1;
  const auto found = std::find_if(elements.begin(), elements.end(),
                                  [](const TColourElement& e) { return e.Name == kBackgroundColourName; });
  return found == elements.end() ? 0 : static_cast<int>(found - elements.begin());
}

TColourView ReadColourElement(const TProject& project, const std::string& id) {
  const pugi::xml_node element = ColourElementNode(project, id);
  if (!element) return {};
  TColourView view = ViewOf(element.attribute("value").value());
  view.Alpha = ToInt(element.attribute("alpha").value(), 0);
  return view;
}

TTypedColour ReadTypedColour(std::string_view fieldText) {
  TTypedColour typed;
  if (fieldText.size() <= 6) return typed;
  // Only "#" and six hexadecimal digits are a colour; "0x" is the document's
  // prefix, not the field's.
  if (fieldText[0] != '#' || !ParseColorText(fieldText, typed.Swatch)) {
    typed.kind = TTypedColour::Kind::Invalid;
    return typed;
  }
  typed.kind = TTypedColour::Kind::Colour;
  typed.DocValue = EditColorToDocText(fieldText);
  return typed;
}

bool SetColourElementValue(TProject& project, const std::string& id, const std::string& docValue) {
  const pugi::xml_node element = ColourElementNode(project, id);
  if (!element) return false;
  TProject::AddAttribute(element, "value", docValue);
  return true;
}

bool SetColourElementAlpha(TProject& project, const std::string& id, int alpha) {
  const pugi::xml_node element = ColourElementNode(project, id);
  if (!element) return false;
  TProject::AddAttribute(element, "alpha", std::to_string(std::clamp(alpha, 0, 100)));
  return true;
}

TScrollbarParts ScrollbarParts(TProject& project, const IniFile& names) {
  TScrollbarParts parts;
  const pugi::xml_node scrollbar = project.SelectNode(kScrollbarPath);
  if (!scrollbar) {
    project.AddElement("/template/style", "scrollbar");
    return parts;
  }
  for (const pugi::xml_attribute& attribute : scrollbar.attributes()) {
    const std::string name = attribute.name();
    parts.push_back({name, names.Value(kScrollbarNamesSection, name, name)});
  }
  return parts;
}

TColourView ReadScrollbarPart(const TProject& project, int position) {
  const pugi::xml_attribute attribute = ScrollbarAttribute(project, position);
  if (!attribute) return {};
  return ViewOf(attribute.value());
}

bool SetScrollbarValue(TProject& project, int position, const std::string& docValue) {
  pugi::xml_attribute attribute = ScrollbarAttribute(project, position);
  if (!attribute) return false;
  attribute.set_value(docValue.c_str());
  return true;
}

bool WidensColourLists(std::string_view language) { return TdsLocalization::NeedsWiderControls(language); }

}  // namespace trelvo
