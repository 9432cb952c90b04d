// "Font Settings" on the main window with a site in the working folder: the
// dialog changes the document only on OK, the default set for new projects,
// and the style files saved, loaded and deleted from the dialog.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/design/frmprofonts.h"
#include "app/design/frmstylesaveas.h"
#include "app/document/frmfontsize.h"
#include "app/design/maininfopage.h"
#include "app/mainwindow/frmmain.h"
#include "core/design/fonts.h"
#include "core/document/project.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;
using trelvo::TFontSettings;
using trelvo::TMyFont;

namespace {

// A site whose template has no sub title element; the footer is centred.
std::string SiteDocument(const std::string& face) {
  // The same face attribute goes into every font CDATA, so one face runs through all elements.
  const std::string f = "face=\"" + face + "\"";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<template id="sample1" version="2">
    <main><title><![CDATA[My Site]]></title></main>
    <showhint value="off"/>
    <mainmenu><item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item></mainmenu>
    <maincontent><item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item></maincontent>
    <style>
        <layout>
            <color id="1" name="Background Color" value="0x0E2238" alpha="100"/>
            <color id="3" name="Menu Bar Color" value="0x14304F" alpha="100"/>
        </layout>
        <font>
            <title><![CDATA[<b><p align="left"><font size="28" color="#FFFFFF" )" + f + R"(>]]></title>
            <desc id="1"><![CDATA[<i><p align="left"><font size="14" color="#F6D58E" )" + f + R"(>]]></desc>
            <desc id="2"><![CDATA[<p align="left"><font size="11" color="#C9D6E3" )" + f + R"(>]]></desc>
            <desc id="3"><![CDATA[<p align="center"><font size="11" color="#C9D6E3" )" + f + R"(>]]></desc>
            <mainmenu state="normal"><![CDATA[<b><p align="center"><font size="14" color="#E8EEF5" )" + f + R"(>]]></mainmenu>
            <mainmenu state="active"><![CDATA[<b><p align="center"><font size="14" color="#0E2238" )" + f + R"(>]]></mainmenu>
            <submenu state="normal"><![CDATA[<p align="left"><font size="13" color="#DCE5EE" )" + f + R"(>]]></submenu>
            <submenu state="active"><![CDATA[<b><p align="left"><font size="13" color="#FFFFFF" )" + f + R"(>]]></submenu>
            <content id="1"><![CDATA[<p align="left"><font size="12" color="#24313F" )" + f + R"(>]]></content>
        </font>
    </style>
</template>
)";
}

// Index into Fonts for the footer, which is written as desc id 3: centred, size 11, #C9D6E3.
constexpr int kFooter = 9;  // slot
constexpr int kFooterGroup = kFooter - TFontSettings::kFirstGroupSlot;
// Index into Align for the footer; the footer's align button reports the same value as its
// alignIndex property.
constexpr int kFooterAlign = 9;

// The text of the first CDATA section after `element` in the document text.
std::string CDataOf(const std::string& document, const std::string& element) {
  // Returns empty when the element does not occur.
  const std::size_t at = document.find(element);
  if (at == std::string::npos) return {};
  // 9 is the length of "<![CDATA[", so start points at the first character of the section text;
  // the result runs up to the next "]]>".
  const std::size_t start = document.find("<![CDATA[", at) + 9;
  return document.substr(start, document.find("]]>", start) - start);
}

}  // namespace

class TestFonts : public WindowTest {
  Q_OBJECT

 private:
  TMyFont chosen_;  // what the font dialog answered last

  std::string Document() const { return ReadText(folders_.workDir / "index.xml"); }

  // Answers the font dialog with a bold face of size 14 in red.
  int AnswerFontDialog(TFontColorDialog& dialog) {
    // DejaVu Sans is requested, but the dialog may take a different face, so chosen_ is read back
    // from SelectedFont.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setBold(true);
    dialog.SetSelectedFont(font);
    dialog.SetSelectedColor(QColor(255, 0, 0));
    const QFont taken = dialog.SelectedFont();
    // The colour is stored with red in the low byte: (255,0,0) becomes 0x0000FF, just as #C9D6E3
    // becomes 0xE3D6C9 in ProjectFonts.
    chosen_ = {taken.family().toStdString(), taken.pointSize(), 0x0000FF, taken.bold(), taken.italic()};
    // Presses OK and hands the dialog's result back to DialogAnswer.
    dialog.butOK->click();
    return dialog.result();
  }

  // Runs "Font Settings" from the tool bar; `work` plays the user in the
  // dialog and presses its buttons.
  void RunFontSettings(const std::function<void(TfrmProFonts&)>& work) {
    // shown confirms that the font settings dialog was reached at all.
    bool shown = false;
    DialogAnswer answer([&](QDialog& dialog) {
      // One answer serves both the font settings dialog and the font dialog opened from inside it;
      // any other dialog keeps its own result.
      if (auto* fonts = qobject_cast<TfrmProFonts*>(&dialog)) {
        shown = true;
        work(*fonts);
      } else if (auto* font = qobject_cast<TFontColorDialog*>(&dialog)) {
        return AnswerFontDialog(*font);
      }
      return dialog.result();
    });
    // The tool button must be enabled while a site is loaded, or the click would do nothing.
    QVERIFY(w_->tbFontStyle->isEnabled());
    w_->tbFontStyle->click();
    QVERIFY(shown);
  }

  // Chooses the footer's new font and right alignment in the dialog.
  static void ChangeFooter(TfrmProFonts& dialog) {
    // This click opens the font dialog, which AnswerFontDialog answers, so the footer takes
    // chosen_.
    dialog.findChild<QPushButton*>(QStringLiteral("butChangeFont_footer"))->click();
    auto* align = dialog.findChild<QPushButton*>(QStringLiteral("butAlign_footer"));
    QCOMPARE(align->text(), QStringLiteral("Center"));
    // The footer's alignment starts as Center. Its menu has three entries, and the third, Right,
    // stores 2 in Align[kFooterAlign] on OK.
    QCOMPARE(align->property("alignIndex").toInt(), kFooterAlign);
    QMenu* menu = align->menu();
    QCOMPARE(menu->actions().size(), 3);
    menu->actions().at(2)->trigger();
    QCOMPARE(align->text(), QStringLiteral("Right"));
  }

  static void SaveStyleAs(TfrmProFonts& dialog, const QString& name) {
    // Selects the name field's text, types the name over it and presses Save; any other dialog is
    // rejected.
    DialogAnswer answer([&](QDialog& asked) {
      auto* saveAs = qobject_cast<TfrmStyleSaveAs*>(&asked);
      if (!saveAs) return int(QDialog::Rejected);
      saveAs->editStyleName->selectAll();
      QTest::keyClicks(saveAs->editStyleName, name);
      saveAs->butSave->click();
      return asked.result();
    });
    dialog.butSaveStyle->click();
  }

  static QString FontLabel(TfrmProFonts& dialog, const char* slot) {
    // Reads the label named "lblFont_" plus the slot, such as "Georgia, 11 pts".
    return dialog.findChild<QLabel*>(QStringLiteral("lblFont_") + QLatin1String(slot))->text();
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, SiteDocument("Georgia"));
    QVERIFY(OpenWindow());
    // Saving once and clearing the modified flag leaves the file in the program's own layout, so
    // later comparisons see only what a test changes.
    w_->Project->Save(false);  // the document as the program writes it
    w_->Project->ClearModified();
  }

  void cleanup() {
    Finish();
  }

  // The tool button, the Edit menu entry and the button on "Main Information"
  // all open the dialog.
  void everyEntryOpensTheDialog() {
    auto* page = w_->findChild<TMainInfoPage*>(QStringLiteral("pageMainInfo"));
    QVERIFY(page);
    // The three ways in are the tool button, the Edit menu entry and the button on "Main
    // Information".
    const std::function<void()> entries[] = {
        [&] { w_->tbFontStyle->click(); },
        [&] { w_->menuMain_Edit_FontSettings->trigger(); },
        [&] { QTest::mouseClick(page->butFontSettings, Qt::LeftButton); },
    };
    for (const auto& open : entries) {
      // Counted per entry point: each must open the dialog exactly once.
      int shown = 0;
      DialogAnswer answer([&](QDialog& dialog) {
        if (auto* fonts = qobject_cast<TfrmProFonts*>(&dialog)) {
          ++shown;
          // Cancel through every entry point leaves the project unmodified.
          fonts->butCancel->click();
        }
        return dialog.result();
      });
      open();
      QCOMPARE(shown, 1);
    }
    QVERIFY(!w_->Project->Modified);
  }

  void theDocumentChangesOnlyOnOk_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }

  void theDocumentChangesOnlyOnOk() {
    QFETCH(bool, ok);
    // The document as the program writes it (the page settings in its own
    // layout), so that only the dialog's doing can make a difference.
    w_->Project->Save(false);
    const std::string before = Document();
    const TFontSettings fontsBefore = w_->Project->ProjectFonts;
    // The footer reads Georgia 11 with #C9D6E3 stored byte-reversed as 0xE3D6C9.
    QCOMPARE(fontsBefore.Fonts[kFooter], (TMyFont{"Georgia", 11, 0xE3D6C9, false, false}));
    QCOMPARE(fontsBefore.Fonts[15], TMyFont());  // the template has no sub title

    RunFontSettings([&](TfrmProFonts& dialog) {
      QCOMPARE(FontLabel(dialog, "footer"), QStringLiteral("Georgia, 11 pts"));
      // A slot with no element in the template is shown as "Default Font".
      QCOMPARE(FontLabel(dialog, "subtitle"), QStringLiteral("Default Font"));
      ChangeFooter(dialog);
      (ok ? dialog.butOK : dialog.butCancel)->click();
    });

    // On Cancel, ProjectFonts stays equal and the saved file is byte for byte the same as before.
    if (!ok) {
      QCOMPARE(w_->Project->ProjectFonts, fontsBefore);
      QVERIFY(!w_->Project->Modified);
      w_->Project->Save(false);
      QCOMPARE(Document(), before);
      return;
    }
    QVERIFY(w_->Project->Modified);
    const TFontSettings& fonts = w_->Project->ProjectFonts;
    QCOMPARE(fonts.Fonts[kFooter], chosen_);
    // 2 comes from the third entry of the alignment menu, Right.
    QCOMPARE(fonts.Align[kFooterAlign], 2);
    // A group shown as "Default Font" takes its preview's Arial 12 on OK.
    QCOMPARE(fonts.Fonts[15], (TMyFont{"Arial", 12, 0, false, false}));
    // Slot 6, the title, is untouched.
    QCOMPARE(fonts.Fonts[6], fontsBefore.Fonts[6]);
    w_->Project->Save(false);
    const std::string after = Document();
    // The footer's CDATA is rebuilt from chosen_: bold, aligned right, size 14, with the colour
    // written as #FF0000.
    QCOMPARE(CDataOf(after, "<desc id=\"3\">"),
             "<b><p align=\"right\"><font size=\"14\" color=\"#FF0000\" face=\"" + chosen_.Face + "\">");
    QCOMPARE(CDataOf(after, "<title>"), CDataOf(before, "<title>"));
    // Slot 15 gets a value, but no subtitle element is written.
    QVERIFY(after.find("subtitle") == std::string::npos);
  }

  // Georgia is not installed on the test machines: the chooser shows a
  // stand-in, which OK without a change must not store.
  void okInTheFontDialogWithoutAChangeKeepsTheStyle() {
    // Precondition: Georgia is not installed, so the chooser cannot show the stored face as it is.
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Georgia")));
    w_->Project->Save(false);
    const std::string before = Document();
    const TFontSettings fontsBefore = w_->Project->ProjectFonts;
    int asked = 0;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* fonts = qobject_cast<TfrmProFonts*>(&dialog)) {
        // Opens the font dialog for the title and accepts it unchanged.
        fonts->findChild<QPushButton*>(QStringLiteral("butChangeFont_title"))->click();
        fonts->butOK->click();
      } else if (auto* font = qobject_cast<TFontColorDialog*>(&dialog)) {
        ++asked;
        font->butOK->click();
      }
      return dialog.result();
    });
    w_->tbFontStyle->click();
    QCOMPARE(asked, 1);
    // The title keeps Georgia 28, white and bold, rather than the face the chooser showed.
    QCOMPARE(w_->Project->ProjectFonts.Fonts[6], fontsBefore.Fonts[6]);
    QCOMPARE(w_->Project->ProjectFonts.Fonts[6], (TMyFont{"Georgia", 28, 0xFFFFFF, true, false}));
    w_->Project->Save(false);
    QCOMPARE(CDataOf(Document(), "<title>"), CDataOf(before, "<title>"));
  }

  // The pale menu style is drawn on the menu bar's colour, a style without a
  // part of its own on the background; a large sample is not cut.
  void samplesAreDrawnWhereTheSiteShowsThemAndLargeEnough() {
    RunFontSettings([&](TfrmProFonts& dialog) {
      auto* menu = dialog.findChild<QLabel*>(QStringLiteral("lblPreview_mainnormal"));
      // autoFillBackground is needed for the palette's Window colour to be painted.
      QVERIFY(menu->autoFillBackground());
      // The menu sample is drawn on Menu Bar Color (id 3), in the text colour of mainmenu normal
      // (#E8EEF5).
      QCOMPARE(menu->palette().color(QPalette::Window), QColor(0x14, 0x30, 0x4F));
      QCOMPARE(menu->palette().color(QPalette::WindowText), QColor(0xE8, 0xEE, 0xF5));
      auto* footer = dialog.findChild<QLabel*>(QStringLiteral("lblPreview_footer"));
      // The footer has no part of its own, so it is drawn on Background Color (id 1).
      QCOMPARE(footer->palette().color(QPalette::Window), QColor(0x0E, 0x22, 0x38));
      auto* title = dialog.findChild<QLabel*>(QStringLiteral("lblPreview_title"));
      QCOMPARE(title->font().pointSize(), 28);
      // The title label is at least as tall as its 28-point font, so the sample is not clipped.
      QVERIFY(title->minimumHeight() >= QFontMetrics(title->font()).height());
      dialog.butCancel->click();
    });
  }

  void applyToNewProjectsAcrossANewSite_data() {
    QTest::addColumn<bool>("applyNew");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }

  void applyToNewProjectsAcrossANewSite() {
    QFETCH(bool, applyNew);
    // A default set from an earlier choice, which clearing the box drops.
    w_->Settings.DefaultFonts.ApplyNew = true;
    w_->Settings.DefaultFonts.Fonts[1] = {"Name font", 9, 0, false, false};
    RunFontSettings([&](TfrmProFonts& dialog) {
      // The box shows the project's own flag, not the one in Settings.
      QVERIFY(dialog.chkApplyNew->isChecked() == false);  // the project's own flag
      ChangeFooter(dialog);
      dialog.chkApplyNew->setChecked(applyNew);
      dialog.butOK->click();
    });
    const TFontSettings chosen = w_->Project->ProjectFonts;
    // With the box checked, the defaults take the chosen footer and keep slot 1's face.
    if (applyNew) {
      QVERIFY(w_->Settings.DefaultFonts.ApplyNew);
      QCOMPARE(w_->Settings.DefaultFonts.Fonts[kFooter], chosen_);
      QCOMPARE(w_->Settings.DefaultFonts.Fonts[1].Face, std::string("Name font"));
    } else {
      // With the box cleared, the defaults go back to a default-constructed set.
      QCOMPARE(w_->Settings.DefaultFonts, TFontSettings());
    }

    // A new site from a template with other faces.
    WriteSiteDocument(folders_, SiteDocument("Courier"));
    QVERIFY(w_->OpenSiteFromWorkingFolder(folders_.workDir));
    w_->Project->Save(false);
    const std::string document = Document();
    const TFontSettings& fonts = w_->Project->ProjectFonts;
    // Runs over the group slots, from kFirstGroupSlot up to kSlotCount.
    for (int slot = TFontSettings::kFirstGroupSlot; slot < TFontSettings::kSlotCount; ++slot) {
      if (applyNew)
        QCOMPARE(fonts.Fonts[slot], chosen.Fonts[slot]);
      else if (slot != 15)
        QCOMPARE(fonts.Fonts[slot].Face, std::string("Courier"));
    }
    // The footer's CDATA in the new document shows which set was applied.
    if (applyNew) {
      QCOMPARE(CDataOf(document, "<desc id=\"3\">"),
               "<b><p align=\"right\"><font size=\"14\" color=\"#FF0000\" face=\"" + chosen_.Face + "\">");
    } else {
      QCOMPARE(CDataOf(document, "<desc id=\"3\">"),
               std::string(R"(<p align="center"><font size="11" color="#C9D6E3" face="Courier">)"));
    }
  }

  // Saving under the name of a saved style asks first; No keeps the file.
  void savingOverAStyleAsks_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }

  void savingOverAStyleAsks() {
    QFETCH(bool, replace);
    // The path where saving the style "Corporate" writes its file.
    const fs::path file = folders_.stylesDir / "Corporate.sts";
    RunFontSettings([&](TfrmProFonts& dialog) {
      SaveStyleAs(dialog, QStringLiteral("Corporate"));
      // The first save of a new name asks nothing.
      QVERIFY(messages_->Texts().isEmpty());
      const std::string saved = ReadText(file);
      ChangeFooter(dialog);
      // The reply given to the replace prompt for this row.
      messages_->answer = replace ? MsgResult::Yes : MsgResult::No;
      SaveStyleAs(dialog, QStringLiteral("Corporate"));
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("The style [Corporate] exists already. Replace it?")});
      // The file is unchanged only when the reply was No.
      QCOMPARE(ReadText(file) == saved, !replace);
      messages_->messages.clear();
      dialog.butCancel->click();
    });
  }

  void corporateStyleIsSavedLoadedAndDeleted() {
    const fs::path file = folders_.stylesDir / "Corporate.sts";
    // Kept to show that style work followed by Cancel leaves the project fonts alone.
    const TFontSettings before = w_->Project->ProjectFonts;
    RunFontSettings([&](TfrmProFonts& dialog) {
      // Two entries: "-- Select Style --" and "[Remove Font Styles]".
      QCOMPARE(dialog.comboStyles->count(), 2);
      QCOMPARE(dialog.comboStyles->currentText(), QStringLiteral("-- Select Style --"));
      // Delete stays disabled while the placeholder is selected.
      QVERIFY(!dialog.butDeleteStyle->isEnabled());
      ChangeFooter(dialog);
      SaveStyleAs(dialog, QStringLiteral("Corporate"));
      QVERIFY(fs::exists(file));
      QCOMPARE(dialog.comboStyles->currentText(), QStringLiteral("Corporate"));
      QVERIFY(dialog.butDeleteStyle->isEnabled());
      const std::string text = ReadText(file);
      // The footerfont section uses CRLF lines; color=255 is red in the stored byte order, and
      // size is 14.
      QVERIFY(text.find("[footerfont]\r\nface=" + chosen_.Face + "\r\nsize=14\r\ncolor=255\r\n") != std::string::npos);
      // item9=2 is Align[9], the footer's Right alignment.
      QVERIFY(text.find("item9=2\r\n") != std::string::npos);

      // "[Remove Font Styles]" sets Arial 10, the saved style brings the footer back.
      dialog.comboStyles->setCurrentIndex(1);
      QVERIFY(!dialog.butDeleteStyle->isEnabled());
      QCOMPARE(FontLabel(dialog, "footer"), QStringLiteral("Arial, 10 pts"));
      QCOMPARE(FontLabel(dialog, "title"), QStringLiteral("Arial, 10 pts"));
      QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("butAlign_footer"))->text(), QStringLiteral("Right"));
      // Selecting the saved style by name loads it back and enables Delete.
      dialog.comboStyles->setCurrentIndex(dialog.comboStyles->findText(QStringLiteral("Corporate")));
      QVERIFY(dialog.butDeleteStyle->isEnabled());
      QCOMPARE(FontLabel(dialog, "footer"), QString::fromStdString(chosen_.Face) + QStringLiteral(", 14 pts"));

      messages_->answer = MsgResult::Yes;
      // Yes to the delete confirmation.
      dialog.butDeleteStyle->click();
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Delete style [Corporate]. Are you sure?")});
      QVERIFY(!fs::exists(file));
      // After deletion the list is back to two entries and the labels to Arial 10.
      QCOMPARE(dialog.comboStyles->count(), 2);
      QCOMPARE(FontLabel(dialog, "footer"), QStringLiteral("Arial, 10 pts"));
      dialog.butCancel->click();
    });
    // Style changes made in the dialog and then cancelled leave ProjectFonts as before.
    QCOMPARE(w_->Project->ProjectFonts, before);
    QVERIFY(!w_->Project->Modified);
  }

  void refusedStyleNamesWriteNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");  // false: counts as Cancel, no message
    // Names that contain path parts are refused with a message; a blank name counts as Cancel.
    QTest::newRow("parent") << QStringLiteral("../x") << true;
    QTest::newRow("sub folder") << QStringLiteral("a/b") << true;
    QTest::newRow("dots") << QStringLiteral("..") << true;
    QTest::newRow("blank") << QStringLiteral(" ") << false;
  }

  void refusedStyleNamesWriteNothing() {
    QFETCH(QString, name);
    QFETCH(bool, refused);
    RunFontSettings([&](TfrmProFonts& dialog) {
      SaveStyleAs(dialog, name);
      // The style list gains no entry.
      QCOMPARE(dialog.comboStyles->count(), 2);
      dialog.butCancel->click();
    });
    if (refused) {
      QCOMPARE(messages_->Texts().size(), 1);
      // The message starts with the name in brackets.
      QVERIFY(messages_->Texts().first().startsWith(QStringLiteral("The style name [") + name + QStringLiteral("]")));
    } else {
      QVERIFY(messages_->Texts().isEmpty());
    }
    // Nothing is written in the styles folder, as a file in the data folder or in a subfolder "a".
    QVERIFY(IsEmptyFolder(folders_.stylesDir));
    QVERIFY(!fs::exists(folders_.dataDir / "x.sts"));
    QVERIFY(!fs::exists(folders_.stylesDir / "a"));
  }
};

TRELVO_APP_TEST_MAIN(TestFonts)
#include "tst_fonts.moc"
