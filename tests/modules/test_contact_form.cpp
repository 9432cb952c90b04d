// The contact form's model on real documents and folders: the settings
// sub-tree read and written with its layout, the address check, and the
// pages filled from templates with each value escaped for where it lands.
#include <gtest/gtest.h>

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

const char* const kSiteDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<template id=\"sample1\" version=\"2\">\r\n"
    "    <main><title><![CDATA[Harbour]]></title></main>\r\n"
    "    <mainmenu/>\r\n"
    "</template>\r\n";

constexpr const char* kBom = "\xEF\xBB\xBF";

// A record with every text set, each different.
TContactFormSetting FullSetting() {
  TContactFormSetting s;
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
    WriteFile(dir_ / "index.xml", kSiteDocument);
    project_.DocPath = dir_ / "index.xml";
    ASSERT_TRUE(project_.Load());
  }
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
  EXPECT_EQ(ReadContactFormSetting(project_), TContactFormSetting());
}

TEST_F(ContactSite, WrittenSettingsAreSavedInTheirLayoutAndReadBack) {
  const TContactFormSetting setting = FullSetting();
  WriteContactFormSetting(project_, setting);
  const std::string file = ReadFile(project_.DocPath);
  std::string expected = "    <contactformsetting>\r\n        <IsSetup value=\"1\"/>\r\n"
                         "        <MailTo><![CDATA[owner@example.org]]></MailTo>\r\n"
                         "        <MailSubject><![CDATA[Site mail]]></MailSubject>\r\n"
                         "        <FormTitle><![CDATA[Write to us]]></FormTitle>\r\n"
                         "        <FormDescription><![CDATA[Line one\r\nLine two]]></FormDescription>\r\n";
  const std::size_t at = file.find("    <contactformsetting>");
  ASSERT_NE(at, std::string::npos) << file;
  EXPECT_EQ(file.substr(at, expected.size()), expected);
  EXPECT_NE(file.find("        <zqcontact_result_msgfail><![CDATA[text 18]]></zqcontact_result_msgfail>\r\n"
                      "    </contactformsetting>\r\n</template>"),
            std::string::npos)
      << file;
  // The last element of template.
  EXPECT_STREQ(Reloaded().Doc.select_node("/template/*[last()]").node().name(), "contactformsetting");

  TContactFormSetting read = ReadContactFormSetting(Reloaded());
  EXPECT_EQ(read.FormDescription, "Line one\r\nLine two");
  EXPECT_EQ(read, setting);

  // Writing again replaces the element and keeps the file as it was.
  WriteContactFormSetting(project_, setting);
  EXPECT_EQ(ReadFile(project_.DocPath), file);
}

TEST_F(ContactSite, TheEighteenTextsAreReadOnlyWhenSwitchedOn) {
  TContactFormSetting setting = FullSetting();
  setting.IsSetup = false;
  WriteContactFormSetting(project_, setting);
  const TContactFormSetting read = ReadContactFormSetting(Reloaded());
  EXPECT_FALSE(read.IsSetup);
  EXPECT_EQ(read.MailTo, "owner@example.org");
  EXPECT_EQ(read.FormTitle, "Write to us");
  for (const TContactText& text : ContactFormTexts()) EXPECT_EQ(read.*text.Field, "") << text.Element;
  EXPECT_NE(ReadFile(project_.DocPath).find("<IsSetup value=\"0\"/>"), std::string::npos);
}

TEST_F(ContactSite, PlainTextReadsLikeCData) {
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
  setting.FormTitle = "a]]>b <x> & \"q\"";
  WriteContactFormSetting(project_, setting);
  EXPECT_EQ(ReadContactFormSetting(Reloaded()).FormTitle, setting.FormTitle);
}

TEST(ContactEmail, CheckOfTheOwnersAddress) {
  struct Case {
    const char* address;
    bool valid;
  };
  const Case cases[] = {
      {"a@b.cd", true},       {"  owner@example.org  ", true}, {"a@bcd", false},   {"@ab.cd", false},
      {".a@bcd", false},      {"a@b.c", false},                {"a b@c.de", false}, {"", false},
      {"ab.c@d", true},  // the check only looks at where the first "." and "@" are
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidContactEmail(c.address), c.valid) << c.address;
}

TEST(ContactPages, ValuesAreEscapedForTheKindOfPage) {
  struct Case {
    const char* page;
    ContactPageKind kind;
    const char* expected;
  };
  TContactFormSetting s;
  s.MailSubject = "John's request";
  s.MailTo = "o\\wner@example.org";
  s.FormTitle = "<b>\"Tom\" & 'Jerry'</b>";
  s.FormDescription = "Line one\r\nLine two\nthree";
  s.CompanyName = "A&B";
  const Case cases[] = {
      {"$s = '{zqcontact_mail_subject}';", ContactPageKind::Php, "$s = 'John\\'s request';"},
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
    const std::string placeholder = std::string("{") + text.Element + "}";
    const std::string value = "text " + std::to_string(++n);
    EXPECT_EQ(FillContactPage(placeholder + "-" + placeholder, s, ContactPageMode::Working, ContactPageKind::Html),
              value + "-" + value);
  }
}

TEST(ContactPages, TheFormActionDependsOnTheMode) {
  const std::string page = "<form action=\"{zqcontact_form_action}\">{zqcontact_form_action}</form>";
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Publish, ContactPageKind::Html),
            "<form action=\"submit.php\">submit.php</form>");
  EXPECT_EQ(FillContactPage(page, {}, ContactPageMode::Working, ContactPageKind::Html), "<form action=\"\"></form>");
}

TEST(ContactPages, AValueThatLooksLikeAPlaceholderIsNotFilledAgain) {
  TContactFormSetting s;
  s.FormTitle = "{zqcontact_form_action}";
  s.CaptionName = "{zqcontact_mail_to}";
  s.MailTo = "secret@example.org";
  EXPECT_EQ(FillContactPage("{zqcontact_form_title}|{zqcontact_caption_name}", s, ContactPageMode::Publish,
                            ContactPageKind::Html),
            "{zqcontact_form_action}|{zqcontact_mail_to}");
}

TEST(ContactPages, PageKindFollowsTheExtension) {
  EXPECT_EQ(ContactPageKindOf("submit.php"), ContactPageKind::Php);
  EXPECT_EQ(ContactPageKindOf("TEST.PHP"), ContactPageKind::Php);
  EXPECT_EQ(ContactPageKindOf("index.htm"), ContactPageKind::Html);
}

TEST(ContactPages, GenerationWritesTheThreePagesWithAByteOrderMark) {
  TempDir dir;
  WriteFile(dir / "src/index.htm", "<h1>{zqcontact_form_title}</h1><form action=\"{zqcontact_form_action}\">");
  WriteFile(dir / "src/submit.php", std::string(kBom) + "<?php $to = '{zqcontact_mail_to}';");
  WriteFile(dir / "src/test.php", "<?php echo 'caf\xC3\xA9 {zqcontact_page_companyname}';");
  WriteFile(dir / "w/zqcontent/keep.txt", "");
  TContactFormSetting s;
  s.FormTitle = "Caf\xC3\xA9";
  s.MailTo = "it's@example.org";
  s.CompanyName = "\xE2\x82\xAC";
  GenerateContactPages(s, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Publish);
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/index.htm"),
            std::string(kBom) + "<h1>Caf\xC3\xA9</h1><form action=\"submit.php\">");
  // A template's own byte order mark is not doubled.
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/submit.php"), std::string(kBom) + "<?php $to = 'it\\'s@example.org';");
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/test.php"),
            std::string(kBom) + "<?php echo 'caf\xC3\xA9 \xE2\x82\xAC';");

  // Working mode rewrites them.
  GenerateContactPages(s, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Working);
  EXPECT_EQ(ReadFile(dir / "w/zqcontent/zqcontact/index.htm"), std::string(kBom) + "<h1>Caf\xC3\xA9</h1><form action=\"\">");
}

TEST(ContactPages, AMissingTemplateStopsAfterThePagesBeforeIt) {
  TempDir dir;
  WriteFile(dir / "src/index.htm", "page");
  WriteFile(dir / "src/test.php", "test");
  WriteFile(dir / "w/zqcontent/keep.txt", "");
  try {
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
  EXPECT_THROW(GenerateContactPages({}, dir / "src", dir / "w/zqcontent/zqcontact", ContactPageMode::Working),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "w/zqcontent"));
}
