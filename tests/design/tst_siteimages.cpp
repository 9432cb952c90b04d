// The site images of the "Main Information" page, the content image beside a
// page's text, the three "Show Image Grids" controls and the upgrade of older
// projects, on the main window with a site in the working folder. The image
// resizer is answered by a hook that writes its file as the window would.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/design/contentimagepanel.h"
#include "app/design/designpage.h"
#include "app/design/maininfopage.h"
#include "app/images/frmimgresize.h"
#include "app/images/imageresizer.h"
#include "app/mainwindow/frmmain.h"
#include "core/design/site_images.h"
#include "core/document/project.h"
#include "core/projectfiles/archive.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// A site of a new-style template: the siteimages form, with site images whose
// ids do not follow their order in the document.
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main>
    <title><![CDATA[My Site]]></title>
    <img id="HTMLBGImage" src="" alpha="100" resize="none"/>
    <img id="1" src="zqcontent/logo.jpg" alpha="80" resize="ratio"/>
    <img id="3" src="" alpha="" resize="full"/>
    <img id="0" src="zqcontent/gone.jpg" alpha="30" resize="none"/>
    <img id="2" src="zqcontent/banner.png" alpha="100" resize="none"/>
  </main>
  <showhint value="off"/>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="content" src="" target=""><text><![CDATA[About]]></text></item>
  </mainmenu>
  <submenu>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[News]]></text></item>
    <item id="2" pid="1" type="content" src="" target=""><text><![CDATA[Events]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item>
    <item id="2"><img id="1" src="zqcontent/about.swf"/><text id="1"><![CDATA[About us]]></text></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="1"><img id="1" src="zqcontent/news.jpg" resize="ratio"/><text id="1"><![CDATA[News text]]></text></item>
    <item id="2" pid="1"><img id="1" src="zqcontent/lost.jpg"/><text id="1"><![CDATA[Events text]]></text></item>
  </subcontent>
  <siteobject width="800" height="600">
    <contentimages><item id="1" width="250" height="180"><![CDATA[Page picture]]></item></contentimages>
    <siteimages>
      <item id="1" width="120" height="60"><![CDATA[Logo]]></item>
      <item id="2" width="300" height="100"><![CDATA[Banner]]></item>
      <item id="3" width="40" height="40"><![CDATA[Badge]]></item>
    </siteimages>
  </siteobject>
</template>
)";

// The same site as an older edition of the template saved it: the images form.
std::string ImagesFormSite(const std::string& images) {
  // Puts the given img elements between the title and </main>; the old images list has ten items,
  // item 3 named "Content", and items 5 to 9 have no size.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main><title><![CDATA[Old Site]]></title>)" +
         images + R"(</main>
  <showhint value="off"/>
  <mainmenu><item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item></mainmenu>
  <maincontent><item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item></maincontent>
  <siteobject width="760" height="420">
    <images>
      <item id="1" width="11" height="12">I1</item><item id="2" width="21" height="22">I2</item>
      <item id="3" width="31" height="32">Content</item><item id="4" width="41" height="42">I4</item>
      <item id="5">I5</item><item id="6">I6</item><item id="7">I7</item><item id="8">I8</item>
      <item id="9">I9</item><item id="10" width="101" height="102">I10</item>
    </images>
  </siteobject>
</template>
)";
}

// A real picture file.
bool WritePicture(const fs::path& file) {
  // Folders are created first; the format is given explicitly, so the bytes are BMP whatever the
  // extension, and the result tells whether the save worked.
  fs::create_directories(file.parent_path());
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  return picture.save(QString::fromStdString(file.string()), "BMP");
}

// XPath of the site image with the given id under /template/main.
std::string ImgPath(const std::string& id) { return "/template/main/img[@id='" + id + "']"; }

}  // namespace

// The resizer as the tests play it: keeps each request and, when it has an
// answer, writes the answer's file as the window would.
class ResizerAnswer {
 public:
  // The hook captures this: it appends every request, writes a picture at the answer's file when
  // there is an answer, and returns the answer; std::nullopt plays a cancelled resizer.
  explicit ResizerAnswer(std::optional<TResizerResult> answer) : answer(std::move(answer)) {
    previous_ = SetImageResizerHook([this](const trelvo::TResizerRequest& request) {
      requests.append(request);
      if (this->answer && !WritePicture(this->answer->File)) qWarning("cannot write the picture");
      return this->answer;
    });
  }
  // Puts the earlier hook back when the object goes out of scope; copying is deleted because the
  // hook points at this object and a copy would restore the hook a second time.
  ~ResizerAnswer() { SetImageResizerHook(previous_); }
  ResizerAnswer(const ResizerAnswer&) = delete;
  ResizerAnswer& operator=(const ResizerAnswer&) = delete;

  // Read on each call of the hook, so a test can change it between clicks.
  std::optional<TResizerResult> answer;
  QList<trelvo::TResizerRequest> requests;

 private:
  ImageResizerHook previous_;
};

class TestSiteImages : public WindowTest {
  Q_OBJECT

 private:

  TMainInfoPage* Page() const { return w_->pageMainInfo; }
  TContentImagePanel* Panel() const { return w_->pnlContentImage; }
  fs::path Work(const std::string& relative) const { return folders_.workDir / relative; }
  // Reads an attribute of a site image from the window's live project, not from the file on disk.
  std::string Img(const std::string& id, const char* attribute) const {
    return w_->Project->GetAttribute(ImgPath(id), attribute);
  }

  // Writes a new document over the working site and opens it again in the same window.
  void Reopen(const std::string& document) {
    WriteSiteDocument(folders_, document);
    QVERIFY(OpenWorkingSite(*w_, folders_));
  }

  // Searches recursively so that sub-menu pages are found too; exactly one match is required, and
  // making it current is what switches the panels to that page.
  void Select(const QString& caption) {
    const QList<QTreeWidgetItem*> found = w_->treeMenu->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    w_->treeMenu->setCurrentItem(found[0]);
  }

  // One "caption=data" string per combo entry, where the data is the img id from the document.
  QStringList Entries() const {
    QStringList entries;
    for (int i = 0; i < Page()->comboMainImages->count(); ++i)
      entries.append(Page()->comboMainImages->itemText(i) + QLatin1Char('=') +
                     Page()->comboMainImages->itemData(i).toString());
    return entries;
  }

  // What the content image box shows: "picture", "swf <name>", "not found" or "".
  QString Shown() const {
    // Joins the visible parts in a fixed order; an image box with a null pixmap gives "empty box".
    QStringList shown;
    if (!Panel()->imageContent->isHidden())
      shown.append(Panel()->imageContent->pixmap().isNull() ? QStringLiteral("empty box") : QStringLiteral("picture"));
    if (!Panel()->lblSwfFile->isHidden()) shown.append(Panel()->lblSwfFile->text());
    if (!Panel()->lblSwfFileName->isHidden()) shown.append(Panel()->lblSwfFileName->text());
    if (!Panel()->lblImageNotFound->isHidden()) shown.append(Panel()->lblImageNotFound->text());
    return shown.join(QLatin1Char(' '));
  }

  // True only when both buttons are enabled, on the site images (true) or on the content image
  // panel (false).
  bool ChangeAndDeleteOn(bool siteImages) const {
    if (siteImages) return Page()->butMainImagesChange->isEnabled() && Page()->butMainImgsDel->isEnabled();
    return Panel()->butContentChangeIm->isEnabled() && Panel()->butContentDelIm->isEnabled();
  }

  // The page's "Load" with the real resizer: a new photo of the given name
  // and size from the user's pictures, imported at its own size, with every
  // question answered by answer.
  void LoadPagePicture(const QString& page, const char* name, QSize size, MsgResult answer) {
    // The photo lies outside the working folder, as a file the user picks, and is saved as JPEG at
    // quality 100.
    const fs::path photo = fs::path(root_->path().toStdString()) / "Pictures" / name;
    fs::create_directories(photo.parent_path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QVERIFY(picture.save(QString::fromStdString(photo.string()), "JPEG", 100));
    Select(page);
    // Set before the click so that every question the window asks during the import gets this
    // answer.
    messages_->answer = answer;
    // Drives the real resizer dialog: chooses the photo, keeps its original size and imports it;
    // any other dialog, or a photo that cannot be chosen, is rejected.
    DialogAnswer resizer([&](QDialog& dialog) {
      auto* w = qobject_cast<TfrmImgResize*>(&dialog);
      if (!w || !ChooseInResizer(*w, photo)) return int(QDialog::Rejected);
      w->rbOriginalSize->setChecked(true);
      w->bbtnImprt->click();
      return w->result();
    });
    Panel()->butContentLoadIm->click();
  }

 private slots:
  // logo, banner and news get real files and about.swf gets three bytes; gone.jpg and lost.jpg are
  // left unwritten so that those entries count as missing.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    QVERIFY(WritePicture(Work("zqcontent/logo.jpg")));
    QVERIFY(WritePicture(Work("zqcontent/banner.png")));
    QVERIFY(WritePicture(Work("zqcontent/news.jpg")));
    WriteText(Work("zqcontent/about.swf"), "FWS");

    QVERIFY(OpenWindow());
    // AutoRefresh is off after opening; the tests that need the refresh timer turn it on
    // themselves.
    QVERIFY(!w_->Project->AutoRefresh);
  }

  void cleanup() {
    // Fails the test on any message the test did not clear, which is why the tests that expect a
    // message clear the list.
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  // ---- the list ----

  void listCaptionsFollowTheDocumentsForm_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("entries");
    // Entries follow the order of the img elements in main, with captions taken from siteimages by
    // id: HTMLBGImage is left out and id 0 is named "Background Image", giving Logo=1, Badge=3,
    // Background Image=0, Banner=2.
    QTest::newRow("siteimages form, by id") << QString::fromLatin1(kSiteDocument)
                                            << QStringList{"Logo=1", "Badge=3", "Background Image=0", "Banner=2"};
    // Old form: the captions skip the slot named "Content", so img 1, 2 and 3 take I1, I2 and I4.
    QTest::newRow("images form skips the content slot")
        << QString::fromStdString(ImagesFormSite(R"(<img id="1"/><img id="2"/><img id="3"/>)"))
        << QStringList{"I1=1", "I2=2", "I4=3"};
    // HTMLBGImage is dropped, and img 4, the fourth once item 3 is skipped, takes I5.
    QTest::newRow("images form with the backgrounds")
        << QString::fromStdString(ImagesFormSite(R"(<img id="0"/><img id="HTMLBGImage"/><img id="4"/>)"))
        << QStringList{"Background Image=0", "I5=4"};
  }
  void listCaptionsFollowTheDocumentsForm() {
    QFETCH(QString, document);
    QFETCH(QStringList, entries);
    Reopen(document.toStdString());
    QCOMPARE(Entries(), entries);
    // After an open, the first entry is selected.
    QCOMPARE(Page()->comboMainImages->currentIndex(), 0);
  }

  void selectingShowsFileAndOpacityWithoutAnEdit() {
    // Turned on so that the timer check at the end proves that selecting alone starts no refresh.
    w_->Project->AutoRefresh = true;
    QCOMPARE(Page()->editMainImage->text(), QStringLiteral("zqcontent/logo.jpg"));
    QCOMPARE(Page()->trackDesignImageAlpha->value(), 80);
    QCOMPARE(Page()->labelDesignImageAlphaValue->text(), QStringLiteral("80%"));
    QVERIFY(ChangeAndDeleteOn(true));

    struct Shown {
      int position;
      QString path;
      int alpha;
      bool changeAndDelete;
    };
    // An empty alpha counts as 0; a file that is gone leaves nothing to change.
    for (const Shown& expected : {Shown{1, QString(), 0, false}, Shown{2, "zqcontent/gone.jpg", 30, false},
                                  Shown{3, "zqcontent/banner.png", 100, true}}) {
      // Position 1 is Badge (id 3, empty alpha, so 0), 2 is id 0 with a missing file (30), and 3
      // is Banner (100).
      Page()->comboMainImages->setCurrentIndex(expected.position);
      QCOMPARE(Page()->editMainImage->text(), expected.path);
      QCOMPARE(Page()->trackDesignImageAlpha->value(), expected.alpha);
      QCOMPARE(Page()->labelDesignImageAlphaValue->text(), QString::number(expected.alpha) + "%");
      QCOMPARE(ChangeAndDeleteOn(true), expected.changeAndDelete);
    }
    // Selecting only reads: nothing is modified, no timer runs and the empty alpha is not written
    // back as "0".
    QVERIFY(!w_->Project->Modified);
    QVERIFY(!w_->Preview->TimerRefresh->isActive());
    QCOMPARE(Img("3", "alpha"), std::string());
  }

  // ---- import, change, clear ----

  void importUsesTheSizeOfTheEntrysPosition() {
    Page()->comboMainImages->setCurrentIndex(1);  // "Badge", id 3
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/badge.jpg"), 1});
    Page()->butMainImagesImport->click();
    QCOMPARE(resizer.requests.size(), 1);
    const trelvo::TResizerRequest& request = resizer.requests[0];
    // The second entry gets the size of "image2".
    QCOMPARE(request.Width, 300);
    QCOMPARE(request.Height, 100);
    QCOMPARE(request.DocPath, Work("index.xml"));
    // The document's resize "full" is sent as mode 3, and the result's mode 1 is stored as
    // "ratio"; the change test below shows the reverse, with "ratio" sent as 1.
    QCOMPARE(request.ResizeMode, 3);
    QVERIFY(request.OfferResizeMode);
    // Empty for an import; a change sends the current file instead.
    QVERIFY(request.ImageFile.empty());

    QCOMPARE(Img("3", "src"), std::string("zqcontent/badge.jpg"));
    QCOMPARE(Img("3", "resize"), std::string("ratio"));
    QCOMPARE(Page()->editMainImage->text(), QStringLiteral("zqcontent/badge.jpg"));
    QVERIFY(ChangeAndDeleteOn(true));
    QVERIFY(w_->Project->Modified);
  }

  void cancelledImportChangesNothing() {
    ResizerAnswer resizer(std::nullopt);
    Page()->butMainImagesImport->click();
    QCOMPARE(resizer.requests.size(), 1);
    QCOMPARE(Img("1", "src"), std::string("zqcontent/logo.jpg"));
    // The resizer was asked once, but a cancelled answer leaves the document and Modified
    // untouched.
    QVERIFY(!w_->Project->Modified);
  }

  void changeOpensTheResizerOnTheFile() {
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/logo-2.jpg"), 2});
    Page()->butMainImagesChange->click();
    QCOMPARE(resizer.requests.size(), 1);
    // The file is given as an absolute path inside the working folder.
    QCOMPARE(resizer.requests[0].ImageFile, Work("zqcontent/logo.jpg"));
    QCOMPARE(resizer.requests[0].Width, 120);
    QCOMPARE(resizer.requests[0].Height, 60);
    QCOMPARE(resizer.requests[0].ResizeMode, 1);
    QCOMPARE(Img("1", "src"), std::string("zqcontent/logo-2.jpg"));
    QCOMPARE(Page()->editMainImage->text(), QStringLiteral("zqcontent/logo-2.jpg"));
    QVERIFY(w_->Project->Modified);
  }

  void changeLeavesMoviesAndPngAlone_data() {
    QTest::addColumn<QString>("src");
    QTest::newRow("png") << "zqcontent/banner.png";
    QTest::newRow("swf") << "zqcontent/about.SWF";
  }
  void changeLeavesMoviesAndPngAlone() {
    QFETCH(QString, src);
    // Gives the upper-case name a file on disk, so the swf row has both buttons enabled.
    WriteText(Work("zqcontent/about.SWF"), "FWS");
    w_->Project->SetAttribute(ImgPath("2"), "src", src.toStdString());
    // Position 3 is Banner, id 2, whose src the row has just set.
    Page()->comboMainImages->setCurrentIndex(3);
    QVERIFY(ChangeAndDeleteOn(true));
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/other.jpg"), 0});
    Page()->butMainImagesChange->click();
    // Neither PNG nor SWF, even with an upper-case extension, is sent to the resizer, and nothing
    // changes.
    QCOMPARE(resizer.requests.size(), 0);
    QCOMPARE(Img("2", "src"), src.toStdString());
    QVERIFY(!w_->Project->Modified);
  }

  void changeOfAFileThatHasGoneIsReported() {
    // Removed after loading, so the Logo entry still has Change enabled; the click then reports
    // the absolute path as information.
    fs::remove(Work("zqcontent/logo.jpg"));
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/other.jpg"), 0});
    Page()->butMainImagesChange->click();
    QCOMPARE(resizer.requests.size(), 0);
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("File %1 does not exist").arg(QString::fromStdString(Work("zqcontent/logo.jpg").string()))});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Information});
    // Cleared so that cleanup's check for unexpected messages passes.
    messages_->messages.clear();
    QVERIFY(!w_->Project->Modified);
  }

  void clearKeepsTheFileAndSetsOpacity50() {
    // Delete empties src, resets the opacity to 50 and leaves the file on disk.
    Page()->butMainImgsDel->click();
    QCOMPARE(Img("1", "src"), std::string());
    QCOMPARE(Img("1", "alpha"), std::string("50"));
    QCOMPARE(Page()->editMainImage->text(), QString());
    QCOMPARE(Page()->trackDesignImageAlpha->value(), 50);
    QVERIFY(!ChangeAndDeleteOn(true));
    QVERIFY(fs::exists(Work("zqcontent/logo.jpg")));
    QVERIFY(w_->Project->Modified);
  }

  // ---- opacity ----

  void opacityRefreshesOnceAfterTheSliderRests() {
    w_->Project->AutoRefresh = true;
    QSignalSpy refreshes(w_->Preview->TimerRefresh, &QTimer::timeout);
    // Two quick moves: the label and the attribute follow each one, while the preview waits.
    Page()->trackDesignImageAlpha->setValue(30);
    Page()->trackDesignImageAlpha->setValue(40);
    QCOMPARE(Page()->labelDesignImageAlphaValue->text(), QStringLiteral("40%"));
    QCOMPARE(Img("1", "alpha"), std::string("40"));
    // Unsaved at once, in the preview a second later.
    QVERIFY(w_->Project->Modified);
    QCOMPARE(refreshes.count(), 0);
    // index.xml on disk changes only when the refresh runs.
    QVERIFY(ReadText(Work("index.xml")).find("alpha=\"40\"") == std::string::npos);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, 3000);
    QVERIFY(ReadText(Work("index.xml")).find("alpha=\"40\"") != std::string::npos);
    // No second timeout within a further 1.3 s, so the timer does not keep firing after its single
    // refresh.
    QTest::qWait(1300);
    QCOMPARE(refreshes.count(), 1);
  }

  void opacityWithoutAutoRefreshStartsNoTimer() {
    // Without AutoRefresh the attribute and Modified still change, but no timer starts.
    Page()->trackDesignImageAlpha->setValue(65);
    QCOMPARE(Img("1", "alpha"), std::string("65"));
    QVERIFY(w_->Project->Modified);
    QVERIFY(!w_->Preview->TimerRefresh->isActive());
  }

  // ---- content images ----

  void contentImageShowsWhatThePageHas_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("changeAndDelete");
    // Rows: Home has no picture, About a movie, News a real picture, and Events a file that is
    // missing; Load stays enabled in every case.
    QTest::newRow("none") << "Home" << "" << "" << false;
    QTest::newRow("movie") << "About" << "zqcontent/about.swf" << "SWF FILE about.swf" << true;
    QTest::newRow("picture") << "News" << "zqcontent/news.jpg" << "picture" << true;
    QTest::newRow("gone") << "Events" << "zqcontent/lost.jpg" << "Image Not Found" << false;
  }
  void contentImageShowsWhatThePageHas() {
    QFETCH(QString, page);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(bool, changeAndDelete);
    Select(page);
    // Selecting a page switches the bottom pages to the Text page.
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), int(TfrmMain::kPageText));
    QCOMPARE(Panel()->editContentImage->text(), path);
    QCOMPARE(Shown(), shown);
    QCOMPARE(ChangeAndDeleteOn(false), changeAndDelete);
    QVERIFY(Panel()->butContentLoadIm->isEnabled());
  }

  void contentImageLoadChangeAndDelete() {
    Select("Home");
    {
      ResizerAnswer resizer(TResizerResult{Work("zqcontent/home.jpg"), 2});
      Panel()->butContentLoadIm->click();
      QCOMPARE(resizer.requests.size(), 1);
      // Size of content image 1 from siteobject, 250 x 180; Home's img has no resize attribute and
      // is sent as mode 0.
      QCOMPARE(resizer.requests[0].Width, 250);
      QCOMPARE(resizer.requests[0].Height, 180);
      QCOMPARE(resizer.requests[0].ResizeMode, 0);
      QVERIFY(resizer.requests[0].OfferResizeMode);
      QVERIFY(resizer.requests[0].ImageFile.empty());
    }
    const std::string item = "/template/maincontent/item[@id='1']/img";
    QCOMPARE(w_->Project->GetAttribute(item, "src"), std::string("zqcontent/home.jpg"));
    // The result's mode 2 is stored as "bestfit", and a change sends "bestfit" back as mode 2.
    QCOMPARE(w_->Project->GetAttribute(item, "resize"), std::string("bestfit"));
    QCOMPARE(Panel()->editContentImage->text(), QStringLiteral("zqcontent/home.jpg"));
    QCOMPARE(Shown(), QStringLiteral("picture"));
    QVERIFY(w_->Project->Modified);

    {
      ResizerAnswer resizer(TResizerResult{Work("zqcontent/home-2.jpg"), 2});
      Panel()->butContentChangeIm->click();
      QCOMPARE(resizer.requests.size(), 1);
      QCOMPARE(resizer.requests[0].ImageFile, Work("zqcontent/home.jpg"));
      QCOMPARE(resizer.requests[0].ResizeMode, 2);
    }
    QCOMPARE(w_->Project->GetAttribute(item, "src"), std::string("zqcontent/home-2.jpg"));
    QCOMPARE(Panel()->editContentImage->text(), QStringLiteral("zqcontent/home-2.jpg"));

    // Delete keeps the file.
    w_->Project->ClearModified();
    // Modified was just cleared, so the check at the end shows that Delete alone marks the
    // project.
    Panel()->butContentDelIm->click();
    QCOMPARE(w_->Project->GetAttribute(item, "src"), std::string());
    QCOMPARE(Panel()->editContentImage->text(), QString());
    QCOMPARE(Shown(), QString());
    QVERIFY(!ChangeAndDeleteOn(false));
    QVERIFY(fs::exists(Work("zqcontent/home-2.jpg")));
    QVERIFY(w_->Project->Modified);
  }

  // Clear Image from the popup also removes the file, unlike the Delete button.
  void clearImageDeletesTheFile() {
    Select("News");
    QCOMPARE(Shown(), QStringLiteral("picture"));
    Panel()->popupContentImage_ClearImage->trigger();
    QCOMPARE(w_->Project->GetAttribute("/template/subcontent/item[@id='1'][@pid='1']/img", "src"), std::string());
    QVERIFY(!fs::exists(Work("zqcontent/news.jpg")));
    QCOMPARE(Panel()->editContentImage->text(), QString());
    QCOMPARE(Shown(), QString());
    QVERIFY(w_->Project->Modified);
  }

  // The Events page shows the logo's file (after the resizer's "Replace
  // it?"): clearing the page's picture leaves the logo its file.
  void clearImageKeepsAFileTheSiteStillShows() {
    // Points Events at the logo's file, so the file has two users when the page's picture is
    // cleared.
    w_->Project->SetAttribute("/template/subcontent/item[@id='2'][@pid='1']/img", "src", "zqcontent/logo.jpg");
    Select("Events");
    Panel()->popupContentImage_ClearImage->trigger();
    QCOMPARE(w_->Project->GetAttribute("/template/subcontent/item[@id='2'][@pid='1']/img", "src"), std::string());
    QVERIFY(fs::exists(Work("zqcontent/logo.jpg")));
    QCOMPARE(w_->Project->GetAttribute("/template/main/img[@id='1']", "src"), std::string("zqcontent/logo.jpg"));
  }

  // A photo named like the logo's file is loaded as the picture of "Home"
  // with the real resizer: the question says that the logo shows that file
  // and that No keeps both. No leaves the logo as it was; Yes replaces the
  // logo's file as well.
  void importOverAFileTheLogoShowsSaysSo_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("pageSrc");
    QTest::addColumn<bool>("logoKept");
    // No saves the photo as logo_1.jpg for the page; Yes overwrites logo.jpg, which both the page
    // and the logo then show.
    QTest::newRow("No keeps both") << int(MsgResult::No) << "zqcontent/logo_1.jpg" << true;
    QTest::newRow("Yes replaces it") << int(MsgResult::Yes) << "zqcontent/logo.jpg" << false;
  }
  void importOverAFileTheLogoShowsSaysSo() {
    QFETCH(int, answer);
    QFETCH(QString, pageSrc);
    QFETCH(bool, logoKept);
    // The old bytes, compared after the import to see whether logo.jpg was overwritten.
    const std::string logoBefore = ReadText(Work("zqcontent/logo.jpg"));
    LoadPagePicture("Home", "logo.jpg", QSize(50, 36), MsgResult(answer));
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("There is a imported file already named [logo.jpg]. \nIt is used as the site "
                                        "image \"Logo\".\nReplace it with the newly selected file?\n\nNo keeps both: "
                                        "the new file is saved as [logo_1.jpg], and the other places keep the present "
                                        "one.")});
    // Cancel is offered too, next to Yes and No.
    QCOMPARE(messages_->messages[0].buttons, MsgButtons::YesNoCancel);
    messages_->messages.clear();
    QCOMPARE(QString::fromStdString(w_->Project->GetAttribute("/template/maincontent/item[@id='1']/img", "src")),
             pageSrc);
    QCOMPARE(Img("1", "src"), std::string("zqcontent/logo.jpg"));
    QCOMPARE(ReadText(Work("zqcontent/logo.jpg")) == logoBefore, logoKept);
    const QImage shown(QString::fromStdString(Work(pageSrc.toStdString()).string()));
    // Imported at its original size, so the page's file is 50 x 36 in either case.
    QCOMPARE(shown.size(), QSize(50, 36));
  }

  // The page's own picture is named, and there is nothing to keep both of.
  void importOverThePagesOwnFileNamesOnlyThePage() {
    // Only the page itself uses news.jpg, so the question has no "No keeps both" part, and Yes
    // overwrites the file at 30 x 20.
    LoadPagePicture("News", "news.jpg", QSize(30, 20), MsgResult::Yes);
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("There is a imported file already named [news.jpg]. \nIt is used as the "
                                        "picture of the page \"News\".\nReplace it with the newly selected file?")});
    messages_->messages.clear();
    QCOMPARE(QImage(QString::fromStdString(Work("zqcontent/news.jpg").string())).size(), QSize(30, 20));
  }

  void contentImageChangeOfAFileThatHasGoneIsReported() {
    Select("News");
    fs::remove(Work("zqcontent/news.jpg"));
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/other.jpg"), 0});
    Panel()->butContentChangeIm->click();
    // As for site images, a missing file is reported and the resizer is not opened.
    QCOMPARE(resizer.requests.size(), 0);
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("File %1 does not exist")
                                                 .arg(QString::fromStdString(Work("zqcontent/news.jpg").string()))});
    messages_->messages.clear();
  }

  // ---- image grids ----

  void imageGridControlsStayInStep_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("View menu") << "menu";
    QTest::newRow("Main Information") << "main";
    QTest::newRow("Design") << "design";
  }
  void imageGridControlsStayInStep() {
    QFETCH(QString, control);
    // Each row uses one of the three controls; the others must follow it.
    auto click = [&] {
      if (control == "menu") {
        QVERIFY(w_->menuMain_View_ShowImageGrids->isEnabled());
        w_->menuMain_View_ShowImageGrids->trigger();
      } else if (control == "main") {
        Page()->chbMainHint->click();
      } else {
        w_->pageDesign->checkboxHint->click();
      }
    };
    auto checked = [&] {
      return QList<bool>{w_->menuMain_View_ShowImageGrids->isChecked(), Page()->chbMainHint->isChecked(),
                         w_->pageDesign->checkboxHint->isChecked()};
    };
    // The document starts with showhint "off", so all three are unchecked.
    QCOMPARE(checked(), (QList<bool>{false, false, false}));
    click();
    // One click writes "on", checks all three controls and marks the project; a second click
    // undoes both.
    QCOMPARE(w_->Project->GetAttribute("/template/showhint", "value"), std::string("on"));
    QCOMPARE(checked(), (QList<bool>{true, true, true}));
    QVERIFY(w_->Project->Modified);
    click();
    QCOMPARE(w_->Project->GetAttribute("/template/showhint", "value"), std::string("off"));
    QCOMPARE(checked(), (QList<bool>{false, false, false}));
  }

  void imageGridsFollowTheDocumentAndANewSiteHasNone() {
    std::string document = kSiteDocument;
    // Replaces the 23 characters of <showhint value="off"/>; the upper-case "ON" is expected to
    // count as on.
    document.replace(document.find("<showhint value=\"off\"/>"), 23, "<showhint value=\"ON\"/>");
    Reopen(document);
    QVERIFY(w_->menuMain_View_ShowImageGrids->isChecked());
    QVERIFY(Page()->chbMainHint->isChecked());
    QVERIFY(w_->pageDesign->checkboxHint->isChecked());
    // What the wizard does for a new site.
    w_->ClearImageGrids();
    QCOMPARE(w_->Project->GetAttribute("/template/showhint", "value"), std::string("off"));
    QVERIFY(!w_->menuMain_View_ShowImageGrids->isChecked());
    QVERIFY(!Page()->chbMainHint->isChecked());
    QVERIFY(!w_->pageDesign->checkboxHint->isChecked());
  }

  // ---- closing and opening ----

  void closeEmptiesThePageQuietly() {
    // Grids are turned on and Modified is cleared, so closing asks nothing and the close itself
    // must clear the grid controls.
    Page()->chbMainHint->click();
    w_->Project->ClearModified();
    w_->spbtnClosePrjClick();
    QCOMPARE(Page()->comboMainImages->count(), 0);
    // After a close, the opacity shows the default of 50 and the list is empty.
    QCOMPARE(Page()->trackDesignImageAlpha->value(), 50);
    QCOMPARE(Page()->labelDesignImageAlphaValue->text(), QStringLiteral("50%"));
    QCOMPARE(Page()->editMainImage->text(), QString());
    QVERIFY(!w_->menuMain_View_ShowImageGrids->isChecked());
    QVERIFY(!Page()->chbMainHint->isChecked());
    QVERIFY(!w_->Project->Modified);
    // Nothing left to act on.
    ResizerAnswer resizer(TResizerResult{Work("zqcontent/x.jpg"), 0});
    Page()->butMainImagesImport->click();
    // With no project, Import does not reach the resizer.
    QCOMPARE(resizer.requests.size(), 0);
  }

  void openedOlderProjectIsUpgraded() {
    // The installed template is new-style and has a newer movie.
    WriteText(folders_.templatesDir / "sample1" / "index.swf", "new movie");
    const fs::path scratch = fs::path(root_->path().toStdString()) / "scratch";
    WriteText(scratch / "index.xml", ImagesFormSite(R"(<img id="1" src="" alpha="100"/><img id="2"/><img id="3"/>)"));
    WriteText(scratch / "index.swf", "old movie");
    const fs::path archive = fs::path(root_->path().toStdString()) / "projects" / "old.zqp";
    fs::create_directories(archive.parent_path());
    QVERIFY(trelvo::PackFolder(scratch, archive));

    // The working folder is emptied and the project reset before the archive is opened, so
    // everything read afterwards came from the archive and the upgrade.
    w_->ClearWorkingFolder();
    w_->ResetProject();
    w_->Project->ProjectFile = archive.string();
    QVERIFY(w_->OpenProject());

    const std::string document = ReadText(Work("index.xml"));
    QVERIFY(document.find("<siteimages>") != std::string::npos);
    QVERIFY(document.find("<images>") == std::string::npos);
    trelvo::TProject saved;
    saved.DocPath = Work("index.xml");
    QVERIFY(saved.Load());
    // Nine items, being the ten old ones less the "Content" slot; old item 4 becomes id 3 and
    // keeps its width of 41.
    QCOMPARE(saved.CountNodes("/template/siteobject/siteimages/item"), 9);
    QCOMPARE(saved.GetAttribute("/template/siteobject/siteimages/item[@id='3']", "width"), std::string("41"));
    // The upgrade also replaces the project's movie with the template's.
    QCOMPARE(ReadText(Work("index.swf")), std::string("new movie"));
    // The list was read from the project as it came.
    QCOMPARE(Entries(), (QStringList{"I1=1", "I2=2", "I4=3"}));
    // Upgrading on open does not count as an unsaved change.
    QVERIFY(!w_->Project->Modified);
  }
};

// A Q_OBJECT class in a .cpp file needs the moc include that follows, which provides the
// meta-object code for the test slots.
TRELVO_APP_TEST_MAIN(TestSiteImages)
#include "tst_siteimages.moc"
