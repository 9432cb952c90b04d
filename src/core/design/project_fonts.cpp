/*
 * Converts the ten group font slots between the project's TFontSettings and the tag text held in
 * the CDATA of the document's font elements. FontElementPath maps a slot to its element below
 * kFontRoot. ReadProjectFonts parses each element's text with FontFromDocText, and
 * WriteProjectFonts formats each slot with FontToDocText and puts the result into the element's
 * existing CDATA children. Parsing is plain substring search, not an HTML parse: it looks for the
 * first "<b>", "<i>", "<font" and "<p ". Alignment codes are 0 left, 1 center and 2 right in both
 * directions.
 */
#include "core/design/project_fonts.h"

#include <charconv>
#include <cstddef>

#include <pugixml.hpp>

#include "core/common/helpers.h"
#include "core/common/xml_text.h"
#include "core/document/project.h"

namespace trelvo {

namespace {

constexpr const char* kFontRoot = "/template/style/font/";

// The value of `name="..."` inside a tag's text; empty when it is missing.
std::string AttributeValue(std::string_view tag, std::string_view name) {
  // The leading space stops a name from matching the tail of a longer one, so ` size="` is not
  // found inside `fontsize="`. A value with no closing quote runs to the end of the tag.
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t start = tag.find(key);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + key.size();
  const std::size_t end = tag.find('"', from);
  return std::string(tag.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

// "RRGGBB" in the tag, 0x00BBGGRR in memory; anything not hexadecimal is 0.
Color ColorFromTagText(std::string_view text) {
  // The pairs are read in reverse. For example, "#FF8000" gives the pairs "00", "80" and "FF",
  // which makes "0080FF" and the value 0x0080FF.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  auto pair = [&](std::size_t at) { return at < text.size() ? text.substr(at, 2) : std::string_view(); };
  const std::string reordered = std::string(pair(4)) + std::string(pair(2)) + std::string(pair(0));
  Color value = 0;
  const char* last = reordered.data() + reordered.size();
  const auto [end, error] = std::from_chars(reordered.data(), last, value, 16);
  // Empty text or any character left over after the hexadecimal digits gives 0 instead of a
  // partial value.
  if (reordered.empty() || error != std::errc() || end != last) return 0;
  return value;
}

// The alignment of the first "<p " tag: only `align="right"` or
// `align="center"` standing directly before its ">" counts.
int AlignFromText(std::string_view text) {
  const std::size_t start = text.find("<p ");
  if (start == std::string_view::npos) return 0;
  const std::size_t end = text.find('>', start);
  if (end == std::string_view::npos) return 0;
  const std::string_view tag = text.substr(start, end - start);
  // The tag ends just before its '>', so the alignment must be the last attribute. `<p
  // align="right" class="x">` counts as left.
  if (tag.ends_with("align=\"right\"")) return 2;
  if (tag.ends_with("align=\"center\"")) return 1;
  return 0;
}


}  // namespace

std::string FontElementPath(int slot) {
  switch (slot) {
    case 6: return "title";
    case 7: return "desc[@id=\"1\"]";
    case 8: return "desc[@id=\"2\"]";
    case 9: return "desc[@id=\"3\"]";
    case 10: return "mainmenu[@state=\"normal\"]";
    case 11: return "mainmenu[@state=\"active\"]";
    case 12: return "submenu[@state=\"normal\"]";
    case 13: return "submenu[@state=\"active\"]";
    case 14: return "content[@id=\"1\"]";
    case 15: return "subtitle";
    default: return {};
  }
}

std::string FontToDocText(const TMyFont& font, int align) {
  std::string text;
  if (font.IsBold) text += "<b>";
  if (font.IsItalic) text += "<i>";
  static const char* const kAlignNames[] = {"left", "center", "right"};
  // Any other code writes no paragraph tag, and that text reads back as 0, which is left.
  if (align >= 0 && align <= 2) text += std::string("<p align=\"") + kAlignNames[align] + "\">";
  text += "<font size=\"" + std::to_string(font.Size) + "\" color=\"" + ColorToEditText(font.Color) +
          "\" face=\"" + font.Face + "\">";
  return text;
}

bool FontFromDocText(std::string_view text, TMyFont& font, int& align) {
  // The text is parsed into a default-constructed copy, so a bad size leaves the caller's font as
  // it was. Parts missing from the text take TMyFont's defaults, not the caller's earlier values.
  TMyFont read;
  read.IsBold = text.find("<b>") != std::string_view::npos;
  read.IsItalic = text.find("<i>") != std::string_view::npos;
  const std::size_t start = text.find("<font");
  if (start != std::string_view::npos) {
    const std::size_t end = text.find('>', start);
    const std::string_view tag =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    read.Face = AttributeValue(tag, "face");
    read.Color = ColorFromTagText(AttributeValue(tag, "color"));
    const std::string size = AttributeValue(tag, "size");
    // A missing size keeps the default. "12pt" stops parsing after "12" and fails the whole read.
    if (!size.empty()) {
      const char* last = size.data() + size.size();
      const auto [stop, error] = std::from_chars(size.data(), last, read.Size);
      if (error != std::errc() || stop != last) return false;
    }
  }
  font = read;
  // Alignment is searched for in the whole text, not only before the font tag.
  align = AlignFromText(text);
  return true;
}

void ReadProjectFonts(TProject& project) {
  TFontSettings& fonts = project.ProjectFonts;
  // Fonts is indexed by the slot itself, and Align through GroupAlignIndex. A missing element is
  // read as empty text, which resets that slot to the default font and left alignment.
  for (int slot = TFontSettings::kFirstGroupSlot; slot < TFontSettings::kSlotCount; ++slot) {
    const pugi::xml_node element = project.SelectNode(kFontRoot + FontElementPath(slot));
    TMyFont& font = fonts.Fonts[static_cast<std::size_t>(slot)];
    int& align = fonts.Align[static_cast<std::size_t>(TFontSettings::GroupAlignIndex(slot))];
    // The loop stops at the first failure. Slots already read keep their new values.
    if (!FontFromDocText(element ? ElementText(element) : std::string(), font, align)) return;
  }
}

void WriteProjectFonts(TProject& project) {
  const TFontSettings& fonts = project.ProjectFonts;
  for (int slot = TFontSettings::kFirstGroupSlot; slot < TFontSettings::kSlotCount; ++slot) {
    const pugi::xml_node element = project.SelectNode(kFontRoot + FontElementPath(slot));
    if (!element) continue;
    const std::string text = FontToDocText(fonts.Fonts[static_cast<std::size_t>(slot)],
                                           fonts.Align[static_cast<std::size_t>(TFontSettings::GroupAlignIndex(slot))]);
    // Every CDATA child gets the same text. Other children, such as plain text nodes, are left
    // unchanged.
    for (pugi::xml_node child : element.children())
      if (child.type() == pugi::node_cdata) child.set_value(text.c_str());
  }
}

}  // namespace trelvo
