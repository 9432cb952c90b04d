// The site texts of "Main Information" and the "HTML" page on the main window:
// what the user types there reaches the generated index.html, the document's
// "htmldata" and the saved project.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/design/htmlpage.h"
#include "app/design/maininfopage.h"
#include "app/design/sitetextspanel.h"
#include "app/document/textbinding.h"
#include "app/images/imageresizer.h"
#include "app/mainwindow/frmmain.h"
#include "core/document/project.h"
#include "core/projectfiles/archive.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// A site whose template movie is 800 x 600, with page settings of its own.
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main>
    <title><![CDATA[Harbour Lights]]></title>
    <desc id="1"><![CDATA[Fresh fish]]></desc>
    <desc id="2"><![CDATA[Since 1920]]></desc>
    <desc id="3"><![CDATA[(c) Harbour]]></desc>
  </main>
  <showhint value="off"/>
  <mainmenu><item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item></mainmenu>
  <maincontent><item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item></maincontent>
  <siteobject width="800" height="600"><siteimages/></siteobject>
  <htmldata>
        <Width value="760"/>
        <Height value="420"/>
        <BestFit value="1"/>
        <VertInPage value="1"/>
        <Title><![CDATA[]]></Title>
        <Description><![CDATA[Seafood by the sea]]></Description>
        <HTMLText><![CDATA[<b>Open daily</b>]]></HTMLText>
        <HTMLBGColor value="0xFFFFFF"/>
        <HTMLBGImage src=""/>
    </htmldata>
</template>
)";

// Splits only on "\r\n", so the checks below expect index.html to use CRLF line ends; with bare LF
// the whole page would be one element and the fixed indexes from 4 to 12 would not hold.
QStringList Lines(const std::string& text) {
  return QString::fromStdString(text).split(QStringLiteral("\r\n"));
}

}  // namespace

// Each test slot runs on a fresh window opened over the site written from kSiteDocument, because
// QtTest calls init before and cleanup after every slot.
class TestHtmlPage : public WindowTest {
  Q_OBJECT

 private:

  // Shortcuts to the HTML tab page and to the site-texts panel of Main Information on the window
  // w_ that WindowTest holds.
  THtmlPage* Page() const { return w_->tabHTMLMeta; }
  TSiteTextsPanel* Texts() const { return w_->pageMainInfo->siteTexts; }

  // Clicks into a field, replaces its text by typing, as a user would.
  static void Retype(QLineEdit* field, const QString& text) {
    // A failed QVERIFY here returns from Retype only: the calling test is already marked as failed
    // but goes on to its next line.
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(field->hasFocus());
    // Selecting all first makes the typed keys replace the old text, and each key is a separate
    // edit, so handlers that react to every change see each partial value.
    field->selectAll();
    QTest::keyClicks(field, text);
  }

 private slots:
  // Any failed step returns before the window opens, and the test slot is not run.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    QVERIFY(OpenWindow());
  }

  // Runs after every slot, also after one that failed early, so Finish is always reached.
  void cleanup() {
    Finish();
  }

  void pageSettingsReachTheGeneratedPage() {
    w_->pagecontrolTop->setCurrentIndex(TfrmMain::kPageHtml);
    // As loaded: Best Fit, the box off with it, the site title for the empty page title.
    QVERIFY(Page()->radioBestFit->isChecked());
    QVERIFY(!Page()->chbVertInPage->isEnabled());
    QCOMPARE(Page()->memoDescription->toPlainText(), QStringLiteral("Seafood by the sea"));
    // The window's project shows no /template/htmldata node after loading, although kSiteDocument
    // has one; the values reach index.xml only through the refresh further down.
    QCOMPARE(w_->Project->CountNodes("/template/htmldata"), 0);

    Retype(Page()->editTitle, QStringLiteral("Fish & \"Chips\""));
    Retype(Page()->editKeys[0], QStringLiteral("harbour"));
    Retype(Page()->editKeys[2], QStringLiteral("lights"));
    // The edits alone mark the project as modified, with no refresh and no save.
    QVERIFY(w_->Project->Modified);

    // The colour from the dialog.
    {
      // The answer lives only in this block, so it covers just the dialog opened by the click
      // inside; a dialog that is not a QColorDialog is rejected.
      DialogAnswer answer([](QDialog& dialog) {
        auto* colors = qobject_cast<QColorDialog*>(&dialog);
        if (!colors) return int(QDialog::Rejected);
        colors->setCurrentColor(QColor(0x33, 0x66, 0x99));
        return int(QDialog::Accepted);
      });
      QTest::mouseClick(Page()->imgHTMLBGColor, Qt::LeftButton);
    }
    // RGB 0x33, 0x66, 0x99 shows as "#336699" in the field and is stored in index.xml as
    // "0x336699".
    QCOMPARE(Page()->edHTMLBGColor->text(), QStringLiteral("#336699"));

    // The image through the resizer, which offers no movies.
    const fs::path picture = folders_.workDir / "zqcontent" / "sea.jpg";
    // Starts true, so the check after the click fails if the hook is never called.
    bool offeredSwf = true;
    // Takes the resizer's place: it records OfferSwf, writes a real 8 x 8 JPEG at picture and
    // returns it with mode 0; the earlier hook is kept so that it can be put back.
    const ImageResizerHook previous = SetImageResizerHook([&](const trelvo::TResizerRequest& request) {
      offeredSwf = request.OfferSwf;
      fs::create_directories(picture.parent_path());
      QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(picture.string()), "JPG");
      return std::optional<TResizerResult>(TResizerResult{picture, 0});
    });
    QTest::mouseClick(Page()->btnHTMLBGImageLoad, Qt::LeftButton);
    SetImageResizerHook(previous);
    QVERIFY(!offeredSwf);
    // The field holds the path relative to the working folder: workDir/zqcontent/sea.jpg shows as
    // "zqcontent/sea.jpg".
    QCOMPARE(Page()->edHTMLBGImage->text(), QStringLiteral("zqcontent/sea.jpg"));
    QVERIFY(Page()->btnHTMLBGImageDel->isEnabled());

    // Typing a width selects Fixed and keeps the movie's 4:3.
    Retype(Page()->editWidth, QStringLiteral("400"));
    QVERIFY(Page()->radioFix->isChecked());
    QVERIFY(Page()->chbVertInPage->isEnabled());
    // The movie is 800 x 600, so a width of 400 gives 400 * 600 / 800 = 300.
    QCOMPARE(Page()->editHeight->text(), QStringLiteral("300"));
    Retype(Page()->editHeight, QStringLiteral("301"));
    // The other way round: 301 * 800 / 600 = 401.33, and the field shows 401.
    QCOMPARE(Page()->editWidth->text(), QStringLiteral("401"));

    // Refresh writes index.html and index.xml into the working folder; both reads below depend on
    // it.
    QTest::mouseClick(w_->butRefresh, Qt::LeftButton);
    const QStringList page = Lines(ReadText(folders_.workDir / "index.html"));
    // Guards the fixed indexes from 4 to 12 used below.
    QVERIFY(page.size() > 13);
    QCOMPARE(page[4], QStringLiteral("<meta name=\"description\" content=\"Seafood by the sea\">"));
    // The empty second key adds no item, so the first and third keys are joined by a single ", ".
    QCOMPARE(page[5], QStringLiteral("<meta name=\"keywords\" content=\"harbour, lights\">"));
    // Escaped for HTML here, while index.xml keeps the raw text inside CDATA.
    QCOMPARE(page[6], QStringLiteral("<title>Fish &amp; &quot;Chips&quot;</title>"));
    // Fixed size with the document's VertInPage on: a full-size table whose one cell centres the
    // movie both ways.
    QCOMPARE(page[11], QStringLiteral("<body  background=\"zqcontent/sea.jpg\"  bgcolor=\"#336699\"><table width=\"100%\" "
                                      "height=\"100%\"><tr><td width=\"100%\" height=\"100%\" align=\"center\" "
                                      "valign=\"middle\">"));
    QVERIFY2(page[12].contains(QStringLiteral("width=\"401\" height=\"301\" align=\"middle\">")), qPrintable(page[12]));
    QVERIFY(page.contains(QStringLiteral("<b>Open daily</b>")));
    QVERIFY(page.contains(QStringLiteral("</td></tr></table>")));

    const std::string document = ReadText(folders_.workDir / "index.xml");
    // editKeys[2] is stored as KeyWord03, and the colour is stored with a "0x" prefix in place of
    // "#".
    for (const char* expected : {"<Width value=\"401\"/>", "<Height value=\"301\"/>", "<BestFit value=\"0\"/>",
                                 "<Title><![CDATA[Fish & \"Chips\"]]></Title>", "<KeyWord03><![CDATA[lights]]>",
                                 "<HTMLBGColor value=\"0x336699\"/>", "<HTMLBGImage src=\"zqcontent/sea.jpg\"/>"})
      QVERIFY2(document.find(expected) != std::string::npos, expected);

    // Best Fit: the whole area, no table; the typed size stays in htmldata.
    // On the round button, which is where a radio button takes clicks.
    QTest::mouseClick(Page()->radioBestFit, Qt::LeftButton, {}, QPoint(6, Page()->radioBestFit->height() / 2));
    // Going back to Best Fit disables the vertical-centring box again.
    QVERIFY(!Page()->chbVertInPage->isEnabled());
    QTest::mouseClick(w_->butRefresh, Qt::LeftButton);
    const QStringList fitted = Lines(ReadText(folders_.workDir / "index.html"));
    QCOMPARE(fitted[11], QStringLiteral("<body  background=\"zqcontent/sea.jpg\"  bgcolor=\"#336699\">"));
    QVERIFY(fitted[12].contains(QStringLiteral("width=\"100%\" height=\"100%\"")));
    // Best Fit does not clear the typed width from htmldata.
    QVERIFY(ReadText(folders_.workDir / "index.xml").find("<Width value=\"401\"/>") != std::string::npos);
    // messages_ collects every message box, so an empty list means none was shown during the whole
    // run.
    QVERIFY(messages_->messages.isEmpty());
  }

  void typedColourUpdatesAtTheSeventhCharacter() {
    w_->pagecontrolTop->setCurrentIndex(TfrmMain::kPageHtml);
    const QString before = Page()->imgHTMLBGColor->property("color").toString();
    // "#12345" has six characters and leaves the swatch as it was.
    Retype(Page()->edHTMLBGColor, QStringLiteral("#12345"));
    QCOMPARE(Page()->imgHTMLBGColor->property("color").toString(), before);
    // The seventh character completes "#123456", which is applied at once.
    QTest::keyClicks(Page()->edHTMLBGColor, QStringLiteral("6"));
    QCOMPARE(Page()->imgHTMLBGColor->property("color").toString(), QStringLiteral("#123456"));
    QVERIFY(messages_->messages.isEmpty());
    // Seven characters again, so the text is parsed; the bad digit raises a message and the swatch
    // keeps the last valid colour.
    Retype(Page()->edHTMLBGColor, QStringLiteral("#12345G"));
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("'#12345G' is not a valid integer value")});
    QCOMPARE(Page()->imgHTMLBGColor->property("color").toString(), QStringLiteral("#123456"));
  }

  void siteTextTypedIsSavedWithoutLeavingTheField() {
    QCOMPARE(Texts()->editCompany->text(), QStringLiteral("Harbour Lights"));
    QCOMPARE(Texts()->editFooter->text(), QStringLiteral("(c) Harbour"));
    QVERIFY(!w_->Project->Modified);

    w_->pagecontrolBottom->setCurrentIndex(TfrmMain::kPageText);
    // The menu action switches the bottom pages from Text to Main Information and focuses
    // Description 1; focus arrives through the event loop, hence QTRY.
    w_->menuMain_Edit_Description1->trigger();
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), TfrmMain::kPageMainInfo);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Texts()->editDescr1));
    // The reduced tag tool bar acts on the field.
    QTRY_VERIFY(w_->sbBold->isVisibleTo(w_.get()));
    QTRY_VERIFY(!w_->sbBR->isVisibleTo(w_.get()));
    Texts()->editDescr1->selectAll();
    QTest::keyClicks(Texts()->editDescr1, QStringLiteral("Oysters"));
    // Bold wraps the selected text, so selecting all gives "<b>Oysters</b>".
    Texts()->editDescr1->selectAll();
    QTest::mouseClick(w_->sbBold, Qt::LeftButton);
    QCOMPARE(Texts()->editDescr1->text(), QStringLiteral("<b>Oysters</b>"));
    QVERIFY(w_->Project->Modified);

    // Saved as a new project while the field still has the focus.
    const fs::path file = fs::path(root_->path().toStdString()) / "harbour.zqp";
    // Gives the file dialog the path of the new project file.
    FileDialogAnswer dialog(QString::fromStdString(file.string()));
    w_->menuMain_File_Save->trigger();
    QVERIFY(fs::is_regular_file(file));
    // Saving clears Modified even though the field never lost focus.
    QVERIFY(!w_->Project->Modified);
    const fs::path unpacked = fs::path(root_->path().toStdString()) / "unpacked";
    // The saved project is an archive, and its index.xml is read after unpacking.
    QVERIFY(trelvo::UnpackArchive(file, unpacked, {}) == trelvo::UnpackResult::Ok);
    const std::string document = ReadText(unpacked / "index.xml");
    QVERIFY2(document.find("<desc id=\"1\"><![CDATA[<b>Oysters</b>]]></desc>") != std::string::npos,
             document.c_str());
    // Description 2 keeps its loaded text, so only the edited field was written.
    QVERIFY(document.find("<desc id=\"2\"><![CDATA[Since 1920]]></desc>") != std::string::npos);
  }
};

// A Q_OBJECT class in a .cpp file needs the moc include that follows, which provides the
// meta-object code through which QtTest finds the slots.
TRELVO_APP_TEST_MAIN(TestHtmlPage)
#include "tst_htmlpage.moc"
