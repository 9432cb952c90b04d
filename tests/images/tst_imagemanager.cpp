// The image manager on a site in the working folder, opened from the main
// window: the site-image list and the menu tree, what a slot shows, loading
// and editing through the resizer (answered by the test), clearing, the
// resize mode, the link of a site image and the refresh after closing.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/images/frmimagemanager.h"
#include "app/images/imageresizer.h"
#include "app/mainwindow/frmmain.h"
#include "core/design/site_objects.h"
#include "core/document/project.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Each slot kind is set up for a test: site image 1 is a jpg with bestfit, 2 is a png with a link,
// 3 points at gone.jpg, which init never writes, and 4 is empty. The menu holds a content item, a
// link item, an external swf and an empty external item, and the submenu item News hangs under
// Home through pid. Every slot size is distinct, so a test can tell which slot's size reached a
// resizer request.
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main>
    <title><![CDATA[My Site]]></title>
    <img id="1" src="zqcontent/logo.jpg" alpha="100" resize="bestfit"/>
    <img id="2" src="zqcontent/banner.png" alpha="100" resize="none" enablelink="1" url="harbour.html" target="_self"/>
    <img id="3" src="zqcontent/gone.jpg" alpha="100" resize="ratio"/>
    <img id="4" src="" alpha="100" resize="none"/>
  </main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="link" src="links.html" target="_blank"><text><![CDATA[Links]]></text></item>
    <item id="3" type="external" src="zqcontent/intro.swf" target=""><text><![CDATA[Intro]]></text></item>
    <item id="4" type="external" src="" target=""><text><![CDATA[Showreel]]></text></item>
  </mainmenu>
  <submenu>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[News]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src="zqcontent/page.jpg" resize="full"/><text id="1"><![CDATA[Welcome]]></text></item>
    <item id="2"><img id="1" src=""/><text id="1"><![CDATA[Links page]]></text></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="1"><img id="1" src="zqcontent/news.png" resize="Full"/><text id="1"><![CDATA[News text]]></text></item>
  </subcontent>
  <siteobject width="900" height="500">
    <contentimages><item id="1" width="250" height="180"><![CDATA[Page]]></item></contentimages>
    <siteimages>
      <item id="1" width="11" height="12"><![CDATA[Logo]]></item>
      <item id="2" width="21" height="22"><![CDATA[Banner]]></item>
      <item id="3" width="31" height="32"><![CDATA[Photo]]></item>
      <item id="4" width="41" height="42"><![CDATA[Corner]]></item>
    </siteimages>
  </siteobject>
</template>
)";

// Answers the resizer while it lives and keeps the requests.
class ResizerAnswer {
 public:
  // Installs a hook that records each request and then returns the test's answer. It keeps the
  // hook that was there before so that it can be put back. The hook captures this, so the object
  // must outlive the dialog that calls it, and copying is deleted so that only one object restores
  // the hook.
  explicit ResizerAnswer(std::function<std::optional<TResizerResult>(const trelvo::TResizerRequest&)> answer) {
    previous_ = SetImageResizerHook([this, answer](const trelvo::TResizerRequest& request) {
      // Requests are recorded before answering, so a cancelled resizer call is still counted.
      requests.append(request);
      return answer(request);
    });
  }
  // Restoring on destruction hands the later tests the hook that was installed before this one.
  ~ResizerAnswer() { SetImageResizerHook(previous_); }
  ResizerAnswer(const ResizerAnswer&) = delete;
  ResizerAnswer& operator=(const ResizerAnswer&) = delete;

  // The requests, in call order, that the tests inspect after the manager has closed.
  QList<trelvo::TResizerRequest> requests;

 private:
  ImageResizerHook previous_;
};

// Writes a 60 x 40 picture in one colour. QImage picks the format from the file's extension, and
// the folder is created first because zqcontent may not exist yet. A failed save fails the test
// and returns from this helper only.
void WritePicture(const fs::path& file, Qt::GlobalColor color) {
  fs::create_directories(file.parent_path());
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(color);
  QVERIFY(picture.save(QString::fromStdString(file.string())));
}

}  // namespace

// Each test slot gets fresh folders, the site document and a freshly opened main window from init,
// and cleanup tears them down.
class TestImageManager : public WindowTest {
  Q_OBJECT

 private:

  fs::path Content(const std::string& name) const { return folders_.workDir / "zqcontent" / name; }
  // Reads from the project's in-memory document, so it shows edits that have not been written to
  // disk.
  std::string Attr(const std::string& path, const std::string& name) const {
    return w_->Project->GetAttribute(path, name);
  }
  // Serialises the in-memory document, so a test can prove that an action left it byte-for-byte
  // unchanged.
  std::string DocumentText() const {
    std::ostringstream text;
    w_->Project->Doc.save(text);
    return text.str();
  }

  // Opens the manager with the main window's button (or its menu entry) and
  // runs body on it; false when the manager did not come.
  bool RunManager(const std::function<void(TfrmImageManager&)>& body, bool fromMenu = false) {
    bool ran = false;
    // Every modal dialog passes through here. A dialog that is not the manager is rejected without
    // running body, and the manager is rejected once body returns, which closes it.
    DialogAnswer answer([&](QDialog& dialog) {
      auto* manager = qobject_cast<TfrmImageManager*>(&dialog);
      if (!manager) return int(QDialog::Rejected);
      ran = true;
      body(*manager);
      return int(QDialog::Rejected);
    });
    if (fromMenu)
      w_->menuMain_Edit_ImageManager->trigger();
    else
      w_->spbtnImageManager->click();
    // Stays false when no manager appeared, which fails the caller's QVERIFY.
    return ran;
  }

  static QTreeWidgetItem* Node(TfrmImageManager& m, const QString& caption) {
    // MatchRecursive also finds submenu nodes. When a caption is missing, value(0) gives a null
    // item after the warning.
    const QList<QTreeWidgetItem*> found = m.TreeMenu->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) qWarning("no single node %s", qPrintable(caption));
    return found.value(0);
  }
  // Selecting a tree node is how a test picks a menu or content slot.
  static void Choose(TfrmImageManager& m, const QString& caption) { m.TreeMenu->setCurrentItem(Node(m, caption)); }

  static QString Buttons(const TfrmImageManager& m) {
    // One letter per button, or '-' when that button is disabled: "-EC" means load is off while
    // edit and clear are on.
    return QStringLiteral("%1%2%3")
        .arg(m.bbLoadImage->isEnabled() ? 'L' : '-')
        .arg(m.bbEditImage->isEnabled() ? 'E' : '-')
        .arg(m.bbClearImage->isEnabled() ? 'C' : '-');
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    // Every referenced file is written except gone.jpg, which stays missing for the "No Image"
    // case. intro.swf only needs to exist under that name.
    WritePicture(Content("logo.jpg"), Qt::red);
    WritePicture(Content("banner.png"), Qt::green);
    WritePicture(Content("page.jpg"), Qt::blue);
    WritePicture(Content("news.png"), Qt::yellow);
    WriteText(Content("intro.swf"), "FWS movie");

    QVERIFY(OpenWindow());
    // The site design part of opening a site reads the template's slots.
    trelvo::ReadSiteObjects(*w_->Project);
    // The template must be new-style; for a legacy template the import rules give no destination.
    QVERIFY(w_->Project->SiteObjects.NewStyleTemplate());
  }

  void cleanup() {
    // Any message the test did not expect fails the slot and shows its text.
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void buttonAndMenuEntryOpenIt() {
    QVERIFY(w_->spbtnImageManager->isEnabled());
    QVERIFY(w_->menuMain_Edit_ImageManager->isEnabled());
    // Both commands must already be built, not left waiting to be built, before they are clicked.
    QVERIFY(!w_->CommandsNotYetBuilt().contains(w_->spbtnImageManager));
    QVERIFY(!w_->CommandsNotYetBuilt().contains(w_->menuMain_Edit_ImageManager));
    QVERIFY(RunManager([](TfrmImageManager& m) {
      QCOMPARE(m.windowTitle(), QStringLiteral("Image Manager - Manage site image and content image"));
      QVERIFY(m.isModal());
    }));
    // The menu entry opens the same modal manager as the button.
    QVERIFY(RunManager([](TfrmImageManager&) {}, true));
  }

  void openingShowsNoSlot() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      QCOMPARE(m.SiteImageList->currentRow(), -1);
      QVERIFY(!m.TreeMenu->currentItem());
      QCOMPARE(Buttons(m), QStringLiteral("---"));
      QCOMPARE(m.lbImageDescription->text(), QString());
      QVERIFY(m.imgSiteImage->isHidden());
      QVERIFY(m.labelSiteImageSwfFile->isHidden());
      QVERIFY(!m.cbResizeMethodIM->isHidden());
      // Index 1 is Ratio and index 2 is Bestfit; the site document's resize names map onto these
      // entries.
      QCOMPARE(m.cbResizeMethodIM->count(), 4);
      QCOMPARE(m.cbResizeMethodIM->itemText(1), QStringLiteral("Ratio"));
      QCOMPARE(m.cbResizeMethodIM->itemText(2), QStringLiteral("Bestfit"));
      QVERIFY(m.edImageUrl->isHidden());
      // Chosen in one show, forgotten in the next.
      m.SiteImageList->setCurrentRow(0);
    }));
    QVERIFY(RunManager([](TfrmImageManager& m) {
      // Reopening starts with no selection again, even though the previous show picked row 0.
      QCOMPARE(m.SiteImageList->currentRow(), -1);
      QCOMPARE(Buttons(m), QStringLiteral("---"));
      QVERIFY(m.imgSiteImage->isHidden());
    }));
  }

  void treeIsTheMenuTreeWithoutMainInfo() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      QStringList top;
      for (int i = 0; i < m.TreeMenu->topLevelItemCount(); ++i) top.append(m.TreeMenu->topLevelItem(i)->text(0));
      // The top level follows the mainmenu items in document order, and the main information never
      // appears as a node.
      QCOMPARE(top, (QStringList{"Home", "Links", "Intro", "Showreel"}));
      QCOMPARE(Node(m, "Home")->childCount(), 1);
      QCOMPARE(Node(m, "News")->parent(), Node(m, "Home"));
    }));
  }

  void fourSiteImagesAndTheThirdsSize() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      QCOMPARE(m.SiteImageList->count(), 4);
      QCOMPARE(m.SiteImageList->item(2)->text(), QStringLiteral("Photo"));
      m.SiteImageList->setCurrentRow(2);
      // Row 2 is site image 3, so the size comes from the siteimages entry with id 3, and the
      // stored "ratio" selects index 1.
      QCOMPARE(m.lbSizeInfo->text(), QStringLiteral("Image Dimension : 31 x 32 px"));
      QCOMPARE(m.Slot().kind, trelvo::TImageSlot::Kind::SiteImage);
      QCOMPARE(m.cbResizeMethodIM->currentIndex(), 1);
      QVERIFY(m.cbResizeMethodIM->isEnabled());
      // Its file has gone: only the reference can be cleared.
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("No Image"));
      // Its src names a missing file, so loading and editing are off and only clearing is on.
      QCOMPARE(Buttons(m), QStringLiteral("--C"));
      QVERIFY(m.edImageUrl->isHidden());
      QVERIFY(m.bbImageUrlApply->isHidden());
    }));
  }

  void siteImageLinkIsShownAndApplied() {
    QVERIFY(RunManager([this](TfrmImageManager& m) {
      m.SiteImageList->setCurrentRow(1);
      // Only a site image whose link is enabled shows the link editor.
      QVERIFY(!m.edImageUrl->isHidden());
      QVERIFY(!m.bbImageUrlApply->isHidden());
      QVERIFY(m.bbImageUrlApply->isEnabled());
      QCOMPARE(m.edImageUrl->text(), QStringLiteral("harbour.html"));
      QCOMPARE(m.cbImageTarget->currentText(), QStringLiteral("_self"));
      m.edImageUrl->setText(QStringLiteral("http://quay.example/"));
      m.cbImageTarget->setCurrentIndex(m.cbImageTarget->findText(QStringLiteral("_blank")));
      // Apply writes url and target straight into the in-memory document.
      m.bbImageUrlApply->click();
      QCOMPARE(Attr("/template/main/img[@id='2']", "url"), std::string("http://quay.example/"));
      QCOMPARE(Attr("/template/main/img[@id='2']", "target"), std::string("_blank"));

      // Another slot hides the link again.
      m.SiteImageList->setCurrentRow(0);
      QVERIFY(m.edImageUrl->isHidden());
      // Leaving the slot empties the URL edit, but the target combo keeps its last value.
      QCOMPARE(m.edImageUrl->text(), QString());
      QCOMPARE(m.cbImageTarget->currentText(), QStringLiteral("_blank"));
    }));
  }

  void clearingContentImageKeepsItsFile() {
    QVERIFY(RunManager([this](TfrmImageManager& m) {
      Choose(m, "Home");
      QCOMPARE(m.SiteImageList->currentRow(), -1);
      // A content slot takes its size from contentimages, and picking a tree node clears the
      // site-image row.
      QCOMPARE(m.lbSizeInfo->text(), QStringLiteral("Image Dimension : 250 x 180 px"));
      QVERIFY(!m.imgSiteImage->isHidden());
      QVERIFY(!m.imgSiteImage->pixmap().isNull());
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("page.jpg"));
      // Load stays off while the slot already holds a picture; clear must come first.
      QCOMPARE(Buttons(m), QStringLiteral("-EC"));
      m.bbClearImage->click();
      // Clearing empties the src attribute, and the file under zqcontent stays on disk.
      QCOMPARE(Attr("/template/maincontent/item[@id='1']/img", "src"), std::string());
      QVERIFY(fs::exists(Content("page.jpg")));
      QCOMPARE(m.TreeMenu->currentItem(), Node(m, "Home"));
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("No Image"));
      QVERIFY(m.imgSiteImage->isHidden());
      QCOMPARE(Buttons(m), QStringLiteral("L--"));
    }));
  }

  void editIsOffForPngAndSwf() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      m.SiteImageList->setCurrentRow(0);
      // Edit is on only for the jpg in these checks; banner.png, news.png and intro.swf offer
      // clearing alone.
      QCOMPARE(Buttons(m), QStringLiteral("-EC"));
      m.SiteImageList->setCurrentRow(1);
      QCOMPARE(Buttons(m), QStringLiteral("--C"));
      QVERIFY(!m.imgSiteImage->isHidden());
      Choose(m, "News");
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("news.png"));
      QCOMPARE(Buttons(m), QStringLiteral("--C"));
      Choose(m, "Intro");
      QCOMPARE(Buttons(m), QStringLiteral("--C"));
    }));
  }

  void resizeModeOfContentImage() {
    QVERIFY(RunManager([this](TfrmImageManager& m) {
      Choose(m, "News");
      // A stored "Full" is no resize mode name.
      QCOMPARE(m.cbResizeMethodIM->currentText(), QStringLiteral("None"));
      Choose(m, "Home");
      // Home stores a lower-case "full", which does map onto the Full entry.
      QCOMPARE(m.cbResizeMethodIM->currentText(), QStringLiteral("Full"));
      QVERIFY(m.cbResizeMethodIM->isEnabled());
      m.cbResizeMethodIM->setCurrentIndex(m.cbResizeMethodIM->findText(QStringLiteral("Ratio")));
      // A combo change is written at once, in lower case.
      QCOMPARE(Attr("/template/maincontent/item[@id='1']/img", "resize"), std::string("ratio"));
      // Showing a slot writes nothing.
      Choose(m, "News");
      QCOMPARE(Attr("/template/subcontent/item[@id='1' and @pid='1']/img", "resize"), std::string("Full"));
    }));
  }

  void linkItemHasNoPicture() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      Choose(m, "Links");
      // A link item takes no picture, so no size is shown and every button is off.
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("Not applicable"));
      QCOMPARE(m.lbSizeInfo->text(), QString());
      QCOMPARE(Buttons(m), QStringLiteral("---"));
      QVERIFY(m.imgSiteImage->isHidden());
    }));
  }

  void externalMovieAndLoadWithoutSize() {
    // Stands in for the user choosing a movie file in the resizer.
    ResizerAnswer resizer([this](const trelvo::TResizerRequest&) -> std::optional<TResizerResult> {
      WriteText(Content("reel.swf"), "FWS reel");
      return TResizerResult{Content("reel.swf"), 2};
    });
    QVERIFY(RunManager([this](TfrmImageManager& m) {
      Choose(m, "Intro");
      QVERIFY(!m.labelSiteImageSwfFile->isHidden());
      QCOMPARE(m.labelSiteImageSwfFile->text(), QStringLiteral("SWF FILE"));
      QVERIFY(!m.labelSiteImageSwfFileName->isHidden());
      QCOMPARE(m.labelSiteImageSwfFileName->text(), QStringLiteral("intro.swf"));
      // A movie shows its file name in place of a preview, with no size and with the resize mode
      // disabled.
      QVERIFY(m.imgSiteImage->isHidden());
      QCOMPARE(m.lbSizeInfo->text(), QString());
      QVERIFY(!m.cbResizeMethodIM->isEnabled());

      Choose(m, "Showreel");
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("No Image"));
      QVERIFY(m.labelSiteImageSwfFile->isHidden());
      QCOMPARE(Buttons(m), QStringLiteral("L--"));
      m.bbLoadImage->click();
      // The stored src is relative to the work folder, and a movie gets no resize attribute.
      QCOMPARE(Attr("/template/mainmenu/item[@id='4']", "src"), std::string("zqcontent/reel.swf"));
      QCOMPARE(Attr("/template/mainmenu/item[@id='4']", "resize"), std::string());
      QCOMPARE(m.labelSiteImageSwfFileName->text(), QStringLiteral("reel.swf"));
      QCOMPARE(Buttons(m), QStringLiteral("--C"));
    }));
    QCOMPARE(resizer.requests.size(), 1);
    // Menu items have no slot size, so the request carries 0 x 0. An empty ImageFile marks a load
    // and not an edit, and swf is offered where the resize mode is not.
    QCOMPARE(resizer.requests[0].Width, 0);
    QCOMPARE(resizer.requests[0].Height, 0);
    QVERIFY(resizer.requests[0].ImageFile.empty());
    QVERIFY(resizer.requests[0].OfferSwf);
    QVERIFY(!resizer.requests[0].OfferResizeMode);
    QCOMPARE(resizer.requests[0].DocPath, w_->Project->DocPath);
  }

  void loadingSiteImage() {
    ResizerAnswer resizer([this](const trelvo::TResizerRequest&) -> std::optional<TResizerResult> {
      WritePicture(Content("corner.jpg"), Qt::cyan);
      return TResizerResult{Content("corner.jpg"), 2};
    });
    QVERIFY(RunManager([this](TfrmImageManager& m) {
      m.SiteImageList->setCurrentRow(3);
      QCOMPARE(Buttons(m), QStringLiteral("L--"));
      m.bbLoadImage->click();
      QCOMPARE(Attr("/template/main/img[@id='4']", "src"), std::string("zqcontent/corner.jpg"));
      QCOMPARE(Attr("/template/main/img[@id='4']", "resize"), std::string("bestfit"));
      QCOMPARE(m.SiteImageList->currentRow(), 3);
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("corner.jpg"));
      QCOMPARE(m.cbResizeMethodIM->currentText(), QStringLiteral("Bestfit"));
      QVERIFY(!m.imgSiteImage->isHidden());
      QCOMPARE(Buttons(m), QStringLiteral("-EC"));
    }));
    QCOMPARE(resizer.requests.size(), 1);
    // The size of site image 4 (41 x 42) is passed on, and site images offer the resize mode.
    QCOMPARE(resizer.requests[0].Width, 41);
    QCOMPARE(resizer.requests[0].Height, 42);
    QVERIFY(resizer.requests[0].OfferResizeMode);
  }

  void cancelledResizerChangesNothing() {
    // An empty optional means the user cancelled.
    ResizerAnswer resizer([](const trelvo::TResizerRequest&) -> std::optional<TResizerResult> { return {}; });
    const std::string before = DocumentText();
    QVERIFY(RunManager([](TfrmImageManager& m) {
      m.SiteImageList->setCurrentRow(3);
      m.bbLoadImage->click();
      m.SiteImageList->setCurrentRow(0);
      m.bbEditImage->click();
    }));
    // Both load and edit called the resizer, yet neither changed the document.
    QCOMPARE(resizer.requests.size(), 2);
    QCOMPARE(DocumentText(), before);
  }

  void editUnderTheSameNameLeavesTheDocument() {
    const std::string before = DocumentText();
    const std::string oldBytes = ReadText(Content("logo.jpg"));
    ResizerAnswer resizer([](const trelvo::TResizerRequest& request) -> std::optional<TResizerResult> {
      WritePicture(request.ImageFile, Qt::magenta);
      return TResizerResult{request.ImageFile, 1};
    });
    QVERIFY(RunManager([](TfrmImageManager& m) {
      m.SiteImageList->setCurrentRow(0);
      m.bbEditImage->click();
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("logo.jpg"));
    }));
    QCOMPARE(resizer.requests.size(), 1);
    // An edit passes the slot's current file and width, here logo.jpg at 11.
    QCOMPARE(resizer.requests[0].ImageFile, Content("logo.jpg"));
    QCOMPARE(resizer.requests[0].Width, 11);
    // The same file name was returned, so only the bytes on disk changed.
    QCOMPARE(DocumentText(), before);
    QVERIFY(ReadText(Content("logo.jpg")) != oldBytes);
  }

  void editUnderANewNameWritesIt() {
    ResizerAnswer resizer([this](const trelvo::TResizerRequest&) -> std::optional<TResizerResult> {
      WritePicture(Content("page_1.jpg"), Qt::gray);
      return TResizerResult{Content("page_1.jpg"), 1};
    });
    QVERIFY(RunManager([](TfrmImageManager& m) {
      Choose(m, "Home");
      m.bbEditImage->click();
      QCOMPARE(m.lbImageDescription->text(), QStringLiteral("page_1.jpg"));
    }));
    QCOMPARE(resizer.requests[0].ImageFile, Content("page.jpg"));
    QCOMPARE(resizer.requests[0].Width, 250);
    // A different returned name rewrites src and the resize attribute, and the old page.jpg stays
    // behind.
    QCOMPARE(Attr("/template/maincontent/item[@id='1']/img", "src"), std::string("zqcontent/page_1.jpg"));
    QCOMPARE(Attr("/template/maincontent/item[@id='1']/img", "resize"), std::string("ratio"));
    QVERIFY(fs::exists(Content("page.jpg")));
  }

  void previewRefreshesAfterClosing() {
    // The attribute pair as it appears in the written index.xml once News is set to Ratio.
    const std::string kNewsRatio = "src=\"zqcontent/news.png\" resize=\"ratio\"";
    w_->Project->AutoRefresh = true;
    QVERIFY(RunManager([this, &kNewsRatio](TfrmImageManager& m) {
      Choose(m, "News");
      m.cbResizeMethodIM->setCurrentIndex(1);
      // Nothing reaches the working file while the manager is open.
      QVERIFY(ReadText(folders_.workDir / "index.xml").find(kNewsRatio) == std::string::npos);
      QVERIFY(!w_->Project->Modified);
    }));
    // Closing the manager marks the project modified and, with AutoRefresh on, writes the working
    // file.
    QVERIFY(w_->Project->Modified);
    QVERIFY(ReadText(folders_.workDir / "index.xml").find(kNewsRatio) != std::string::npos);
  }

  void closeEndsTheWindow() {
    QVERIFY(RunManager([](TfrmImageManager& m) {
      m.show();
      QVERIFY(QTest::qWaitForWindowExposed(&m));
      // The close button ends the dialog with Rejected.
      m.bbClose->click();
      QVERIFY(!m.isVisible());
      QCOMPARE(m.result(), int(QDialog::Rejected));
    }));
    // Once the manager has gone, AutoRefresh is off and the project is marked modified, even
    // though this test changed no slot.
    QVERIFY(!w_->Project->AutoRefresh);
    QVERIFY(w_->Project->Modified);
  }
};

// Defines main for this test class. The moc include below is needed because a Q_OBJECT class is
// declared in a .cpp file.
TRELVO_APP_TEST_MAIN(TestImageManager)
#include "tst_imagemanager.moc"
