// Window-free text operations of the tag tool bar: the content text editor,
// the four site text fields and the shopping cart's text fields all act through
// these functions. A widget reads its text and selection into a TextSelection,
// calls one operation and applies the returned text and selection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/helpers.h"

namespace trelvo {

// The text of an edit field with its selection.
//
// `text` is UTF-8. `selStart` and `selLength` count UTF-16 code units, exactly
// as QString indexes and QTextCursor / QLineEdit positions do, so a widget
// binding is a plain copy in both directions:
//   value = {StdStr(field.toPlainText()), cursor.selectionStart(),
//            cursor.selectionEnd() - cursor.selectionStart()};
// A character outside the Basic Multilingual Plane counts 2, every other
// character 1. Positions past the end of the text are treated as the end; a
// position inside a character (between the halves of a surrogate pair) as the
// start of that character.
struct TextSelection {
  std::string text;
  std::size_t selStart = 0;
  std::size_t selLength = 0;

  bool operator==(const TextSelection&) const = default;
};

// UTF-16 length of a UTF-8 text. A byte that is not part of a valid UTF-8
// sequence counts as one unit (it becomes U+FFFD in a QString).
std::size_t Utf16Length(std::string_view utf8);
// Byte offset in utf8 of the UTF-16 position pos (see TextSelection for the
// clamping rules).
std::size_t Utf8OffsetOfUtf16(std::string_view utf8, std::size_t pos);

// How the field separates lines. The Windows rich-text field gave CR LF; Qt's
// text fields give LF.
enum class LineBreak { CrLf, Lf };

// An opening and a closing tag put around a selection.
struct TagPair {
  std::string open;
  std::string close;

  bool operator==(const TagPair&) const = default;
};

// With a selection, replaces it by open + selection + close; without one,
// inserts open + close at the caret. Afterwards the former selection stands
// selected between the tags (without a selection the caret stands between
// them). A selection reaching past the end of the text is cut at the end.
TextSelection WrapSelection(const TextSelection& value, std::string_view openTag, std::string_view closeTag);
TextSelection WrapSelection(const TextSelection& value, const TagPair& tags);

// The "<UL>" button. With a selection T: "<ul><li>" + T with "</li>" before and
// "<li>" after every line break + "</li></ul>"; when T ends with a line break,
// that break closes the last item and only "</ul>" follows it. Without a
// selection inserts "<ul>", break, "<li></li>", break, "</ul>" at the caret.
// Afterwards the caret stands after the inserted text.
TextSelection MakeList(const TextSelection& value, LineBreak lineBreak = LineBreak::CrLf);

// The "Clear Tag" button: removes the pair of tags that encloses the caret
// (selStart). The opening tag is the last "<...>" ending before the caret, the
// closing tag the first "<...>" starting at the character just before the caret
// or later. Letter case is ignored when the pair is compared and kept in the
// text. Removed pairs: an opening tag containing "<font" with "</font>", "<b>"
// with "</b>", "<i>" with "</i>", "<u>" with "</u>", containing "<a" with
// "</a>", containing "<li>" with "</li>", containing "<ul>" with "</ul>",
// containing "<p" with "</p>". Then the caret keeps its place in the remaining
// text and nothing is selected. Any other pair, or a missing tag, returns the
// value unchanged.
TextSelection ClearNearestTag(const TextSelection& value);

// Replaces the selection (or inserts at the caret) with text; the caret stands
// after it. Used for the link dialog's anchor.
TextSelection ReplaceSelection(const TextSelection& value, std::string_view text);

// ---------------------------------------------------------------------------
// The tag texts of the tool bar buttons.

TagPair BoldTags();       // <b> </b>
TagPair ItalicTags();     // <i> </i>
TagPair UnderlineTags();  // <u> </u>
TagPair LineBreakTags();  // <br> and nothing: inserted before the selection
// <font size="N"> </font>, N being the font size dialog's value.
TagPair FontSizeTags(int size);
// <font color="#RRGGBB"> </font> (upper-case digits).
TagPair FontColorTags(Color color);
// The font dialog: <font face="FACE" color="#RRGGBB" size="N"> </font>, inside
// <u> </u> when underline was chosen. The face goes in as the dialog gives it.
TagPair FontFaceTags(std::string_view face, Color color, int sizePoints, bool underline);
// The shopping cart's font button uses the dialog's bold and italic too:
// <i>, <b>, <u> as chosen (in this order), then the font tag; closed in the
// reverse order.
TagPair FontFaceStyleTags(std::string_view face, Color color, int sizePoints, bool bold, bool italic,
                          bool underline);

// The entries of the paragraph menu; the values are the entries' tags.
enum class ParagraphAlign { Left = 0, Center = 1, Right = 2, Justify = 3 };
// <p align="left|center|right|justify"> </p>
TagPair ParagraphTags(ParagraphAlign align);

// ---------------------------------------------------------------------------
// Load Text.

// The bytes of a text file as UTF-8: UTF-8 when they are valid UTF-8 (a leading
// byte order mark dropped), otherwise read as Latin-1.
std::string DecodeTextFile(std::string_view bytes);

// Decodes the file; when its text contains "=", everything up to and including
// the first "=" is dropped. Whatever is left, with its line breaks written as
// lineBreak, is appended to the field's text as a new line at the end (after a
// line break unless the text is empty or already ends with one). The selection
// is kept. When nothing is left the value is returned unchanged.
TextSelection AppendLoadedText(const TextSelection& value, std::string_view fileBytes,
                               LineBreak lineBreak = LineBreak::CrLf);

// ---------------------------------------------------------------------------
// Stored text.

// A typed text as the movie is to read it: the movie takes every "<" for the
// start of a tag and drops what it cannot read, so a "<" that does not begin a
// tag the movie knows (a, b, br, font, i, img, li, p, span, textformat, u, ul;
// any letter case, opening or closing, ended by ">" before the next "<")
// becomes "&lt;". Everything else stays as typed; a text written this way
// stays the same when it is written again.
std::string MovieHtmlText(std::string_view typed);

}  // namespace trelvo
