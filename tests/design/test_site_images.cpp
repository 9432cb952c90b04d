/*
 * Checks how a site document's images are listed, read, sized for the resizer, written back and
 * cleared, using real files in a temporary folder. Each fixture test writes a document, loads it
 * into a project and reads its site objects, because the size offered for a position comes from
 * the siteobject block and not from the img element. Site image entries from SiteImageList are the
 * handle passed to the read, import, change, apply and clear calls. Content images of main and sub
 * pages follow the same request-then-apply path, keyed by page references instead of entries. The
 * file also covers the showhint toggle, project-relative paths and the search for every element
 * that refers to a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/helpers.h"
#include "core/design/site_images.h"
#include "core/settings/text_tables.h"
#include "core/design/site_objects.h"
#include "core/document/project.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Builds a document with one main and one sub page and two main content items, one with an img and
// one without. The sub content item shows a .swf file. The main image list, the siteobject block
// and the showhint value come from the caller.
std::string Site(const std::string& mainImages, const std::string& siteobject,
                 const std::string& showhint = "on") {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="4711" version="2">
  <main>)" + mainImages + R"(</main>
  <mainmenu><item id="1" type="content"><text><![CDATA[One]]></text></item></mainmenu>
  <submenu><item id="1" pid="1" type="content"><text><![CDATA[Sub]]></text></item></submenu>
  <maincontent>
    <item id="1"><img id="1" src="zqcontent/page.jpg" resize="full"/><text id="1"><![CDATA[x]]></text></item>
    <item id="2"><text id="1"><![CDATA[no image]]></text></item>
  </maincontent>
  <subcontent><item id="1" pid="1"><img id="1" src="zqcontent/sub.swf"/><text id="1"><![CDATA[y]]></text></item></subcontent>
  <showhint value=")" + showhint + R"("/>
  )" + siteobject + R"(
</template>
)";
}

// The siteimages form: a 900 by 500 site, one content image size of 250 by 180, and site image
// sizes for ids 1, 2 and 5, with widths 11, 21 and 51.
const char* const kSiteImagesForm =
    R"(<siteobject width="900" height="500"><contentimages><item id="1" width="250" height="180">Page</item></contentimages>)"
    R"(<siteimages><item id="1" width="11" height="12">Logo</item><item id="2" width="21" height="22">Banner</item>)"
    R"(<item id="5" width="51" height="52">Fifth</item></siteimages></siteobject>)";

// Open loads the document and then reads its site objects, which the sizing functions rely on.
// ImgAttribute reads one attribute of a main img selected by its id.
class SiteImagesTest : public ::testing::Test {
 protected:
  TempDir work;
  TProject p;

  void Open(const std::string& xml) {
    WriteFile(work / "index.xml", xml);
    p.DocPath = work / "index.xml";
    ASSERT_TRUE(p.Load());
    ReadSiteObjects(p);
  }

  std::string ImgAttribute(const std::string& id, const char* name) {
    return p.GetAttribute("/template/main/img[@id='" + id + "']", name);
  }
};

// Reduces entries to caption and id pairs so that whole lists compare as plain values.
std::vector<std::pair<std::string, std::string>> CaptionsAndIds(const TSiteImageEntries& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : entries) out.emplace_back(e.Caption, e.Id);
  return out;
}

// Captions depend on the siteobject form. In the images form, img ids above 2 take the caption one
// further on, so img 3 reads I4. In the item form, img n is named by item imagen, id 0 is the
// Background Image, and HTMLBGImage is dropped. In the siteimages form, the item with the same id
// names the img, and an id with no item gets an empty caption. A document without main imgs gives
// an empty list.
TEST_F(SiteImagesTest, ListCaptionsByTheDocumentsForm) {
  struct Case {
    const char* name;
    std::string images, siteobject;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {"images form: ids above 2 skip the content slot",
       R"(<img id="1"/><img id="2"/><img id="3"/>)",
       R"(<siteobject><images><item id="1">I1</item><item id="2">I2</item><item id="3">I3</item>)"
       R"(<item id="4">I4</item><item id="5">I5</item><item id="6">I6</item><item id="7">I7</item>)"
       R"(<item id="8">I8</item><item id="9">I9</item><item id="10">I10</item></images></siteobject>)",
       {{"I1", "1"}, {"I2", "2"}, {"I4", "3"}}},
      {"item form: by the img id",
       R"(<img id="HTMLBGImage"/><img id="2"/><img id="0"/><img id="1"/>)",
       R"(<siteobject><item id="image1">Logo</item><item id="image2"><![CDATA[Photo]]></item></siteobject>)",
       {{"Photo", "2"}, {"Background Image", "0"}, {"Logo", "1"}}},
      {"siteimages form: the item with the same id",
       R"(<img id="0"/><img id="5"/><img id="HTMLBGImage"/><img id="9"/>)", kSiteImagesForm,
       {{"Background Image", "0"}, {"Fifth", "5"}, {"", "9"}}},
      {"no site images", "", kSiteImagesForm, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses its own folder and project, apart from the fixture's.
    TempDir folder;
    WriteFile(folder / "index.xml", Site(c.images, c.siteobject));
    TProject q;
    q.DocPath = folder / "index.xml";
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(CaptionsAndIds(SiteImageList(q)), c.entries);
  }
}

// An empty alpha reads as 0. Resize goes through ResizeModeNumber, so Ratio with a capital gives
// 0. FileExists checks src against the project folder, and in each case CanChangeOrDelete matches
// it.
TEST_F(SiteImagesTest, ReadsTheSelectedImage) {
  WriteFile(work / "zqcontent" / "logo.jpg", "jpg");
  Open(Site(R"(<img id="1" src="zqcontent/logo.jpg" alpha="80" resize="ratio"/>)"
            R"(<img id="2" src="zqcontent/gone.jpg" alpha="" resize="Ratio"/><img id="3"/>)",
            kSiteImagesForm));
  const TSiteImageEntries entries = SiteImageList(p);
  ASSERT_EQ(entries.size(), 3u);
  struct Expected {
    std::string src;
    int alpha, mode;
    bool exists;
  };
  const std::vector<Expected> expected = {
      {"zqcontent/logo.jpg", 80, 1, true}, {"zqcontent/gone.jpg", 0, 0, false}, {"", 0, 0, false}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TSiteImageState state = ReadSiteImage(p, entries[i]);
    EXPECT_EQ(state.Src, expected[i].src) << i;
    EXPECT_EQ(state.Alpha, expected[i].alpha) << i;
    EXPECT_EQ(state.ResizeMode, expected[i].mode) << i;
    EXPECT_EQ(state.FileExists, expected[i].exists) << i;
    EXPECT_EQ(state.CanChangeOrDelete(), expected[i].exists) << i;
  }
}

// An import request is sized by the entry's position, not its img id. Entry 1 uses key image2,
// which in the siteimages form is item 2 at 21 by 22, although the img id is 5. The current resize
// text gives the mode (bestfit is 2). Indexes 2 and -1 are outside the two-entry list and give no
// request.
TEST_F(SiteImagesTest, ImportUsesTheSizeOfThePositionAndRecordsTheResult) {
  // The second entry has id 5: its size is still that of "image2".
  Open(Site(R"(<img id="0" src=""/><img id="5" src="" alpha="100" resize="bestfit"/>)", kSiteImagesForm));
  p.SiteObjects.OriginalHasSiteImages = true;
  p.LegacyTemplate = true;
  const TSiteImageEntries entries = SiteImageList(p);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(SiteImageKey(1), "image2");

  const std::optional<TResizerRequest> request = SiteImageImportRequest(p, entries, 1);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Width, 21);
  EXPECT_EQ(request->Height, 22);
  EXPECT_EQ(request->ResizeMode, 2);
  EXPECT_TRUE(request->OfferResizeMode);
  EXPECT_TRUE(request->LegacyTemplate);
  EXPECT_EQ(request->DocPath, p.DocPath);
  // No file has been chosen yet, so the request carries an empty one.
  EXPECT_TRUE(request->ImageFile.empty());
  EXPECT_FALSE(SiteImageImportRequest(p, entries, 2));
  EXPECT_FALSE(SiteImageImportRequest(p, entries, -1));

  // With OriginalHasSiteImages cleared, the resize mode is no longer offered.
  p.SiteObjects.OriginalHasSiteImages = false;
  EXPECT_FALSE(SiteImageImportRequest(p, entries, 0)->OfferResizeMode);

  // Applying stores the path relative to the project folder, space included, and writes mode 3 as
  // full. It leaves alpha and the other img unchanged.
  EXPECT_TRUE(ApplySiteImage(p, entries[1], work / "zqcontent" / "new logo.jpg", 3));
  EXPECT_EQ(ImgAttribute("5", "src"), "zqcontent/new logo.jpg");
  EXPECT_EQ(ImgAttribute("5", "resize"), "full");
  EXPECT_EQ(ImgAttribute("5", "alpha"), "100");
  EXPECT_EQ(ImgAttribute("0", "src"), "");
  // With mode 0 the call returns false, yet resize is still written as none.
  EXPECT_FALSE(ApplySiteImage(p, entries[1], work / "zqcontent" / "new logo.jpg", 0));
  EXPECT_EQ(ImgAttribute("5", "resize"), "none");
}

// A file inside the project folder becomes relative, with / separators and .. resolved. A file
// outside it, including one in the folder's parent, comes back as its whole path.
TEST_F(SiteImagesTest, ProjectRelativePaths) {
  p.DocPath = work / "index.xml";
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {work / "zqcontent" / "a.jpg", "zqcontent/a.jpg"},
      {work / "b.png", "b.png"},
      {work / "x" / ".." / "c.jpg", "c.jpg"},
      {"/elsewhere/d.jpg", "/elsewhere/d.jpg"},
      {work.path().parent_path() / "e.jpg", (work.path().parent_path() / "e.jpg").string()},
  };
  for (const auto& [file, relative] : cases) EXPECT_EQ(ProjectRelativePath(p, file), relative) << file;
}

// Among these cases, only the existing a.jpg opens, whether its src uses / or a backslash.
// Existing png, swf and upper-case PNG files, and a missing png, cannot change. A missing jpg
// reports FileMissing, and an empty src reports NoImage.
TEST_F(SiteImagesTest, ChangeOpensOnlyExistingResizableFiles) {
  using R = TImageChange::Result;
  WriteFile(work / "zqcontent" / "a.jpg", "jpg");
  WriteFile(work / "zqcontent" / "b.png", "png");
  WriteFile(work / "zqcontent" / "c.swf", "swf");
  WriteFile(work / "zqcontent" / "d.PNG", "png");
  struct Case {
    std::string src;
    R result;
  };
  const std::vector<Case> cases = {
      {"zqcontent/a.jpg", R::Open},           {"zqcontent\\a.jpg", R::Open},
      {"zqcontent/b.png", R::CannotChange},   {"zqcontent/c.swf", R::CannotChange},
      {"zqcontent/d.PNG", R::CannotChange},   {"zqcontent/gone.png", R::CannotChange},
      {"zqcontent/gone.jpg", R::FileMissing}, {"", R::NoImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    // Entry 1 is img 7, but sizing follows the position, so the width expected below is image2's
    // 21.
    Open(Site(R"(<img id="0" src="" resize="ratio"/><img id="7" src=")" + c.src + R"(" resize="ratio"/>)",
              kSiteImagesForm));
    const TImageChange change = SiteImageChangeRequest(p, SiteImageList(p), 1);
    EXPECT_EQ(change.result, c.result);
    if (c.result == R::Open) {
      EXPECT_EQ(change.Request.ImageFile, work / "zqcontent" / "a.jpg");
      EXPECT_EQ(change.Request.Width, 21);  // "image2"
      EXPECT_EQ(change.Request.ResizeMode, 1);
    }
    if (c.result == R::FileMissing) {
      EXPECT_EQ(FormatText("File %s does not exist", {change.File.string()}),
                "File " + (work / "zqcontent" / "gone.jpg").string() + " does not exist");
    }
  }
  // Index 5 is past the end of the two-entry list and gives NoImage.
  EXPECT_EQ(SiteImageChangeRequest(p, SiteImageList(p), 5).result, R::NoImage);
}

// Clearing empties src and sets alpha to 50, but keeps resize and leaves the file on disk.
// Afterwards change and delete are no longer offered. Setting alpha changes alpha alone.
TEST_F(SiteImagesTest, ClearingEmptiesSrcSetsHalfOpacityAndKeepsTheFile) {
  WriteFile(work / "zqcontent" / "logo.jpg", "jpg");
  Open(Site(R"(<img id="1" src="zqcontent/logo.jpg" alpha="90" resize="full"/><img id="2" src="b.jpg" alpha="70"/>)",
            kSiteImagesForm));
  const TSiteImageEntries entries = SiteImageList(p);
  ClearSiteImage(p, entries[0]);
  EXPECT_EQ(ImgAttribute("1", "src"), "");
  EXPECT_EQ(ImgAttribute("1", "alpha"), "50");
  EXPECT_EQ(ImgAttribute("1", "resize"), "full");
  EXPECT_TRUE(fs::exists(work / "zqcontent" / "logo.jpg"));
  EXPECT_FALSE(ReadSiteImage(p, entries[0]).CanChangeOrDelete());

  SetSiteImageAlpha(p, entries[1], 35);
  EXPECT_EQ(ImgAttribute("2", "alpha"), "35");
  EXPECT_EQ(ImgAttribute("2", "src"), "b.jpg");
}

// Only the exact lower-case texts none, ratio, bestfit and full map to 0 to 3. Full, stretch,
// digits and empty text give 0. Numbers outside 0 to 3 are written as none.
TEST(ResizeModes, TextAndNumber) {
  const std::vector<std::pair<std::string, int>> texts = {
      {"none", 0}, {"ratio", 1}, {"bestfit", 2}, {"full", 3}, {"", 0}, {"Full", 0}, {"stretch", 0}, {"1", 0}};
  for (const auto& [text, number] : texts) EXPECT_EQ(ResizeModeNumber(text), number) << text;
  const std::vector<std::pair<int, std::string>> numbers = {
      {0, "none"}, {1, "ratio"}, {2, "bestfit"}, {3, "full"}, {4, "none"}, {-1, "none"}};
  for (const auto& [number, text] : numbers) EXPECT_EQ(ResizeModeText(number), text) << number;
}

// on, ON and On count as on. Toggling writes a lower-case off, and any other value, empty
// included, counts as off and becomes on. ToggleImageGrids returns the new state.
TEST_F(SiteImagesTest, ImageGridsToggle) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"on", "off"}, {"ON", "off"}, {"On", "off"}, {"off", "on"}, {"", "on"}, {"yes", "on"}};
  for (const auto& [before, after] : cases) {
    Open(Site("", kSiteImagesForm, before));
    EXPECT_EQ(ImageGridsOn(p), before == "on" || before == "ON" || before == "On");
    EXPECT_EQ(ToggleImageGrids(p), after == "on") << before;
    EXPECT_EQ(p.GetAttribute("/template/showhint", "value"), after) << before;
  }
}

// ---- content images ----

TEST_F(SiteImagesTest, ContentImageOfMainAndSubPages) {
  // Content images are found by page reference. MainInfo gives an empty src. A load request uses
  // the contentimages size of 250 by 180, and mode 0 for an img without resize. MainInfo and a
  // page that does not exist get no request.
  Open(Site("", kSiteImagesForm));
  p.SiteObjects.OriginalHasSiteImages = true;
  const ItemRef main = ItemRef::MainItem(1), sub = ItemRef::SubItem(1, 1), bare = ItemRef::MainItem(2);
  EXPECT_EQ(ContentImageSrc(p, main), "zqcontent/page.jpg");
  EXPECT_EQ(ContentImageResizeMode(p, main), 3);
  EXPECT_EQ(ContentImageSrc(p, sub), "zqcontent/sub.swf");
  EXPECT_EQ(ContentImageSrc(p, ItemRef::MainInfo()), "");

  const std::optional<TResizerRequest> request = ContentImageLoadRequest(p, sub);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Width, 250);
  EXPECT_EQ(request->Height, 180);
  EXPECT_EQ(request->ResizeMode, 0);
  EXPECT_TRUE(request->OfferResizeMode);
  EXPECT_FALSE(ContentImageLoadRequest(p, ItemRef::MainInfo()));
  EXPECT_FALSE(ContentImageLoadRequest(p, ItemRef::MainItem(9)));

  // Applying to the sub page changes only its img; the main page's src stays as it was.
  EXPECT_TRUE(ApplyContentImage(p, sub, work / "zqcontent" / "sub.jpg", 2));
  EXPECT_EQ(ContentImageSrc(p, sub), "zqcontent/sub.jpg");
  EXPECT_EQ(p.GetAttribute("/template/subcontent/item[@id='1' and @pid='1']/img", "resize"), "bestfit");
  EXPECT_EQ(ContentImageSrc(p, main), "zqcontent/page.jpg");

  // A page without an img gets one, before its text.
  EXPECT_TRUE(ApplyContentImage(p, bare, work / "zqcontent" / "new.jpg", 1));
  EXPECT_EQ(ContentImageSrc(p, bare), "zqcontent/new.jpg");
  // The added img becomes the item's first child and is given id 1.
  EXPECT_EQ(p.GetAttribute("/template/maincontent/item[@id='2']/*[1]", "id"), "1");
  EXPECT_EQ(std::string(p.SelectNode("/template/maincontent/item[@id='2']/*[1]").name()), "img");

  // Changing needs the file on disk. While it is missing the result is FileMissing. Once it is
  // written, the request carries width 250, the page's full mode 3 and the absolute file.
  const TImageChange change = ContentImageChangeRequest(p, main);
  EXPECT_EQ(change.result, TImageChange::Result::FileMissing);
  WriteFile(work / "zqcontent" / "page.jpg", "jpg");
  const TImageChange open = ContentImageChangeRequest(p, main);
  ASSERT_EQ(open.result, TImageChange::Result::Open);
  EXPECT_EQ(open.Request.Width, 250);
  EXPECT_EQ(open.Request.ResizeMode, 3);
  EXPECT_EQ(open.Request.ImageFile, work / "zqcontent" / "page.jpg");
}

// DeleteContentImage empties src and keeps the file. ClearContentImage empties src and removes the
// file inside the project folder. Across both calls the ShowNoContentImage hook runs once.
TEST_F(SiteImagesTest, DeleteKeepsTheFileClearImageRemovesIt) {
  Open(Site("", kSiteImagesForm));
  WriteFile(work / "zqcontent" / "page.jpg", "jpg");
  WriteFile(work / "zqcontent" / "sub.swf", "swf");
  int shownNone = 0;
  p.Hooks.ShowNoContentImage = [&] { ++shownNone; };

  DeleteContentImage(p, ItemRef::MainItem(1));
  EXPECT_EQ(ContentImageSrc(p, ItemRef::MainItem(1)), "");
  EXPECT_TRUE(fs::exists(work / "zqcontent" / "page.jpg"));

  p.ClearContentImage(ItemRef::SubItem(1, 1));
  EXPECT_EQ(ContentImageSrc(p, ItemRef::SubItem(1, 1)), "");
  EXPECT_FALSE(fs::exists(work / "zqcontent" / "sub.swf"));
  EXPECT_EQ(shownNone, 1);
}

TEST_F(SiteImagesTest, ClearImageNeverDeletesOutsideTheProjectFolder) {
  TempDir outside;
  WriteFile(outside / "keep.jpg", "jpg");
  const std::string up = "../" + outside.path().filename().string() + "/keep.jpg";
  for (const std::string& src : {up, (outside / "keep.jpg").string(), "zqcontent/../" + up}) {
    std::string xml = Site("", kSiteImagesForm);
    // 17 is the length of zqcontent/sub.swf, so the sub page's src is swapped for the path under
    // test.
    xml.replace(xml.find("zqcontent/sub.swf"), 17, src);
    Open(xml);
    // Each path reaches outside the project folder, by leading .., as an absolute path, or by ..
    // after a subfolder. Src is still emptied, but the outside file stays.
    p.ClearContentImage(ItemRef::SubItem(1, 1));
    EXPECT_EQ(ContentImageSrc(p, ItemRef::SubItem(1, 1)), "") << src;
    EXPECT_TRUE(fs::exists(outside / "keep.jpg")) << src;
  }
}

// The view sorts a src into kinds. Empty is None. movie.SWF, upper-case extension included, is a
// Movie and carries its file name. An existing picture is a Picture and carries its absolute File.
// A missing file or a folder is NotFound. In each case Path repeats the src, and change or delete
// is enabled only for Movie and Picture.
TEST_F(SiteImagesTest, ContentImageView) {
  using K = TContentImageView::Kind;
  p.DocPath = work / "index.xml";
  WriteFile(work / "zqcontent" / "movie.SWF", "swf");
  WriteFile(work / "zqcontent" / "pic.jpg", "jpg");
  struct Case {
    std::string src;
    K kind;
    std::string fileName;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"", K::None, "", false},
      {"zqcontent/movie.SWF", K::Movie, "movie.SWF", true},
      {"zqcontent/pic.jpg", K::Picture, "", true},
      {"zqcontent/gone.jpg", K::NotFound, "", false},
      {"zqcontent", K::NotFound, "", false},
  };
  for (const Case& c : cases) {
    const TContentImageView view = ContentImageView(p, c.src);
    EXPECT_EQ(view.kind, c.kind) << c.src;
    EXPECT_EQ(view.Path, c.src);
    EXPECT_EQ(view.FileName, c.fileName) << c.src;
    EXPECT_EQ(view.CanChangeOrDelete, c.enabled) << c.src;
    if (c.kind == K::Picture) EXPECT_EQ(view.File, work / "zqcontent" / "pic.jpg");
  }
}

}  // namespace

// Every place that shows a file is found and named, whatever letter case or
// separator its src uses; the same place counts once.
TEST_F(SiteImagesTest, FileUsesNameEveryPlaceThatShowsAFile) {
  // Matching ignores letter case, treats a backslash as / and skips the leading space in the
  // external item's src. Uses come in document order: the site image, the music, the page's file,
  // the content images, then an empty use for the odd element. The sub page with two matching imgs
  // counts once, and img 2 is not matched because it shows other.jpg.
  Open(R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="4711" version="2">
  <main><img id="1" src="zqcontent/Shared.jpg"/><img id="2" src="zqcontent/other.jpg"/>
    <bgm src="zqcontent\shared.jpg"/></main>
  <mainmenu><item id="1" type="content"><text><![CDATA[Home &lt;1&gt;]]></text></item>
    <item id="2" type="external" src=" zqcontent/shared.jpg"><text><![CDATA[Files]]></text></item></mainmenu>
  <submenu><item id="3" pid="1" type="content"><text><![CDATA[News]]></text></item></submenu>
  <maincontent><item id="1"><img id="1" src="zqcontent/shared.jpg"/><text id="1"/></item></maincontent>
  <subcontent><item id="3" pid="1"><img id="1" src="zqcontent/shared.jpg"/><img id="2" src="zqcontent/shared.jpg"/>
    <text id="1"/></item></subcontent>
  <odd><thing src="zqcontent/shared.jpg"/></odd>
  <siteobject><siteimages><item id="1">Logo</item><item id="2">Banner</item></siteimages></siteobject>
</template>
)");
  const std::vector<TFileUse> uses = FileUses(p, work / "zqcontent/shared.jpg");
  const std::vector<TFileUse> expected = {
      TFileUse::SiteImage("1"),
      {TFileUse::Kind::Music, {}, {}},
      TFileUse::ExternalFile(ItemRef::MainItem(2)),
      TFileUse::ContentImage(ItemRef::MainItem(1)),
      TFileUse::ContentImage(ItemRef::SubItem(1, 3)),
      {},
  };
  EXPECT_EQ(uses, expected);
  TextTables texts;
  std::vector<std::string> names;
  for (const TFileUse& use : uses) names.push_back(FileUseName(p, texts, use));
  // Page names come from the menu text with entities decoded, so Home &lt;1&gt; reads as Home <1>.
  EXPECT_EQ(names, (std::vector<std::string>{"the site image \"Logo\"", "the background music",
                                             "the file of the page \"Files\"", "the picture of the page \"Home <1>\"",
                                             "the picture of the page \"News\"", "another part of the site"}));
  // A file that no element refers to has no uses.
  EXPECT_TRUE(FileUses(p, work / "zqcontent/unused.jpg").empty());

  // The question names them and offers to keep both; for the only place the
  // import is for there is nothing to keep both of.
  const std::string asked = ReplaceImportedQuestion(texts, &p, TFileUse::SiteImage("2"), work / "zqcontent/other.jpg",
                                                    work / "zqcontent/other_1.jpg");
  // Here the only use of other.jpg is site image 2, the very position being imported into, so the
  // question offers no keep-both choice. In the next call the import is for site image 1, which
  // makes the file's use elsewhere a reason to offer saving under other_1.jpg.
  EXPECT_EQ(asked, "There is a imported file already named [other.jpg]. \nIt is used as the site image \"Banner\".\n"
                   "Replace it with the newly selected file?");
  EXPECT_NE(ReplaceImportedQuestion(texts, &p, TFileUse::SiteImage("1"), work / "zqcontent/other.jpg",
                                    work / "zqcontent/other_1.jpg")
                .find("No keeps both: the new file is saved as [other_1.jpg]"),
            std::string::npos);
}
