/*
 * Checks the UTF-8 editing helpers behind the rich-text field: wrapping a selection in tag pairs,
 * turning lines into a list, removing the tag pair around the caret, replacing a selection,
 * building tag texts, decoding loaded files, appending loaded text and escaping stray less-than
 * signs. The tables describe a field as marked text. Field turns that text into a TextSelection
 * with UTF-16 positions, and Marked turns a result back, so each case compares two strings. Units
 * and Bytes count positions on their own, so the expected values do not rest on the library's own
 * conversion functions.
 */
#include "core/document/text_edit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace trelvo {
// Readable failure output.
void PrintTo(const TextSelection& v, std::ostream* os) {
  *os << "{\"" << v.text << "\", " << v.selStart << ", " << v.selLength << "}";
}
}  // namespace trelvo

namespace {

using namespace trelvo;

// The tables write a field as its text with "|" for the caret or "[" and "]"
// around the selection. Positions are UTF-16 units, counted here on their own:
// every byte that does not continue a UTF-8 sequence is one unit, a four-byte
// sequence two.
std::size_t Units(const std::string& utf8) {
  // Counts lead bytes only. A byte of the form 10xxxxxx continues a sequence and adds nothing. For
  // "é😀" the bytes C3 A9 F0 9F 98 80 give 1 + 2 = 3.
  std::size_t n = 0;
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    // A lead byte of 0xF0 or higher counts two units, the surrogate pair of a four-byte sequence.
    // Every other lead byte or single byte counts one.
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

// A '|' wins if present: it is removed, and its byte offset is converted to units, with selLength
// left at its default. Otherwise the text between '[' and ']' is the selection. Example: "é[日x]"
// gives text "é日x", selStart 1 and selLength 2. Each marked string is expected to hold either a
// caret or both brackets.
TextSelection Field(const std::string& marked) {
  TextSelection v;
  if (const auto caret = marked.find('|'); caret != std::string::npos) {
    v.text = marked.substr(0, caret) + marked.substr(caret + 1);
    v.selStart = Units(marked.substr(0, caret));
    return v;
  }
  const auto open = marked.find('[');
  const auto close = marked.find(']');
  v.text = marked.substr(0, open) + marked.substr(open + 1, close - open - 1) + marked.substr(close + 1);
  v.selStart = Units(marked.substr(0, open));
  v.selLength = Units(marked.substr(open + 1, close - open - 1));
  return v;
}

// Byte offset of a UTF-16 position, the inverse of Units.
std::size_t Bytes(const std::string& utf8, std::size_t units) {
  // Steps forward one whole character at a time, skipping continuation bytes, until the units
  // before i reach the target, so it stops only on character boundaries. In "😀ab", 3 units give
  // byte 5: i goes 0 → 4 (2 units) → 5 (3 units). A position inside a surrogate pair rounds up
  // past the character, and a position beyond the text gives its size.
  std::size_t i = 0;
  while (i < utf8.size() && Units(utf8.substr(0, i)) < units) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Inverse of Field. An empty selection prints a caret at selStart, and any other selection prints
// brackets around selStart to selStart + selLength. Converting through Bytes places the markers
// only between whole characters.
std::string Marked(const TextSelection& v) {
  const std::size_t start = Bytes(v.text, v.selStart);
  if (v.selLength == 0) return v.text.substr(0, start) + "|" + v.text.substr(start);
  const std::size_t end = Bytes(v.text, v.selStart + v.selLength);
  return v.text.substr(0, start) + "[" + v.text.substr(start, end - start) + "]" + v.text.substr(end);
}

// One field before and after a single edit, both written in the marked notation.
struct Case {
  const char* before;
  const char* after;
};

// ---------------------------------------------------------------------------

TEST(TextPositions, Utf16CountsOfNonAsciiText) {
  const std::string text = "é日😀x";  // 2 + 3 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
  EXPECT_EQ(Utf16Length(text), 5u);
  // Unit 3 falls between the two halves of the emoji's surrogate pair and maps to the pair's
  // start, byte 5. Any position past the end, such as 99, clamps to the text's 10 bytes.
  const struct {
    std::size_t units, bytes;
  } cases[] = {{0, 0}, {1, 2}, {2, 5}, {3, 5} /* inside the pair */, {4, 9}, {5, 10}, {99, 10}};
  for (const auto& c : cases) EXPECT_EQ(Utf8OffsetOfUtf16(text, c.units), c.bytes) << c.units;
  EXPECT_EQ(Utf16Length("a\xFF" "b"), 3u);  // an invalid byte is one unit
}

// The selection stays on the same characters, now between the tags, and a caret ends up between
// the opening and closing tags. A pair with an empty closing text, as for a line break, only
// inserts its opening tag before the selection.
TEST(TextEdit, WrapSelection) {
  const struct {
    const char* before;
    TagPair tags;
    const char* after;
  } cases[] = {
      {"a[bc]d", BoldTags(), "a<b>[bc]</b>d"},
      {"ab|cd", BoldTags(), "ab<b>|</b>cd"},
      {"|", ItalicTags(), "<i>|</i>"},
      {"|abc", UnderlineTags(), "<u>|</u>abc"},
      {"ab[cd]", BoldTags(), "ab<b>[cd]</b>"},
      {"[abcd]", BoldTags(), "<b>[abcd]</b>"},
      {"a[bc]d", LineBreakTags(), "a<br>[bc]d"},
      {"a|b", LineBreakTags(), "a<br>|b"},
      {"x[Title]y", ParagraphTags(ParagraphAlign::Center), "x<p align=\"center\">[Title]</p>y"},
      {"é日[x]y", BoldTags(), "é日<b>[x]</b>y"},
      {"😀[é]", FontSizeTags(12), "😀<font size=\"12\">[é]</font>"},
      {"日|", BoldTags(), "日<b>|</b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(WrapSelection(Field(c.before), c.tags)), c.after) << c.before;
}

// Checks raw numbers rather than markers. In "é日ab" the selection starts at unit 2, and after
// "<b>" is inserted it starts at 2 + 3 = 5 with the same length. In the second case the emoji
// counts two units before the insertion point.
TEST(TextEdit, WrapSelectionPositionsAreUtf16Units) {
  EXPECT_EQ(WrapSelection({"é日ab", 2, 1}, "<b>", "</b>"), (TextSelection{"é日<b>a</b>b", 5, 1}));
  EXPECT_EQ(WrapSelection({"😀ab", 2, 2}, "<i>", "</i>"), (TextSelection{"😀<i>ab</i>", 5, 2}));
}

TEST(TextEdit, WrapSelectionReachingPastTheEnd) {
  // The Windows rich-text field could report one unit more than the text
  // holds; the selection is cut at the end of the text.
  EXPECT_EQ(WrapSelection({"abcd", 2, 3}, BoldTags()), (TextSelection{"ab<b>cd</b>", 5, 2}));
  // A caret at 7 in a two-unit text is clamped to 2, so "<b>" goes at the end and the caret lands
  // after it at 2 + 3 = 5.
  EXPECT_EQ(WrapSelection({"ab", 7, 0}, BoldTags()), (TextSelection{"ab<b></b>", 5, 0}));
}

// The selection is split at the field's own line-break text into <li> items inside <ul>, and the
// caret is left after "</ul>". An empty selection yields one empty item on lines of its own.
// lineBreak decides both what splits the items and what is written between them.
TEST(TextEdit, MakeList) {
  const struct {
    const char* before;
    LineBreak lineBreak;
    const char* after;
  } cases[] = {
      {"[one\r\ntwo\r\nthree]", LineBreak::CrLf, "<ul><li>one</li>\r\n<li>two</li>\r\n<li>three</li></ul>|"},
      {"x[one]y", LineBreak::CrLf, "x<ul><li>one</li></ul>|y"},
      {"ab|cd", LineBreak::CrLf, "ab<ul>\r\n<li></li>\r\n</ul>|cd"},
      // A selection ending with its line break: that break closes the last item.
      {"[a\r\nb\r\n]c", LineBreak::CrLf, "<ul><li>a</li>\r\n<li>b</li>\r\n</ul>|c"},
      {"[a\r\n\r\nb]", LineBreak::CrLf, "<ul><li>a</li>\r\n<li></li>\r\n<li>b</li></ul>|"},
      // Only CR LF pairs count in a CR LF field.
      {"[a\nb\rc]", LineBreak::CrLf, "<ul><li>a\nb\rc</li></ul>|"},
      {"[a\nb]", LineBreak::Lf, "<ul><li>a</li>\n<li>b</li></ul>|"},
      {"|", LineBreak::Lf, "<ul>\n<li></li>\n</ul>|"},
      {"é[日\r\nx]", LineBreak::CrLf, "é<ul><li>日</li>\r\n<li>x</li></ul>|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(MakeList(Field(c.before), c.lineBreak)), c.after) << c.before;
}

// When the caret lies between an opening tag and its matching closing tag, exactly that innermost
// pair is removed. Tag names are compared without regard to letter case, and the caret stays on
// the same text. A field without a complete, exactly matching pair before and after the caret
// comes back unchanged.
TEST(TextEdit, ClearNearestTag) {
  const Case cases[] = {
      {"<font color=\"#FF0000\">re|d</font>", "re|d"},
      {"<b>bo|ld</b>", "bo|ld"},
      {"<i>|x</i>", "|x"},
      {"<u>x|</u>", "x|"},
      {"<a href=\"http://a.b\" target=\"_blank\">li|nk</a>", "li|nk"},
      {"<ul><li>on|e</li></ul>", "<ul>on|e</ul>"},
      {"<ul>x|</ul>", "x|"},
      {"<p align=\"right\">t|ext</p>", "t|ext"},
      {"<B>bo|ld</b>", "bo|ld"},                          // letter case ignored
      {"<FONT SIZE=\"3\">a|</FONT> z", "a| z"},             // and kept elsewhere
      {"<b><i>x|</i></b>", "<b>x|</b>"},                   // one pair only
      {"a<b>x</b>b<i>|y</i>", "a<b>x</b>b|y"},
      {"<b>x<|/b>", "x|"},                                 // caret inside the closing tag
      {"é日<b>x|</b>", "é日x|"},
      {"<font face=\"😀\">x|</font>😀", "x|😀"},
      {"<b>[bold]</b>", "|bold"},                          // a selection: its start is the caret
      // Left alone:
      {"<b>bo|ld</i>", "<b>bo|ld</i>"},                    // mismatched pair
      {"|<b>x</b>", "|<b>x</b>"},                          // caret at the start
      {"plain te|xt", "plain te|xt"},                      // no tags at all
      {"<b>x</b> te|xt", "<b>x</b> te|xt"},                // no closing tag after the caret
      {"<b>x| te", "<b>x| te"},
      {"<b>x|</b", "<b>x|</b"},                            // closing tag without ">"
      {"b>x|</b>", "b>x|</b>"},                            // opening tag without "<"
      {"<bold>x|</b>", "<bold>x|</b>"},                    // "<b>" must match exactly
      {"<br>te|xt</b>", "<br>te|xt</b>"},
      {"<i>[x]</b>", "<i>[x]</b>"},                        // unchanged keeps the selection
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(ClearNearestTag(Field(c.before))), c.after) << c.before;
}

// The replacement takes the selection's place and leaves a caret right after the inserted text.
// The "é|" case shows that the caret offset still counts UTF-16 units after non-ASCII text.
TEST(TextEdit, ReplaceSelection) {
  const Case cases[] = {
      {"a[bc]d", "a<a href=\"x\" >bc</a>|d"},
      {"é|", "é<a href=\"x\" >bc</a>|"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Marked(ReplaceSelection(Field(c.before), "<a href=\"x\" >bc</a>")), c.after) << c.before;
}

// Pins the exact opening and closing texts of each TagPair factory. Nested styles open from outer
// to inner and close in reverse order. A colour integer is written low byte first: 0x00C08010
// becomes "#1080C0".
TEST(TextEdit, TagTexts) {
  const struct {
    TagPair tags;
    const char* open;
    const char* close;
  } cases[] = {
      {BoldTags(), "<b>", "</b>"},
      {ItalicTags(), "<i>", "</i>"},
      {UnderlineTags(), "<u>", "</u>"},
      {LineBreakTags(), "<br>", ""},
      {FontSizeTags(6), "<font size=\"6\">", "</font>"},
      {FontColorTags(0x00C08010), "<font color=\"#1080C0\">", "</font>"},
      {FontColorTags(0x00ABCDEF), "<font color=\"#EFCDAB\">", "</font>"},
      {FontFaceTags("Arial", 0x000000FF, 12, false), "<font face=\"Arial\" color=\"#FF0000\" size=\"12\">", "</font>"},
      {FontFaceTags("Times New Roman", 0, 9, true), "<u><font face=\"Times New Roman\" color=\"#000000\" size=\"9\">",
       "</font></u>"},
      {FontFaceStyleTags("Arial", 0, 10, true, true, true),
       "<i><b><u><font face=\"Arial\" color=\"#000000\" size=\"10\">", "</font></u></b></i>"},
      {FontFaceStyleTags("Arial", 0, 10, false, true, false), "<i><font face=\"Arial\" color=\"#000000\" size=\"10\">",
       "</font></i>"},
      {ParagraphTags(ParagraphAlign::Left), "<p align=\"left\">", "</p>"},
      {ParagraphTags(ParagraphAlign::Center), "<p align=\"center\">", "</p>"},
      {ParagraphTags(ParagraphAlign::Right), "<p align=\"right\">", "</p>"},
      {ParagraphTags(ParagraphAlign::Justify), "<p align=\"justify\">", "</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.tags, (TagPair{c.open, c.close})) << c.open;
  // The menu entries' tags are the enum values.
  EXPECT_EQ(static_cast<int>(ParagraphAlign::Justify), 3);
}

// Input that is valid UTF-8 throughout, with an optional leading byte order mark that is dropped,
// stays as it is. Anything else, including overlong forms, surrogates, cut sequences and values
// above U+10FFFF, is read byte by byte as Latin-1 and re-encoded. That is why the mark itself
// turns into three visible characters when the rest fails.
TEST(LoadText, DecodeTextFile) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE6\x97\xA5", "café 日"},                      // UTF-8
      {"\xEF\xBB\xBF" "caf\xC3\xA9", "café"},                       // UTF-8 with a byte order mark
      {"caf\xE9", "café"},                                          // Latin-1
      {"\xEF\xBB\xBF" "caf\xE9", "ï»¿café"},                         // not UTF-8 after all: all Latin-1
      {"\xC0\xAF", "À¯"},                                           // overlong form
      {"\xED\xA0\x80", "í\xC2\xA0\xC2\x80"},                        // surrogate
      {"ab\xE6\x97", "abæ\xC2\x97"},                                // cut sequence
      {"\xF4\x90\x80\x80", "ô\xC2\x90\xC2\x80\xC2\x80"},            // above U+10FFFF
      {"\xF0\x9F\x98\x80", "😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.bytes;
}

// The file's text after its first '=', or all of it when there is none, is appended on a new line
// using the field's break. Its own breaks of either kind are rewritten to that break, and the
// selection is kept. Nothing is added when that text is empty. No separator is added when the
// field is empty or already ends with a break.
TEST(LoadText, AppendLoadedText) {
  const struct {
    TextSelection before;
    std::string file;
    LineBreak lineBreak;
    TextSelection after;
  } cases[] = {
      {{"line", 1, 2}, "name=text", LineBreak::CrLf, {"line\r\ntext", 1, 2}},
      {{"", 0, 0}, "text", LineBreak::CrLf, {"text", 0, 0}},
      {{"a\r\n", 3, 0}, "x", LineBreak::CrLf, {"a\r\nx", 3, 0}},
      {{"a", 0, 0}, "k=v=w", LineBreak::CrLf, {"a\r\nv=w", 0, 0}},
      {{"a", 0, 0}, "name=", LineBreak::CrLf, {"a", 0, 0}},  // nothing left
      {{"a", 0, 0}, "", LineBreak::CrLf, {"a", 0, 0}},
      {{"a", 0, 0}, "t=caf\xE9", LineBreak::CrLf, {"a\r\ncafé", 0, 0}},
      {{"a", 1, 0}, "x\r\ny\nz", LineBreak::Lf, {"a\nx\ny\nz", 1, 0}},
      {{"a", 1, 0}, "x\ny\r\nz", LineBreak::CrLf, {"a\r\nx\r\ny\r\nz", 1, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppendLoadedText(c.before, c.file, c.lineBreak), c.after) << c.file;
}

// A '<' becomes "&lt;" unless it starts one of the recognised tags and is closed by '>' before the
// next '<'. Tag names match regardless of letter case. Existing entities and every '>' are left as
// typed.
TEST(MovieHtmlText, WritesAStrayLessThanSoTheMovieShowsIt) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"Ask for <today> catch.", "Ask for &lt;today> catch."},
      {"a < b and c <= d", "a &lt; b and c &lt;= d"},
      {"<b>bold</b> <I>it</I><br><BR/>", "<b>bold</b> <I>it</I><br><BR/>"},
      {R"(<font face="Georgia" size="14">x</font><p align="center">y</p>)",
       R"(<font face="Georgia" size="14">x</font><p align="center">y</p>)"},
      {R"(<a href="zqcontent/zqcontact/index.htm" target="_blank">Mail</a>)",
       R"(<a href="zqcontent/zqcontact/index.htm" target="_blank">Mail</a>)"},
      {"<ul><li>one</li></ul>", "<ul><li>one</li></ul>"},
      {"<b unfinished", "&lt;b unfinished"},
      {"<b <i>x</i>", "&lt;b <i>x</i>"},
      {"<script>alert(1)</script>", "&lt;script>alert(1)&lt;/script>"},
      {"<bold>", "&lt;bold>"},
      {"&lt;kept&gt; & more", "&lt;kept&gt; & more"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MovieHtmlText(c.typed), c.stored) << c.typed;
    // Running the function on its own output must change nothing, so stored text that is written
    // again gains no second layer of escaping.
    EXPECT_EQ(MovieHtmlText(c.stored), c.stored) << "written again: " << c.stored;
  }
}

}  // namespace
