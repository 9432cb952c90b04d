// The contact form: its sub-tree of the site document, the check of the
// owner's address and the three pages generated from the shipped templates
// into the project's zqcontent/zqcontact folder.
#pragma once

#include <filesystem>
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

// The owner's address as the settings window checks it: trimmed, at least 6
// characters, an "@" and a first "." each after the first character, and no
// space. Only a hint: the pages check the address again where it is used.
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

// Fills the placeholders of one page: "{zqcontact_mail_to}",
// "{zqcontact_mail_subject}", "{zqcontact_page_companyname}",
// "{zqcontact_page_baseline}", "{zqcontact_form_title}",
// "{zqcontact_form_desc}" (its line breaks become "<br>"), the eighteen
// "{<element>}" and "{zqcontact_form_action}" ("submit.php" when publishing,
// empty otherwise). Every occurrence is replaced, case counts. The page is
// read once from left to right, so a value that happens to contain a
// placeholder is put in as it is and never filled itself.
std::string FillContactPage(std::string_view page, const TContactFormSetting& setting, ContactPageMode mode,
                            ContactPageKind kind);

// Writes the three pages from the templates in source into target (created
// when missing, one level): each template read as UTF-8, filled, and written
// as the UTF-8 byte order mark followed by the text, replacing the file.
// Throws std::runtime_error naming the file when a template cannot be read or
// a page cannot be written; the pages written before stay.
void GenerateContactPages(const TContactFormSetting& setting, const fs::path& source, const fs::path& target,
                          ContactPageMode mode);

}  // namespace trelvo
