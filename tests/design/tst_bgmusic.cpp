// The group "Background Music" of the "Main Information" page on the main
// window with a site in the working folder: the list of the music library,
// the project's piece, import, "No Music", browsing the library, the volume
// and the two boxes, and closing.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/design/bgmusicpanel.h"
#include "app/design/maininfopage.h"
#include "app/mainwindow/frmmain.h"
#include "core/document/project.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// siteimages: the template is a new-style one (the original document, written
// alike, has site images).
std::string Site(const std::string& main, bool siteImages = true) {
  // main is placed inside main after the image. siteImages chooses between a siteimages and an
  // images block in siteobject, which decides whether the intro boxes are enabled.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main>
    <title><![CDATA[My Site]]></title>
    <img id="1" src="" alpha="80" resize="ratio"/>
    )" + main + R"(
  </main>
  <showhint value="off"/>
  <mainmenu><item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item></mainmenu>
  <maincontent><item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item></maincontent>
  <siteobject width="800" height="600">)" +
         std::string(siteImages ? R"(<siteimages><item id="1" width="120" height="60"><![CDATA[Logo]]></item></siteimages>)"
                                : R"(<images><item id="1" width="120" height="60">Logo</item></images>)") +
         R"(</siteobject>
</template>
)";
}

// A piece already copied into zqcontent, with volume 60 and startup on.
const char* const kOldPiece = R"(<bgm src="zqcontent/old.mp3" volume="60" startup="on" playing="" loop=""/>)";

}  // namespace

// Each test starts from init: a library with a.mp3, b.swf and c.mp3, each holding its own name as
// text, a working piece old.mp3, a message recorder answering Yes, and the site opened with
// kOldPiece.
class TestBGMusic : public WindowTest {
  Q_OBJECT

 private:
  // Folders that the panel asked to open, recorded in place of opening them.
  QStringList opened_;

  TBGMusicPanel* Panel() const { return w_->pageMainInfo->panelBGMusic; }
  QComboBox* List() const { return w_->findChild<QComboBox*>(QStringLiteral("cbxBGMusic")); }
  fs::path Work(const std::string& relative) const { return folders_.workDir / relative; }
  fs::path Library(const std::string& name) const { return folders_.bgMusicDir / name; }
  // An attribute of the project's bgm element, read from the document in memory.
  std::string Bgm(const char* attribute) const { return w_->Project->GetAttribute("/template/main/bgm", attribute); }
  // The in-memory document as text, for checks that an action left it unchanged.
  std::string Document() const {
    std::ostringstream text;
    w_->Project->Doc.save(text);
    return text.str();
  }

  QStringList Entries() const {
    QStringList entries;
    for (int i = 0; i < List()->count(); ++i) entries.append(List()->itemText(i));
    return entries;
  }
  // Chooses the entry with the text, as the user does in the drop-down list.
  void Choose(const QString& text) {
    // On failure, QVERIFY2 returns from Choose only; the calling test still fails.
    const int index = List()->findText(text, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(text));
    List()->setCurrentIndex(index);
  }

  // A click on the box's square (the middle of a wide box misses its text).
  static void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

  void Open(const std::string& document) {
    // The document is written to the working folder first; opening reads it from there.
    WriteSiteDocument(folders_, document);
    QVERIFY(OpenWorkingSite(*w_, folders_));
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    for (const char* name : {"a.mp3", "b.swf", "c.mp3"}) WriteText(Library(name), name);
    WriteText(Work("zqcontent/old.mp3"), "old piece");

    messages_ = std::make_unique<MessageRecorder>(MsgResult::Yes);
    w_ = NewMainWindow(folders_);
    opened_.clear();
    // Set before the window shows, so no test opens a real folder.
    Panel()->OpenFolder = [this](const fs::path& folder) { opened_.append(QString::fromStdString(folder.string())); };
    QVERIFY(ShowMainWindow(*w_));
    Open(Site(kOldPiece));
  }

  void cleanup() {
    // Any message box left unexplained by the test fails it.
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void listShowsMp3sThenSwfsThenTheCommands() {
    // Pieces are sorted, mp3 before swf, followed by the three command entries.
    QCOMPARE(Entries(), (QStringList{"a.mp3", "c.mp3", "old.mp3", "b.swf", "No Music", "<..Import music..>",
                                     "<..Browse music folder..>"}));
    // The project's piece has joined the library and is selected.
    QCOMPARE(List()->currentText(), QStringLiteral("old.mp3"));
    // Opening copied the project's piece into the library without marking the project modified.
    QCOMPARE(ReadText(Library("old.mp3")), std::string("old piece"));
    QVERIFY(!w_->Project->Modified);
  }

  void aPieceWhoseFileIsGoneShowsNoMusic() {
    // The piece is removed from both folders, so opening finds no file for it.
    fs::remove(Work("zqcontent/old.mp3"));
    fs::remove(Library("old.mp3"));
    Open(Site(kOldPiece));
    QCOMPARE(List()->currentText(), QStringLiteral("No Music"));
    QCOMPARE(Bgm("src"), std::string());
    QVERIFY(!Entries().contains(QStringLiteral("old.mp3")));
  }

  void choosingAnotherPieceReplacesTheProjectsCopy() {
    // Choosing a piece copies it into zqcontent and points src at the copy.
    Choose(QStringLiteral("c.mp3"));
    QCOMPARE(Bgm("src"), std::string("zqcontent/c.mp3"));
    QCOMPARE(ReadText(Work("zqcontent/c.mp3")), std::string("c.mp3"));
    // The previous copy is deleted from the project but stays in the library.
    QVERIFY(!fs::exists(Work("zqcontent/old.mp3")));
    QVERIFY(fs::exists(Library("old.mp3")));
    QVERIFY(w_->Project->Modified);

    Choose(QStringLiteral("b.swf"));
    QCOMPARE(Bgm("src"), std::string("zqcontent/b.swf"));
    QVERIFY(!fs::exists(Work("zqcontent/c.mp3")));

    // "No Music" deletes the copy and empties src.
    Choose(QStringLiteral("No Music"));
    QCOMPARE(Bgm("src"), std::string());
    QVERIFY(!fs::exists(Work("zqcontent/b.swf")));
    QCOMPARE(List()->currentText(), QStringLiteral("No Music"));
  }

  void commandsAreKnownByTheirPlaceNotTheirText() {
    // Captions 17 to 19 give the three command entries their texts; 19 is set to a piece's name to
    // show the last entry still browses.
    w_->Texts.SetCaption(17, "Keine Musik");
    w_->Texts.SetCaption(18, "<..Musik importieren..>");
    w_->Texts.SetCaption(19, "a.mp3");
    Panel()->FillMusicList();
    QCOMPARE(Entries().mid(4), (QStringList{"Keine Musik", "<..Musik importieren..>", "a.mp3"}));
    QCOMPARE(List()->currentText(), QStringLiteral("Keine Musik"));
    Choose(QStringLiteral("old.mp3"));
    // The last entry browses, whatever its text.
    List()->setCurrentIndex(List()->count() - 1);
    QCOMPARE(opened_.size(), 1);
    QCOMPARE(List()->currentText(), QStringLiteral("old.mp3"));
    Choose(QStringLiteral("Keine Musik"));
    QCOMPARE(Bgm("src"), std::string());
    QVERIFY(!fs::exists(Work("zqcontent/old.mp3")));
  }

  void browsingShowsTheLibraryAndChangesNothing() {
    const std::string before = Document();
    Choose(QStringLiteral("<..Browse music folder..>"));
    // The library folder is the one opened.
    QCOMPARE(opened_, QStringList{QString::fromStdString(folders_.bgMusicDir.string())});
    QCOMPARE(List()->currentText(), QStringLiteral("old.mp3"));
    QCOMPARE(Document(), before);
    QVERIFY(!w_->Project->Modified);
    QVERIFY(fs::exists(Work("zqcontent/old.mp3")));
  }

  void importingAddsThePieceToLibraryAndProject() {
    // The chosen file lies outside the library and the working folder.
    const fs::path chosen = fs::path(root_->path().toStdString()) / "downloads" / "new song.mp3";
    WriteText(chosen, "imported");
    FileDialogAnswer answer(QString::fromStdString(chosen.string()));
    Choose(QStringLiteral("<..Import music..>"));
    QCOMPARE(answer.asked.size(), 1);
    QCOMPARE(answer.asked[0].filters,
             (QStringList{"MP3 Files (*.mp3)", "SWF Files (*.swf)", "All Files (*)"}));
    QCOMPARE(ReadText(Library("new song.mp3")), std::string("imported"));
    QCOMPARE(List()->currentText(), QStringLiteral("new song.mp3"));
    // The imported entry goes just before the three commands rather than among the sorted pieces:
    // with 8 entries it is at index 4, after b.swf.
    QCOMPARE(List()->currentIndex(), List()->count() - 4);
    QCOMPARE(Bgm("src"), std::string("zqcontent/new song.mp3"));
    QCOMPARE(ReadText(Work("zqcontent/new song.mp3")), std::string("imported"));
    QVERIFY(!fs::exists(Work("zqcontent/old.mp3")));
    QVERIFY(w_->Project->Modified);
  }

  void cancelledOrFailedImportChangesNothing_data() {
    QTest::addColumn<QString>("answer");
    // An empty answer is a cancelled dialog, and a path to no file is a failed copy.
    QTest::newRow("cancelled") << QString();
    QTest::newRow("file gone") << QStringLiteral("/nonexistent/piece.mp3");
  }
  void cancelledOrFailedImportChangesNothing() {
    QFETCH(QString, answer);
    const std::string before = Document();
    const QStringList entries = Entries();
    FileDialogAnswer dialog(answer);
    Choose(QStringLiteral("<..Import music..>"));
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(List()->currentText(), QStringLiteral("old.mp3"));
    QCOMPARE(Entries(), entries);
    QCOMPARE(Document(), before);
    QVERIFY(!w_->Project->Modified);
    QVERIFY(fs::exists(Work("zqcontent/old.mp3")));
  }

  void controlsShowTheDocumentWithoutAnEdit() {
    // An intro element with skip="1" follows the bgm element in main.
    Open(Site(std::string(kOldPiece) + R"(<intro skip="1"/>)"));
    QCOMPARE(Panel()->trackDesignBGMVolume->value(), 60);
    QCOMPARE(Panel()->labelDesignBGMVolumeCValue->text(), QStringLiteral("60"));
    QVERIFY(Panel()->cbBGMStartup->isChecked());
    QVERIFY(Panel()->cbSkipIntro->isChecked());
    QVERIFY(!w_->Project->Modified);
    // Loading the controls neither marks the project nor starts the preview refresh.
    QVERIFY(!w_->Preview->TimerRefresh->isActive());

    // The next project has no intro setting: its intro plays, and the box
    // does not keep the tick of the project before.
    Open(Site(kOldPiece));
    QVERIFY(!Panel()->cbSkipIntro->isChecked());
    QVERIFY(!w_->Project->Modified);
  }

  void volumeAndBoxesAreWritten() {
    // With AutoRefresh on, an edit also starts the preview's refresh timer.
    w_->Project->AutoRefresh = true;
    QSlider* slider = Panel()->trackDesignBGMVolume;
    slider->setFocus();
    // One page step moves the volume from 60 to 70 and writes it at once.
    QTest::keyClick(slider, Qt::Key_PageUp);
    QCOMPARE(Bgm("volume"), std::string("70"));
    QCOMPARE(Panel()->labelDesignBGMVolumeCValue->text(), QStringLiteral("70"));
    QVERIFY(w_->Project->Modified);
    QVERIFY(w_->Preview->TimerRefresh->isActive());

    Click(Panel()->cbBGMStartup);
    QCOMPARE(Bgm("startup"), std::string("off"));
    Click(Panel()->cbBGMStartup);
    QCOMPARE(Bgm("startup"), std::string("on"));

    // The intro element comes with the first click.
    QCOMPARE(w_->Project->CountNodes("/template/main/intro"), 0);
    Click(Panel()->cbSkipIntro);
    QCOMPARE(w_->Project->GetAttribute("/template/main/intro", "skip"), std::string("1"));
    Click(Panel()->cbSkipIntro);
    QCOMPARE(w_->Project->GetAttribute("/template/main/intro", "skip"), std::string("0"));
    // The new intro element is appended as the last child of main.
    QCOMPARE(std::string(w_->Project->SelectNode("/template/main").last_child().name()), std::string("intro"));
  }

  void introBoxesAreOnOnlyForTemplatesWithSiteImages_data() {
    QTest::addColumn<bool>("siteImages");
    QTest::newRow("new-style template") << true;
    QTest::newRow("older template") << false;
  }
  void introBoxesAreOnOnlyForTemplatesWithSiteImages() {
    QFETCH(bool, siteImages);
    Open(Site(kOldPiece, siteImages));
    for (QCheckBox* box : {Panel()->cbBGMStartup, Panel()->cbSkipIntro}) {
      QVERIFY(box->isVisible());
      // Both boxes are always shown but enabled only when the template has site images.
      QCOMPARE(box->isEnabled(), siteImages);
    }
  }

  void closingResetsTheControls() {
    QSlider* slider = Panel()->trackDesignBGMVolume;
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    Click(Panel()->cbSkipIntro);
    // Closing with an unsaved change asks a question, which the recorder answers Yes.
    w_->spbtnClosePrjClick();
    messages_->messages.clear();  // the question about the unsaved change
    // The controls return to volume 50, "No Music" and unticked boxes.
    QCOMPARE(slider->value(), 50);
    QCOMPARE(Panel()->labelDesignBGMVolumeCValue->text(), QStringLiteral("50"));
    QCOMPARE(List()->currentText(), QStringLiteral("No Music"));
    QVERIFY(!Panel()->cbBGMStartup->isChecked());
    QVERIFY(!Panel()->cbSkipIntro->isChecked());
  }
};

// Builds the test's main function for the TestBGMusic class.
TRELVO_APP_TEST_MAIN(TestBGMusic)
#include "tst_bgmusic.moc"
