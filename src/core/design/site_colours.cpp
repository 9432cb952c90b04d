/*
 * Reads and writes the site's colour settings in the document. These are the colour elements
 * matched by kColourElementsPath, each found by its "id" and holding "value" and "alpha", plus the
 * attributes of the scrollbar element, found by position. Read values go through ViewOf into a
 * TColourView with the field text and an optional swatch. The setters take the document form of a
 * value, which ReadTypedColour builds from field text. StyleSampleBackground blends the named
 * colour elements over the background to colour a style sample. Scrollbar positions match the
 * order of the list ScrollbarParts returns, because both walk the attributes in document order.
 */
#include "core/design/site_colours.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "core/document/project.h"
#include "core/settings/ini_file.h"
#include "core/settings/localization.h"

namespace trelvo {

namespace {

// Element lookups walk the nodes instead of building an XPath from the id,
// which is text of the template.
pugi::xml_node ColourElementNode(const TProject& project, const std::string& id) {
  // The first element with a matching id wins; a later element with the same id is never reached.
  for (const pugi::xpath_node& node : project.Doc.select_nodes(kColourElementsPath))
    if (id == node.node().attribute("id").value()) return node.node();
  return {};
}

pugi::xml_attribute ScrollbarAttribute(const TProject& project, int position) {
  // A negative position is rejected. A position past the last attribute walks off the end and
  // gives a null attribute.
  if (position < 0) return {};
  pugi::xml_attribute attribute = project.SelectNode(kScrollbarPath).first_attribute();
  for (int i = 0; attribute && i < position; ++i) attribute = attribute.next_attribute();
  return attribute;
}

int ToInt(std::string_view text, int fallback) {
  const std::string trimmed = Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // The text is trimmed first, so " 42 " gives 42. "4x", "+5" and "" all give the fallback.
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) return fallback;
  return value;
}

TColourView ViewOf(std::string_view value) {
  TColourView view;
  view.FieldText = DocColorToEditText(value);
  Color colour = 0;
  // The swatch stays empty when the value does not parse, while the field still shows its text.
  if (ParseColorText(value, colour)) view.Swatch = colour;
  return view;
}

}  // namespace

// An id that is not a whole number counts as 0.
int TColourElement::Number() const { return ToInt(Id, 0); }

TColourElements ColourElements(const TProject& project) {
  TColourElements elements;
  for (const pugi::xpath_node& node : project.Doc.select_nodes(kColourElementsPath)) {
    const std::string id = node.node().attribute("id").value();
    // The hidden element is left out of the list, but the lookups by id still reach it, because
    // ColourElementNode does not skip it.
    if (id == kHiddenColourId) continue;
    elements.push_back({node.node().attribute("name").value(), id});
  }
  return elements;
}

int DefaultColourElement(const TColourElements& elements) {
  if (elements.empty()) return -1;
  const auto found = std::find_if(elements.begin(), elements.end(),
                                  [](const TColourElement& e) { return e.Name == kBackgroundColourName; });
  // Index of the background element, else 0, or -1 when there are no elements.
  return found == elements.end() ? 0 : static_cast<int>(found - elements.begin());
}

TColourView ReadColourElement(const TProject& project, const std::string& id) {
  const pugi::xml_node element = ColourElementNode(project, id);
  if (!element) return {};
  TColourView view = ViewOf(element.attribute("value").value());
  // A missing or non-numeric alpha reads as 0.
  view.Alpha = ToInt(element.attribute("alpha").value(), 0);
  return view;
}

namespace {

// The words in the names of the colour elements of each part of the page,
// the most specific first.
struct SamplePart {
  std::string_view slot;
  // Each word is matched as a substring of the lower-cased element name. The first word with a
  // matching element that holds a readable colour wins.
  std::array<std::string_view, 3> names;  // empty words are no words
};
constexpr SamplePart kSampleParts[] = {
    {"title", {"header"}},
    {"desc1", {"header"}},
    {"desc2", {"footer"}},
    {"footer", {"footer"}},
    {"mainnormal", {"menu bar", "menu"}},
    {"mainactive", {"menu highlight", "highlight"}},
    {"subnormal", {"side panel", "side"}},
    {"subactive", {"menu highlight", "highlight"}},
    {"content", {"page area", "content", "page"}},
    {"subtitle", {"page area", "content", "page"}},
};

std::optional<std::pair<Color, int>> NamedColour(const TProject& project, std::string_view word) {
  for (const TColourElement& element : ColourElements(project)) {
    if (LowerAscii(element.Name).find(word) == std::string::npos) continue;
    const TColourView view = ReadColourElement(project, element.Id);
    // An element with an unreadable value is skipped, and the search moves on to the next name
    // that matches.
    if (view.Swatch) return std::make_pair(*view.Swatch, std::clamp(view.Alpha, 0, 100));
  }
  return std::nullopt;
}

// The colour over the background at that opacity (0 to 100), channel by
// channel, in the 0x00BBGGRR form.
Color Over(Color top, int alpha, Color below) {
  Color result = 0;
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(top >> shift & 0xFF), b = static_cast<int>(below >> shift & 0xFF);
    // Each channel is rounded half up by the +50. For example, top 200, below 100 and alpha 25
    // give (5000 + 7500 + 50) / 100 = 125.
    result |= static_cast<Color>((a * alpha + b * (100 - alpha) + 50) / 100) << shift;
  }
  return result;
}

}  // namespace

std::optional<Color> StyleSampleBackground(const TProject& project, std::string_view slotName) {
  const std::optional<std::pair<Color, int>> background = NamedColour(project, "background");
  for (const SamplePart& part : kSampleParts) {
    if (part.slot != slotName) continue;
    for (std::string_view word : part.names) {
      if (word.empty()) continue;
      if (const auto colour = NamedColour(project, word)) {
        // With no background element, the part is blended over white.
        const Color below = background ? background->first : 0xFFFFFF;
        return Over(colour->first, colour->second, below);
      }
    }
  }
  // An unknown slot name, or a slot none of whose words match, falls back to the background's own
  // colour. Its alpha is ignored here.
  if (background) return background->first;
  return std::nullopt;
}

TTypedColour ReadTypedColour(std::string_view fieldText) {
  TTypedColour typed;
  // Six characters or fewer return the default TTypedColour, so a colour still being typed, such
  // as "#12345", is not marked invalid.
  if (fieldText.size() <= 6) return typed;
  // Only "#" and six hexadecimal digits are a colour; "0x" is the document's
  // prefix, not the field's.
  if (fieldText[0] != '#' || !ParseColorText(fieldText, typed.Swatch)) {
    typed.kind = TTypedColour::Kind::Invalid;
    return typed;
  }
  typed.kind = TTypedColour::Kind::Colour;
  // DocValue is set only for a valid colour.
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
  // The alpha is clamped, so 150 is stored as "100" and -5 as "0".
  TProject::AddAttribute(element, "alpha", std::to_string(std::clamp(alpha, 0, 100)));
  return true;
}

TScrollbarParts ScrollbarParts(TProject& project, const IniFile& names) {
  TScrollbarParts parts;
  const pugi::xml_node scrollbar = project.SelectNode(kScrollbarPath);
  // With no scrollbar element, one is added under /template/style and the list returned is empty.
  if (!scrollbar) {
    project.AddElement("/template/style", "scrollbar");
    return parts;
  }
  for (const pugi::xml_attribute& attribute : scrollbar.attributes()) {
    const std::string name = attribute.name();
    // The displayed name comes from the names file and falls back to the attribute name itself.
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
  // The value is stored as given, with no check of its form.
  attribute.set_value(docValue.c_str());
  return true;
}

bool WidensColourLists(std::string_view language) { return TdsLocalization::NeedsWiderControls(language); }

}  // namespace trelvo
