#include "core/modules/contact_form.h"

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

constexpr const char* kSettingPath = "/template/contactformsetting";
constexpr const char* kElement = "contactformsetting";
// The document's own line breaks (see TProject::AddIndent).
constexpr const char* kChildIndent = "\r\n        ";
constexpr const char* kEndIndent = "\r\n    ";
constexpr const char* kRootIndent = "\r\n    ";

bool IsBlank(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata && Trim(node.value()).empty();
}

void AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text) {
  AppendLayout(parent, kChildIndent);
  parent.append_child(name).append_child(pugi::node_cdata).set_value(text.c_str());
}

// The values of the placeholders that stand for a field of the record.
struct Placeholder {
  std::string name;  // without the braces
  std::string TContactFormSetting::*field;
};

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
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TextError(msg::kCannotReadFile, {file.string()});
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TextError(msg::kCannotReadFile, {file.string()});
  return data;
}

}  // namespace

const std::vector<TContactText>& ContactFormTexts() {
  using S = TContactFormSetting;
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
  AppendLayout(root, "\r\n");
  project.Save(false);
}

bool IsValidContactEmail(std::string_view address) {
  const std::string text = Trim(address);
  if (text.size() < 6) return false;
  const std::size_t at = text.find('@');
  const std::size_t dot = text.find('.');
  if (at == std::string::npos || at == 0) return false;
  if (dot == std::string::npos || dot == 0) return false;
  return text.find(' ') == std::string::npos;
}

ContactPageKind ContactPageKindOf(const fs::path& page) {
  return LowerAscii(page.extension().string()) == ".php" ? ContactPageKind::Php : ContactPageKind::Html;
}

std::string EscapeHtml(std::string_view text) {
  const std::string attribute = HtmlAttributeText(text);
  std::string out;
  out.reserve(attribute.size());
  for (char c : attribute) {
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
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::string FillContactPage(std::string_view page, const TContactFormSetting& setting, ContactPageMode mode,
                            ContactPageKind kind) {
  const auto escape = [kind](std::string_view value) {
    return kind == ContactPageKind::Php ? EscapePhpSingleQuoted(value) : EscapeHtml(value);
  };
  std::string out;
  out.reserve(page.size());
  std::size_t pos = 0;
  while (pos < page.size()) {
    const std::size_t open = page.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(page, pos, open - pos);
    const std::size_t close = page.find('}', open + 1);
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : page.substr(open + 1, close - open - 1);
    bool filled = false;
    if (name == kFormAction) {
      out += mode == ContactPageMode::Publish ? "submit.php" : "";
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
      out += '{';
      pos = open + 1;
    }
  }
  if (pos < page.size()) out.append(page, pos);
  return out;
}

void GenerateContactPages(const TContactFormSetting& setting, const fs::path& source, const fs::path& target,
                          ContactPageMode mode) {
  // 1. One level only: the content folder is the project's and must be there.
  std::error_code ec;
  if (!fs::is_directory(target, ec)) fs::create_directory(target, ec);
  // 2.
  for (const char* name : kContactPages) {
    std::string text = ReadWhole(source / name);
    // A template saved with a byte order mark must not get a second one.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    ReplaceFileContents(target / name, "\xEF\xBB\xBF" + FillContactPage(text, setting, mode, ContactPageKindOf(name)));
  }
}

}  // namespace trelvo
