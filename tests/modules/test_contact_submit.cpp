// The shipped contact pages, generated for publishing and run by PHP as a
// web server would run them: submit.php with a stand-in for mail() that
// writes down every call. A visitor's post sends one mail to the owner's
// address; anything else (another method, missing or doctored fields, a
// filled trap field, a bad address) sends nothing. The owner's own texts
// stay text in the PHP code and in the pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/modules/contact_form.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const fs::path kTemplates = fs::path(TRELVO_SOURCE_DIR) / "assets" / "zqcontact";

// Runs a page the way the server does for one request: method and the
// url-encoded form body; mail() is disabled in PHP and defined anew to write
// each call as four NUL-separated fields and a line "--end--" to the log.
const char* const kRunner = R"(<?php
function mail($to, $subject, $message, $headers = '', $params = '') {
    file_put_contents($GLOBALS['zqLog'], $to . "\0" . $subject . "\0" . $message . "\0" . $headers . "\0" . $params
                      . "\n--end--\n", FILE_APPEND);
    return true;
}
$zqLog = $argv[3];
$request = file_get_contents($argv[2]);
$lineEnd = strpos($request, "\n");
$_SERVER['REQUEST_METHOD'] = substr($request, 0, $lineEnd);
$_POST = array();
if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    parse_str(substr($request, $lineEnd + 1), $_POST);
} else {
    parse_str(substr($request, $lineEnd + 1), $_GET);
}
chdir(dirname($argv[1]));
require $argv[1];
)";

struct Mail {
  std::string to, subject, message, headers, params;
};

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields ValidPost() {
  return {{"name", "Ann Visitor"},  {"company", "Ann Ltd"},      {"email", "ann@example.net"},
          {"phone", "+1 555 0100"}, {"country", "Iceland"},      {"city", "Reykjavik"},
          {"subject", "Hello"},     {"message", "First line\r\nSecond line"}, {"website", ""}};
}

Fields With(Fields fields, const std::string& name, const std::string& value) {
  for (auto& field : fields)
    if (field.first == name) {
      field.second = value;
      return fields;
    }
  fields.emplace_back(name, value);
  return fields;
}

Fields Without(Fields fields, const std::string& name) {
  std::erase_if(fields, [&](const auto& field) { return field.first == name; });
  return fields;
}

class ContactSubmit : public ::testing::Test {
 protected:
  void SetUp() override {
    setting_.IsSetup = true;
    setting_.MailTo = "owner@example.org";
    setting_.MailSubject = "John's request";
    setting_.CompanyName = "Harbour <Bakery> & Sons";
    setting_.FormTitle = "Write to us";
    for (const TContactText& text : ContactFormTexts()) setting_.*text.Field = text.Default;
    Generate();
    WriteFile(dir_ / "runner.php", kRunner);
  }

  void Generate() {
    fs::create_directories(dir_ / "zqcontent");
    GenerateContactPages(setting_, kTemplates, dir_ / "zqcontent" / kContactFolder, ContactPageMode::Publish);
  }

  // Runs page for one request; returns what it printed.
  std::string Run(const std::string& method, const Fields& fields, const std::string& page = "submit.php") {
    std::string body;
    for (const auto& [name, value] : fields) body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
    WriteFile(dir_ / "request", method + "\n" + body);
    const std::string command = "php -n -d disable_functions=mail '" + (dir_ / "runner.php").string() + "' '" +
                                (dir_ / "zqcontent" / kContactFolder / page).string() + "' '" +
                                (dir_ / "request").string() + "' '" + (dir_ / "mails").string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "php cannot be started";
      return output;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    return output;
  }

  std::vector<Mail> Mails() const {
    std::vector<Mail> mails;
    const std::string log = fs::exists(dir_ / "mails") ? ReadFile(dir_ / "mails") : "";
    std::size_t pos = 0;
    for (std::size_t end; (end = log.find("\n--end--\n", pos)) != std::string::npos; pos = end + 9) {
      std::vector<std::string> parts;
      std::stringstream record(log.substr(pos, end - pos));
      for (std::string part; std::getline(record, part, '\0');) parts.push_back(part);
      parts.resize(5);
      mails.push_back({parts[0], parts[1], parts[2], parts[3], parts[4]});
    }
    return mails;
  }

  TempDir dir_;
  TContactFormSetting setting_;
};

std::string Base64Decode(const std::string& text) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int value = 0, bits = -8;
  for (char c : text) {
    const std::size_t index = chars.find(c);
    if (index == std::string::npos) break;
    value = (value << 6) + static_cast<int>(index);
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((value >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

}  // namespace

TEST_F(ContactSubmit, AVisitorsPostSendsOneMailToTheOwner) {
  const std::string page = Run("POST", ValidPost());
  const std::vector<Mail> mails = Mails();
  ASSERT_EQ(mails.size(), 1u) << page;
  const Mail& mail = mails[0];
  EXPECT_EQ(mail.to, "owner@example.org");
  ASSERT_EQ(mail.subject.rfind("=?UTF-8?B?", 0), 0u) << mail.subject;
  EXPECT_EQ(Base64Decode(mail.subject.substr(10, mail.subject.size() - 12)), "John's request: Hello");
  EXPECT_NE(mail.headers.find("Reply-To: ann@example.net"), std::string::npos) << mail.headers;
  EXPECT_EQ(mail.headers.find("From:"), std::string::npos) << mail.headers;
  EXPECT_EQ(mail.params, "");
  for (const char* line : {"Name: Ann Visitor\n", "Company: Ann Ltd\n", "Email: ann@example.net\n",
                           "Phone: +1 555 0100\n", "Country: Iceland\n", "City: Reykjavik\n", "Subject: Hello\n",
                           "\nFirst line\nSecond line\n"})
    EXPECT_NE(mail.message.find(line), std::string::npos) << line << "\n" << mail.message;
  EXPECT_NE(page.find("<h1>Message Sent</h1>"), std::string::npos) << page;
  // The owner's texts are escaped where the page shows them.
  EXPECT_NE(page.find("Harbour &lt;Bakery&gt; &amp; Sons"), std::string::npos) << page;
}

TEST_F(ContactSubmit, NothingIsSentForAnythingButAProperPost) {
  struct Case {
    const char* what;
    std::string method;
    Fields fields;
  };
  const Case cases[] = {
      {"GET", "GET", ValidPost()},
      {"HEAD", "HEAD", ValidPost()},
      {"no fields", "POST", {}},
      {"missing name", "POST", Without(ValidPost(), "name")},
      {"missing email", "POST", Without(ValidPost(), "email")},
      {"missing subject", "POST", Without(ValidPost(), "subject")},
      {"missing message", "POST", Without(ValidPost(), "message")},
      {"blank message", "POST", With(ValidPost(), "message", "  \r\n ")},
      {"LF in name", "POST", With(ValidPost(), "name", "Ann\nBcc: victim@example.com")},
      {"CR in name", "POST", With(ValidPost(), "name", "Ann\rBcc: victim@example.com")},
      {"CR LF in email", "POST", With(ValidPost(), "email", "ann@example.net\r\nBcc: victim@example.com")},
      {"LF in email", "POST", With(ValidPost(), "email", "ann@example.net\nCc: victim@example.com")},
      {"CR LF in subject", "POST", With(ValidPost(), "subject", "Hi\r\nBcc: victim@example.com")},
      {"LF in subject", "POST", With(ValidPost(), "subject", "Hi\nContent-Type: text/html")},
      {"LF in city", "POST", With(ValidPost(), "city", "Town\nX: y")},
      {"NUL in subject", "POST", With(ValidPost(), "subject", std::string("Hi\0there", 8))},
      {"two addresses", "POST", With(ValidPost(), "email", "ann@example.net, victim@example.com")},
      {"bad address", "POST", With(ValidPost(), "email", "not-an-address")},
      {"filled trap field", "POST", With(ValidPost(), "website", "http://spam.example/")},
      {"name as a list", "POST", With(Without(ValidPost(), "name"), "name[]", "Ann")},
      {"trap field as a list", "POST", With(ValidPost(), "website[]", "x")},
      {"overlong message", "POST", With(ValidPost(), "message", std::string(10001, 'x'))},
      {"invalid UTF-8", "POST", With(ValidPost(), "name", "Ann \xC3")},
      {"recipient of its own", "POST", With(With(ValidPost(), "to", "victim@example.com"), "email", "bad")},
  };
  for (const Case& c : cases) {
    const std::string page = Run(c.method, c.fields);
    EXPECT_TRUE(Mails().empty()) << c.what << "\n" << page;
  }
  // The robot is told the usual thing.
  EXPECT_NE(Run("POST", With(ValidPost(), "website", "x")).find("<h1>Message Sent</h1>"), std::string::npos);
  EXPECT_NE(Run("GET", ValidPost()).find("<h1>Error</h1>"), std::string::npos);
  EXPECT_TRUE(Mails().empty());
}

TEST_F(ContactSubmit, AFieldNamedLikeTheRecipientChangesNothing) {
  Run("POST", With(With(ValidPost(), "to", "victim@example.com"), "mailto", "victim@example.com"));
  const std::vector<Mail> mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "owner@example.org");
  EXPECT_EQ(mails[0].message.find("victim"), std::string::npos);
}

TEST_F(ContactSubmit, TheOwnersTextsStayTextInThePhpCode) {
  setting_.MailTo = "o'brien@example.org";
  setting_.ResultSuccess = "Done'; mail('victim@example.com', 'x', 'y'); $a = '\\";
  setting_.ResultMsgSuccess = "<script>alert(1)</script>";
  Generate();
  const std::string page = Run("POST", ValidPost());
  const std::vector<Mail> mails = Mails();
  ASSERT_EQ(mails.size(), 1u) << page;
  EXPECT_EQ(mails[0].to, "o'brien@example.org");
  EXPECT_NE(page.find("<h1>Done&#039;; mail(&#039;victim@example.com&#039;, &#039;x&#039;, &#039;y&#039;); $a = &#039;\\</h1>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << page;
}

TEST_F(ContactSubmit, AnOwnerAddressThatIsNotOneSendsNothing) {
  for (const char* address : {"", "owner", "owner@example.org, other@example.org"}) {
    setting_.MailTo = address;
    Generate();
    Run("POST", ValidPost());
    EXPECT_TRUE(Mails().empty()) << address;
  }
}

TEST_F(ContactSubmit, TheTestPageRunsAndShowsNoAddress) {
  const std::string page = Run("GET", {}, "test.php");
  EXPECT_NE(page.find("This server runs PHP."), std::string::npos) << page;
  EXPECT_NE(page.find("Harbour &lt;Bakery&gt; &amp; Sons"), std::string::npos) << page;
  EXPECT_EQ(page.find("owner@example.org"), std::string::npos);
  EXPECT_TRUE(Mails().empty());
}

TEST_F(ContactSubmit, TheFormPageHoldsEveryTextAndNoAddress) {
  const std::string page = ReadFile(dir_ / "zqcontent" / kContactFolder / "index.htm");
  EXPECT_EQ(page.find("{zqcontact_"), std::string::npos);
  EXPECT_EQ(page.find("owner@example.org"), std::string::npos);
  EXPECT_NE(page.find("action=\"submit.php\""), std::string::npos);
  EXPECT_NE(page.find("Harbour &lt;Bakery&gt; &amp; Sons"), std::string::npos);
  for (const TContactText& text : ContactFormTexts())
    EXPECT_NE(page.find(EscapeHtml(text.Default)), std::string::npos) << text.Element;
  // Every placeholder the form page can have is in it.
  const std::string source = ReadFile(kTemplates / "index.htm");
  for (const TContactText& text : ContactFormTexts())
    EXPECT_NE(source.find(std::string("{") + text.Element + "}"), std::string::npos) << text.Element;
  for (const char* other : {"{zqcontact_page_companyname}", "{zqcontact_page_baseline}", "{zqcontact_form_title}",
                            "{zqcontact_form_desc}", "{zqcontact_form_action}"})
    EXPECT_NE(source.find(other), std::string::npos) << other;
}
