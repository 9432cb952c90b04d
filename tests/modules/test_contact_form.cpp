// The contact form's model on real documents and folders: the settings
// sub-tree read and written with its layout, the address check, and the
// pages filled from templates with each value escaped for where it lands.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "core/document/project.h"
#include "core/modules/contact_form.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Checks the contact form module on a real project document and real folders.
// WriteContactFormSetting and ReadContactFormSetting carry a TContactFormSetting record through
// the document's contactformsetting element. ContactMailAddress, IsValidContactEmail and
// DomainToAscii judge addresses, and FillContactPage and GenerateContactPages turn templates into
// pages. The ContactSite fixture writes kSiteDocument into a temporary folder and loads it before
// each test, and Reloaded reads the file again so assertions see what reached the disk. The
// document's CRLF line ends and four-space indent are the layout the writer is expected to keep.
const char* const kSiteDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<template id=\"sample1\" version=\"2\">\r\n"
    "    <main><title><![CDATA[Harbour]]></title></main>\r\n"
    "    <mainmenu/>\r\n"
    "</template>\r\n";

// The UTF-8 byte order mark: a generated HTML page is expected to begin with it, and a generated
// PHP page never, even when its template has one.
constexpr const char* kBom = "\xEF\xBB\xBF";

// A record with every text set, each different.
TContactFormSetting FullSetting() {
  // Sets the head fields by hand, then walks ContactFormTexts through member pointers and numbers
  // the texts in table order: "text 1", "text 2" and so on. The write test expects
  // zqcontact_result_msgfail, written last in the element, to hold "text 18", and
  // EveryOccurrenceOfEveryPlaceholderIsFilled repeats the same count to know each value.
  TContactFormSetting s;
  // IsSetup must be true here because ReadContactFormSetting leaves the texts empty when it is
  // false, which would make a round trip unequal.
  s.IsSetup = true;
  s.MailTo = "owner@example.org";
  s.MailSubject = "Site mail";
  s.FormTitle = "Write to us";
  s.FormDescription = "Line one\r\nLine two";
  int n = 0;
  for (const TContactText& text : ContactFormTexts()) s.*text.Field = "text " + std::to_string(++n);
  return s;
}

class ContactSite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's document lives in the temporary folder, so every write goes to a throwaway
    // file. ASSERT stops the test when loading fails, since each test needs a loaded Doc.
    WriteFile(dir_ / "index.xml", kSiteDocument);
    project_.DocPath = dir_ / "index.xml";
    ASSERT_TRUE(project_.Load());
  }
  // Loads a second TProject from the same path, so a check sees the saved file rather than
  // project_'s tree in memory. EXPECT is used because gtest's ASSERT macros only work in functions
  // returning void.
  TProject Reloaded() const {
    TProject saved;
    saved.DocPath = project_.DocPath;
    EXPECT_TRUE(saved.Load());
    return saved;
  }

  TempDir dir_;
  TProject project_;
};

}  // namespace

TEST_F(ContactSite, ADocumentWithoutTheSubTreeReadsOffAndEmpty) {
  // A document without the element reads as a default-constructed record: IsSetup off and every
  // text empty.
  EXPECT_EQ(ReadContactFormSetting(project_), TContactFormSetting());
}

TEST_F(ContactSite, WrittenSettingsAreSavedInTheirLayoutAndReadBack) {
  const TContactFormSetting setting = FullSetting();
  WriteContactFormSetting(project_, setting);
  const std::string file = ReadFile(project_.DocPath);
  // The exact layout the writer keeps. Each child has an eight-space indent under a four-space
  // element, IsSetup is a value attribute of "1", each text sits in a CDATA section, and the CRLF
  // inside the description is kept as written.
  std::string expected = "    <contactformsetting>\r\n        <IsSetup value=\"1\"/>\r\n"
                         "        <MailTo><![CDATA[owner@example.org]]></MailTo>\r\n"
                         "        <MailSubject><![CDATA[Site mail]]></MailSubject>\r\n"
                         "        <FormTitle><![CDATA[Write to us]]></FormTitle>\r\n"
                         "        <FormDescription><![CDATA[Line one\r\nLine two]]></FormDescription>\r\n";
  // Found by its indent, so the comparison does not depend on what precedes the element in the
  // file.
  const std::size_t at = file.find("    <contactformsetting>");
  ASSERT_NE(at, std::string::npos) << file;
  EXPECT_EQ(file.substr(at, expected.size()), expected);
  // The last text closes right before the element, and the element closes right before
  // </template>, so the writer appends it as the template's last child.
  EXPECT_NE(file.find("        <zqcontact_result_msgfail><![CDATA[text 18]]></zqcontact_result_msgfail>\r\n"
                      "    </contactformsetting>\r\n</template>"),
            std::string::npos)
      << file;
  // The last element of template.
  EXPECT_STREQ(Reloaded().Doc.select_node("/template/*[last()]").node().name(), "contactformsetting");

  // Read back from the reloaded file, where the CRLF in the description must come through the XML
  // parser unchanged.
  TContactFormSetting read = ReadContactFormSetting(Reloaded());
  EXPECT_EQ(read.FormDescription, "Line one\r\nLine two");
  EXPECT_EQ(read, setting);

  // Writing again replaces the element and keeps the file as it was.
  WriteContactFormSetting(project_, setting);
  // A second write of the same record leaves the file byte for byte the same, so the old element
  // is replaced and not followed by another.
  EXPECT_EQ(ReadFile(project_.DocPath), file);
}

TEST_F(ContactSite, TheEighteenTextsAreReadOnlyWhenSwitchedOn) {
  TContactFormSetting setting = FullSetting();
  // Switching off keeps the head fields readable: the mail address and title come back, while each
  // text of ContactFormTexts reads empty whatever the file holds.
  setting.IsSetup = false;
  WriteContactFormSetting(project_, setting);
  const TContactFormSetting read = ReadContactFormSetting(Reloaded());
  EXPECT_FALSE(read.IsSetup);
  EXPECT_EQ(read.MailTo, "owner@example.org");
  EXPECT_EQ(read.FormTitle, "Write to us");
  for (const TContactText& text : ContactFormTexts()) EXPECT_EQ(read.*text.Field, "") << text.Element;
  // The writer still records the switched-off state, as "0".
  EXPECT_NE(ReadFile(project_.DocPath).find("<IsSetup value=\"0\"/>"), std::string::npos);
}

TEST_F(ContactSite, PlainTextReadsLikeCData) {
  // A hand-written file with no CDATA and no declaration. Plain text is read as it is, an entity
  // is decoded, and text mixed with a CDATA section is joined, so the title reads "T & C". An
  // element that is absent, here the name caption, reads empty.
  WriteFile(dir_ / "index.xml",
            "<template><contactformsetting><IsSetup value=\"1\"/><MailTo>a@b.cd</MailTo>"
            "<zqcontact_caption_city>Town</zqcontact_caption_city><FormTitle>T &amp; <![CDATA[C]]></FormTitle>"
            "</contactformsetting></template>");
  ASSERT_TRUE(project_.Load());
  const TContactFormSetting read = ReadContactFormSetting(project_);
  EXPECT_TRUE(read.IsSetup);
  EXPECT_EQ(read.MailTo, "a@b.cd");
  EXPECT_EQ(read.CaptionCity, "Town");
  EXPECT_EQ(read.FormTitle, "T & C");
  EXPECT_EQ(read.CaptionName, "");
}

TEST_F(ContactSite, ATextWithTheEndOfASectionSurvives) {
  TContactFormSetting setting = FullSetting();
  // "]]>" cannot stand inside one CDATA section, so this round trip checks that the writer keeps
  // it, along with markup characters and quotes.
  setting.FormTitle = "a]]>b <x> & \"q\"";
  WriteContactFormSetting(project_, setting);
  EXPECT_EQ(ReadContactFormSetting(Reloaded()).FormTitle, setting.FormTitle);
}

// The full table, run through submit.php as well, is in test_contact_submit.cpp.
TEST(ContactEmail, CheckOfTheOwnersAddress) {
  struct Case {
    const char* address;
    const char* mail;  // nullptr: refused
  };
  // ContactMailAddress trims the spaces around the address and gives the domain its ASCII form,
  // lowercased, while the local part keeps its case ("Info" stays). A domain without a dot, an
  // empty local part or a space refuses the address, but a one-letter last label such as "c" is
  // taken.
  const Case cases[] = {
      {"a@b.cd", "a@b.cd"},
      {"  owner@example.org  ", "owner@example.org"},
      {"info@b\xC3\xBC" "cher.de", "info@xn--bcher-kva.de"},
      {"Info@B\xC3\x9C" "CHER.DE", "Info@xn--bcher-kva.de"},
      {"a@bcd", nullptr},
      {"@ab.cd", nullptr},
      {"a b@c.de", nullptr},
      {"", nullptr},
      {"ab.c@d", nullptr},
      {"a@b.c", "a@b.c"},
  };
  for (const Case& c : cases) {
    // Both functions are checked against one table, so IsValidContactEmail holds exactly when
    // ContactMailAddress returns a value.
    EXPECT_EQ(ContactMailAddress(c.address), c.mail ? std::optional<std::string>(c.mail) : std::nullopt) << c.address;
    EXPECT_EQ(IsValidContactEmail(c.address), c.mail != nullptr) << c.address;
  }
}

TEST(ContactEmail, InternationalDomainNamesInTheirAsciiForm) {
  struct Case {
    const char* domain;
    const char* ascii;  // nullptr: not a domain name
  };
  // ASCII labels are only lowercased and other labels become "xn--" labels. The result is nullopt
  // for an empty label, a space, an underscore, bytes that are not UTF-8, a surrogate, an empty
  // domain and the characters the comments name. The Japanese case shows its full stop splitting
  // labels the way "." does.
  const Case cases[] = {
      {"example.org", "example.org"},
      {"Example.ORG", "example.org"},
      {"b\xC3\xBC" "cher.de", "xn--bcher-kva.de"},
      {"m\xC3\xBC" "nchen.de", "xn--mnchen-3ya.de"},
      {"ma\xC3\xB1" "ana.com", "xn--maana-pta.com"},
      // Cyrillic, capitals included.
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", "xn--e1afmkfd.xn--p1ai"},
      // RFC 3492, 7.1 (B), Chinese (simplified).
      {"\xE4\xBB\x96\xE4\xBB\xAC\xE4\xB8\xBA\xE4\xBB\x80\xE4\xB9\x88\xE4\xB8\x8D\xE8\xAF\xB4\xE4\xB8\xAD\xE6\x96\x87",
       "xn--ihqwcrb4cv8a8dqg056pqjye"},
      // Japanese, with an ideographic full stop.
      {"\xE4\xBE\x8B\xE3\x81\x88\xE3\x80\x82\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "xn--r8jz45g.xn--zckzah"},
      {"b\xC3\xBC" "cher..de", nullptr},
      {"b\xC3\xBC" "cher de", nullptr},
      {"b\xC3\xBC" "cher\xC2\xA0.de", nullptr},            // no-break space
      {"b\xC3\xBC" "cher\xE2\x80\x8B.de", nullptr},        // zero-width space
      {"b\xC3\xBC" "cher_x.de", nullptr},
      {"\xC4\xB0stanbul.tr", nullptr},                         // a capital dotted I
      {"b\xC3.de", nullptr},                                  // not UTF-8
      {"\xED\xA0\x80x.de", nullptr},                          // a surrogate
      {"", nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DomainToAscii(c.domain), c.ascii ? std::optional<std::string>(c.ascii) : std::nullopt) << c.domain;
}

TEST(ContactPages, ValuesAreEscapedForTheKindOfPage) {
  struct Case {
    const char* page;
    ContactPageKind kind;
    const char* expected;
  };
  // One record whose values hold every character each escaping must change: quote and backslash
  // for PHP, the markup characters for HTML, and both CRLF and a bare LF in the description.
  TContactFormSetting s;
  s.MailSubject = "John's request";
  s.MailTo = "o\\wner@example.org";
  s.FormTitle = "<b>\"Tom\" & 'Jerry'</b>";
  s.FormDescription = "Line one\r\nLine two\nthree";
  s.CompanyName = "A&B";
  // In PHP mode a value becomes the inside of a single-quoted literal: "John's" turns into
  // John\'s, and the one backslash in the address into two, which the C++ literal writes as four.
  // In HTML mode <, >, &, " and ' become entities, CRLF and LF in the description each become
  // <br>, and an empty value such as the baseline adds nothing. Placeholders match only in lower
  // case and only when closed.
  const Case cases[] = {
      {"$s = '{zqcontact_mail_subject}';", ContactPageKind::Php, "$s = 'John\\'s request';"},
      // An address that is none is written as typed (and refused by the page).
      {"$t = '{zqcontact_mail_to}';", ContactPageKind::Php, "$t = 'o\\\\wner@example.org';"},
      {"<h1>{zqcontact_form_title}</h1>", ContactPageKind::Html,
       "<h1>&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;</h1>"},
      {"<p>{zqcontact_form_desc}</p>", ContactPageKind::Html, "<p>Line one<br>Line two<br>three</p>"},
      {"{zqcontact_page_companyname}{zqcontact_page_baseline}|", ContactPageKind::Html, "A&amp;B|"},
      {"'{zqcontact_form_title}'", ContactPageKind::Php, "'<b>\"Tom\" & \\'Jerry\\'</b>'"},
      // Not a placeholder, or not closed: left as it is.
      {"{other} { {zqcontact_form_title", ContactPageKind::Html, "{other} { {zqcontact_form_title"},
      {"{ZQCONTACT_FORM_TITLE}", ContactPageKind::Html, "{ZQCONTACT_FORM_TITLE}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillContactPage(c.page, s, ContactPageMode::Working, c.kind), c.expected) << c.page;
}

TEST(ContactPages, EveryOccurrenceOfEveryPlaceholderIsFilled) {
  const TContactFormSetting s = FullSetting();
  int n = 0;
  for (const TContactText& text : ContactFormTexts()) {
    // A placeholder is a text's Element name in braces. Putting it twice on one line checks that
    // filling goes on after the first replacement.
    const std::string placeholder = std::string("{") + text.Element + "}";
    const std::string value = "text " + std::to_string(++n);
    EXPECT_EQ(FillContactPage(placeholder + "-" + placeholder, s, ContactPageMode::Working, ContactPageKind::Html),
              value + "-" + value);
  }
}

TEST(ContactPages, TheFormActionDependsOnTheMode) {
  // The action comes from the mode alone, not from the record, which is empty here. It is
  // "submit.php" when publishing and an empty string in the working folder, at each occurrence.
  const std::string page = "<form action=\"{zqcontact_form_action}\">{zqcontact_form_action}</form>";
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Publish, ContactPageKind::Html),
            "<form action=\"submit.php\">submit.php</form>");
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Working, ContactPageKind::Html), "<form action=\"\"></form>");
}

// Only the page of the working folder says that it sends nothing.
TEST(ContactPages, ThePreviewNoteIsOnlyInTheWorkingPage) {
  const std::string page = "<p>{zqcontact_preview_note}</p>";
  // The note is an extra argument, HTML-escaped like any value in the working page and dropped
  // when publishing.
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Working, ContactPageKind::Html, "Preview <only>"),
            "<p>Preview &lt;only&gt;</p>");
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Publish, ContactPageKind::Html, "Preview <only>"), "<p></p>");
}

// submit.php gets the address in the form it accepts.
TEST(ContactPages, TheOwnersAddressIsWrittenInItsAsciiForm) {
  TContactFormSetting s;
  // The spaces around the address are trimmed, and a valid address is written as
  // ContactMailAddress gives it, with the domain in ASCII.
  s.MailTo = " info@b\xC3\xBC" "cher.de ";
  EXPECT_EQ(FillContactPage("'{zqcontact_mail_to}'", s, ContactPageMode::Publish, ContactPageKind::Php),
            "'info@xn--bcher-kva.de'");
  // A value that is no address is only trimmed and written as typed, leaving submit.php to refuse
  // it.
  s.MailTo = " not an address ";
  EXPECT_EQ(FillContactPage("'{zqcontact_mail_to}'", s, ContactPageMode::Publish, ContactPageKind::Php),
            "'not an address'");
}

TEST(ContactPages, AValueThatLooksLikeAPlaceholderIsNotFilledAgain) {
  TContactFormSetting s;
  // Filling is one pass over the template: an inserted value is not scanned again, so a caption
  // written as the mail placeholder cannot put the owner's address into the page.
  s.FormTitle = "{zqcontact_form_action}";
  s.CaptionName = "{zqcontact_mail_to}";
  s.MailTo = "secret@example.org";
  EXPECT_EQ(FillContactPage("{zqcontact_form_title}|{zqcontact_caption_name}", s, ContactPageMode::Publish,
                            ContactPageKind::Html),
            "{zqcontact_form_action}|{zqcontact_mail_to}");
}

TEST(ContactPages, PageKindFollowsTheExtension) {
  // The extension is compared without regard to case, and any other name is HTML.
  EXPECT_EQ(ContactPageKindOf("submit.php"), ContactPageKind::Php);
  EXPECT_EQ(ContactPageKindOf("TEST.PHP"), ContactPageKind::Php);
  EXPECT_EQ(ContactPageKindOf("index.htm"), ContactPageKind::Html);
}

// The HTML page starts with a byte order mark; a PHP page never: the mark
// would be output before the script could set its status and headers.
TEST(ContactPages, GenerationWritesTheHtmlPageWithAByteOrderMarkAndThePhpPagesWithout) {
  // GenerateContactPages reads each named page from the source folder, fills it and writes it into
  // the target folder, creating zqcontact inside the existing zqcontent.
  TempDir dir;
  WriteFile(dir / "src/index.htm", "<h1>{zqcontact_form_title}</h1><form action=\"{zqcontact_form_action}\">");
  WriteFile(dir / "src/submit.php", std::string(kBom) + "<?php $to = '{zqcontact_mail_to}';");
  WriteFile(dir / "src/test.php", "<?php echo 'caf\xC3\xA9 {zqcontact_page_companyname}';");
  WriteFile(dir / "w/zqcontent/keep.txt", "");
  TContactFormSetting s;
  s.FormTitle = "Caf\xC3\xA9";
  s.MailTo = "it's@example.org";
  s.CompanyName = "\xE2\x82\xAC";
  // The submit.php template carries a byte order mark that must be dropped. test.php holds UTF-8
  // text that PHP mode passes through unchanged, so only the quote in the address gets escaped.
  GenerateContactPages(s, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Publish);
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/index.htm"),
            std::string(kBom) + "<h1>Caf\xC3\xA9</h1><form action=\"submit.php\">");
  // A template's own byte order mark is not passed on.
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/submit.php"), "<?php $to = 'it\\'s@example.org';");
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/test.php"), "<?php echo 'caf\xC3\xA9 \xE2\x82\xAC';");

  // Working mode rewrites them.
  GenerateContactPages(s, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Working);
  // A second run in Working mode overwrites the same files, and only the action changes.
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/index.htm"),
            std::string(kBom) + "<h1>Caf\xC3\xA9</h1><form action=\"\">");
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/submit.php"), "<?php $to = 'it\\'s@example.org';");
}

TEST(ContactPages, AMissingTemplateStopsAfterThePagesBeforeIt) {
  TempDir dir;
  WriteFile(dir / "src/index.htm", "page");
  WriteFile(dir / "src/test.php", "test");
  WriteFile(dir / "w/zqcontent/keep.txt", "");
  try {
    // The pages are made in the order index.htm, submit.php, test.php. index.htm is written, the
    // missing submit.php throws a runtime_error naming it, and test.php is never reached although
    // its template exists.
    GenerateContactPages({}, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Working);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("submit.php"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/index.htm"), std::string(kBom) + "page");
  EXPECT_FALSE(fs::exists(dir / "w/zqcontent/zqcontact/test.php"));
}

TEST(ContactPages, AMissingContentFolderIsAnError) {
  TempDir dir;
  for (const char* name : kContactPages) WriteFile(dir / "src" / name, "page");
  // The target's parent must already exist: with zqcontent absent, the call throws and creates no
  // folder at all.
  EXPECT_THROW(GenerateContactPages({}, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Working),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "w/zqcontent"));
}
