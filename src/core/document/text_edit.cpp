/*
 * Edits the content editor's text, a UTF-8 string whose caret and selection are counted in UTF-16
 * units. Each edit converts the selection to byte offsets with Utf8OffsetOfUtf16, changes the
 * bytes, and returns a new TextSelection whose offsets are converted back with Utf16Offset. On top
 * of that come the tag builders for the formatting commands, the loading of a text file (UTF-8, or
 * Latin-1 when the bytes are not valid UTF-8) and the escaping of typed text for the movie's HTML
 * subset.
 */
#include "core/document/text_edit.h"

#include <algorithm>
#include <cctype>

namespace trelvo {

namespace {

// Length in bytes of the valid UTF-8 sequence starting at text[i], or 0 when
// the bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF are not valid).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  // Callers pass i < text.size(); bytes after the first are read only once the length check below
  // has passed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  // The narrowed second-byte ranges reject overlong forms: E0 needs A0..BF, F0 needs 90..BF. ED is
  // capped at 9F so that surrogates are rejected, and F4 is capped at 8F so that nothing above
  // U+10FFFF is accepted. C0 and C1 never appear in valid text, so they fall into the invalid
  // branch.
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + len > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

// UTF-16 units of the character starting at text[i] and its length in bytes
// (an invalid byte is one unit of one byte).
struct CharSize {
  std::size_t bytes;
  std::size_t units;
};

CharSize CharAt(std::string_view text, std::size_t i) {
  const std::size_t len = Utf8SequenceLength(text, i);
  if (len == 0) return {1, 1};
  // Only 4-byte sequences lie above U+FFFF and take a surrogate pair, for example a 4-byte emoji
  // is 2 units while a 3-byte character is 1 unit.
  return {len, len == 4 ? 2u : 1u};
}

// Counts every character that starts before byteOffset. An offset inside a character therefore
// counts that whole character.
std::size_t Utf16Offset(std::string_view utf8, std::size_t byteOffset) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < byteOffset && i < utf8.size();) {
    const CharSize c = CharAt(utf8, i);
    units += c.units;
    i += c.bytes;
  }
  return units;
}

// The selection as byte offsets [start, end) into the text.
struct ByteRange {
  std::size_t start;
  std::size_t end;
};

// end is never below start, so an inverted or overlong selection gives an empty range or runs to
// the end of the text.
ByteRange SelectionBytes(const TextSelection& value) {
  const std::size_t start = Utf8OffsetOfUtf16(value.text, value.selStart);
  // selStart + selLength cannot overflow in practice; guard anyway so that a
  // huge length simply means "to the end".
  const std::size_t endUnits =
      value.selLength > SIZE_MAX - value.selStart ? SIZE_MAX : value.selStart + value.selLength;
  const std::size_t end = std::max(start, Utf8OffsetOfUtf16(value.text, endUnits));
  return {start, end};
}

std::string_view BreakText(LineBreak lineBreak) { return lineBreak == LineBreak::CrLf ? "\r\n" : "\n"; }

// Writes every line break of text (CR LF, a lone CR or a lone LF) as lineBreak.
std::string NormalizeLineBreaks(std::string_view text, LineBreak lineBreak) {
  // For example, "a\r\nb\rc" with LineBreak::Lf becomes "a\nb\nc".
  const std::string_view br = BreakText(lineBreak);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += br;
    } else if (text[i] == '\n') {
      out += br;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Lowers only ASCII A..Z, so the result has the same byte length as the input. ClearNearestTag
// relies on this when it uses offsets found in the lowered copy to erase bytes from the original
// text.
std::string LowerAZ(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// True when the lower-cased opening and closing tags form one of the pairs
// that Clear Tag removes.
bool IsClearablePair(std::string_view open, std::string_view close) {
  // font, a, li, ul and p openers only need to contain the tag start, such as "<font color=...>".
  // b, i and u openers must match exactly.
  if (close == "</font>") return Contains(open, "<font");
  if (close == "</b>") return open == "<b>";
  if (close == "</i>") return open == "<i>";
  if (close == "</u>") return open == "<u>";
  if (close == "</a>") return Contains(open, "<a");
  if (close == "</li>") return Contains(open, "<li>");
  if (close == "</ul>") return Contains(open, "<ul>");
  if (close == "</p>") return Contains(open, "<p");
  return false;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) { return Utf16Offset(utf8, utf8.size()); }

// Stops before any character that would pass pos. For "a" followed by a 4-byte character, pos 2
// falls inside the surrogate pair and gives byte 1. A pos past the end gives text.size().
std::size_t Utf8OffsetOfUtf16(std::string_view utf8, std::size_t pos) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const CharSize c = CharAt(utf8, i);
    if (units + c.units > pos) break;
    units += c.units;
    i += c.bytes;
  }
  return i;
}

// The new selection covers the same text inside the tags. For example, "abc" with selStart 1 and
// selLength 1, wrapped in <b>, becomes "a<b>b</b>c" with selStart 4 and selLength 1.
TextSelection WrapSelection(const TextSelection& value, std::string_view openTag, std::string_view closeTag) {
  const ByteRange sel = SelectionBytes(value);
  const std::string_view text = value.text;
  TextSelection out;
  out.text.reserve(text.size() + openTag.size() + closeTag.size());
  out.text.append(text.substr(0, sel.start));
  out.text.append(openTag);
  out.text.append(text.substr(sel.start, sel.end - sel.start));
  out.text.append(closeTag);
  out.text.append(text.substr(sel.end));
  const std::size_t start = Utf16Offset(text, sel.start);
  out.selStart = start + Utf16Length(openTag);
  out.selLength = Utf16Offset(text, sel.end) - start;
  return out;
}

TextSelection WrapSelection(const TextSelection& value, const TagPair& tags) {
  return WrapSelection(value, tags.open, tags.close);
}

TextSelection ReplaceSelection(const TextSelection& value, std::string_view replacement) {
  const ByteRange sel = SelectionBytes(value);
  const std::string_view text = value.text;
  TextSelection out;
  out.text.append(text.substr(0, sel.start));
  out.text.append(replacement);
  out.text.append(text.substr(sel.end));
  // The caret ends up just after the inserted text, and nothing stays selected.
  out.selStart = Utf16Offset(text, sel.start) + Utf16Length(replacement);
  out.selLength = 0;
  return out;
}

TextSelection MakeList(const TextSelection& value, LineBreak lineBreak) {
  const std::string_view br = BreakText(lineBreak);
  const ByteRange sel = SelectionBytes(value);
  // With no selection, an empty one-item list skeleton is inserted at the caret.
  if (sel.start == sel.end) {
    std::string list = "<ul>";
    list.append(br).append("<li></li>").append(br).append("</ul>");
    return ReplaceSelection(value, list);
  }
  const std::string_view selected = std::string_view(value.text).substr(sel.start, sel.end - sel.start);
  std::string list = "<ul><li>";
  std::size_t from = 0;
  // Each break closes an item. For example, "x\ny" with Lf becomes
  // "<ul><li>x</li>\n<li>y</li></ul>", and "x\n" becomes "<ul><li>x</li>\n</ul>".
  for (std::size_t at = selected.find(br); at != std::string_view::npos; at = selected.find(br, from)) {
    list.append(selected.substr(from, at - from)).append("</li>").append(br);
    from = at + br.size();
    // A break at the very end closes the last item; no empty item follows it.
    if (from < selected.size()) list.append("<li>");
  }
  list.append(selected.substr(from));
  // When from equals the size, the text ended on a break, so the last item is already closed.
  list.append(from == selected.size() ? "</ul>" : "</li></ul>");
  return ReplaceSelection(value, list);
}

// Removes the tag pair around the caret. For example, "<b>abc</b>" with the caret at byte 4 finds
// "<b>" at 0..2 and "</b>" at 6..9. The result is "abc" with the caret at 1. Any case not matched
// returns the value unchanged.
TextSelection ClearNearestTag(const TextSelection& value) {
  const std::string lower = LowerAZ(value.text);
  // The caret as a byte offset. Tags are searched byte by byte: '<' and '>'
  // never occur inside a multi-byte UTF-8 sequence.
  const std::size_t caret = Utf8OffsetOfUtf16(lower, value.selStart);
  if (caret == 0) return value;

  // Opening tag: the last '>' before the caret and the nearest '<' before it.
  const std::size_t openEnd = lower.rfind('>', caret - 1);
  // A '>' at offset 0 leaves no room for a '<' before it.
  if (openEnd == std::string::npos || openEnd == 0) return value;
  const std::size_t openStart = lower.rfind('<', openEnd - 1);
  if (openStart == std::string::npos) return value;

  // Closing tag: the first '<' from the character just before the caret on and
  // the nearest '>' after it.
  const std::size_t closeStart = lower.find('<', caret - 1);
  if (closeStart == std::string::npos) return value;
  const std::size_t closeEnd = lower.find('>', closeStart + 1);
  if (closeEnd == std::string::npos) return value;

  const std::size_t openLen = openEnd + 1 - openStart;
  const std::size_t closeLen = closeEnd + 1 - closeStart;
  if (!IsClearablePair(std::string_view(lower).substr(openStart, openLen),
                       std::string_view(lower).substr(closeStart, closeLen)))
    return value;

  TextSelection out;
  out.text = value.text;
  // The closing tag may begin just before the caret ("<b>x<|/b>"); the caret
  // then moves to where the tag was.
  const std::size_t caretAfterClose = std::min(caret, closeStart);
  // The closing tag always lies after the opening tag: its '<' is at or after caret-1, and the
  // opener's '>' is at or before it. Erasing the closing tag first therefore keeps openStart
  // valid.
  out.text.erase(closeStart, closeLen);
  out.text.erase(openStart, openLen);
  // The caret is at least openStart + openLen, so subtracting the opening tag's length cannot go
  // below zero.
  out.selStart = Utf16Offset(out.text, caretAfterClose - openLen);
  out.selLength = 0;
  return out;
}

// ---------------------------------------------------------------------------

TagPair BoldTags() { return {"<b>", "</b>"}; }
TagPair ItalicTags() { return {"<i>", "</i>"}; }
TagPair UnderlineTags() { return {"<u>", "</u>"}; }
TagPair LineBreakTags() { return {"<br>", ""}; }

TagPair FontSizeTags(int size) { return {"<font size=\"" + std::to_string(size) + "\">", "</font>"}; }

TagPair FontColorTags(Color color) { return {"<font color=\"" + ColorToEditText(color) + "\">", "</font>"}; }

TagPair FontFaceTags(std::string_view face, Color color, int sizePoints, bool underline) {
  TagPair tags{"<font face=\"" + std::string(face) + "\" color=\"" + ColorToEditText(color) + "\" size=\"" +
                   std::to_string(sizePoints) + "\">",
               "</font>"};
  // The underline tag wraps the font tag from outside.
  if (underline) {
    tags.open = "<u>" + tags.open;
    tags.close += "</u>";
  }
  return tags;
}

TagPair FontFaceStyleTags(std::string_view face, Color color, int sizePoints, bool bold, bool italic,
                          bool underline) {
  TagPair tags = FontFaceTags(face, color, sizePoints, underline);
  // Each style wraps the previous tags from outside, giving <i><b><u><font ...> ...
  // </font></u></b></i>.
  if (bold) tags = {"<b>" + tags.open, tags.close + "</b>"};
  if (italic) tags = {"<i>" + tags.open, tags.close + "</i>"};
  return tags;
}

TagPair ParagraphTags(ParagraphAlign align) {
  // Any value outside the four cases is written as "left".
  const char* name = "left";
  switch (align) {
    case ParagraphAlign::Left: name = "left"; break;
    case ParagraphAlign::Center: name = "center"; break;
    case ParagraphAlign::Right: name = "right"; break;
    case ParagraphAlign::Justify: name = "justify"; break;
  }
  return {std::string("<p align=\"") + name + "\">", "</p>"};
}

// ---------------------------------------------------------------------------

std::string DecodeTextFile(std::string_view bytes) {
  // The whole buffer must be valid UTF-8 to be taken as UTF-8. A single bad sequence switches the
  // whole file to the byte-per-character reading below.
  bool valid = true;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = Utf8SequenceLength(bytes, i);
    if (len == 0) {
      valid = false;
      break;
    }
    i += len;
  }
  if (valid) {
    // Only a UTF-8 byte order mark is stripped.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return std::string(bytes);
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      // Each byte of 0x80 and above becomes the code point of the same value, encoded as two
      // bytes. For example, 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

TextSelection AppendLoadedText(const TextSelection& value, std::string_view fileBytes, LineBreak lineBreak) {
  std::string loaded = DecodeTextFile(fileBytes);
  // Everything up to and including the first '=' is dropped, so "text=Hello" loads "Hello". A file
  // that is empty after this leaves the value unchanged.
  if (const std::size_t eq = loaded.find('='); eq != std::string::npos) loaded.erase(0, eq + 1);
  if (loaded.empty()) return value;
  TextSelection out = value;
  const std::string_view br = BreakText(lineBreak);
  // The loaded text goes on a new line unless the editor's text is empty or already ends with a
  // break. The selection is kept as it was.
  if (!out.text.empty() && !out.text.ends_with('\n') && !out.text.ends_with('\r')) out.text.append(br);
  out.text.append(NormalizeLineBreaks(loaded, lineBreak));
  return out;
}

namespace {

// True when the '<' at `at` starts one of the listed tags. That means an optional '/', a known
// name in any case, then '>', '/' or whitespace, with a '>' before any later '<'. So "<B>" counts,
// while "<bx>", "a < b" and "<b<" do not.
bool IsMovieTag(std::string_view text, std::size_t at) {
  static constexpr std::string_view kTags[] = {"a",  "b",    "br",   "font",       "i", "img",
                                                "li", "p",    "span", "textformat", "u", "ul"};
  std::size_t pos = at + 1;
  if (pos < text.size() && text[pos] == '/') ++pos;
  std::string name;
  while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos++])));
  // A name that runs to the end of the text has no terminator and is not a tag.
  if (pos >= text.size()) return false;
  const char next = text[pos];
  if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) return false;
  bool known = false;
  for (std::string_view tag : kTags) known = known || name == tag;
  if (!known) return false;
  const std::size_t end = text.find('>', pos);
  const std::size_t nextOpen = text.find('<', pos);
  return end != std::string_view::npos && (nextOpen == std::string_view::npos || end < nextOpen);
}

}  // namespace

// Escapes every '<' that does not start a known tag, and leaves '>' and '&' as typed. For example,
// "1<2 <b>x</b>" becomes "1&lt;2 <b>x</b>".
std::string MovieHtmlText(std::string_view typed) {
  std::string text;
  text.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == '<' && !IsMovieTag(typed, i))
      text += "&lt;";
    else
      text += typed[i];
  }
  return text;
}

}  // namespace trelvo
