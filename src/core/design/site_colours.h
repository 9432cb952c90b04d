// The template's colour elements ("/template/style/layout/color": a name, a
// colour and an opacity each) and its scrollbar colours (the attributes of
// "/template/style/scrollbar"), as the colour fields, swatches and opacity
// sliders of the "Design" and "Main Information" pages show and change them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/helpers.h"

namespace trelvo {

class IniFile;
class TProject;

inline constexpr const char* kColourElementsPath = "/template/style/layout/color";
inline constexpr const char* kScrollbarPath = "/template/style/scrollbar";
// The HTML page's own background colour is set with the HTML page, not here.
inline constexpr const char* kHiddenColourId = "HTMLBG";
// The entry selected whenever the design is shown.
inline constexpr const char* kBackgroundColourName = "Background Color";
// "names.ini" in the application folder: section "scrollbars", attribute name
// = the name the scrollbar lists show.
inline constexpr const char* kScrollbarNamesFile = "names.ini";
inline constexpr const char* kScrollbarNamesSection = "scrollbars";
// "#" and six digits.
inline constexpr int kColourFieldMaxLength = 7;
// The drop-down width of the colour-element lists for the languages whose
// names of colours run longer than the list.
inline constexpr int kWideColourListWidth = 200;

// One entry of the colour-element lists.
struct TColourElement {
  std::string Name;
  std::string Id;
  // The id as the list entry carries it; 0 when it is no number.
  int Number() const;
  bool operator==(const TColourElement&) const = default;
};
using TColourElements = std::vector<TColourElement>;

// The elements in document order, without those of id "HTMLBG".
TColourElements ColourElements(const TProject& project);
// The entry to select when the design is shown: the one named "Background
// Color", else the first; -1 for an empty list.
int DefaultColourElement(const TColourElements& elements);

// What the controls show for a colour element or a scrollbar part.
struct TColourView {
  std::string FieldText;        // "#" and the value's digits as they stand
  std::optional<Color> Swatch;  // none when the value is no colour
  int Alpha = 0;                // colour elements only; empty or no number is 0
};
// The first element of that id; an empty view when there is none.
TColourView ReadColourElement(const TProject& project, const std::string& id);

// The colour the site shows the text of a font slot on ("title", "footer",
// "mainnormal" ... as TFontSettings names them), so that the font settings
// can draw each sample where it is legible: the template's colour element
// for that part of the page, found by its name ("Header", "Footer", "Menu
// Bar", "Menu Highlight", "Side Panel", "Page Area"), laid with its opacity
// over the background colour; the background colour for a slot the template
// names no part for; none when the template has neither.
std::optional<Color> StyleSampleBackground(const TProject& project, std::string_view slotName);

// A colour field's text, judged once it is long enough to be written.
struct TTypedColour {
  enum class Kind {
    Incomplete,  // up to 6 characters: nothing happens yet
    Invalid,     // longer but no "#RRGGBB": the message, nothing changes
    Colour,      // DocValue is written and Swatch painted
  };
  Kind kind = Kind::Incomplete;
  std::string DocValue;  // the text in the document's form, digits as typed
  Color Swatch = 0;
};
TTypedColour ReadTypedColour(std::string_view fieldText);

// Write a colour element's "value" (document form) or "alpha" (0 to 100); an
// element that is not there is not written. True when it was written.
bool SetColourElementValue(TProject& project, const std::string& id, const std::string& docValue);
bool SetColourElementAlpha(TProject& project, const std::string& id, int alpha);

// One entry of the scrollbar lists: the attribute and the name shown for it.
struct TScrollbarPart {
  std::string Attribute;
  std::string Caption;
  bool operator==(const TScrollbarPart&) const = default;
};
using TScrollbarParts = std::vector<TScrollbarPart>;

// The attributes of the scrollbar element in document order, named by the
// "scrollbars" section of names (the attribute itself without a key). A
// document without the element gets an empty one as the last child of
// "/template/style" and no parts.
TScrollbarParts ScrollbarParts(TProject& project, const IniFile& names);
// The part at position (its attribute in document order); an empty view when
// there is none.
TColourView ReadScrollbarPart(const TProject& project, int position);
// Writes the attribute at position; false when there is none.
bool SetScrollbarValue(TProject& project, int position, const std::string& docValue);

// Whether the colour-element lists open wider (kWideColourListWidth) for the
// user-interface language of that name.
bool WidensColourLists(std::string_view language);

}  // namespace trelvo
