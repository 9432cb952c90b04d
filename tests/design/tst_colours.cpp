// The colour elements, opacity and scrollbar colours on the main window: the
// copy on the "Design" tab and the one on "Main Information", typed into,
// clicked and dragged as a user would, with a site in the working folder.
#include <filesystem>
#include <memory>
#include <string>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/design/colourpanel.h"
#include "app/design/designpage.h"
#include "app/design/maininfopage.h"
#include "app/mainwindow/frmmain.h"
#include "core/design/site_colours.h"
#include "core/document/project.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Builds the site document with the given scrollbar markup placed inside style, after layout. The
// page colour HTMLBG comes first. Background Color (id 2) holds 0xabcdef at alpha 100, so tests
// can tell it apart from Menu Color (0x336699, alpha 70).
std::string Site(const std::string& scrollbar) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main><title><![CDATA[My Site]]></title></main>
  <showhint value="off"/>
  <mainmenu><item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item></mainmenu>
  <maincontent><item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item></maincontent>
  <style>
    <layout>
      <color id="HTMLBG" name="Page Color" value="0x000000" alpha="100"/>
      <color id="1" name="Menu Color" value="0x336699" alpha="70"/>
      <color id="2" name="Background Color" value="0xabcdef" alpha="100"/>
    </layout>
    )" + scrollbar + R"(
  </style>
</template>
)";
}

// Two attributes, scrolltrack then symbol; the scrollbar lists number them 0 and 1 in that order.
const char* const kScrollbar = R"(<scrollbar scrolltrack="0x112233" symbol="0xFFEEDD"/>)";

// Reads the swatch's colour from its icon, rendered at the button's icon size and sampled at pixel
// (2,2). The check therefore compares what is painted, not the field text.
QColor SwatchColour(const QPushButton* swatch) {
  return swatch->icon().pixmap(swatch->iconSize()).toImage().pixelColor(2, 2);
}

// Ctrl+A selects the whole text first, so the typed characters replace it rather than being
// appended. keyClicks sends one key event per character, so any per-keystroke handling runs for
// each.
void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

}  // namespace

class TestColours : public WindowTest {
  Q_OBJECT

 private:

  // Design() and Main() are the two copies of the panel, on the Design tab and on "Main
  // Information".
  TColourPanel* Design() const { return w_->pageDesign->colours; }
  TColourPanel* Main() const { return w_->pageMainInfo->colours; }
  template <typename T>
  T* Control(const QString& name) const {
    // Looks up a control by object name anywhere under the window. A missing name logs a warning
    // and returns null, so a renamed control shows in the log before the test dereferences it.
    T* control = w_->findChild<T*>(name);
    if (!control) qWarning("no control %s", qPrintable(name));
    return control;
  }
  std::string Colour(const char* id, const char* attribute) const {
    // Selects the layout color element by id and returns one of its attributes as stored text; for
    // example, Colour("2", "value") is "0xabcdef" straight after init.
    return w_->Project->GetAttribute(std::string("/template/style/layout/color[@id='") + id + "']", attribute);
  }
  std::string Scroll(const char* attribute) const {
    // Reads an attribute from the scrollbar element at kScrollbarPath.
    return w_->Project->GetAttribute(trelvo::kScrollbarPath, attribute);
  }
  // Lists each item as "text=data", for example "Menu Color=1", so one comparison checks both the
  // shown name and the id kept behind it.
  static QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
      entries.append(list->itemText(i) + QLatin1Char('=') + list->itemData(i).toString());
    return entries;
  }

  // Overwrites the working folder's document and loads it again, for tests that need a different
  // site from the one init writes.
  void Reopen(const std::string& document) {
    WriteSiteDocument(folders_, document);
    QVERIFY(OpenWorkingSite(*w_, folders_));
  }

 private slots:
  // Every test starts from the kScrollbar site with auto-refresh off, so edits change the document
  // in memory but do not write it to disk.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, Site(kScrollbar));
    QVERIFY(OpenWindow());
    QVERIFY(!w_->Project->AutoRefresh);
  }

  void cleanup() {
    // Any message the test did not consume or clear fails it, with the message texts as the
    // failure reason.
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  // ---- lists and showing ----

  void bothListsLeaveOutTheHtmlPageColourAndShowTheBackground() {
    // Both copies must show the same state, with HTMLBG left out and Background Color selected.
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(Entries(copy->comboColorElements), (QStringList{"Menu Color=1", "Background Color=2"}));
      QCOMPARE(copy->comboColorElements->currentText(), QStringLiteral("Background Color"));
      QCOMPARE(copy->editColor->text(), QStringLiteral("#abcdef"));
      QCOMPARE(SwatchColour(copy->pickimage), QColor(0xab, 0xcd, 0xef));
      QCOMPARE(copy->labelAlphaValue->text(), QStringLiteral("100%"));
      // With no names.ini entries, the scrollbar list shows raw attribute names, indexed in
      // document order.
      QCOMPARE(Entries(copy->comboScrollbar), (QStringList{"scrolltrack=0", "symbol=1"}));
      QCOMPARE(copy->editScrollColor->text(), QStringLiteral("#112233"));
    }
    // Only showing the site must not mark the project modified.
    QVERIFY(!w_->Project->Modified);
  }

  void selectingInOneListShowsTheElementInBoth_data() {
    QTest::addColumn<QString>("list");
    // The rows name each copy's element list by object name, so the selection is made in one copy
    // and checked in both.
    QTest::newRow("Design") << "comboDesignColorAlphaElements";
    QTest::newRow("Main Information") << "cbxMainColorAlphaElements";
  }
  void selectingInOneListShowsTheElementInBoth() {
    QFETCH(QString, list);
    // Index 0 is Menu Color, because HTMLBG is not in the list.
    Control<QComboBox>(list)->setCurrentIndex(0);
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(copy->comboColorElements->currentText(), QStringLiteral("Menu Color"));
      QCOMPARE(copy->editColor->text(), QStringLiteral("#336699"));
      // The document's RRGGBB is painted as such.
      QCOMPARE(SwatchColour(copy->pickimage), QColor(0x33, 0x66, 0x99));
      QCOMPARE(copy->trackAlpha->value(), 70);
      QCOMPARE(copy->labelAlphaValue->text(), QStringLiteral("70%"));
    }
    QVERIFY(!w_->Project->Modified);
    // Opening the Design tab selects the background again.
    w_->pagecontrolTop->setCurrentWidget(w_->pageDesign);
    QCOMPARE(Main()->comboColorElements->currentText(), QStringLiteral("Background Color"));
    QCOMPARE(Design()->editColor->text(), QStringLiteral("#abcdef"));
    QCOMPARE(Main()->trackAlpha->value(), 100);
  }

  void firstElementWithoutABackgroundColour() {
    std::string document = Site(kScrollbar);
    // 16 is the length of "Background Color". After the replacement no element has that name, so
    // both copies fall back to the first listed element, Menu Color.
    document.replace(document.find("Background Color"), 16, "Text Color");
    Reopen(document);
    QCOMPARE(Design()->comboColorElements->currentText(), QStringLiteral("Menu Color"));
    QCOMPARE(Main()->editColor->text(), QStringLiteral("#336699"));
  }

  // ---- colour fields ----

  void typedColourIsWrittenAsTyped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("autoRefresh");
    // Only the Design field gets an auto-refresh row.
    QTest::newRow("Design") << "editColor" << false;
    QTest::newRow("Main Information") << "edMainColor" << false;
    QTest::newRow("Design, auto-refresh") << "editColor" << true;
  }
  void typedColourIsWrittenAsTyped() {
    QFETCH(QString, field);
    QFETCH(bool, autoRefresh);
    // Set before typing, so the seventh character's write follows this setting.
    w_->Project->AutoRefresh = autoRefresh;
    // "#ff000" has six characters.
    TypeInto(Control<QLineEdit>(field), QStringLiteral("#ff000"));
    // Six characters are no colour yet.
    QCOMPARE(Colour("2", "value"), std::string("0xabcdef"));
    QCOMPARE(Design()->editColor->text(), QStringLiteral("#ff000"));
    QCOMPARE(Main()->editColor->text(), QStringLiteral("#ff000"));
    QVERIFY(!w_->Project->Modified);
    // The seventh character completes the colour. It is stored in the case it was typed, and only
    // the selected element (id 2) changes.
    QTest::keyClicks(Control<QLineEdit>(field), QStringLiteral("0"));
    QCOMPARE(Colour("2", "value"), std::string("0xff0000"));
    QCOMPARE(Colour("1", "value"), std::string("0x336699"));
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(copy->editColor->text(), QStringLiteral("#ff0000"));
      QCOMPARE(SwatchColour(copy->pickimage), QColor(Qt::red));
    }
    QVERIFY(w_->Project->Modified);
    // With auto-refresh the preview shows it: the document on disk has it.
    const bool onDisk = ReadText(folders_.workDir / "index.xml").find("0xff0000") != std::string::npos;
    QCOMPARE(onDisk, autoRefresh);
  }

  void fieldsTakeSevenCharactersAtMost_data() {
    QTest::addColumn<QString>("field");
    // All four colour fields: the element colour and the scrollbar colour on each tab.
    for (const char* name : {"editColor", "edMainColor", "editDesignScrollColor", "edMainDesignScrollColor"})
      QTest::newRow(name) << name;
  }
  void fieldsTakeSevenCharactersAtMost() {
    QFETCH(QString, field);
    QLineEdit* edit = Control<QLineEdit>(field);
    // Eight characters are typed; the limit drops the last "1", leaving "#00ff00".
    TypeInto(edit, QStringLiteral("#00ff001"));
    QCOMPARE(edit->text(), QStringLiteral("#00ff00"));
  }

  void invalidColourTextShowsAMessageAndChangesNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("colour") << "edMainColor";
    QTest::newRow("scrollbar") << "editDesignScrollColor";
  }
  void invalidColourTextShowsAMessageAndChangesNothing() {
    QFETCH(QString, field);
    // Snapshot of the file before typing, kept to check that later reads work.
    const std::string before = ReadText(folders_.workDir / "index.xml");
    // "zz" is not hexadecimal, so the seven-character entry is complete but invalid; exactly one
    // error message is expected.
    TypeInto(Control<QLineEdit>(field), QStringLiteral("#12zz56"));
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("'#12zz56' is not a valid integer value.")});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    // Clearing the consumed message keeps cleanup's unexpected-message check from failing.
    messages_->messages.clear();
    QCOMPARE(Colour("2", "value"), std::string("0xabcdef"));
    QCOMPARE(Scroll("scrolltrack"), std::string("0x112233"));
    QCOMPARE(SwatchColour(Design()->pickimage), QColor(0xab, 0xcd, 0xef));
    QCOMPARE(SwatchColour(Main()->scrollimage), QColor(0x11, 0x22, 0x33));
    QVERIFY(!w_->Project->Modified);
    // Saving writes memory to disk, so the text checks below show that nothing invalid reached the
    // document.
    w_->Project->Save(false);
    const std::string after = ReadText(folders_.workDir / "index.xml");
    QVERIFY(after.find("0xabcdef") != std::string::npos && after.find("0x112233") != std::string::npos);
    QVERIFY(after.find("12zz56") == std::string::npos);
    QVERIFY(!before.empty());
  }

  // ---- the colour dialog ----

  void dialogColourIsWrittenUpperCase_data() {
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QColor>("preset");
    // The preset column is the colour the dialog opens with: the selected element's value, or
    // scrolltrack's value for the scrollbar swatches.
    QTest::newRow("Design colour") << "pickimage" << "editColor" << QColor(0xab, 0xcd, 0xef);
    QTest::newRow("Main colour") << "imgMainPickimage" << "edMainColor" << QColor(0xab, 0xcd, 0xef);
    QTest::newRow("Design scrollbar") << "scrollimage" << "editDesignScrollColor" << QColor(0x11, 0x22, 0x33);
    QTest::newRow("Main scrollbar") << "imgMainScrollimage" << "edMainDesignScrollColor" << QColor(0x11, 0x22, 0x33);
  }
  void dialogColourIsWrittenUpperCase() {
    QFETCH(QString, swatch);
    QFETCH(QString, field);
    QFETCH(QColor, preset);
    QColor shownFirst;
    // The answer records the colour the dialog starts with, switches it to red and accepts.
    DialogAnswer answer([&](QDialog& dialog) {
      auto& colours = dynamic_cast<QColorDialog&>(dialog);
      shownFirst = colours.currentColor();
      colours.setCurrentColor(Qt::red);
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(Control<QPushButton>(swatch), Qt::LeftButton);
    QCOMPARE(shownFirst, preset);
    // The scrollbar rows are recognised by "Scroll" in the field name.
    const bool scrollbar = field.contains(QLatin1String("Scroll"));
    // A dialog choice is written upper case as 0xFF0000, unlike typed text, which keeps its case.
    QCOMPARE(scrollbar ? Scroll("scrolltrack") : Colour("2", "value"), std::string("0xFF0000"));
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE((scrollbar ? copy->editScrollColor : copy->editColor)->text(), QStringLiteral("#FF0000"));
      QCOMPARE(SwatchColour(scrollbar ? copy->scrollimage : copy->pickimage), QColor(Qt::red));
    }
    QCOMPARE(Control<QLineEdit>(field)->text(), QStringLiteral("#FF0000"));
    QVERIFY(w_->Project->Modified);
  }

  void cancelledDialogChangesNothing() {
    // The colour is changed to red before the rejection, so this checks that a rejected dialog's
    // colour is thrown away.
    DialogAnswer answer([](QDialog& dialog) {
      dynamic_cast<QColorDialog&>(dialog).setCurrentColor(Qt::red);
      return int(QDialog::Rejected);
    });
    // Clicks the swatch on the Main Information copy.
    QTest::mouseClick(Main()->pickimage, Qt::LeftButton);
    QCOMPARE(Colour("2", "value"), std::string("0xabcdef"));
    QCOMPARE(Design()->editColor->text(), QStringLiteral("#abcdef"));
    QVERIFY(!w_->Project->Modified);
  }

  // ---- opacity ----

  void opacityFollowsOnBothTabsAndRefreshesOnce_data() {
    QTest::addColumn<QString>("slider");
    QTest::newRow("Design") << "trackAlpha";
    QTest::newRow("Main Information") << "trbMainAlpha";
  }
  void opacityFollowsOnBothTabsAndRefreshesOnce() {
    QFETCH(QString, slider);
    w_->Project->AutoRefresh = true;
    // Counts timeouts of the preview's refresh timer; with auto-refresh on, each refresh should
    // come from that timer.
    QSignalSpy refreshes(w_->Preview->TimerRefresh, &QTimer::timeout);
    QSlider* track = Control<QSlider>(slider);
    track->setFocus();
    // Each PageDown lowers opacity by 10, so six presses from 100 give 40.
    for (int step = 0; step < 6; ++step) QTest::keyClick(track, Qt::Key_PageDown);
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(copy->trackAlpha->value(), 40);
      QCOMPARE(copy->labelAlphaValue->text(), QStringLiteral("40%"));
    }
    QCOMPARE(Colour("2", "alpha"), std::string("40"));
    // Only the selected element's alpha changes; Menu Color keeps 70.
    QCOMPARE(Colour("1", "alpha"), std::string("70"));
    // Unsaved at once, in the preview a second after the last step.
    QVERIFY(w_->Project->Modified);
    // No refresh has fired straight after the keys.
    QCOMPARE(refreshes.count(), 0);
    // Waits up to 3 seconds for exactly one refresh, after which the file on disk holds alpha 40.
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, 3000);
    QVERIFY(ReadText(folders_.workDir / "index.xml").find("alpha=\"40\"") != std::string::npos);
    // Waiting 1.3 seconds more shows that six steps caused a single refresh, not one per step.
    QTest::qWait(1300);
    QCOMPARE(refreshes.count(), 1);
  }

  void opacityWithoutAutoRefreshMarksModifiedOnly() {
    // One PageDown from 100 gives 90.
    QTest::keyClick(Main()->trackAlpha, Qt::Key_PageDown);
    QCOMPARE(Colour("2", "alpha"), std::string("90"));
    QCOMPARE(Design()->labelAlphaValue->text(), QStringLiteral("90%"));
    QVERIFY(w_->Project->Modified);
    // Without auto-refresh the refresh timer is not started.
    QVERIFY(!w_->Preview->TimerRefresh->isActive());
  }

  // ---- scrollbar ----

  void scrollbarNamesComeFromNamesIni() {
    // names.ini in the application folder maps scrolltrack to a display name. border matches no
    // attribute in the document and adds no entry. symbol has no name, so it shows as the raw
    // attribute name. The lines end in CRLF.
    WriteText(folders_.appDir / "names.ini", "[scrollbars]\r\nscrolltrack=Track Colour\r\nborder=Frame\r\n");
    Reopen(Site(kScrollbar));
    for (TColourPanel* copy : {Design(), Main()}) {
      // Data indices stay 0 and 1 whatever names are shown.
      QCOMPARE(Entries(copy->comboScrollbar), (QStringList{"Track Colour=0", "symbol=1"}));
      QCOMPARE(copy->editScrollColor->text(), QStringLiteral("#112233"));
    }
    // Typing in the Main copy writes scrolltrack, and the Design copy follows.
    TypeInto(Main()->editScrollColor, QStringLiteral("#0000aa"));
    QCOMPARE(Scroll("scrolltrack"), std::string("0x0000aa"));
    QCOMPARE(Design()->editScrollColor->text(), QStringLiteral("#0000aa"));
    QCOMPARE(SwatchColour(Design()->scrollimage), QColor(0, 0, 0xaa));

    // Selecting symbol in Design moves the Main copy too. The colour is shown upper case, as it is
    // stored.
    Design()->comboScrollbar->setCurrentIndex(1);
    QCOMPARE(Main()->comboScrollbar->currentText(), QStringLiteral("symbol"));
    QCOMPARE(Main()->editScrollColor->text(), QStringLiteral("#FFEEDD"));
    QCOMPARE(SwatchColour(Main()->scrollimage), QColor(0xff, 0xee, 0xdd));
    // The write goes to the selected attribute only; scrolltrack keeps the earlier value.
    TypeInto(Design()->editScrollColor, QStringLiteral("#010203"));
    QCOMPARE(Scroll("symbol"), std::string("0x010203"));
    QCOMPARE(Scroll("scrolltrack"), std::string("0x0000aa"));
  }

  void missingScrollbarElementIsCreatedEmpty() {
    // The site has no scrollbar element at all.
    Reopen(Site(""));
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(copy->comboScrollbar->count(), 0);
      QCOMPARE(copy->editScrollColor->text(), QString());
    }
    // Loading creates the scrollbar element with no attributes, so both lists stay empty.
    const pugi::xml_node scrollbar = w_->Project->SelectNode(trelvo::kScrollbarPath);
    QVERIFY(scrollbar);
    QVERIFY(!scrollbar.first_attribute());
    // The created element is appended as the last child of style.
    QCOMPARE(std::string(w_->Project->SelectNode("/template/style").last_child().name()), std::string("scrollbar"));
    // Typing has no part to write to.
    TypeInto(Design()->editScrollColor, QStringLiteral("#123456"));
    // With no attributes there is nothing to select, so typing writes nothing and leaves the
    // project unmodified.
    QVERIFY(!scrollbar.first_attribute());
    QVERIFY(!w_->Project->Modified);
  }

  // ---- closing and languages ----

  void closingEmptiesBothCopies() {
    // The close button unloads the project.
    QTest::mouseClick(w_->tbClose, Qt::LeftButton);
    QVERIFY(!w_->Project->Loaded);
    for (TColourPanel* copy : {Design(), Main()}) {
      QCOMPARE(copy->comboColorElements->count(), 0);
      QCOMPARE(copy->comboScrollbar->count(), 0);
      QCOMPARE(copy->editColor->text(), QString());
      // The opacity label resets to 100% rather than going blank.
      QCOMPARE(copy->labelAlphaValue->text(), QStringLiteral("100%"));
    }
  }

  void colourListsOpenWiderForLongerLanguages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("wide");
    QTest::newRow("French") << "French" << true;
    QTest::newRow("Hungarian") << "Hungarian" << true;
    QTest::newRow("English") << "English" << false;
  }
  void colourListsOpenWiderForLongerLanguages() {
    QFETCH(QString, language);
    QFETCH(bool, wide);
    for (TColourPanel* copy : {Design(), Main()}) {
      // The language is set on each panel before its popup is opened and measured.
      copy->SetLanguage(language.toStdString());
      copy->comboColorElements->showPopup();
      // Waits up to 2 seconds for the popup view to become visible before reading its width.
      QVERIFY(QTest::qWaitFor([&] { return copy->comboColorElements->view()->isVisible(); }, 2000));
      const int width = copy->comboColorElements->view()->width();
      copy->comboColorElements->hidePopup();
      // French and Hungarian need at least kWideColourListWidth. For English the view's minimum
      // width stays 0.
      if (wide)
        QVERIFY2(width >= trelvo::kWideColourListWidth, qPrintable(QString::number(width)));
      else
        QCOMPARE(copy->comboColorElements->view()->minimumWidth(), 0);
    }
  }
};

// The macro supplies main() for this test class.
TRELVO_APP_TEST_MAIN(TestColours)
#include "tst_colours.moc"
