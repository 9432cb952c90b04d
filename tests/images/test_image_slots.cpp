/*
 * Builds a template project in a temporary folder from the XML below, loads it and reads its site
 * objects. It then checks how the image slots (site images by position, menu items by reference)
 * resolve to references, expected sizes, resize modes, views and resizer requests, and how
 * applying, clearing, resizing and linking change the document. The fixture marks the template as
 * having site images, which the resize-mode checks need. The files it creates hold only "data", so
 * what a slot shows depends on the referenced name and whether the file exists, not on its
 * contents.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/design/site_images.h"
#include "core/design/site_objects.h"
#include "core/document/project.h"
#include "core/images/image_slots.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Site image ids 1 to 4 map to positions 0 to 3, and HTMLBGImage is not among them.
// zqcontent/gone.jpg is referenced but never created, image 4 has an empty src, and the resize
// values differ in case on purpose ("Full" and "full").
const char* const kSite = R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="4711" version="2">
  <main>
    <img id="HTMLBGImage" src="zqcontent/page.jpg"/>
    <img id="1" src="zqcontent/logo.jpg" alpha="80" resize="bestfit"/>
    <img id="2" src="zqcontent/banner.png" resize="Full" enablelink="1" url="http://harbour.example/" target="_self"/>
    <img id="3" src="zqcontent/gone.jpg" resize="ratio" enablelink="0" url="x"/>
    <img id="4" src="" alpha="70"/>
  </main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="external" src="zqcontent/intro.swf" target=""><text><![CDATA[Intro]]></text></item>
    <item id="3" type="link" src="http://x.example/" target=""><text><![CDATA[Link]]></text></item>
    <item id="4" type="external" src="" target=""><text><![CDATA[Empty file]]></text></item>
    <item id="5" type="content" src="" target=""><text><![CDATA[No content item]]></text></item>
    <item id="6" type="empty" src="" target=""><text><![CDATA[Header]]></text></item>
  </mainmenu>
  <submenu>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[News]]></text></item>
    <item id="2" pid="1" type="external" src="zqcontent/photo.jpg" target=""><text><![CDATA[Photo]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src="zqcontent/page.jpg" resize="full"/><text id="1"><![CDATA[x]]></text></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="1"><img id="1" src="zqcontent/news.png" resize="Full"/><text id="1"><![CDATA[y]]></text></item>
  </subcontent>
  <siteobject width="900" height="500">
    <contentimages><item id="1" width="250" height="180">Page</item></contentimages>
    <siteimages><item id="1" width="11" height="12">Logo</item><item id="2" width="21" height="22">Banner</item>
      <item id="3" width="31" height="32">Photo</item><item id="4" width="41" height="42">Corner</item></siteimages>
  </siteobject>
</template>
)";

class ImageSlotsTest : public ::testing::Test {
 protected:
  TempDir work;
  TProject p;
  TSiteImageEntries entries;

  void SetUp() override {
    // Every referenced file is created except gone.jpg, which leaves one site image whose file is
    // missing.
    WriteFile(work / "index.xml", kSite);
    for (const char* file : {"zqcontent/logo.jpg", "zqcontent/banner.png", "zqcontent/page.jpg",
                             "zqcontent/intro.swf", "zqcontent/news.png", "zqcontent/photo.jpg"})
      WriteFile(work / file, "data");
    p.DocPath = work / "index.xml";
    ASSERT_TRUE(p.Load());
    ReadSiteObjects(p);
    // Set after loading so that slots offer a resize mode; one test turns it off again to check
    // the other case.
    p.SiteObjects.OriginalHasSiteImages = true;
    entries = SiteImageList(p);
  }

  // Site slots are picked by zero-based position in entries, so Site(0) is the image with id 1.
  TImageSlot Site(int position) const { return SiteImageSlot(entries, position); }
  TImageSlot Main(int id) const { return MenuItemSlot(p, ItemRef::MainItem(id)); }
  TImageSlot Sub(int pid, int id) const { return MenuItemSlot(p, ItemRef::SubItem(pid, id)); }
  // Absolute path of a file in the project's zqcontent folder, as the requests hold and
  // ApplySlotFile takes.
  fs::path Written(const std::string& name) const { return work.path() / "zqcontent" / name; }
};

TEST_F(ImageSlotsTest, SiteImageListLeavesOutThePageBackground) {
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].Caption, "Photo");
  // Positions past the end or below zero give no slot at all.
  EXPECT_EQ(Site(4).kind, TImageSlot::Kind::None);
  EXPECT_EQ(Site(-1).kind, TImageSlot::Kind::None);
}

TEST_F(ImageSlotsTest, SlotsOfMenuItemsByTheirType) {
  struct Case {
    const char* name;
    ItemRef item;
    TImageSlot::Kind kind;
  };
  const std::vector<Case> cases = {
      {"content page", ItemRef::MainItem(1), TImageSlot::Kind::ContentImage},
      {"external file", ItemRef::MainItem(2), TImageSlot::Kind::ExternalFile},
      {"link", ItemRef::MainItem(3), TImageSlot::Kind::NotApplicable},
      {"menu header", ItemRef::MainItem(6), TImageSlot::Kind::NotApplicable},
      {"sub content page", ItemRef::SubItem(1, 1), TImageSlot::Kind::ContentImage},
      {"sub external file", ItemRef::SubItem(1, 2), TImageSlot::Kind::ExternalFile},
      {"no such item", ItemRef::MainItem(9), TImageSlot::Kind::NotApplicable},
      {"main info", ItemRef::MainInfo(), TImageSlot::Kind::None},
  };
  // Content items get a content image and external items a file, while links, headers and unknown
  // ids are not applicable; MainInfo is no slot.
  for (const Case& c : cases) EXPECT_EQ(MenuItemSlot(p, c.item).kind, c.kind) << c.name;
}

TEST_F(ImageSlotsTest, ReferencesSizesAndResizeModes) {
  struct Case {
    const char* name;
    TImageSlot slot;
    std::string reference;
    TSlotSize size;
    std::string sizeText;
    int mode;
    bool offersMode;
  };
  // Stored resize values map case-sensitively: "bestfit" is 2, "ratio" 1, "full" 3, and "Full" 0.
  // Sizes come from the siteimages entry with the slot's number, or from content image 1 for main
  // and sub pages alike. The size text fills both %s with width and height, and is empty when
  // there is no size.
  const std::vector<Case> cases = {
      {"first site image", Site(0), "zqcontent/logo.jpg", {11, 12}, "Image Dimension : 11 x 12 px", 2, true},
      {"stored Full counts as none", Site(1), "zqcontent/banner.png", {21, 22}, "Image Dimension : 21 x 22 px", 0,
       true},
      {"third site image has image3's size", Site(2), "zqcontent/gone.jpg", {31, 32}, "Image Dimension : 31 x 32 px",
       1, true},
      {"content page", Main(1), "zqcontent/page.jpg", {250, 180}, "Image Dimension : 250 x 180 px", 3, true},
      {"sub content page", Sub(1, 1), "zqcontent/news.png", {250, 180}, "Image Dimension : 250 x 180 px", 0, true},
      {"external file: no size, no mode", Main(2), "zqcontent/intro.swf", {0, 0}, "", 0, false},
      {"not applicable", Main(3), "", {0, 0}, "", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotReference(p, c.slot), c.reference) << c.name;
    EXPECT_EQ(SlotExpectedSize(p, c.slot), c.size) << c.name;
    EXPECT_EQ(SlotSizeText(p, c.slot, "Image Dimension : %s x %s px"), c.sizeText) << c.name;
    EXPECT_EQ(SlotResizeMode(p, c.slot), c.mode) << c.name;
    EXPECT_EQ(SlotOffersResizeMode(p, c.slot), c.offersMode) << c.name;
  }
}

// Without site images in the original template, neither image slots nor content slots offer a
// mode.
TEST_F(ImageSlotsTest, ResizeModeIsChosenOnlyForNewStyleTemplates) {
  p.SiteObjects.OriginalHasSiteImages = false;
  EXPECT_FALSE(SlotOffersResizeMode(p, Site(0)));
  EXPECT_FALSE(SlotOffersResizeMode(p, Main(1)));
}

TEST_F(ImageSlotsTest, WhatTheViewShowsAndWhichButtonsWork) {
  struct Case {
    const char* name;
    TImageSlot slot;
    TSlotView::Kind kind;
    std::string description;
    std::string fileName;
    bool load, edit, clear;
  };
  // A JPEG can be edited but a PNG cannot. A missing file still allows clearing, and an empty
  // reference allows loading. A content item with no content entry allows nothing, and an external
  // SWF shows as a movie, with its name in FileName.
  const std::vector<Case> cases = {
      {"jpeg site image", Site(0), TSlotView::Kind::Picture, "logo.jpg", "", false, true, true},
      {"png site image", Site(1), TSlotView::Kind::Picture, "banner.png", "", false, false, true},
      {"missing site image", Site(2), TSlotView::Kind::Missing, "", "", false, false, true},
      {"empty site image", Site(3), TSlotView::Kind::NoImage, "", "", true, false, false},
      {"jpeg content image", Main(1), TSlotView::Kind::Picture, "page.jpg", "", false, true, true},
      {"png content image", Sub(1, 1), TSlotView::Kind::Picture, "news.png", "", false, false, true},
      {"movie of an external item", Main(2), TSlotView::Kind::Movie, "intro.swf", "intro.swf", false, false, true},
      {"picture of an external item", Sub(1, 2), TSlotView::Kind::Picture, "photo.jpg", "", false, true, true},
      {"external item without file", Main(4), TSlotView::Kind::NoImage, "", "", true, false, false},
      {"content page without content item", Main(5), TSlotView::Kind::NoImage, "", "", false, false, false},
      {"link item", Main(3), TSlotView::Kind::NotApplicable, "", "", false, false, false},
  };
  for (const Case& c : cases) {
    const TSlotView view = SlotView(p, c.slot);
    EXPECT_EQ(view.kind, c.kind) << c.name;
    EXPECT_EQ(view.Description, c.description) << c.name;
    EXPECT_EQ(view.FileName, c.fileName) << c.name;
    EXPECT_EQ(view.CanLoad, c.load) << c.name;
    EXPECT_EQ(view.CanEdit, c.edit) << c.name;
    EXPECT_EQ(view.CanClear, c.clear) << c.name;
    // An edit request exists exactly when the view allows editing.
    EXPECT_EQ(SlotEditRequest(p, entries, c.slot).has_value(), c.edit) << c.name;
  }
}

TEST_F(ImageSlotsTest, DescriptionDropsEveryContentFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zqcontent/a.jpg", "a.jpg"},
      {"zqcontent/zqprogallery/zqcontent/b.swf", "zqprogallery/b.swf"},
      {"other/c.jpg", "other/c.jpg"},
      {"", ""},
  };
  // Every "zqcontent/" segment is dropped, not only the first one; other folders are kept as they
  // are.
  for (const auto& [reference, description] : cases) EXPECT_EQ(SlotDescription(reference), description) << reference;
}

TEST_F(ImageSlotsTest, LoadRequests) {
  struct Case {
    const char* name;
    TImageSlot slot;
    bool opens;
    int width, height, mode;
    bool offersMode;
  };
  const std::vector<Case> cases = {
      {"third site image", Site(2), true, 31, 32, 1, true},
      {"content page", Main(1), true, 250, 180, 3, true},
      {"external item: no best-fit size", Main(2), true, 0, 0, 0, false},
      {"content page without content item", Main(5), false, 0, 0, 0, false},
      {"link item", Main(3), false, 0, 0, 0, false},
  };
  // Set so the test can check that the requests carry this flag from the project.
  p.LegacyTemplate = true;
  for (const Case& c : cases) {
    // Load requests start with no image file and always offer SWF. Only image slots carry a target
    // size and resize mode; external items get 0×0 and no mode.
    const std::optional<TResizerRequest> request = SlotLoadRequest(p, entries, c.slot);
    ASSERT_EQ(request.has_value(), c.opens) << c.name;
    if (!request) continue;
    EXPECT_EQ(request->Width, c.width) << c.name;
    EXPECT_EQ(request->Height, c.height) << c.name;
    EXPECT_EQ(request->ResizeMode, c.mode) << c.name;
    EXPECT_EQ(request->OfferResizeMode, c.offersMode) << c.name;
    EXPECT_EQ(request->DocPath, p.DocPath) << c.name;
    EXPECT_TRUE(request->LegacyTemplate) << c.name;
    EXPECT_TRUE(request->ImageFile.empty()) << c.name;
    EXPECT_TRUE(request->OfferSwf) << c.name;
  }
}

TEST_F(ImageSlotsTest, EditRequestsOpenTheCurrentFile) {
  // Edit requests name the current file in full; for an external item there is still no size and
  // no mode.
  const auto site = SlotEditRequest(p, entries, Site(0));
  ASSERT_TRUE(site);
  EXPECT_EQ(site->ImageFile, Written("logo.jpg"));
  EXPECT_EQ(site->Width, 11);
  const auto external = SlotEditRequest(p, entries, Sub(1, 2));
  ASSERT_TRUE(external);
  EXPECT_EQ(external->ImageFile, Written("photo.jpg"));
  EXPECT_EQ(external->Width, 0);
  EXPECT_EQ(external->Height, 0);
  EXPECT_FALSE(external->OfferResizeMode);
}

TEST_F(ImageSlotsTest, LoadWritesReferenceAndMode) {
  struct Case {
    const char* name;
    TImageSlot slot;
    std::string path, attribute;
    std::string resize;  // expected "resize" afterwards
  };
  const std::vector<Case> cases = {
      {"site image", Site(3), "/template/main/img[@id='4']", "src", "ratio"},
      {"content page", Main(1), "/template/maincontent/item[@id='1']/img", "src", "ratio"},
      {"sub content page", Sub(1, 1), "/template/subcontent/item[@id='1' and @pid='1']/img", "src", "ratio"},
      {"external item: no mode", Main(2), "/template/mainmenu/item[@id='2']", "src", ""},
  };
  for (const Case& c : cases) {
    // Mode 1 with the last argument false loads a new file: the reference becomes relative to the
    // document, and image slots also get resize "ratio".
    EXPECT_TRUE(ApplySlotFile(p, c.slot, Written("new.jpg"), 1, false)) << c.name;
    EXPECT_EQ(p.GetAttribute(c.path, c.attribute), "zqcontent/new.jpg") << c.name;
    EXPECT_EQ(p.GetAttribute(c.path, "resize"), c.resize) << c.name;
  }
}

TEST_F(ImageSlotsTest, EditUnderTheSameNameLeavesTheDocument) {
  std::ostringstream before;
  p.Doc.save(before);
  // Editing under the same name returns false and changes nothing, even where the mode passed (0
  // for a bestfit image, 1 for a full one) differs from the stored one.
  EXPECT_FALSE(ApplySlotFile(p, Site(0), Written("logo.jpg"), 0, true));
  EXPECT_FALSE(ApplySlotFile(p, Main(1), Written("page.jpg"), 1, true));
  EXPECT_FALSE(ApplySlotFile(p, Sub(1, 2), Written("photo.jpg"), 1, true));
  std::ostringstream after;
  p.Doc.save(after);
  EXPECT_EQ(after.str(), before.str());

  // A new name counts as a change: src is rewritten and mode 1 is stored as "ratio".
  EXPECT_TRUE(ApplySlotFile(p, Site(0), Written("logo2.jpg"), 1, true));
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='1']", "src"), "zqcontent/logo2.jpg");
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='1']", "resize"), "ratio");
}

TEST_F(ImageSlotsTest, ClearEmptiesTheReferenceAndKeepsTheFile) {
  struct Case {
    const char* name;
    TImageSlot slot;
    std::string path;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"site image keeps its opacity", Site(0), "/template/main/img[@id='1']", "logo.jpg"},
      {"content page", Main(1), "/template/maincontent/item[@id='1']/img", "page.jpg"},
      {"external item", Main(2), "/template/mainmenu/item[@id='2']", "intro.swf"},
  };
  for (const Case& c : cases) {
    // Clearing empties src only. The file stays on disk and the view falls back to no image.
    ClearSlot(p, c.slot);
    EXPECT_EQ(p.GetAttribute(c.path, "src"), "") << c.name;
    EXPECT_TRUE(fs::exists(Written(c.file))) << c.name;
    EXPECT_EQ(SlotView(p, c.slot).kind, TSlotView::Kind::NoImage) << c.name;
  }
  // Other attributes of the cleared site image, such as its opacity, are kept.
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='1']", "alpha"), "80");
}

TEST_F(ImageSlotsTest, ResizeModeIsWrittenToImagesOnly) {
  // Mode 1 is written as "ratio" and 3 as "full"; a menu item slot gets no resize attribute.
  SetSlotResizeMode(p, Main(1), 1);
  EXPECT_EQ(p.GetAttribute("/template/maincontent/item[@id='1']/img", "resize"), "ratio");
  SetSlotResizeMode(p, Site(3), 3);
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='4']", "resize"), "full");
  SetSlotResizeMode(p, Main(2), 2);
  EXPECT_EQ(p.GetAttribute("/template/mainmenu/item[@id='2']", "resize"), "");
}

TEST_F(ImageSlotsTest, LinksOfSiteImages) {
  // Only a site image with enablelink "1" has a link: id 3 has a url but enablelink "0", id 1 has
  // no enablelink, and content slots have none.
  EXPECT_EQ(SlotLink(p, Site(1)), (TSlotLink{"http://harbour.example/", "_self"}));
  EXPECT_FALSE(SlotLink(p, Site(2)));  // enablelink "0"
  EXPECT_FALSE(SlotLink(p, Site(0)));
  EXPECT_FALSE(SlotLink(p, Main(1)));

  EXPECT_TRUE(SetSlotLink(p, Site(1), {"http://quay.example/", "_blank"}));
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='2']", "url"), "http://quay.example/");
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='2']", "target"), "_blank");
  // Setting a link on a site image whose link is disabled returns false and leaves its url as it
  // was.
  EXPECT_FALSE(SetSlotLink(p, Site(2), {"y", "_self"}));
  EXPECT_EQ(p.GetAttribute("/template/main/img[@id='3']", "url"), "x");
}

}  // namespace
