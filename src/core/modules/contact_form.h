// The contact form: its sub-tree of the site document, the check of the
// owner's address and the three pages generated from the shipped templates
// into the project's zqcontent/zqcontact folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/contact_form_setting.h"

namespace trelvo {

namespace fs = std::filesystem;

class TProject;

// The form's folder below zqcontent, and the link the site uses to reach it.
inline constexpr const char* kContactFolder = "zqcontact";
inline constexpr const char* kContactFormLink = "zqcontent/zqcontact/index.htm";
// The pages, in the order they are generated.
inline constexpr const char* kContactPages[] = {"index.htm", "submit.php", "test.php"};

// One of the eighteen texts the owner may change beyond the main settings:
// its element in the sub-tree (also its placeholder inside "{...}"), its
// field and the English text a new form starts with.
struct TContactText {
  const char* Element;
  std::string TContactFormSetting::*Field;
  const char* Default;
};
// The ten captions, four warnings and four results, in the order of the sub-tree.
const std::vector<TContactText>& ContactFormTexts();

// The record as the document holds it (/template/contactformsetting):
//  1. on when IsSetup's attribute value is "1";
//  2. address, subject, title and description from their elements;
//  3. the eighteen texts only when it is on (they stay empty otherwise).
// A missing element reads as empty text; company name and baseline stay empty.
TContactFormSetting ReadContactFormSetting(const TProject& project);

// Replaces /template/contactformsetting with one built from the record
// (IsSetup "1" or "0", each text as one CDATA section, each child on a line
// of its own indented by eight blanks) as the last element of template, and
// saves the document. Throws std::runtime_error when it cannot be written.
void WriteContactFormSetting(TProject& project, const TContactFormSetting& setting);

// The one rule for an address the form mails to or names as Reply-To, the
// same in the settings window and in submit.php (zq_valid_address there):
// the text trimmed; a local part of 1 to 64 ASCII characters, runs of letters,
// digits and !#$%&'*+/=?^_`{|}~- joined by single dots; a domain of at least
// two labels of letters, digits and inner hyphens, 63 characters at most each
// and 253 in all, the last label not all digits; 254 characters in all. An
// international domain name counts in its ASCII form (DomainToAscii). Returns
// the address as mail needs it (domain in ASCII form), nullopt when refused.
std::optional<std::string> ContactMailAddress(std::string_view address);

// A domain name in its ASCII form, as IDNA writes it: lower case; the
// ideographic and full-width full stops as dots; each label with other than
// ASCII characters as "xn--" followed by its Punycode (RFC 3492). nullopt when
// a label is empty, holds ASCII other than letters, digits and "-", holds a
// space, control or punctuation character, or is not valid UTF-8. Letters of
// the Latin, Greek and Cyrillic alphabets are lower-cased; other scripts are
// taken as typed (no Unicode normalization).
std::optional<std::string> DomainToAscii(std::string_view domain);

// The owner's address passes ContactMailAddress. Only a hint in the window;
// submit.php refuses every post to an address that fails it.
bool IsValidContactEmail(std::string_view address);

enum class ContactPageMode { Working, Publish };

// How a page's values have to be written so that they stay text: into an
// HTML page as HTML text, into a PHP page inside single-quoted PHP strings.
enum class ContactPageKind { Html, Php };
// Php for a ".php" page, Html otherwise.
ContactPageKind ContactPageKindOf(const fs::path& page);

// "&", "<", ">", '"' and "'" as character references.
std::string EscapeHtml(std::string_view text);
// "\" and "'" behind a backslash, as a single-quoted PHP string needs them.
std::string EscapePhpSingleQuoted(std::string_view text);

// Fills the placeholders of one page: "{zqcontact_mail_to}" (the address
// as ContactMailAddress gives it, or trimmed as typed when it fails),
// "{zqcontact_mail_subject}", "{zqcontact_page_companyname}",
// "{zqcontact_page_baseline}", "{zqcontact_form_title}",
// "{zqcontact_form_desc}" (its line breaks become "<br>"), the eighteen
// "{<element>}", "{zqcontact_form_action}" ("submit.php" when publishing,
// empty otherwise) and "{zqcontact_preview_note}" (previewNote in working
// mode: the page then tells that it sends nothing; empty when publishing).
// Every occurrence is replaced, case counts. The page is read once from left
// to right, so a value that happens to contain a placeholder is put in as it
// is and never filled itself.
std::string FillContactPage(std::string_view page, const TContactFormSetting& setting, ContactPageMode mode,
                            ContactPageKind kind, std::string_view previewNote = {});

// Writes the three pages from the templates in source into target (created
// when missing, one level): each template read as UTF-8 and filled. The HTML
// page is written with the UTF-8 byte order mark before the text; a PHP page
// never: bytes before "<?php" are output, which would send the headers before
// the script could set its status. Replaces the files. Throws
// std::runtime_error naming the file when a template cannot be read or a page
// cannot be written; the pages written before stay.
void GenerateContactPages(const TContactFormSetting& setting, const fs::path& source, const fs::path& target,
                          ContactPageMode mode, std::string_view previewNote = {});

}  // namespace trelvo
