// The shipped contact pages, generated for publishing and run by PHP as a
// web server would run them: submit.php with a stand-in for mail() that
// writes down every call, and the pages served over HTTP by PHP's built-in
// server, whose mail() hands each message to a sendmail program of the test's
// own. A visitor's post sends one mail to the owner's address, with no line
// longer than mail allows; anything else (another method, missing or
// doctored fields, a filled trap field, a bad address) sends nothing and gets
// its status. Window and submit.php agree on every address. The owner's own
// texts stay text in the PHP code and in the pages.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/helpers.h"
#include "core/modules/contact_form.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Runs the shipped contact templates from kTemplates, generated for publishing, under the php
// command line in two ways. ContactSubmit writes kRunner, which fakes one request and replaces
// mail() with a logger; Run feeds it a method and a form body through popen, and Mails reads the
// log back as records. ContactOverHttp adds PhpWebServer, which serves the fixture's folder with
// PHP's built-in server and catches each message with a sendmail script, so tests see statuses,
// headers and the raw mail lines. A test that changes setting_ must call Generate again before its
// next request.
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

// One logged call, its fields in mail()'s argument order.
struct Mail {
  std::string to, subject, message, headers, params;
};

// Keeps letters, digits and "-_.~" and writes every other byte as "%" with two upper-case hex
// digits, so a space becomes "%20" rather than "+". The byte 0xC3 gives c >> 4 = 12 and c & 15 =
// 3, hence "%C3". Taking bytes as unsigned keeps std::isalnum's argument valid for bytes above
// 0x7F.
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

// The post a browser would send for a filled form: nine fields, a CRLF inside the message, and the
// trap field "website" present but empty.
Fields ValidPost() {
  return {{"name", "Ann Visitor"},  {"company", "Ann Ltd"},      {"email", "ann@example.net"},
          {"phone", "+1 555 0100"}, {"country", "Iceland"},      {"city", "Reykjavik"},
          {"subject", "Hello"},     {"message", "First line\r\nSecond line"}, {"website", ""}};
}

// Replaces the first field of that name, or appends one when there is none. The list is taken by
// value, so each case starts from its own copy.
Fields With(Fields fields, const std::string& name, const std::string& value) {
  for (auto& field : fields)
    if (field.first == name) {
      field.second = value;
      return fields;
    }
  fields.emplace_back(name, value);
  return fields;
}

// Drops every field of that name.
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
    // Each text gets its default, so tests can look for the defaults in the generated pages.
    for (const TContactText& text : ContactFormTexts()) setting_.*text.Field = text.Default;
    Generate();
    WriteFile(dir_ / "runner.php", kRunner);
  }

  // Creates zqcontent first, since GenerateContactPages throws when the target's parent is
  // missing. A later call overwrites the pages, which is how tests apply a changed setting_.
  void Generate() {
    fs::create_directories(dir_ / "zqcontent");
    GenerateContactPages(setting_, kTemplates, dir_ / "zqcontent" / kContactFolder, ContactPageMode::Publish);
  }

  // Runs page for one request; returns what it printed.
  std::string Run(const std::string& method, const Fields& fields, const std::string& page = "submit.php") {
    std::string body;
    // Name and value are both encoded and the pairs are joined by "&", the same body FormBody
    // builds for HTTP.
    for (const auto& [name, value] : fields) body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
    WriteFile(dir_ / "request", method + "\n" + body);
    // -n skips any php.ini, and disable_functions=mail removes the built-in so the runner can
    // declare its own. Each path is single-quoted for the shell, and 2>&1 brings warnings into the
    // returned output, where tests can see them.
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
    // A non-zero exit fails the test, but the output is still returned for the failure message.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    return output;
  }

  // Reads the log that every Run of the test has appended to, so an empty list means no call at
  // all in the test so far. A missing log counts as empty.
  std::vector<Mail> Mails() const {
    std::vector<Mail> mails;
    const std::string log = fs::exists(dir_ / "mails") ? ReadFile(dir_ / "mails") : "";
    std::size_t pos = 0;
    // "\n--end--\n" is 9 characters, hence pos = end + 9 starts the next record.
    for (std::size_t end; (end = log.find("\n--end--\n", pos)) != std::string::npos; pos = end + 9) {
      std::vector<std::string> parts;
      std::stringstream record(log.substr(pos, end - pos));
      for (std::string part; std::getline(record, part, '\0');) parts.push_back(part);
      // getline yields nothing for an empty last field, so an empty params leaves four parts;
      // resize pads them to five.
      parts.resize(5);
      mails.push_back({parts[0], parts[1], parts[2], parts[3], parts[4]});
    }
    return mails;
  }

  TempDir dir_;
  TContactFormSetting setting_;
};

// Collects six bits per alphabet character and emits a byte whenever eight are ready; bits starts
// at -8, so the first byte comes after two characters. Decoding stops at the first character
// outside the alphabet, such as "=" padding. "QQ==" gives value 16, then 1040 with bits 4, and
// (1040 >> 4) & 0xFF = 65, which is "A".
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

// A quoted-printable body as text, its line ends as "\n".
std::string QuotedPrintableDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "=" followed by a line end is a soft break: i moves past the line end, so the loop's ++i
    // lands after "=\r\n" or "=\n" and both are dropped.
    if (text[i] == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
      i += text[i + 1] == '\r' ? 2 : 1;  // a soft line break
    } else if (text[i] == '=' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (text[i] != '\r') {
      out += text[i];
    }
  }
  return out;
}

// The text of a header made of RFC 2047 "B" encoded words on folded lines.
std::string EncodedWordsDecode(const std::string& header) {
  std::string out;
  // Concatenates the payload of every "=?UTF-8?B?...?=" word and ignores what lies between words,
  // such as "Subject:" and folding spaces; 10 is the length of that prefix. Only B-encoded UTF-8
  // words are found.
  for (std::size_t pos = 0; (pos = header.find("=?UTF-8?B?", pos)) != std::string::npos;) {
    const std::size_t end = header.find("?=", pos + 10);
    if (end == std::string::npos) break;
    out += Base64Decode(header.substr(pos + 10, end - pos - 10));
    pos = end + 2;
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
  // The subject arrives as one B-encoded word: substr(10, size - 12) cuts the 10-character prefix
  // and the 2-character "?=".
  ASSERT_EQ(mail.subject.rfind("=?UTF-8?B?", 0), 0u) << mail.subject;
  // The owner's MailSubject and the visitor's subject are joined with ": ".
  EXPECT_EQ(Base64Decode(mail.subject.substr(10, mail.subject.size() - 12)), "John's request: Hello");
  // The visitor's address goes only into Reply-To. No From header is set and no extra parameters
  // go to mail().
  EXPECT_NE(mail.headers.find("Reply-To: ann@example.net"), std::string::npos) << mail.headers;
  EXPECT_NE(mail.headers.find("Content-Transfer-Encoding: quoted-printable\r\n"), std::string::npos) << mail.headers;
  EXPECT_EQ(mail.headers.find("From:"), std::string::npos) << mail.headers;
  EXPECT_EQ(mail.params, "");
  // Once decoded, the body lists each field on its own labelled line, then the message after a
  // blank line with CRLF turned into LF.
  for (const char* line : {"Name: Ann Visitor\n", "Company: Ann Ltd\n", "Email: ann@example.net\n",
                           "Phone: +1 555 0100\n", "Country: Iceland\n", "City: Reykjavik\n", "Subject: Hello\n",
                           "\nFirst line\nSecond line\n"})
    EXPECT_NE(QuotedPrintableDecode(mail.message).find(line), std::string::npos) << line << "\n" << mail.message;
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
  // Each case breaks one rule: a method other than POST, a missing or blank required field, a CR,
  // LF or NUL that would start a new header line, more than one address, a field sent as a PHP
  // array through "[]", a message of 10001 characters, bytes that are not UTF-8, or a filled trap
  // field.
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
  // Mails() covers every run so far, so a mail sent by any earlier case also fails each later
  // check.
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
  // Fields named to and mailto are ignored: the recipient stays the generated owner address, and
  // their values never reach the body.
  Run("POST", With(With(ValidPost(), "to", "victim@example.com"), "mailto", "victim@example.com"));
  const std::vector<Mail> mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "owner@example.org");
  EXPECT_EQ(mails[0].message.find("victim"), std::string::npos);
}

TEST_F(ContactSubmit, TheOwnersTextsStayTextInThePhpCode) {
  // The owner's address holds a quote, and the success text holds quotes, a call and a trailing
  // backslash; Generate writes all of them into PHP literals.
  setting_.MailTo = "o'brien@example.org";
  setting_.ResultSuccess = "Done'; mail('victim@example.com', 'x', 'y'); $a = '\\";
  setting_.ResultMsgSuccess = "<script>alert(1)</script>";
  Generate();
  const std::string page = Run("POST", ValidPost());
  const std::vector<Mail> mails = Mails();
  ASSERT_EQ(mails.size(), 1u) << page;
  // The address comes out whole, so the escaping kept it one string.
  EXPECT_EQ(mails[0].to, "o'brien@example.org");
  // FillContactPage leaves HTML characters alone in PHP mode, so the &#039; here and the escaped
  // script tag come from submit.php escaping the text when it prints it.
  EXPECT_NE(page.find("<h1>Done&#039;; mail(&#039;victim@example.com&#039;, &#039;x&#039;, &#039;y&#039;); $a = &#039;\\</h1>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << page;
}

TEST_F(ContactSubmit, AnOwnerAddressThatIsNotOneSendsNothing) {
  // An empty address, one without a domain and two joined by a comma each send nothing after
  // regeneration.
  for (const char* address : {"", "owner", "owner@example.org, other@example.org"}) {
    setting_.MailTo = address;
    Generate();
    Run("POST", ValidPost());
    EXPECT_TRUE(Mails().empty()) << address;
  }
}

TEST_F(ContactSubmit, TheTestPageRunsAndShowsNoAddress) {
  // test.php answers a GET by saying PHP runs and by showing the escaped company name, never the
  // owner's address, and it sends no mail.
  const std::string page = Run("GET", {}, "test.php");
  EXPECT_NE(page.find("This server runs PHP."), std::string::npos) << page;
  EXPECT_NE(page.find("Harbour &lt;Bakery&gt; &amp; Sons"), std::string::npos) << page;
  EXPECT_EQ(page.find("owner@example.org"), std::string::npos);
  EXPECT_TRUE(Mails().empty());
}

// The form page holds the captions and warnings; the results are what
// submit.php answers with.
TEST_F(ContactSubmit, ThePagesHoldEveryTextAndTheFormPageNoAddress) {
  const fs::path pages = dir_ / "zqcontent" / kContactFolder;
  const std::string page = ReadFile(pages / "index.htm");
  const std::string submit = ReadFile(pages / "submit.php");
  // No placeholder is left in either generated page, and the form page never holds the owner's
  // address.
  EXPECT_EQ(page.find("{zqcontact_"), std::string::npos);
  EXPECT_EQ(submit.find("{zqcontact_"), std::string::npos);
  EXPECT_EQ(page.find("owner@example.org"), std::string::npos);
  EXPECT_NE(page.find("action=\"submit.php\""), std::string::npos);
  EXPECT_NE(page.find("Harbour &lt;Bakery&gt; &amp; Sons"), std::string::npos);
  const std::string form = ReadFile(kTemplates / "index.htm");
  const std::string script = ReadFile(kTemplates / "submit.php");
  // Texts whose Element starts with zqcontact_result_ belong to submit.php: PHP-quoted in the
  // output and placeholders in its template. Every other text is HTML-escaped in index.htm.
  for (const TContactText& text : ContactFormTexts()) {
    const std::string placeholder = std::string("{") + text.Element + "}";
    if (std::string_view(text.Element).starts_with("zqcontact_result_")) {
      EXPECT_NE(submit.find(EscapePhpSingleQuoted(text.Default)), std::string::npos) << text.Element;
      EXPECT_NE(script.find(placeholder), std::string::npos) << text.Element;
    } else {
      EXPECT_NE(page.find(EscapeHtml(text.Default)), std::string::npos) << text.Element;
      EXPECT_NE(form.find(placeholder), std::string::npos) << text.Element;
    }
  }
  // The form template must also hold each of these placeholders.
  for (const char* other : {"{zqcontact_page_companyname}", "{zqcontact_page_baseline}", "{zqcontact_form_title}",
                            "{zqcontact_form_desc}", "{zqcontact_form_action}", "{zqcontact_preview_note}"})
    EXPECT_NE(form.find(other), std::string::npos) << other;
}

namespace {

// status stays 0 when there was no connection or no status line.
struct HttpResponse {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;

  // The value of a header, nullopt when the answer has none.
  std::optional<std::string> Header(const std::string& name) const {
    // Searches a lowercased copy for CRLF, the name and a colon, so the match ignores case and the
    // status line never counts. start skips the 2 line-end characters, the name and the colon:
    // name.size() + 3 = 8 for "Allow". The last header has no CRLF after it, because head ends
    // before the blank line, so find returns npos and substr takes the rest. The value is trimmed.
    const std::string lower = LowerAscii(head);
    const std::size_t at = lower.find("\r\n" + LowerAscii(name) + ":");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + name.size() + 3;
    return Trim(head.substr(start, head.find("\r\n", start) - start));
  }
};

// PHP's built-in web server on 127.0.0.1 serving a folder as a host without
// output buffering and with errors shown would; mail() hands each message to
// a sendmail program that writes it to a file of its own in Mails().
class PhpWebServer {
 public:
  // The sendmail script writes its input to a new mktemp file for each message, so each mail is
  // one file.
  explicit PhpWebServer(const fs::path& root) {
    fs::create_directories(dir_ / "mails");
    WriteFile(dir_ / "sendmail",
              "#!/bin/sh\nexec cat > \"$(mktemp '" + (dir_ / "mails").string() + "/mail.XXXXXX')\"\n");
    fs::permissions(dir_ / "sendmail", fs::perms::owner_all);
    // The port FreePort returns can be taken before PHP binds it, so the start is tried on up to
    // five ports. Each attempt is polled every 20 ms for 10 seconds while the process runs, and
    // the fifth failure throws with the server's log.
    for (int attempt = 0;; ++attempt) {
      port_ = FreePort();
      // expose_php=1 would send X-Powered-By, so its absence in answers shows that the pages
      // remove it. display_errors=1 and output_buffering=0 let a warning or a byte printed early
      // reach the client and break the headers set after it. -t sets the document root.
      process_.Start({"/usr/bin/php", "-n", "-d", "sendmail_path=" + (dir_ / "sendmail").string(), "-d",
                      "display_errors=1", "-d", "output_buffering=0", "-d", "expose_php=1", "-S",
                      "127.0.0.1:" + std::to_string(port_), "-t", root.string()},
                     dir_ / "server.log");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!Listening() && process_.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (Listening()) return;
      process_.Kill();
      if (attempt == 4) throw std::runtime_error("PHP's web server did not start: " + ReadFile(dir_ / "server.log"));
    }
  }

  // One HTTP/1.0 request; the server closes the connection after its answer.
  HttpResponse Request(const std::string& method, const std::string& path, const std::string& body = {},
                       const std::string& type = "application/x-www-form-urlencoded") const {
    // HTTP/1.0 makes the server close the connection after its answer, so reading until recv
    // returns 0 collects the whole response. Content-Type and Content-Length are sent only with
    // POST.
    std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    if (method == "POST")
      request += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    const int s = Connect();
    HttpResponse response;
    // With no connection the response keeps status 0.
    if (s < 0) return response;
    // send may take only part of the buffer, so the loop sends the rest. MSG_NOSIGNAL keeps a
    // closed socket from raising SIGPIPE.
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(s);
    // head is everything before the blank line. Without one, the whole answer is head and the body
    // is empty.
    const std::size_t end = answer.find("\r\n\r\n");
    response.head = answer.substr(0, end);
    response.body = end == std::string::npos ? "" : answer.substr(end + 4);
    // In "HTTP/1.0 200 OK", characters 9 to 11 hold the code.
    if (response.head.rfind("HTTP/1.", 0) == 0 && response.head.size() > 12)
      response.status = std::stoi(response.head.substr(9, 3));
    return response;
  }

  // The messages handed to sendmail, as PHP wrote them.
  std::vector<std::string> Mails() const {
    // One string per file. Directory order is unspecified, so tests only count messages or take
    // the sole one.
    std::vector<std::string> mails;
    for (const auto& entry : fs::directory_iterator(dir_ / "mails")) mails.push_back(ReadFile(entry.path()));
    return mails;
  }
  // Deletes the captured messages, so the next request's count starts at zero.
  void ForgetMails() {
    for (const auto& entry : fs::directory_iterator(dir_ / "mails")) fs::remove(entry.path());
  }

 private:
  // Binding port 0 on loopback lets the kernel pick a free port, which getsockname reports. The
  // socket is closed before PHP uses the number, hence the retries in the constructor.
  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(s);
    if (!ok) throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
  }
  // Returns -1 when nothing accepts on port_.
  int Connect() const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(s);
      return -1;
    }
    return s;
  }
  // A successful connect is taken as the server listening.
  bool Listening() const {
    const int s = Connect();
    if (s >= 0) ::close(s);
    return s >= 0;
  }

  // The server's own folder holds sendmail, the mails and the log, apart from the folder it
  // serves.
  TempDir dir_;
  int port_ = 0;
  testsupport::ChildProcess process_;
};

// Builds the same body as ContactSubmit::Run.
std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
  return body;
}

// The lines of a message as sendmail gets it, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  // getline splits at LF and the trailing CR is cut, so neither line end counts toward a line's
  // length.
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Empty when php cannot be started.
std::string PhpVersion() {
  std::string version;
  if (FILE* pipe = popen("php -n -r 'echo PHP_VERSION;'", "r")) {
    char buffer[64];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) version.append(buffer, n);
    pclose(pipe);
  }
  return version;
}

class ContactOverHttp : public ContactSubmit {
 protected:
  // The generated submit.php under the served root, which is the fixture's dir_.
  static constexpr const char* kSubmit = "/zqcontent/zqcontact/submit.php";
  void SetUp() override {
    ContactSubmit::SetUp();
    // The server starts after the base SetUp has generated the pages and serves the fixture's
    // folder, so regenerating changes what the next request runs.
    server_.emplace(dir_.path());
  }
  // Destroys the server in TearDown, before the fixture itself is destroyed.
  void TearDown() override { server_.reset(); }

  std::optional<PhpWebServer> server_;
};

}  // namespace

// Posts as a visitor's browser and a hostile client make them: each gets its
// status and headers, only the proper post sends mail, no answer shows how
// the server is set up.
TEST_F(ContactOverHttp, EveryPostGetsItsStatusAndHeaders) {
  struct Case {
    const char* what;
    std::string method;
    std::string body;
    int status;
    bool mailed;
  };
  // Refused methods get 405 and malformed posts 400. A filled trap field gets 200 with no mail, so
  // it looks like a success.
  const Case cases[] = {
      {"a visitor's post", "POST", FormBody(ValidPost()), 200, true},
      {"GET", "GET", "", 405, false},
      {"no fields", "POST", "", 400, false},
      {"missing message", "POST", FormBody(Without(ValidPost(), "message")), 400, false},
      {"CR LF in subject", "POST", FormBody(With(ValidPost(), "subject", "Hi\r\nBcc: victim@example.com")), 400, false},
      {"LF in email", "POST", FormBody(With(ValidPost(), "email", "ann@example.net\nCc: victim@example.com")), 400,
       false},
      {"two addresses", "POST", FormBody(With(ValidPost(), "email", "ann@example.net, victim@example.com")), 400,
       false},
      {"name as a list", "POST", FormBody(With(Without(ValidPost(), "name"), "name[]", "Ann")), 400, false},
      {"invalid UTF-8", "POST", FormBody(With(ValidPost(), "name", "Ann \xC3")), 400, false},
      {"overlong message", "POST", FormBody(With(ValidPost(), "message", std::string(10001, 'x'))), 400, false},
      {"filled trap field", "POST", FormBody(With(ValidPost(), "website", "http://spam.example/")), 200, false},
  };
  for (const Case& c : cases) {
    const HttpResponse answer = server_->Request(c.method, kSubmit, c.body);
    EXPECT_EQ(answer.status, c.status) << c.what << "\n" << answer.head << "\n" << answer.body;
    // Every answer, refused or not, is an HTML page in UTF-8 with no X-Powered-By, no path of the
    // folder and no PHP warning.
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8") << c.what;
    EXPECT_EQ(answer.Header("X-Powered-By"), std::nullopt) << c.what;
    EXPECT_EQ(answer.body.rfind("<!DOCTYPE html>", 0), 0u) << c.what << "\n" << answer.body;
    EXPECT_EQ(answer.body.find(dir_.path().string()), std::string::npos) << c.what << "\n" << answer.body;
    EXPECT_EQ(answer.body.find("Warning"), std::string::npos) << c.what << "\n" << answer.body;
    EXPECT_EQ(server_->Mails().size(), c.mailed ? 1u : 0u) << c.what;
    server_->ForgetMails();
  }
  // A refused GET names POST in Allow.
  EXPECT_EQ(server_->Request("GET", kSubmit).Header("Allow"), "POST");

  // An owner's address that is none: the visitor is told it failed.
  setting_.MailTo = "owner";
  Generate();
  // An owner address that is none gives 500 and no mail.
  EXPECT_EQ(server_->Request("POST", kSubmit, FormBody(ValidPost())).status, 500);
  EXPECT_TRUE(server_->Mails().empty());
}

// One table of addresses through the window's check and through submit.php,
// as the owner's address and as the visitor's: the post is mailed exactly
// when the window takes the address.
TEST_F(ContactOverHttp, WindowAndPageAgreeOnEveryAddress) {
  const std::string local64(64, 'a');
  // The domain is 63 + 1 + 63 + 1 + n + 3 = 131 + n characters long. With the 64-character local
  // part and "@", the address is 196 + n: 254 for n = 58 and 255 for n = 59.
  const auto longDomain = [](int n) {
    return std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(static_cast<std::size_t>(n), 'd') +
           ".de";
  };
  struct Case {
    std::string address;
    bool valid;
  };
  const Case cases[] = {
      {"a@b.cd", true},
      {"owner@example.org", true},
      {"  owner@example.org  ", true},
      {"o'brien@example.org", true},
      {"first.last+tag@mail.example.co.uk", true},
      {"a!#$%&*+/=?^_`{|}~-z@example.org", true},
      {"OWNER@EXAMPLE.ORG", true},
      {"info@b\xC3\xBC" "cher.de", true},
      {"INFO@B\xC3\x9C" "CHER.DE", true},
      {"info@xn--bcher-kva.de", true},
      {"post@\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", true},
      {"mail@\xE4\xBE\x8B\xE3\x81\x88\xE3\x80\x82\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", true},
      {"a@b.c1", true},
      {"a@b-c.de", true},
      {local64 + "@example.org", true},
      {"a@" + std::string(63, 'b') + ".de", true},
      {local64 + "@" + longDomain(58), true},  // 254 characters
      {"", false},
      {"owner", false},
      {"@example.org", false},
      {"owner@", false},
      {"owner@example", false},
      {"ab.c@d", false},
      {"a b@c.de", false},
      {"a..b@c.de", false},
      {".a@b.cd", false},
      {"a.@b.cd", false},
      {"a@b..cd", false},
      {"a@.b.cd", false},
      {"a@b.cd.", false},
      {"a@-b.cd", false},
      {"a@b-.cd", false},
      {"a@b_c.de", false},
      {"a@b.123", false},
      {"a@1.2.3.4", false},
      {"a@[127.0.0.1]", false},
      {"\"a b\"@c.de", false},
      {"a(x)@c.de", false},
      {"a@b@c.de", false},
      {"\xC3\xA4@b\xC3\xBC" "cher.de", false},  // a local part beyond ASCII
      {"a@b\xC3\xBC cher.de", false},
      {"owner@example.org, other@example.org", false},
      {"owner@example.org\nBcc: victim@example.com", false},
      {"a" + local64 + "@example.org", false},  // 65 before the "@"
      {"a@" + std::string(64, 'b') + ".de", false},
      {local64 + "@" + longDomain(59), false},  // 255 characters
  };
  // Each address is tried as the owner's, where a refused one gives 500, and as the visitor's,
  // where it gives 400. Both must send mail exactly when IsValidContactEmail takes the address.
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidContactEmail(c.address), c.valid) << "window: " << c.address;
    // The owner's address, as the settings store it.
    setting_.MailTo = c.address;
    Generate();
    EXPECT_EQ(server_->Request("POST", kSubmit, FormBody(ValidPost())).status, c.valid ? 200 : 500) << c.address;
    EXPECT_EQ(server_->Mails().size(), c.valid ? 1u : 0u) << "owner: " << c.address;
    server_->ForgetMails();
    // The visitor's, as the form page sends it (an international domain name
    // in its ASCII form).
    setting_.MailTo = "owner@example.org";
    Generate();
    // An address that ContactMailAddress refuses is posted as typed.
    const Fields post = With(ValidPost(), "email", ContactMailAddress(c.address).value_or(c.address));
    EXPECT_EQ(server_->Request("POST", kSubmit, FormBody(post)).status, c.valid ? 200 : 400) << c.address;
    EXPECT_EQ(server_->Mails().size(), c.valid ? 1u : 0u) << "visitor: " << c.address;
    server_->ForgetMails();
  }
}

// A 1,500-character message line, a long subject in several scripts and a
// long subject of the owner's: every line of the mail stays within 78
// characters (998 is the limit of mail) and the texts arrive whole.
TEST_F(ContactOverHttp, LongLinesAreFoldedAndWrapped) {
  std::string line;
  while (line.size() < 1500) line += "word\xC3\xA9 ";
  std::string subject;
  while (subject.size() < 190) subject += "\xE2\x82\xAC x \xD0\xB4 ";
  setting_.MailSubject = std::string(120, 's');
  // An owner address with a non-ASCII domain checks that To carries the ASCII form.
  setting_.MailTo = "info@b\xC3\xBC" "cher.de";
  Generate();
  const HttpResponse answer = server_->Request(
      "POST", kSubmit,
      FormBody(With(With(ValidPost(), "message", "Short\r\n" + line + "\r\nEnd"), "subject", subject)));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const std::vector<std::string> mails = server_->Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& mail = mails[0];
  bool inHead = true;
  std::string subjectHeader, body;
  // Lines are measured without line ends. The Subject line and the following lines that start with
  // a space, its folds, are gathered into subjectHeader, and everything after the first empty line
  // is body.
  for (const std::string& l : Lines(mail)) {
    EXPECT_LE(l.size(), 78u) << l;
    if (inHead && l.empty()) {
      inHead = false;
    } else if (inHead && (l.rfind("Subject:", 0) == 0 || (!subjectHeader.empty() && l.rfind(" ", 0) == 0))) {
      subjectHeader += l;
    } else if (!inHead) {
      body += l + "\n";
    }
  }
  EXPECT_NE(mail.find("To: info@xn--bcher-kva.de"), std::string::npos) << mail;
  // The decoded words must join into the owner's subject, ": " and the visitor's subject, so
  // folding loses nothing.
  EXPECT_EQ(EncodedWordsDecode(subjectHeader), std::string(120, 's') + ": " + Trim(subject)) << subjectHeader;
  // With the soft breaks undone, the long line comes back whole between its neighbours.
  EXPECT_NE(QuotedPrintableDecode(body).find("\nShort\n" + line + "\nEnd\n"), std::string::npos) << body;
}

// The pages on the disk and as the server gives them: no byte before "<?php",
// no PHP version shown; the working folder's form says that it sends nothing.
TEST_F(ContactOverHttp, PagesStartCleanAndTellNothingAboutTheServer) {
  const fs::path pages = dir_ / "zqcontent" / kContactFolder;
  // A byte before "<?php" would be output before the script sets its status and headers.
  for (const char* page : {"submit.php", "test.php"})
    EXPECT_EQ(ReadFile(pages / page).rfind("<?php", 0), 0u) << page;

  const HttpResponse test = server_->Request("GET", "/zqcontent/zqcontact/test.php");
  EXPECT_EQ(test.status, 200);
  EXPECT_NE(test.body.find("This server runs PHP."), std::string::npos) << test.body;
  EXPECT_EQ(test.Header("X-Powered-By"), std::nullopt) << test.head;
  // Neither the version PhpVersion reports nor "PHP/" may appear in the body.
  for (const std::string& text : {PhpVersion(), std::string("PHP/")})
    EXPECT_EQ(test.body.find(text), std::string::npos) << text << "\n" << test.body;

  const std::string note = "Preview only: nothing is sent from here.";
  // Regenerating the same folder in Working mode with a note; the PHP pages must still start with
  // "<?php".
  GenerateContactPages(setting_, kTemplates, pages, ContactPageMode::Working, note);
  for (const char* page : {"submit.php", "test.php"})
    EXPECT_EQ(ReadFile(pages / page).rfind("<?php", 0), 0u) << page;
  const HttpResponse form = server_->Request("GET", "/zqcontent/zqcontact/index.htm");
  EXPECT_EQ(form.status, 200);
  // The served form then has an empty action and the note in its own paragraph.
  EXPECT_NE(form.body.find("action=\"\""), std::string::npos);
  EXPECT_NE(form.body.find(">" + note + "</p>"), std::string::npos) << form.body;
  // The result texts belong to submit.php, so the form page shows none of their defaults.
  for (const TContactText& text : ContactFormTexts()) {
    if (std::string_view(text.Element).starts_with("zqcontact_result_")) {
      EXPECT_EQ(form.body.find(text.Default), std::string::npos) << text.Default;
    }
  }
}
