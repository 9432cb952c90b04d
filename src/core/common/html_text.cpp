/*
 * Turns text into the escaped forms a generated page needs, and turns page markup back into plain
 * words. HtmlAttributeText and PercentEncode escape text for attributes and addresses.
 * FileReferenceAddress either keeps a web address or percent-encodes a site path. HtmlPlainText
 * walks markup byte by byte, dropping tags, folding white space and decoding references through
 * HtmlReferencedCharacter and AppendUtf8. No function keeps state between calls.
 */
#include "core/common/html_text.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace trelvo {

// The byte count comes from the code point's range: 0x41 gives the single byte 'A', while 0xE9
// (below 0x800) gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9. No range check is made here;
// HtmlPlainText passes only codes that HtmlReferencedCharacter accepted.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Names are matched case-sensitively. A numeric reference is "#" followed by decimal digits, or by
// "x"/"X" and hex digits, and from_chars must consume all of them: "#233" and "#xE9" both give
// 0xE9, while "#12a", "#x" and "#-5" give 0. Zero, surrogates, values past 0x10FFFF and overflow
// also give 0, which HtmlPlainText reads as no reference.
std::uint32_t HtmlReferencedCharacter(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  if (name == "nbsp") return 0xA0;
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code;
}

// Only these four characters are replaced; an apostrophe stays as it is, so the result is for
// double-quoted attributes and element content only.
std::string HtmlAttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace trelvo

namespace trelvo {

// Each byte is tested on its own, so "é" (0xC3 0xA9) becomes "%C3%A9" and a blank becomes "%20".
// The b < 0x80 test keeps high bytes away from isalnum, whose answer for them depends on the
// locale.
std::string PercentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b < 0x80 && std::isalnum(b)) || keep.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::string FileReferenceAddress(std::string_view reference) {
  auto startsWith = [&](std::string_view prefix) {
    if (reference.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(reference[i])) != prefix[i]) return false;
    return true;
  };
  if (startsWith("http://") || startsWith("https://")) return std::string(reference);
  return PercentEncode(reference, "-._~/");
}

// Works in one pass with an owed-blank flag. White space, the listed block tags and &nbsp; only
// set the flag, and the next visible character pays it. As a result, leading blanks, trailing
// blanks and runs never reach the text. A tag name is the lower-cased letters and slashes right
// after "<"; attributes are skipped with the rest of the tag.
std::string HtmlPlainText(std::string_view html) {
  std::string text;
  bool blank = false;  // a blank is owed before the next word
  auto word = [&](std::string_view piece) {
    if (blank && !text.empty()) text += ' ';
    blank = false;
    text += piece;
  };
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;  // an unfinished tag shows nothing
      std::string name;
      for (std::size_t k = i + 1; k < end && (std::isalpha(static_cast<unsigned char>(html[k])) || html[k] == '/'); ++k)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
      if (name == "br" || name == "/p" || name == "p" || name == "li" || name == "/li") blank = true;
      i = end + 1;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      ++i;
    } else if (c == '&') {
      // A reference is tried only when a ';' lies at most ten characters on. Otherwise, or when
      // the name is unknown, just the "&" is written and scanning resumes right after it, so
      // "&foo;" shows as typed.
      const std::size_t end = html.find(';', i);
      const std::uint32_t code =
          end != std::string_view::npos && end - i <= 10 ? HtmlReferencedCharacter(html.substr(i + 1, end - i - 1)) : 0;
      if (code == 0) {
        word("&");
        ++i;
        continue;
      }
      // "a&nbsp;&nbsp;b" gives "a b", because each &nbsp; only owes a blank, like white space.
      if (code == 0xA0) {
        blank = true;
      } else {
        std::string decoded;
        AppendUtf8(decoded, code);
        word(decoded);
      }
      i = end + 1;
    } else {
      // Bytes of a multi-byte UTF-8 character pass through one at a time, unchanged.
      word(std::string_view(&html[i], 1));
      ++i;
    }
  }
  return text;
}

}  // namespace trelvo
