// Publishing into a folder, on a site made from the shipped template 1001
// (copied as the new-site wizard copies it) and on small documents written by
// the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/modules/contact_form.h"
#include "core/preview/host_page.h"
#include "core/preview/web_player.h"
#include "core/publish/html_version.h"
#include "core/publish/publish_folder.h"
#include "core/publish/site_copy.h"
#include "core/settings/app_settings.h"
#include "core/templates/template_library.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Tests publishing a site into a folder and staging an upload. The fixture copies template 1001
// into a temporary working folder, fakes an application folder holding the web player files, and
// adds leftover files a site gathers while it is edited. OpenSite then loads the project with its
// hooks bound to the fixture's THtmlPageFields and TAppSettings, so loading, building HTML data
// and writing the host page all share that state. Publish fills a PublishRequest and calls
// PublishSite, while StageSite is called directly with its own request. The tests compare the
// target's file set and contents with what the document references. They check that the working
// document and its path are back as they were afterwards, that files blocked by folders, links or
// permissions are listed in NotWritten, and they cover target checks, dialog folders, single-file
// copies and reference order.
const fs::path kTemplateVariant = fs::path(TRELVO_SOURCE_DIR) / "assets/templates/pro/1001/original";

// The files below folder, as "/"-separated paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.insert(it->path().lexically_relative(folder).generic_string());
  return files;
}

pugi::xml_document LoadDocument(const fs::path& file) {
  pugi::xml_document doc;
  // A load failure is recorded with EXPECT rather than ASSERT, because this function returns a
  // value. The test goes on with an empty document.
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  return doc;
}

// The document without the blanks between elements, which saving the same
// document again may place differently.
std::string Canonical(const fs::path& file) {
  std::ostringstream out;
  // format_raw with an empty indent writes no blanks between elements, so two documents that
  // differ only in layout give the same string.
  LoadDocument(file).save(out, "", pugi::format_raw);
  return out.str();
}

// The references of template 1001's own document, in publishing order: site
// images, music, the external main item, the content images of the main
// items 1, 2 and 6, the external sub item, the content images of the sub
// items 2/1, 2/2, 3/1, 3/2 and 6/1.
const std::vector<std::string> kTemplateReferences = {
    "zqcontent/logo.jpg",       "zqcontent/side.jpg",     "zqcontent/header.jpg",   "zqcontent/background.jpg",
    "zqcontent/harbour-tune.mp3", "zqcontent/lighthouse.jpg", "zqcontent/harbour.jpg", "zqcontent/seascape.jpg",
    "zqcontent/visit.jpg",      "zqcontent/gallery.jpg",  "zqcontent/seascape.jpg", "zqcontent/portrait.jpg",
    "zqcontent/workshop.jpg",   "zqcontent/prints.jpg",   "zqcontent/visit.jpg"};

// The HTML version of template 1001: a page for each content item and each
// picture item, in menu order, the stylesheet and robots.txt.
const std::vector<std::string> kTemplatePages = {
    "home.html",      "portfolio.html",       "seascapes.html", "portraits.html", "night-harbour.html",
    "workshops.html", "fine-art-prints.html", "lighthouse.html", "contact.html",  "visit-us.html"};

// The host page as it is published: the page with the home page's HTML
// version inside the movie's object.
std::string WithHomeFragment(const std::string& page, const pugi::xml_document& doc, bool webPlayer = true) {
  // Default options carry no site address, so the fragment is the one published when the request
  // sets none.
  return WithObjectFallback(page, BuildHtmlVersion(doc, HtmlVersionOptions()).HomeFragment, webPlayer);
}

// A site made from the template in a working folder, opened as the program
// opens it (the HTML page settings and the host page writer connected), an
// application folder with the web player, and an empty target.
class PublishFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = dir_ / "work";
    app_ = dir_ / "app";
    target_ = dir_ / "published";
    fs::create_directories(work_);
    fs::create_directories(target_);
    // The default page input is what the new-site wizard passes. The host page tests later replace
    // that page on publish.
    CopyTemplate(kTemplateVariant, work_, DefaultPageInput());
    WriteFile(app_ / "ruffle/ruffle.js", "player entry");
    WriteFile(app_ / "ruffle/core.wasm", "player core");
    WriteFile(app_ / "ruffle/LICENSE_MIT", "licence");
    // What a site collects while it is edited.
    WriteFile(work_ / "zqcontent/unused.jpg", "no longer referenced");
    WriteFile(work_ / "zqcontent/zqprogallery/gallery.xml", "<gallery/>");
    WriteFile(work_ / "zqcontent/zqprogallery/images/one.jpg", "one");
    WriteFile(work_ / "zqcontent/zqpromusic/music.xml", "<music/>");
    // The contact page is copied only when the request asks for the contact form.
    WriteFile(work_ / "zqcontent/zqcontact/index.htm", "contact page");
    OpenSite();
  }

  void OpenSite() {
    project_ = std::make_unique<TProject>();
    // The lambdas capture this, so they always use the fixture's current fields_ and settings_.
    // PlayWithWebPlayer is read when the host page is written, not when the site is opened.
    project_->Hooks.LoadHtmlData = [this](pugi::xml_node htmldata) { LoadHtmlData(fields_, *project_, htmldata); };
    project_->Hooks.BuildHtmlData = [this](pugi::xml_node root) { BuildHtmlData(fields_, *project_, root); };
    project_->Hooks.WriteHostPage = [this](const fs::path& folder, bool publish) {
      WriteHostPage(folder, fields_.ToHostPageInput(*project_, publish, settings_.PlayWithWebPlayer), work_);
    };
    project_->DocPath = work_ / "index.xml";
    ASSERT_TRUE(project_->Load());
    // A document whose root has no version attribute counts as a legacy template, which keeps the
    // default page on publish.
    project_->LegacyTemplate = !project_->Doc.document_element().attribute("version");
  }

  PublishResult Publish(bool autorun = false, bool contactForm = false) {
    PublishRequest request;
    request.Target = target_;
    request.AppDir = app_;
    request.Autorun = autorun;
    request.ContactForm = contactForm;
    // The page background is not in the document's references. It goes through the request and is
    // appended to the copied files.
    request.PageBackgroundImage = fields_.BGImage;
    return PublishSite(*project_, settings_, request);
  }

  TempDir dir_;
  fs::path work_, app_, target_;
  THtmlPageFields fields_;
  TAppSettings settings_;
  std::unique_ptr<TProject> project_;
};

TEST_F(PublishFolder, WritesTheSiteWithExactlyTheReferencedFiles) {
  // Turned on here so the test can show that the published document gets it off while the working
  // one keeps it on.
  project_->SetAttribute("/template/showhint", "value", "on");

  const PublishResult result = Publish();

  EXPECT_EQ(result.Page, target_ / "index.html");
  EXPECT_FALSE(result.LauncherMissing);
  EXPECT_EQ(ReadFile(target_ / "index.swf"), ReadFile(work_ / "index.swf"));
  // unused.jpg and the contact page are absent. Without a contact form only the gallery and music
  // module folders are copied, along with the player's three files.
  std::set<std::string> expected = {"index.html", "index.xml", "index.swf", "ruffle/ruffle.js", "ruffle/core.wasm",
                                    "ruffle/LICENSE_MIT", "zqcontent/zqprogallery/gallery.xml",
                                    "zqcontent/zqprogallery/images/one.jpg", "zqcontent/zqpromusic/music.xml"};
  // kTemplateReferences holds seascape.jpg and visit.jpg twice. The set keeps each file once.
  expected.insert(kTemplateReferences.begin(), kTemplateReferences.end());
  expected.insert(kTemplatePages.begin(), kTemplatePages.end());
  expected.insert({"site.css", "robots.txt"});
  EXPECT_EQ(FilesBelow(target_), expected);
  for (const std::string& ref : kTemplateReferences) EXPECT_EQ(ReadFile(target_ / ref), ReadFile(work_ / ref)) << ref;
  // Module folders the site does not have are not made.
  EXPECT_FALSE(fs::exists(target_ / "zqcontent/zqprovideo"));
  EXPECT_FALSE(fs::exists(target_ / "zqcontent/zqproshopcart"));

  // The published document hides the image grids; the open one keeps them,
  // and its path is the working folder's again.
  const pugi::xml_document published = LoadDocument(target_ / "index.xml");
  EXPECT_STREQ(published.select_node("/template/showhint").node().attribute("value").value(), "off");
  EXPECT_STREQ(published.select_node("/template/main/title").node().text().get(), "Harbour Lights Studio");
  EXPECT_EQ(project_->GetAttribute("/template/showhint", "value"), "on");
  // PublishSite saves the document into the target and then points DocPath back at the working
  // folder. LastPublishFolder remembers the target.
  EXPECT_EQ(project_->DocPath, work_ / "index.xml");
  EXPECT_EQ(settings_.LastPublishFolder, target_.string());

  // The generated page for publishing replaced the default page: it plays
  // index.swf through the player beside it.
  const std::string page = ReadFile(target_ / "index.html");
  // The published page is the host page for publishing, with the player and the home fragment
  // inside its object, so the movie and the player script both appear in it.
  EXPECT_EQ(page, WithHomeFragment(BuildHostPage(fields_.ToHostPageInput(*project_, true, true)), project_->Doc));
  EXPECT_NE(page.find("<embed src=\"index.swf\""), std::string::npos);
  EXPECT_NE(page.find("<script src=\"ruffle/ruffle.js\"></script>"), std::string::npos);
}

TEST_F(PublishFolder, ReferencesFollowTheDocumentOrder) {
  // The background image is added only when it is non-empty, and always last.
  EXPECT_EQ(PublishedReferences(project_->Doc, ""), kTemplateReferences);
  std::vector<std::string> withBackground = kTemplateReferences;
  withBackground.push_back("zqcontent/page.jpg");
  EXPECT_EQ(PublishedReferences(project_->Doc, "zqcontent/page.jpg"), withBackground);
}

TEST_F(PublishFolder, PageBackgroundImageIsPublished) {
  WriteFile(work_ / "zqcontent/page.jpg", "page background");
  fields_.BGImage = "zqcontent/page.jpg";
  Publish();
  EXPECT_EQ(ReadFile(target_ / "zqcontent/page.jpg"), "page background");
}

TEST_F(PublishFolder, MissingSiteImageIsLeftOutAndThePublishSucceeds) {
  // A referenced file that is gone is skipped without an error. The rest of the site and the
  // document are still written.
  fs::remove(work_ / "zqcontent/logo.jpg");
  const PublishResult result = Publish();
  EXPECT_FALSE(fs::exists(target_ / "zqcontent/logo.jpg"));
  EXPECT_TRUE(fs::exists(target_ / "zqcontent/side.jpg"));
  EXPECT_TRUE(fs::exists(result.Page));
  EXPECT_TRUE(fs::exists(target_ / "index.xml"));
}

TEST_F(PublishFolder, ContactPagesGoOnlyWithTheContactForm) {
  struct Case {
    bool contactForm;
    bool copied;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    // zqcontent is removed between runs so that a copy left by the first run cannot make the
    // second pass.
    fs::remove_all(target_ / "zqcontent");
    Publish(false, c.contactForm);
    EXPECT_EQ(fs::exists(target_ / "zqcontent/zqcontact/index.htm"), c.copied) << c.contactForm;
  }
}

TEST_F(PublishFolder, PublishingAgainOverwritesAndKeepsOtherFiles) {
  WriteFile(target_ / "notes.txt", "the user's own file");
  WriteFile(target_ / "zqcontent/old.jpg", "from an earlier site");
  // The first publish writes the autorun file. The second, with autorun off, shows that it is left
  // in place and not deleted.
  Publish(/*autorun=*/true);
  ASSERT_TRUE(fs::exists(target_ / kAutorunInf));

  // The title and the logo change between the two runs, so equal contents afterwards prove the
  // files were overwritten.
  project_->SetCDataText("/template/main", "title", "", "", "Lantern Bay Gallery");
  WriteFile(work_ / "zqcontent/logo.jpg", "a new logo");
  Publish(/*autorun=*/false);

  EXPECT_STREQ(LoadDocument(target_ / "index.xml").select_node("/template/main/title").node().text().get(),
               "Lantern Bay Gallery");
  EXPECT_EQ(ReadFile(target_ / "zqcontent/logo.jpg"), "a new logo");
  EXPECT_EQ(ReadFile(target_ / "notes.txt"), "the user's own file");
  EXPECT_EQ(ReadFile(target_ / "zqcontent/old.jpg"), "from an earlier site");
  EXPECT_EQ(ReadFile(target_ / kAutorunInf), AutorunInfText());
}

TEST_F(PublishFolder, AutorunFiles) {
  struct Case {
    const char* name;
    bool launcherShipped;
  };
  for (const Case& c : {Case{"with launcher", true}, Case{"without launcher", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target_);
    fs::create_directories(target_);
    // The launcher is removed from the application folder each time, so a case without it does not
    // see the one from the case before.
    fs::remove(app_ / kAutorunLauncher);
    if (c.launcherShipped) WriteFile(app_ / kAutorunLauncher, "launcher program");

    const PublishResult result = Publish(/*autorun=*/true);

    EXPECT_EQ(result.LauncherMissing, !c.launcherShipped);
    // The autorun text uses CRLF line ends and opens index.html through the launcher, whether or
    // not the launcher was shipped.
    EXPECT_EQ(ReadFile(target_ / kAutorunInf), "[autorun]\r\nOPEN=autorun.exe \"index.html\"\r\n");
    EXPECT_EQ(fs::exists(target_ / kAutorunLauncher), c.launcherShipped);
    if (c.launcherShipped) EXPECT_EQ(ReadFile(target_ / kAutorunLauncher), "launcher program");
  }
  // Unticked: neither file.
  fs::remove_all(target_);
  fs::create_directories(target_);
  // LauncherMissing is raised only when autorun was asked for.
  EXPECT_FALSE(Publish(/*autorun=*/false).LauncherMissing);
  EXPECT_FALSE(fs::exists(target_ / kAutorunInf));
  EXPECT_FALSE(fs::exists(target_ / kAutorunLauncher));
}

TEST_F(PublishFolder, WebPlayerIsCopiedOnlyWhenThePagesLoadIt) {
  settings_.PlayWithWebPlayer = false;
  Publish();
  // With the player off, nothing of it is copied, and the page has no trace of it.
  EXPECT_FALSE(fs::exists(target_ / kWebPlayerFolder));
  const std::string page = ReadFile(target_ / "index.html");
  EXPECT_EQ(page.find("ruffle"), std::string::npos);
  EXPECT_EQ(page, WithHomeFragment(BuildHostPage(fields_.ToHostPageInput(*project_, true, false)), project_->Doc, false));

  settings_.PlayWithWebPlayer = true;
  Publish();
  // Turning the setting on and publishing into the same target adds the player folder with exactly
  // its three files.
  EXPECT_EQ(FilesBelow(target_ / kWebPlayerFolder),
            (std::set<std::string>{"ruffle.js", "core.wasm", "LICENSE_MIT"}));
}

TEST_F(PublishFolder, LegacyTemplateKeepsTheDefaultPage) {
  project_->LegacyTemplate = true;
  Publish();
  EXPECT_EQ(ReadFile(target_ / "index.html"),
            WithHomeFragment(BuildDefaultPage(PublishedDefaultPageInput(*project_, true)), project_->Doc));
  // The default page plays its own movie file, not index.swf.
  EXPECT_NE(ReadFile(target_ / "index.html").find("quenby.swf"), std::string::npos);
}

TEST_F(PublishFolder, FailedSaveStopsThePublishAndRestoresTheDocumentPath) {
  // A folder where the document should go: it cannot be written.
  fs::create_directories(target_ / "index.xml");
  project_->SetAttribute("/template/showhint", "value", "on");
  // The exception reaches the caller, and the autorun file is never written because that step
  // comes after the save.
  EXPECT_THROW(Publish(/*autorun=*/true), std::runtime_error);
  // Even when the save fails, the document path and the showhint value are set back.
  EXPECT_EQ(project_->DocPath, work_ / "index.xml");
  EXPECT_EQ(project_->GetAttribute("/template/showhint", "value"), "on");
  EXPECT_FALSE(fs::exists(target_ / kAutorunInf));
  // The steps before the save ran.
  EXPECT_TRUE(fs::exists(target_ / "index.swf"));
  EXPECT_TRUE(fs::exists(target_ / "zqcontent/logo.jpg"));
}

TEST_F(PublishFolder, ReferencesOutsideTheSiteFolderAreNotCopied) {
  WriteFile(dir_ / "secret.txt", "outside the site");
  WriteFile(work_ / "zqcontent/inner.jpg", "inner");
  // These are a relative path going up, an absolute path, and a path that goes up and back into
  // zqcontent.
  project_->SetAttribute("/template/main/img[@id='1']", "src", "../secret.txt");
  project_->SetAttribute("/template/main/img[@id='2']", "src", (dir_ / "secret.txt").string());
  project_->SetAttribute("/template/main/img[@id='3']", "src", "zqcontent/../zqcontent/inner.jpg");
  const fs::path nested = target_ / "inside";
  fs::create_directories(nested);
  // CopyReferencedFiles is called directly with a background that also climbs out of the site.
  const std::vector<std::string> copied =
      CopyReferencedFiles(work_, nested, project_->Doc, "../../secret.txt", false);
  // The folder of a file inside the site is made for it.
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "zqcontent/../zqcontent/inner.jpg"), 1);
  EXPECT_EQ(ReadFile(nested / "zqcontent/inner.jpg"), "inner");
  // No reference that leaves the working folder is returned or copied.
  for (const std::string& ref : copied) EXPECT_EQ(ref.find("secret"), std::string::npos) << ref;
  EXPECT_FALSE(fs::exists(target_ / "secret.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "published" / "secret.txt"));
  EXPECT_EQ(ReadFile(dir_ / "secret.txt"), "outside the site");
}

TEST_F(PublishFolder, PublishedDocumentCarriesNoContactSettings) {
  // The form switched on with the owner's address, as its window saves it.
  TContactFormSetting form;
  form.IsSetup = true;
  form.MailTo = "owner@example.com";
  form.MailSubject = "From the site";
  WriteContactFormSetting(*project_, form);
  ASSERT_NE(ReadFile(work_ / "index.xml").find("owner@example.com"), std::string::npos);
  // The working document is saved with the settings in it before publishing, then snapshotted in
  // layout-free form to compare after a later save.
  const std::string working = Canonical(work_ / "index.xml");

  Publish(false, true);

  const std::string published = ReadFile(target_ / "index.xml");
  // The contact settings are removed from both the published document and the host page.
  EXPECT_EQ(published.find("contactformsetting"), std::string::npos);
  EXPECT_EQ(published.find("owner@example.com"), std::string::npos);
  EXPECT_EQ(ReadFile(target_ / "index.html").find("owner@example.com"), std::string::npos);
  // Everything else of the document is published.
  EXPECT_STREQ(LoadDocument(target_ / "index.xml").select_node("/template/main/title").node().text().get(),
               "Harbour Lights Studio");
  // The working document keeps the settings where they were: saved again it
  // is the same document.
  EXPECT_EQ(ReadContactFormSetting(*project_).MailTo, "owner@example.com");
  project_->Save(false);
  // Saving the working document again gives the same document as before the publish, so the
  // settings were restored in place.
  EXPECT_EQ(Canonical(work_ / "index.xml"), working);
  EXPECT_NE(ReadFile(work_ / "index.xml").find("owner@example.com"), std::string::npos);
}

TEST_F(PublishFolder, FilesThatCannotBeWrittenAreListed) {
  WriteFile(dir_ / "outside.swf", "not the site's");
  struct Case {
    const char* name;
    std::function<void()> block;  // makes the target refuse the file
    std::string listed;
  };
  // Each case blocks one file in a different way: a folder at a file's path, a link to a file
  // outside the target, a link in place of a module folder, and a folder at an HTML page's path.
  // Only that one entry may be listed.
  const Case cases[] = {
      {"a folder in the way", [&] { fs::create_directories(target_ / "zqcontent/logo.jpg"); }, "zqcontent/logo.jpg"},
      {"a link in the way", [&] { fs::create_symlink(dir_ / "outside.swf", target_ / "index.swf"); }, "index.swf"},
      {"a link instead of a module folder",
       [&] {
         fs::create_directories(target_ / "zqcontent");
         fs::create_directories(dir_ / "linked");
         fs::create_directory_symlink(dir_ / "linked", target_ / "zqcontent/zqpromusic");
       },
       "zqcontent/zqpromusic/"},
      {"a folder in the way of a page", [&] { fs::create_directories(target_ / "visit-us.html"); }, "visit-us.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is emptied between cases so that the block from one case does not carry over into
    // the next.
    fs::remove_all(target_);
    fs::create_directories(target_);
    c.block();
    const PublishResult result = Publish();
    EXPECT_EQ(result.NotWritten, std::vector<std::string>{c.listed});
    // Everything else is there, and nothing outside the target changed.
    EXPECT_TRUE(fs::exists(target_ / "index.xml"));
    EXPECT_TRUE(fs::exists(target_ / "zqcontent/side.jpg"));
    EXPECT_EQ(ReadFile(dir_ / "outside.swf"), "not the site's");
    // The linked folder lies outside the target, so music.xml must not have been written through
    // the link.
    EXPECT_FALSE(fs::exists(dir_ / "linked/music.xml"));
  }
}

// Every address in the published pages that is not a web or mail address
// names a file of the site.
TEST_F(PublishFolder, HtmlVersionPagesLinkToEachOther) {
  WriteFile(dir_ / "outside.html", "not the site's");
  // A link to an outside file stands where a page goes. The publish replaces it with a regular
  // file and does not count it as not written.
  fs::create_symlink(dir_ / "outside.html", target_ / "home.html");
  const PublishResult result = Publish();
  EXPECT_TRUE(result.NotWritten.empty());
  EXPECT_FALSE(fs::is_symlink(target_ / "home.html"));
  EXPECT_EQ(ReadFile(dir_ / "outside.html"), "not the site's");

  std::vector<std::string> pages = kTemplatePages;
  pages.push_back("index.html");
  // Group 2 captures the quoted value of every href and src attribute.
  const std::regex address("(href|src)=\"([^\"]*)\"");
  std::set<std::string> linkedPages;
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    const std::string page = ReadFile(target_ / name);
    for (std::sregex_iterator it(page.begin(), page.end(), address), end; it != end; ++it) {
      std::string link = (*it)[2];
      if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0 || link.rfind("mailto:", 0) == 0) continue;
      // In the host page, only page links and the stylesheet are checked.
      if (name == "index.html" && link.find(".html") == std::string::npos && link != "site.css") continue;
      // An anchor after # is dropped before the file is looked up. When there is none, find gives
      // npos and substr keeps the whole link.
      link = link.substr(0, link.find('#'));
      EXPECT_TRUE(fs::is_regular_file(target_ / link)) << link;
      if (link.ends_with(".html")) linkedPages.insert(link);
    }
    // The host page has its own head, so the checks on the HTML version's head apply only to the
    // generated pages.
    if (name == "index.html") continue;
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"site.css\">"), std::string::npos);
    EXPECT_NE(page.find("<meta property=\"og:image\" content=\"zqcontent/logo.jpg\">"), std::string::npos);
  }
  // The menu reaches every page.
  EXPECT_EQ(linkedPages.size(), kTemplatePages.size() + 1);

  // The host page shows the home page's text and menu where no player runs:
  // inside the object, after the plug-in's embed, which the player replaces.
  const std::string host = ReadFile(target_ / "index.html");
  // The fallback must sit inside the object, after the embed, and before the home text.
  const std::size_t fallback = host.find("<div class=\"html-version\"");
  ASSERT_NE(fallback, std::string::npos);
  EXPECT_LT(host.find("<object"), fallback);
  EXPECT_LT(host.find("<embed"), fallback);
  EXPECT_LT(fallback, host.find("Welcome to Harbour Lights Studio"));
  EXPECT_LT(host.find("<a href=\"visit-us.html\">Visit Us</a>"), host.find("</object>"));

  const std::string home = ReadFile(target_ / "home.html");
  EXPECT_NE(home.find("<title>Home - Harbour Lights Studio</title>"), std::string::npos);
  EXPECT_NE(home.find("<img src=\"zqcontent/harbour.jpg\" alt=\"Home\">"), std::string::npos);
  // The converter's link, underline and colour output comes through as it was tested in the
  // converter tests, with the colour lowercased.
  EXPECT_NE(home.find("<a href=\"http://journal.example.com/\" target=\"_blank\" rel=\"noopener noreferrer\">"
                      "<u><span style=\"color:#1e6fb8\">harbour journal</span></u></a>"),
            std::string::npos);
  EXPECT_NE(home.find("<li><a href=\"mailto:studio@example.com\">Write to Us</a></li>"), std::string::npos);
  EXPECT_EQ(home.find("Archive"), std::string::npos);
  // No site address was given, so there is no sitemap and robots.txt has no Sitemap line.
  EXPECT_FALSE(fs::exists(target_ / kSitemapFile));
  EXPECT_EQ(ReadFile(target_ / kRobotsFile), "User-agent: *\nAllow: /\n");
}

TEST_F(PublishFolder, HtmlVersionFollowsTheSettingAndTheSiteAddress) {
  settings_.PublishHtmlVersion = false;
  Publish();
  // With the setting off, the host page has no fragment, and none of the HTML version's files are
  // written.
  EXPECT_EQ(ReadFile(target_ / "index.html"), BuildHostPage(fields_.ToHostPageInput(*project_, true, true)));
  for (const std::string& page : kTemplatePages) EXPECT_FALSE(fs::exists(target_ / page)) << page;
  for (const char* file : {kHtmlVersionStyleSheet, kRobotsFile, kSitemapFile}) EXPECT_FALSE(fs::exists(target_ / file));

  settings_.PublishHtmlVersion = true;
  PublishRequest request;
  request.Target = dir_ / "staged";
  request.AppDir = app_;
  request.Language = "de";
  request.SiteAddress = "https://harbour.example.com/";
  // StageSite takes the same request as a folder publish, here carrying a language and a site
  // address that already ends in a slash.
  StageSite(*project_, settings_, request);
  const std::string contact = ReadFile(request.Target / "contact.html");
  EXPECT_NE(contact.find("<html lang=\"de\">"), std::string::npos);
  EXPECT_NE(contact.find("<link rel=\"canonical\" href=\"https://harbour.example.com/contact.html\">"),
            std::string::npos);
  const std::string sitemap = ReadFile(request.Target / kSitemapFile);
  for (const std::string& page : kTemplatePages)
    EXPECT_NE(sitemap.find("<loc>https://harbour.example.com/" + page + "</loc>"), std::string::npos) << page;
  EXPECT_NE(ReadFile(request.Target / kRobotsFile).find("Sitemap: https://harbour.example.com/sitemap.xml"),
            std::string::npos);
}

TEST_F(PublishFolder, ReadOnlyEarlierCopyIsListed) {
  // The earlier publish left a read-only movie, which only the owner's
  // rights keep (root writes it anyway).
  WriteFile(target_ / "index.swf", "the old movie");
  // The folder is handed to an unprivileged user, because root would write the read-only file
  // anyway.
  testsupport::GiveToUnprivileged(dir_.path());
  fs::permissions(target_ / "index.swf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::optional<std::string> listed = testsupport::RunUnprivileged([&] {
    std::string text;
    // Each listed name is followed by ";", so "index.swf;" means exactly one entry.
    for (const std::string& file : Publish().NotWritten) text += file + ";";
    return text;
  });
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, "index.swf;");
  // The old movie stays as it was, and the rest of the site is still written.
  EXPECT_EQ(ReadFile(target_ / "index.swf"), "the old movie");
  EXPECT_TRUE(fs::exists(target_ / "zqcontent/logo.jpg"));
}

TEST_F(PublishFolder, StagedUploadIsTheFolderPublishAndNothingElse) {
  WriteFile(dir_ / "elsewhere/keep.txt", "not to be emptied");
  WriteFile(dir_ / "elsewhere/private.txt", "never published");
  // A link inside a module folder points at a private file outside the site. Neither the publish
  // nor the staging may copy it.
  fs::create_symlink(dir_ / "elsewhere/private.txt", work_ / "zqcontent/zqprogallery/linked.jpg");
  project_->SetAttribute("/template/showhint", "value", "on");
  const PublishResult published = Publish(false, true);
  ASSERT_TRUE(published.NotWritten.empty());

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> before;  // what the staging folder is before
  };
  // The staging folder starts out missing, holding an earlier upload, or as a link to a folder
  // outside. Each time it must end up holding what the folder publish wrote.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"with an earlier upload", [](const fs::path& staging) { WriteFile(staging / "old/gone.jpg", "old"); }},
      {"a link", [&](const fs::path& staging) { fs::create_directory_symlink(dir_ / "elsewhere", staging); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path staging = dir_ / "data" / kUploadFolder;
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    c.before(staging);
    PublishRequest request;
    request.Target = staging;
    request.AppDir = app_;
    request.ContactForm = true;
    const PublishResult staged = StageSite(*project_, settings_, request);
    EXPECT_TRUE(staged.NotWritten.empty());
    // A link at the staging path is replaced with a real folder rather than followed, and the
    // folder it pointed to keeps its files.
    EXPECT_FALSE(fs::is_symlink(staging));
    // Equal file sets also prove that old/gone.jpg from the earlier upload was removed.
    EXPECT_EQ(FilesBelow(staging), FilesBelow(target_));
    for (const std::string& file : FilesBelow(staging))
      EXPECT_EQ(file == "index.xml" ? Canonical(staging / file) : ReadFile(staging / file),
                file == "index.xml" ? Canonical(target_ / file) : ReadFile(target_ / file)) << file;
    EXPECT_EQ(ReadFile(dir_ / "elsewhere/keep.txt"), "not to be emptied");
  }
  EXPECT_FALSE(fs::exists(target_ / "zqcontent/zqprogallery/linked.jpg"));
  EXPECT_TRUE(fs::exists(target_ / "zqcontent/zqcontact/index.htm"));
  EXPECT_TRUE(fs::exists(target_ / "ruffle/ruffle.js"));
  // Neither publishing nor staging leaves the hidden grids turned off in the working document.
  EXPECT_EQ(project_->GetAttribute("/template/showhint", "value"), "on");
}

TEST(PublishTarget, WhatAFolderIsAsTarget) {
  TempDir dir;
  const fs::path work = dir / "data/tmp";
  fs::create_directories(work / "zqcontent");
  fs::create_directories(dir / "empty");
  WriteFile(dir / "earlier/index.html", "<html></html>");
  WriteFile(dir / "earlier/index.xml", "<template version=\"2\"/>");
  WriteFile(dir / "earlier/holiday.jpg", "the user's own file");
  WriteFile(dir / "documents/letter.txt", "the user's own file");
  WriteFile(dir / "other-xml/index.html", "<html></html>");
  WriteFile(dir / "other-xml/index.xml", "<feed/>");
  fs::create_directory_symlink(work, dir / "link-to-work");
  struct Case {
    fs::path folder;
    PublishTarget expected;
  };
  // An empty folder or an earlier publish is usable. Other files, or an index.xml that is not a
  // template, count as foreign. The working folder is refused, along with a folder inside it, an
  // ancestor of it up to the root, a link to it, and a path with a trailing slash or ".." that
  // resolves to it.
  const Case cases[] = {
      {dir / "empty", PublishTarget::Usable},
      {dir / "earlier", PublishTarget::Usable},
      {dir / "documents", PublishTarget::ForeignFiles},
      {dir / "other-xml", PublishTarget::ForeignFiles},
      {work, PublishTarget::WorkingFolder},
      {fs::path(work.string() + "/"), PublishTarget::WorkingFolder},
      {work / "zqcontent", PublishTarget::WorkingFolder},
      {dir / "data", PublishTarget::WorkingFolder},
      {dir.path(), PublishTarget::WorkingFolder},
      {"/", PublishTarget::WorkingFolder},
      {dir / "link-to-work", PublishTarget::WorkingFolder},
      {dir / "data/tmp/../tmp", PublishTarget::WorkingFolder},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPublishTarget(c.folder, work), c.expected) << c.folder;
  // An earlier publish is recognised by its index.xml having a template root.
  EXPECT_TRUE(IsPublishedSite(dir / "earlier"));
  EXPECT_FALSE(IsPublishedSite(dir / "other-xml"));
}

TEST(PublishTarget, DialogStartAndOwnFolder) {
  TempDir dir;
  const fs::path home = dir / "home";
  const fs::path work = dir / "data/tmp";
  fs::create_directories(work);
  fs::create_directories(home / "published");
  WriteFile(home / "documents/letter.txt", "the user's own file");
  // The last publish folder while it can take the site; never the home folder.
  EXPECT_EQ(PublishDialogStart((home / "published").string() + "/", home, work), home / "published");
  EXPECT_EQ(PublishDialogStart(home.string(), home, work), fs::path());
  EXPECT_EQ(PublishDialogStart((home / "documents").string(), home, work), fs::path());
  EXPECT_EQ(PublishDialogStart(work.string(), home, work), fs::path());
  EXPECT_EQ(PublishDialogStart((home / "gone").string(), home, work), fs::path());
  EXPECT_EQ(PublishDialogStart("", home, work), fs::path());

  const fs::path sites = home / "Trelvo Sites";
  // The folder under the home folder is named from the project file's stem. A blank or dots-only
  // stem falls back to the given default name, and a tab becomes an underscore.
  EXPECT_EQ(OwnPublishFolder(home, "/projects/Harbour Lights.zqp", "New Site"), sites / "Harbour Lights");
  EXPECT_EQ(OwnPublishFolder(home, "", "New Site"), sites / "New Site");
  EXPECT_EQ(OwnPublishFolder(home, "/projects/ .zqp", "New Site"), sites / "New Site");
  EXPECT_EQ(OwnPublishFolder(home, "/projects/...zqp", "New Site"), sites / "New Site");
  EXPECT_EQ(OwnPublishFolder(home, "/projects/a\tb.zqp", "New Site"), sites / "a_b");
}

TEST(SiteCopy, CopiesThroughNoLink) {
  TempDir dir;
  // A large random file with a fixed seed checks that a multi-megabyte copy is complete byte for
  // byte.
  const std::string big = testsupport::RandomBytes(3'000'000, 7);
  WriteFile(dir / "src/big.bin", big);
  WriteFile(dir / "src/empty.bin", "");
  WriteFile(dir / "outside.txt", "outside");
  fs::create_symlink(dir / "outside.txt", dir / "src/link.txt");
  fs::create_directories(dir / "out");
  EXPECT_EQ(CopyRegularFile(dir / "src/big.bin", dir / "out/big.bin"), FileCopy::Copied);
  EXPECT_EQ(ReadFile(dir / "out/big.bin"), big);
  WriteFile(dir / "out/empty.bin", "longer before");
  // Copying an empty source over a longer file leaves it empty, so the target is truncated.
  EXPECT_EQ(CopyRegularFile(dir / "src/empty.bin", dir / "out/empty.bin"), FileCopy::Copied);
  EXPECT_EQ(ReadFile(dir / "out/empty.bin"), "");
  // A link, a missing path and a folder as the source all give NoSource and create nothing.
  EXPECT_EQ(CopyRegularFile(dir / "src/link.txt", dir / "out/link.txt"), FileCopy::NoSource);
  EXPECT_EQ(CopyRegularFile(dir / "src/missing", dir / "out/missing"), FileCopy::NoSource);
  EXPECT_EQ(CopyRegularFile(dir / "src", dir / "out/src"), FileCopy::NoSource);
  fs::create_symlink(dir / "outside.txt", dir / "out/through.txt");
  // A destination that is a link fails, and the file it points to keeps its text.
  EXPECT_EQ(CopyRegularFile(dir / "src/big.bin", dir / "out/through.txt"), FileCopy::Failed);
  EXPECT_EQ(ReadFile(dir / "outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(dir / "out/link.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/missing"));
}

TEST(PublishedReferences, NineStepsOnAHandWrittenDocument) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<template version="2">
  <main><img id="1" src="a.jpg"/><img id="2" src=""/><img id="0" src="bg.jpg"/><bgm src="music.mp3"/></main>
  <mainmenu>
    <item id="1" type="content"/>
    <item id="2" type="external" src="movie.swf"/>
    <item type="content"/>
    <item id="3" type="link" src="http://example.com/"/>
    <item id="x&quot;]|//*[@id='" type="content"/>
    <item id="4" type="content"/>
    <item id="5" type="external" src="a.jpg"/>
  </mainmenu>
  <submenu>
    <item id="1" pid="1" type="content"/>
    <item id="1" pid="4" type="content"/>
    <item id="2" pid="4" type="external" src="sub.swf"/>
    <item id="2" pid="1" type="empty"/>
  </submenu>
  <maincontent>
    <item id="1"><text/><img id="1" src="main1.jpg"/></item>
    <item id="3"><img id="1" src="link.jpg"/></item>
    <item id="4"><text/></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="4"><img src="sub41.jpg"/></item>
    <item id="1" pid="1"><img src="sub11.jpg"/></item>
    <item id="2" pid="1"><img src="empty.jpg"/></item>
  </subcontent>
</template>)"));
  // Traced in order: the main images, skipping the empty src, then the music. Next come the
  // external main items, where a.jpg is kept a second time. Then the content image of main item 1
  // only, because item 3 is a link and item 4 has no image. Then the external sub item, and the
  // sub content in menu order, 1/1 before 4/1, while 1/2 has type empty and is skipped. The
  // background comes last. The item with no id and the one whose id holds quotes and path syntax
  // add nothing.
  EXPECT_EQ(PublishedReferences(doc, "page.png"),
            (std::vector<std::string>{"a.jpg", "bg.jpg", "music.mp3", "movie.swf", "a.jpg", "main1.jpg", "sub.swf",
                                      "sub11.jpg", "sub41.jpg", "page.png"}));
}

TEST(StartPublishFolder, ExistingFolderWithoutItsTrailingSeparator) {
  TempDir dir;
  fs::create_directories(dir / "site");
  // The trailing separator is removed for an existing folder, and "/" stays as it is.
  EXPECT_EQ(StartPublishFolder((dir / "site").string() + "/"), dir / "site");
  EXPECT_EQ(StartPublishFolder((dir / "site").string()), dir / "site");
  EXPECT_EQ(StartPublishFolder("/"), fs::path("/"));
  // An empty string, a path that is gone, and a file all give an empty path.
  EXPECT_EQ(StartPublishFolder(""), fs::path());
  EXPECT_EQ(StartPublishFolder((dir / "gone").string()), fs::path());
  testsupport::WriteFile(dir / "file", "");
  EXPECT_EQ(StartPublishFolder((dir / "file").string()), fs::path());
}

}  // namespace
