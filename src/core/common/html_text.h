// Plain text written into the pages the application makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trelvo {

// Text inside a double-quoted HTML attribute value or an element's content:
// "&", "<", ">" and '"' as entities, everything else (UTF-8 included) as it
// stands. A quote would end the attribute early and a tag would break the page.
std::string HtmlAttributeText(std::string_view text);

// The text with every byte but ASCII letters, digits and the characters of
// keep written as "%" and two upper-case hexadecimal digits (UTF-8 byte by
// byte).
std::string PercentEncode(std::string_view text, std::string_view keep);

// A file reference of the site (a path relative to the page, "/" between its
// parts) as an address: every byte but letters, digits, "-", ".", "_", "~" and
// "/" percent-encoded, so that a name such as "6\" pizza #1.jpg" or
// "café.jpg" loads that file. A full web address ("http://", "https://") is
// kept as it is.
std::string FileReferenceAddress(std::string_view reference);

// The words of a text in the movie's HTML subset, as a browser's title bar
// shows them: tags left out (a line break or paragraph end becomes a blank),
// character references decoded (an unknown one stays as written), runs of
// white space made one blank, no blank at either end.
std::string HtmlPlainText(std::string_view html);

// The character a character reference names without its "&" and ";" ("amp",
// "#233", "#xE9"; the few names the movie knows); 0 for none that can be
// written.
std::uint32_t HtmlReferencedCharacter(std::string_view name);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code);

}  // namespace trelvo
