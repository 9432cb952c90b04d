/*
 * Tests the reading of a template's site objects in its item, images and siteimages forms, lookup
 * by key, and the upgrade of a project document to the siteimages form. Site() wraps a siteobject
 * fragment in a whole template document. ReadSiteObjects either returns a value for a bare pugi
 * document or fills a project's SiteObjects. The project fixture writes a template original and a
 * working document into temporary folders. A project then needs Load, LoadTemplateOriginal and
 * ReadSiteObjects in that order before NeedsSiteObjectsUpgrade or UpgradeSiteObjects can judge it,
 * because the new-style flag comes from the original and the form flags come from the project.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/design/site_objects.h"
#include "core/document/project.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The root id 4711 matches the template folder the fixture installs. The showhint and htmldata
// siblings let the upgrade tests check that a save keeps them. An empty fragment gives a document
// with no siteobject element at all.
std::string Site(const std::string& siteobject) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template id=\"4711\" version=\"2\">\r\n"
         "    <main><title><![CDATA[T]]></title></main>\r\n"
         "    <showhint value=\"on\"/>\r\n"
         "    " + siteobject + "\r\n"
         "    <htmldata><title><![CDATA[Page]]></title></htmldata>\r\n"
         "</template>\r\n";
}

// Slot contents as name, caption, width and height.
using Slots = std::vector<TSiteObject>;

// Items are matched by id. The expected values show that a non-numeric height ("abc") or an empty
// height reads as 0, that " 20 " reads as 20, and that CDATA and plain text give the same caption.
// image4 is left out because this form fills only three slots.
const char* const kItemForm =
    R"(<siteobject><item id="swf" width="760" height="420">Movie</item>)"
    R"(<item id="pageimages" width="300" height="abc">Page picture</item>)"
    R"(<item id="image1" width="100" height="50"><![CDATA[Logo]]></item>)"
    R"(<item id="image3" width=" 20 " height="">Third</item>)"
    R"(<item id="image4" width="1" height="1">Not a slot</item></siteobject>)";

// The siteobject's own width and height give the movie size 800 by 600. Item 3 becomes the content
// image, items 1, 2 and 4 fill image1 to image3, and each later id n lands in slot n - 1, so id 10
// fills image9 and image4 to image8 stay empty.
const char* const kImagesForm =
    R"(<siteobject width="800" height="600"><images>)"
    R"(<item id="1" width="11" height="12">One</item><item id="2" width="21" height="22">Two</item>)"
    R"(<item id="3" width="31" height="32">Content</item><item id="4" width="41" height="42">Four</item>)"
    R"(<item id="10" width="101" height="102">Ten</item></images></siteobject>)";

// Site images are placed by id, not by document order: id 2 comes first here but fills image2. The
// expected slots stop at three, so id 7 is not read. A height of "x" reads as 0.
const char* const kSiteImagesForm =
    R"(<siteobject width="900" height="x"><contentimages><item id="1" width="250" height="180"><![CDATA[Pic]]></item></contentimages>)"
    R"(<siteimages><item id="2" width="22" height="23"><![CDATA[B]]></item><item id="1" width="12" height="13"><![CDATA[A]]></item>)"
    R"(<item id="7" width="1" height="1"><![CDATA[Z]]></item></siteimages></siteobject>)";

// When both forms are present, contentimages and siteimages are the ones read, while both flags
// still report what the document holds.
const char* const kBothForms =
    R"(<siteobject width="5" height="6"><images><item id="1" width="1" height="1">Old</item></images>)"
    R"(<contentimages><item id="1" width="7" height="8">New content</item></contentimages>)"
    R"(<siteimages><item id="1" width="9" height="10">New</item></siteimages></siteobject>)";

// The movie caption is expected only from the item form; the other forms keep just its size.
TEST(SiteObjects, ReadsEveryForm) {
  struct Case {
    const char* name;
    std::string siteobject;
    TSiteObject movie, content;
    Slots siteImages;
    bool hasImages, hasSiteImages;
  };
  const std::vector<Case> cases = {
      {"item form", kItemForm, {"swf", "Movie", 760, 420}, {"pageimages", "Page picture", 300, 0},
       {{"image1", "Logo", 100, 50}, {"image2", "", 0, 0}, {"image3", "Third", 20, 0}}, false, false},
      {"images form", kImagesForm, {"swf", "", 800, 600}, {"pageimages", "Content", 31, 32},
       {{"image1", "One", 11, 12}, {"image2", "Two", 21, 22}, {"image3", "Four", 41, 42},
        {"image4", "", 0, 0}, {"image5", "", 0, 0}, {"image6", "", 0, 0}, {"image7", "", 0, 0},
        {"image8", "", 0, 0}, {"image9", "Ten", 101, 102}},
       true, false},
      {"siteimages form", kSiteImagesForm, {"swf", "", 900, 0}, {"pageimages", "Pic", 250, 180},
       {{"image1", "A", 12, 13}, {"image2", "B", 22, 23}, {"image3", "", 0, 0}}, false, true},
      {"both, siteimages wins", kBothForms, {"swf", "", 5, 6}, {"pageimages", "New content", 7, 8},
       {{"image1", "New", 9, 10}}, true, true},
      {"no siteobject", "", {"swf", "", 0, 0}, {"pageimages", "", 0, 0},
       {{"image1", "", 0, 0}, {"image2", "", 0, 0}, {"image3", "", 0, 0}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Site(c.siteobject).c_str()));
    // Read from a bare document, with no template original behind it.
    const TSiteObjects objects = ReadSiteObjects(doc);
    EXPECT_EQ(objects.Movie, c.movie);
    EXPECT_EQ(objects.MovieWidth(), c.movie.Width);
    EXPECT_EQ(objects.MovieHeight(), c.movie.Height);
    EXPECT_EQ(objects.ContentImage, c.content);
    EXPECT_EQ(objects.SiteImages, c.siteImages);
    EXPECT_EQ(objects.HasImages, c.hasImages);
    EXPECT_EQ(objects.HasSiteImages, c.hasSiteImages);
    // A document read on its own never counts as a new-style template; that flag comes from the
    // template original (see ProjectKeepsTheFlagsOfBothDocuments).
    EXPECT_FALSE(objects.NewStyleTemplate());
  }
}

// Lookup is exact and case-sensitive: "SWF", an empty key and image4 (beyond the item form's three
// slots) all give a default TSiteObject.
TEST(SiteObjects, FindByKey) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(Site(kItemForm).c_str()));
  const TSiteObjects objects = ReadSiteObjects(doc);
  const std::vector<std::pair<std::string, TSiteObject>> cases = {
      {"swf", {"swf", "Movie", 760, 420}},
      {"pageimages", {"pageimages", "Page picture", 300, 0}},
      {"image1", {"image1", "Logo", 100, 50}},
      {"image4", {}},  // in the document, but the item form has three slots
      {"", {}},
      {"SWF", {}},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(objects.Find(key), expected) << key;
}

// An application folder with the template 4711 and a working folder with a
// project made from it.
class SiteObjectsProject : public ::testing::Test {
 protected:
  TempDir app, work;
  TProject p;

  // The template folder 4711 matches the id in Site's root element.
  fs::path Templates() const { return app / "templates" / "pro"; }
  fs::path TemplateMovie() const { return Templates() / "4711" / "index.swf"; }
  fs::path WorkMovie() const { return work / "index.swf"; }

  // withMovie decides whether the template ships an index.swf, which the upgrade copies over the
  // working movie.
  void Install(const std::string& originalSiteObject, bool withMovie) {
    WriteFile(Templates() / "4711" / "original" / "index.xml", Site(originalSiteObject));
    if (withMovie) WriteFile(TemplateMovie(), "new movie");
  }

  // Opens the project the way opening a saved one does, up to the upgrade.
  void Open(const std::string& siteobject) {
    // The working movie is written as "old movie" so the tests can tell whether the upgrade
    // replaced it.
    WriteFile(work / "index.xml", Site(siteobject));
    WriteFile(WorkMovie(), "old movie");
    // TemplatesDir and DocPath must be set before Load and LoadTemplateOriginal, which read from
    // them.
    p.TemplatesDir = Templates();
    p.DocPath = work / "index.xml";
    ASSERT_TRUE(p.Load());
    p.LoadTemplateOriginal();
    // Fills p.SiteObjects, which NeedsSiteObjectsUpgrade and UpgradeSiteObjects work from.
    ReadSiteObjects(p);
  }
};

TEST_F(SiteObjectsProject, ProjectKeepsTheFlagsOfBothDocuments) {
  struct Case {
    const char* original;  // nullptr: template not installed
    std::string project;
    bool newStyle, projectHas;
  };
  // The template counts as new-style only when its original is installed and holds siteimages, and
  // an upgrade is needed only for a new-style template whose project lacks siteimages.
  const std::vector<Case> cases = {
      {kSiteImagesForm, kSiteImagesForm, true, true},
      {kSiteImagesForm, kImagesForm, true, false},
      {kImagesForm, kImagesForm, false, false},
      {nullptr, kSiteImagesForm, false, true},
  };
  for (const Case& c : cases) {
    TempDir folder;
    if (c.original) WriteFile(folder / "4711" / "original" / "index.xml", Site(c.original));
    WriteFile(folder / "index.xml", Site(c.project));
    TProject q;
    q.TemplatesDir = folder.path();
    q.DocPath = folder / "index.xml";
    ASSERT_TRUE(q.Load());
    // The flag is set beforehand so that the last case shows that a missing template clears it
    // rather than leaving it as it was.
    q.SiteObjects.OriginalHasSiteImages = true;  // left from nothing: a missing template clears it
    // LoadTemplateOriginal reports whether the original document was found.
    EXPECT_EQ(q.LoadTemplateOriginal(), c.original != nullptr);
    ReadSiteObjects(q);
    EXPECT_EQ(q.SiteObjects.NewStyleTemplate(), c.newStyle);
    EXPECT_EQ(q.SiteObjects.HasSiteImages, c.projectHas);
    EXPECT_EQ(NeedsSiteObjectsUpgrade(q), c.newStyle && !c.projectHas);
  }
}

TEST_F(SiteObjectsProject, UpgradeRewritesAnImagesFormProject) {
  Install(kSiteImagesForm, true);
  Open(kImagesForm);
  // A copy taken before the upgrade, to show the upgrade rewrites the file without changing the
  // values it holds.
  const TSiteObjects before = p.SiteObjects;

  const SiteObjectsUpgrade result = UpgradeSiteObjects(p);
  EXPECT_TRUE(result.Upgraded);
  EXPECT_TRUE(result.MovieReplaced);
  EXPECT_EQ(ReadFile(WorkMovie()), "new movie");
  EXPECT_EQ(p.SiteObjects.Movie, before.Movie);
  EXPECT_EQ(p.SiteObjects.ContentImage, before.ContentImage);
  EXPECT_EQ(p.SiteObjects.SiteImages, before.SiteImages);
  EXPECT_FALSE(NeedsSiteObjectsUpgrade(p));

  // The file on disk, as the movie will read it.
  pugi::xml_document saved;
  // parse_ws_pcdata keeps whitespace-only text, so a saved item with whitespace before its CDATA
  // would fail the first_child type checks below.
  ASSERT_TRUE(saved.load_file((work / "index.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  const pugi::xml_node root = saved.document_element();
  // Exactly one siteobject: the old element is replaced, not joined by a second one.
  EXPECT_EQ(std::distance(root.children("siteobject").begin(), root.children("siteobject").end()), 1);
  EXPECT_TRUE(root.child("htmldata")) << "the save keeps the page settings";
  EXPECT_STREQ(root.child("showhint").attribute("value").value(), "on");
  const pugi::xml_node siteobject = root.child("siteobject");
  EXPECT_FALSE(siteobject.child("images"));
  // The movie size stays on the siteobject element, as it was in the images form.
  EXPECT_STREQ(siteobject.attribute("width").value(), "800");
  EXPECT_STREQ(siteobject.attribute("height").value(), "600");
  // Item 3 of the images form becomes the single contentimages item, with id 1.
  const pugi::xml_node content = siteobject.child("contentimages").child("item");
  EXPECT_STREQ(content.attribute("id").value(), "1");
  EXPECT_STREQ(content.attribute("width").value(), "31");
  EXPECT_STREQ(content.attribute("height").value(), "32");
  EXPECT_EQ(content.first_child().type(), pugi::node_cdata);
  EXPECT_STREQ(content.child_value(), "Content");

  struct Item {
    const char* width;
    const char* height;
    const char* caption;
  };
  // Empty slots are written out in full, with sizes of "0" and an empty CDATA caption.
  const std::vector<Item> expected = {{"11", "12", "One"}, {"21", "22", "Two"}, {"41", "42", "Four"},
                                      {"0", "0", ""},      {"0", "0", ""},      {"0", "0", ""},
                                      {"0", "0", ""},      {"0", "0", ""},      {"101", "102", "Ten"}};
  std::vector<pugi::xml_node> items;
  // Collects the saved siteimages items in document order.
  for (pugi::xml_node item : siteobject.child("siteimages").children("item")) items.push_back(item);
  ASSERT_EQ(items.size(), 9u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    // Ids run from 1 to 9 in document order, one per slot.
    EXPECT_EQ(items[i].attribute("id").as_int(), static_cast<int>(i) + 1);
    EXPECT_STREQ(items[i].attribute("width").value(), expected[i].width);
    EXPECT_STREQ(items[i].attribute("height").value(), expected[i].height);
    // Each caption, even an empty one, is expected as a CDATA node.
    ASSERT_EQ(items[i].first_child().type(), pugi::node_cdata);
    EXPECT_STREQ(items[i].child_value(), expected[i].caption);
  }

  // Read again, the document now gives the siteimages form.
  const TSiteObjects reread = ReadSiteObjects(p.Doc);
  EXPECT_EQ(reread.SiteImages.size(), 9u);
  EXPECT_EQ(reread.Find("image9"), (TSiteObject{"image9", "Ten", 101, 102}));
  EXPECT_EQ(reread.ContentImage, before.ContentImage);
}

TEST_F(SiteObjectsProject, UpgradeOfAnItemFormProjectGivesEmptySlotsBeyondItsThree) {
  Install(kSiteImagesForm, true);
  Open(kItemForm);
  // The upgrade rewrites the file, so the document is loaded afresh from disk without a templates
  // folder.
  ASSERT_TRUE(UpgradeSiteObjects(p).Upgraded);
  TProject reopened;
  reopened.DocPath = p.DocPath;
  ASSERT_TRUE(reopened.Load());
  const TSiteObjects objects = ReadSiteObjects(reopened.Doc);
  // The movie keeps its item-form size, but its caption is gone, as the siteimages form reads none
  // for the movie.
  EXPECT_EQ(objects.Movie, (TSiteObject{"swf", "", 760, 420}));
  EXPECT_EQ(objects.ContentImage, (TSiteObject{"pageimages", "Page picture", 300, 0}));
  // The three item-form slots grow to the nine of the upgraded document.
  ASSERT_EQ(objects.SiteImages.size(), 9u);
  EXPECT_EQ(objects.SiteImages[0], (TSiteObject{"image1", "Logo", 100, 50}));
  EXPECT_EQ(objects.SiteImages[2], (TSiteObject{"image3", "Third", 20, 0}));
  for (int n = 4; n <= 9; ++n) EXPECT_EQ(objects.SiteImages[n - 1], (TSiteObject{SiteObjectKey(n), "", 0, 0}));
}

TEST_F(SiteObjectsProject, MissingTemplateMovieKeepsTheWorkingCopy) {
  // The template is installed without index.swf.
  Install(kSiteImagesForm, false);
  Open(kImagesForm);
  const SiteObjectsUpgrade result = UpgradeSiteObjects(p);
  EXPECT_TRUE(result.Upgraded);
  EXPECT_FALSE(result.MovieReplaced);
  EXPECT_EQ(ReadFile(WorkMovie()), "old movie");
  // The document is still upgraded even though the movie is not replaced.
  EXPECT_NE(ReadFile(p.DocPath).find("<siteimages>"), std::string::npos);
  // No temporary copies are left beside it.
  int files = 0;
  // Counts entries in the working folder; only index.xml and index.swf may remain.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.path())) ++files;
  EXPECT_EQ(files, 2);
}

// In each case both the document and the movie must stay byte for byte as they were.
TEST_F(SiteObjectsProject, NoUpgradeWithoutNeed) {
  struct Case {
    const char* original;
    const char* project;
  };
  // A project holding both forms already has siteimages, so it needs no upgrade.
  const std::vector<Case> cases = {
      {kImagesForm, kImagesForm},           // old-style template
      {kSiteImagesForm, kSiteImagesForm},   // already upgraded
      {kSiteImagesForm, kBothForms},
  };
  for (const Case& c : cases) {
    // Each pass rewrites both the template original and the working files, so the cases do not
    // affect one another.
    Install(c.original, true);
    Open(c.project);
    const std::string file = ReadFile(p.DocPath);
    const SiteObjectsUpgrade result = UpgradeSiteObjects(p);
    EXPECT_FALSE(result.Upgraded);
    EXPECT_FALSE(result.MovieReplaced);
    EXPECT_EQ(ReadFile(p.DocPath), file);
    EXPECT_EQ(ReadFile(WorkMovie()), "old movie");
  }
}

}  // namespace
