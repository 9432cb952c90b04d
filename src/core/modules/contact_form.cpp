/*
 * Reads and writes the contact form's record in the site document, checks and normalizes the
 * owner's mail address, and fills the form's page templates with the record's values.
 * ReadContactFormSetting and WriteContactFormSetting share the table of eighteen texts from
 * ContactFormTexts, so both walk the same elements in the same order. ContactMailAddress checks
 * the local part, turns the domain into its ASCII form through DomainToAscii (UTF-8 decoding,
 * lower-casing, Punycode) and then checks that form. GenerateContactPages reads each template,
 * passes it through FillContactPage with the escaping its kind needs, and writes the result.
 */
#include "core/modules/contact_form.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <pugixml.hpp>

#include "core/common/helpers.h"
#include "core/common/html_text.h"
#include "core/common/text_error.h"
#include "core/document/project.h"
#include "core/modules/modules.h"

namespace trelvo {

namespace {

// XPath of the record, used only for reading; writing finds the element as a direct child of the
// document element by kElement.
constexpr const char* kSettingPath = "/template/contactformsetting";
constexpr const char* kElement = "contactformsetting";
// The document's own line breaks (see TProject::AddIndent).
constexpr const char* kChildIndent = "\r\n        ";
// The closing tag of the record sits at the same depth as the record itself, so this equals
// kRootIndent.
constexpr const char* kEndIndent = "\r\n    ";
constexpr const char* kRootIndent = "\r\n    ";

// True for a text node of whitespace only, such as the indentation that pugixml keeps before an
// element.
bool IsBlank(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata && Trim(node.value()).empty();
}

// Puts the child on its own indented line and stores the text as one CDATA section, so markup
// characters in it need no escaping.
void AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text) {
  AppendLayout(parent, kChildIndent);
  parent.append_child(name).append_child(pugi::node_cdata).set_value(text.c_str());
}

// The values of the placeholders that stand for a field of the record.
struct Placeholder {
  std::string name;  // without the braces
  // Pointer to the member of the record that fills this placeholder, read as setting.*field.
  std::string TContactFormSetting::*field;
};

// Built once on first use: the six main fields followed by the eighteen texts, 24 entries in all.
// Company name and baseline are filled here although the document never stores them.
const std::vector<Placeholder>& FieldPlaceholders() {
  static const std::vector<Placeholder> table = [] {
    std::vector<Placeholder> t = {
        {"zqcontact_mail_to", &TContactFormSetting::MailTo},
        {"zqcontact_mail_subject", &TContactFormSetting::MailSubject},
        {"zqcontact_page_companyname", &TContactFormSetting::CompanyName},
        {"zqcontact_page_baseline", &TContactFormSetting::Baseline},
        {"zqcontact_form_title", &TContactFormSetting::FormTitle},
        {"zqcontact_form_desc", &TContactFormSetting::FormDescription},
    };
    for (const TContactText& text : ContactFormTexts()) t.push_back({text.Element, text.Field});
    return t;
  }();
  return table;
}

constexpr std::string_view kFormAction = "zqcontact_form_action";
constexpr std::string_view kFormDescription = "zqcontact_form_desc";
constexpr std::string_view kMailTo = "zqcontact_mail_to";
constexpr std::string_view kPreviewNote = "zqcontact_preview_note";

// Every line break (CR LF, CR or LF) as "<br>".
std::string LineBreaksToBr(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "<br>";
    } else if (text[i] == '\n') {
      out += "<br>";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ReadWhole(const fs::path& file) {
  // Binary mode keeps the bytes as stored; bad() after the read tells a failed read from an
  // ordinary end of file.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TextError(msg::kCannotReadFile, {file.string()});
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TextError(msg::kCannotReadFile, {file.string()});
  return data;
}

// --- International domain names ---

// The code points of UTF-8 text; nullopt for malformed, overlong or
// surrogate sequences.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // The last continuation byte sits at i + extra, which must lie inside the text.
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Lower case of the letters an address is most often typed with in capitals:
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t LowerLetter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  // Latin-1 capitals, skipping the multiplication sign 0xD7; 0xDE becomes 0xFE.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs start on even code points, except in 0x139-0x148 and 0x179-0x17E;
    // 0x130 (dotted I, whose lower case is two code points and which
    // ForbiddenInLabel refuses), 0x131 (dotless i), 0x138 (kra), 0x149 and
    // 0x178 stand apart.
    if (c == 0x178) return 0xFF;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Outside the odd ranges the capital is even: 0x100 becomes 0x101. Inside them the capital is
    // odd: 0x139 becomes 0x13A.
    return oddPairs ? (c % 2 == 1 ? c + 1 : c) : (c % 2 == 0 ? c + 1 : c);
  }
  // 0x3A2 is skipped because it has no capital letter assigned.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  // Capitals 0x400 to 0x40F map 0x50 higher, for example 0x401 to 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Characters no domain label holds: controls, spaces, the Latin-1 signs,
// the general punctuation block, the ideographic space, private-use and
// non-characters, the byte order mark; and the capital dotted I, which this
// code cannot lower-case as IDNA does.
bool ForbiddenInLabel(char32_t c) {
  // The last test catches the two non-characters at the end of every plane, such as 0x1FFFE and
  // 0x1FFFF.
  return (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || c == 0x130 || (c >= 0x2000 && c <= 0x206F) ||
         c == 0x3000 || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF) ||
         (c & 0xFFFE) == 0xFFFE;
}

bool IsAsciiLetterOrDigit(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

// RFC 3492, section 6.3, for one label of at most 63 code points.
std::string Punycode(const std::u32string& label) {
  constexpr std::uint64_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  // Bias adaptation: the first delta is divided by kDamp, later ones by 2, so the thresholds
  // follow the sizes of the deltas seen so far.
  const auto adapt = [&](std::uint64_t delta, std::uint64_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint64_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  const auto digit = [](std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  std::string out;
  for (char32_t c : label)
    if (c < 0x80) out += static_cast<char>(c);
  const std::uint64_t basic = out.size();
  std::uint64_t handled = basic;
  // The hyphen separates the copied ASCII characters from the encoded rest; a label with no ASCII
  // gets none.
  if (basic > 0) out += '-';
  std::uint64_t n = 0x80, delta = 0, bias = 72;
  while (handled < label.size()) {
    std::uint64_t m = UINT64_MAX;
    for (char32_t c : label)
      if (c >= n) m = std::min<std::uint64_t>(m, c);
    // Skips over every position for the code points between n and m, counting the handled
    // characters plus one slot each.
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : label) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint64_t q = delta;
      for (std::uint64_t k = kBase;; k += kBase) {
        // The threshold of each digit, clamped to 1 through 26 around the bias; a digit below it
        // ends the number.
        const std::uint64_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The characters RFC 5322 allows in an unquoted local part; the dot is handled by IsLocalPart.
bool IsAtext(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Dot-separated runs of atext, 1 to 64 characters.
bool IsLocalPart(std::string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (local[i] == '.') {
      // Reading i + 1 stays inside the text, because a dot at the end was refused above.
      if (local[i + 1] == '.') return false;
    } else if (!IsAtext(local[i])) {
      return false;
    }
  }
  return true;
}

// An ASCII domain: two labels or more, letters, digits and inner hyphens,
// 63 characters a label, 253 in all, the last label not all digits.
bool IsAsciiDomain(std::string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  std::size_t labels = 0;
  std::string_view last;
  for (std::size_t start = 0;;) {
    const std::size_t dot = domain.find('.', start);
    // With no further dot the length npos takes the rest of the text as the last label.
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsAsciiLetterOrDigit(static_cast<char32_t>(c)) && c != '-') return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // "a.123" is refused for its all-digit last label; a single label such as "localhost" is refused
  // for its count.
  return labels >= 2 && std::any_of(last.begin(), last.end(), [](char c) { return c < '0' || c > '9'; });
}

}  // namespace

const std::vector<TContactText>& ContactFormTexts() {
  using S = TContactFormSetting;
  // The order here is the order of the elements written by WriteContactFormSetting and of the
  // entries added to FieldPlaceholders.
  static const std::vector<TContactText> table = {
      {"zqcontact_caption_name", &S::CaptionName, "Name"},
      {"zqcontact_caption_company", &S::CaptionCompany, "Company"},
      {"zqcontact_caption_email", &S::CaptionEmail, "Email"},
      {"zqcontact_caption_phone", &S::CaptionPhone, "Phone"},
      {"zqcontact_caption_country", &S::CaptionCountry, "Country"},
      {"zqcontact_caption_city", &S::CaptionCity, "City"},
      {"zqcontact_caption_subject", &S::CaptionSubject, "Subject"},
      {"zqcontact_caption_message", &S::CaptionMessage, "Message"},
      {"zqcontact_caption_send", &S::CaptionSend, "Send"},
      {"zqcontact_caption_required", &S::CaptionRequired, "Fields with * are required to fill in."},
      {"zqcontact_warning_name", &S::WarningName, "Please fill in your Name"},
      {"zqcontact_warning_email", &S::WarningEmail, "Please fill in your Email"},
      {"zqcontact_warning_subject", &S::WarningSubject, "Please fill in your Subject"},
      {"zqcontact_warning_message", &S::WarningMessage, "Please fill in your Message"},
      {"zqcontact_result_success", &S::ResultSuccess, "Message Sent"},
      {"zqcontact_result_msgsuccess", &S::ResultMsgSuccess, "Thank you for your message. We will get back to you soon."},
      {"zqcontact_result_fail", &S::ResultFail, "Error"},
      {"zqcontact_result_msgfail", &S::ResultMsgFail,
       "Unable to submit your request. Please check details you entered and try again."},
  };
  return table;
}

TContactFormSetting ReadContactFormSetting(const TProject& project) {
  TContactFormSetting setting;
  // A missing record gives a null node, whose children and attributes read as empty, so IsSetup
  // turns out false.
  const pugi::xml_node element = project.SelectNode(kSettingPath);
  // 1.
  setting.IsSetup = std::string_view(element.child("IsSetup").attribute("value").value()) == "1";
  // 2.
  setting.MailTo = ElementText(element.child("MailTo"));
  setting.MailSubject = ElementText(element.child("MailSubject"));
  setting.FormTitle = ElementText(element.child("FormTitle"));
  setting.FormDescription = ElementText(element.child("FormDescription"));
  // 3. A form that was never switched on keeps the defaults the window shows.
  if (setting.IsSetup)
    for (const TContactText& text : ContactFormTexts()) setting.*text.Field = ElementText(element.child(text.Element));
  return setting;
}

void WriteContactFormSetting(TProject& project, const TContactFormSetting& setting) {
  pugi::xml_node root = project.Doc.document_element();
  // Nothing is written without a loaded document that has a root element.
  if (!root || !project.Loaded) return;
  // The old element goes with the indentation before it, and blanks at the
  // end of template are replaced, so that saving again and again keeps the
  // layout as it is.
  while (pugi::xml_node old = root.child(kElement)) {
    pugi::xml_node before = old.previous_sibling();
    if (before && IsBlank(before)) root.remove_child(before);
    root.remove_child(old);
  }
  if (pugi::xml_node last = root.last_child(); last && IsBlank(last)) root.remove_child(last);

  AppendLayout(root, kRootIndent);
  pugi::xml_node element = root.append_child(kElement);
  AppendLayout(element, kChildIndent);
  element.append_child("IsSetup").append_attribute("value").set_value(setting.IsSetup ? "1" : "0");
  AppendTextElement(element, "MailTo", setting.MailTo);
  AppendTextElement(element, "MailSubject", setting.MailSubject);
  AppendTextElement(element, "FormTitle", setting.FormTitle);
  AppendTextElement(element, "FormDescription", setting.FormDescription);
  for (const TContactText& text : ContactFormTexts()) AppendTextElement(element, text.Element, setting.*text.Field);
  AppendLayout(element, kEndIndent);
  // Ends the template element's content with a bare line break, which the next save removes again
  // as a trailing blank.
  AppendLayout(root, "\r\n");
  project.Save(false);
}

std::optional<std::string> DomainToAscii(std::string_view domain) {
  const std::optional<std::u32string> text = DecodeUtf8(domain);
  if (!text) return std::nullopt;
  std::string out;
  std::u32string label;
  // Closes the label gathered so far; an empty label, as in "a..b", a leading dot or a trailing
  // dot, makes the whole domain fail.
  const auto finishLabel = [&]() -> bool {
    // Longer than 63 code points, the ASCII form is longer than 63 too.
    if (label.empty() || label.size() > 63) return false;
    const bool ascii = std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
    if (!out.empty()) out += '.';
    out += ascii ? EncodeUtf8(label) : "xn--" + Punycode(label);
    label.clear();
    return true;
  };
  for (char32_t c : *text) {
    // Full stop, ideographic full stop, full-width full stop and half-width ideographic full stop
    // all separate labels.
    if (c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61) {
      if (!finishLabel()) return std::nullopt;
      continue;
    }
    c = LowerLetter(c);
    // ASCII is limited to letters, digits and hyphen, which refuses spaces and controls;
    // characters from 0x80 up pass unless ForbiddenInLabel refuses them.
    if (c < 0x80 ? !IsAsciiLetterOrDigit(c) && c != U'-' : ForbiddenInLabel(c)) return std::nullopt;
    label += c;
  }
  if (!finishLabel()) return std::nullopt;
  return out;
}

std::optional<std::string> ContactMailAddress(std::string_view address) {
  const std::string text = Trim(address);
  // The last "@" splits; since "@" is not atext, an address with two of them fails the local-part
  // check.
  const std::size_t at = text.rfind('@');
  if (at == std::string::npos || !IsLocalPart(std::string_view(text).substr(0, at))) return std::nullopt;
  const std::optional<std::string> domain = DomainToAscii(std::string_view(text).substr(at + 1));
  if (!domain || !IsAsciiDomain(*domain)) return std::nullopt;
  // The local part is kept as typed; only the domain is replaced by its ASCII form, which is also
  // what the length limit of 254 counts.
  std::string mail = text.substr(0, at + 1) + *domain;
  if (mail.size() > 254) return std::nullopt;
  return mail;
}

bool IsValidContactEmail(std::string_view address) { return ContactMailAddress(address).has_value(); }

ContactPageKind ContactPageKindOf(const fs::path& page) {
  // The comparison is on the lower-cased extension, so ".PHP" counts as PHP too.
  return LowerAscii(page.extension().string()) == ".php" ? ContactPageKind::Php : ContactPageKind::Html;
}

std::string EscapeHtml(std::string_view text) {
  const std::string attribute = HtmlAttributeText(text);
  std::string out;
  out.reserve(attribute.size());
  for (char c : attribute) {
    // Every apostrophe the attribute text still holds becomes a numeric reference, so a value may
    // sit inside single-quoted attributes.
    if (c == '\'')
      out += "&#39;";
    else
      out += c;
  }
  return out;
}

std::string EscapePhpSingleQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // "it's" becomes "it\'s"; a backslash is doubled so that it cannot escape the closing quote.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::string FillContactPage(std::string_view page, const TContactFormSetting& setting, ContactPageMode mode,
                            ContactPageKind kind, std::string_view previewNote) {
  const auto escape = [kind](std::string_view value) {
    return kind == ContactPageKind::Php ? EscapePhpSingleQuoted(value) : EscapeHtml(value);
  };
  std::string out;
  out.reserve(page.size());
  std::size_t pos = 0;
  while (pos < page.size()) {
    // With no "}" after the brace the name is empty, nothing matches, and the brace is copied as
    // text.
    const std::size_t open = page.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(page, pos, open - pos);
    const std::size_t close = page.find('}', open + 1);
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : page.substr(open + 1, close - open - 1);
    bool filled = false;
    if (name == kFormAction) {
      // Inserted without escaping, as it is a fixed value.
      out += mode == ContactPageMode::Publish ? "submit.php" : "";
      filled = true;
    } else if (name == kPreviewNote) {
      // Consumed in both modes but filled only in working mode, so a published page keeps no
      // placeholder text.
      if (mode == ContactPageMode::Working) out += escape(previewNote);
      filled = true;
    } else if (name == kMailTo) {
      out += escape(ContactMailAddress(setting.MailTo).value_or(Trim(setting.MailTo)));
      filled = true;
    } else {
      for (const Placeholder& placeholder : FieldPlaceholders()) {
        if (name != placeholder.name) continue;
        const std::string escaped = escape(setting.*placeholder.field);
        out += name == kFormDescription ? LineBreaksToBr(escaped) : escaped;
        filled = true;
        break;
      }
    }
    if (filled) {
      pos = close + 1;
    } else {
      // Only the brace is copied and the search resumes right after it, so
      // "{x{zqcontact_form_title}" still fills the inner placeholder.
      out += '{';
      pos = open + 1;
    }
  }
  // Copies the text after the last brace, or the whole page when it holds none.
  if (pos < page.size()) out.append(page, pos);
  return out;
}

void GenerateContactPages(const TContactFormSetting& setting, const fs::path& source, const fs::path& target,
                          ContactPageMode mode, std::string_view previewNote) {
  // 1. One level only: the content folder is the project's and must be there.
  std::error_code ec;
  // Errors are ignored here; a folder that cannot be made shows up when the first page is written.
  if (!fs::is_directory(target, ec)) fs::create_directory(target, ec);
  // 2.
  for (const char* name : kContactPages) {
    std::string text = ReadWhole(source / name);
    // A template saved with a byte order mark must not pass it on.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    const ContactPageKind kind = ContactPageKindOf(name);
    const std::string page = FillContactPage(text, setting, mode, kind, previewNote);
    // The HTML page gets the byte order mark in front; the PHP pages are written exactly as
    // filled.
    ReplaceFileContents(target / name, kind == ContactPageKind::Php ? page : "\xEF\xBB\xBF" + page);
  }
}

}  // namespace trelvo
