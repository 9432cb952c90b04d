// The content text editor of the main window: memoText with the tag tool bar
// in its two arrangements, the tool bar's dialogs, the link dialog in text
// mode, the clipboard buttons, Load Text and the Edit / Preview switch.
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/design/maininfopage.h"
#include "app/common/filedialogs.h"
#include "app/document/frmaddlink.h"
#include "app/document/frmfontsize.h"
#include "app/document/frmlink.h"
#include "app/design/sitepage.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/messagebox.h"
#include "app/document/textbinding.h"
#include "core/common/folders.h"
#include "core/document/project.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

// Site document written to the work folder before each test. The tests expect tree row 1 to be
// Home, whose text "Welcome" comes from the main-content item with id 1, and row 2 to be the empty
// Header item.
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main><title><![CDATA[My Site]]></title></main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="empty" src="" target=""><text><![CDATA[Header]]></text></item>
  </mainmenu>
  <submenu/>
  <maincontent>
    <item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item>
  </maincontent>
  <subcontent/>
</template>
)";

// Selects from..to (UTF-16 positions) in the field.
void SelectText(QPlainTextEdit* field, int from, int to) {
  // Setting the position without an anchor first collapses the selection, so the later KeepAnchor
  // move selects exactly from..to. If from is greater than to, the selection runs backwards, and
  // from equal to to just places the caret.
  QTextCursor cursor = field->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  field->setTextCursor(cursor);
}

}  // namespace

// Each test starts from a fresh main window with the sample site open and works through the
// window's public widgets, mostly memoText, the tag tool bar and TagTarget.
class TestTextEditor : public WindowTest {
  Q_OBJECT

 private:

  // Working copy of the site document; the tests search it for stored text once focus has left the
  // editor.
  fs::path DocFile() const { return folders_.workDir / "index.xml"; }

  QTreeWidgetItem* Node(int row) const { return w_->treeMenu->topLevelItem(row); }

  // Home's page in the editor, the editor holding the focus.
  void EditHome(const QString& text) {
    // Selecting Home's row shows its text page. The text set here has not yet reached the project
    // item. Focus is waited for because it arrives through the event loop, and the tool bar acts
    // on TagTarget, so that must be memoText before any button is pressed.
    w_->treeMenu->setCurrentItem(Node(1));
    w_->memoText->setPlainText(text);
    w_->memoText->setFocus();
    QTRY_VERIFY(w_->memoText->hasFocus());
    QCOMPARE(w_->TagTarget, w_->memoText);
  }

  QString Selected() const { return w_->memoText->textCursor().selectedText(); }

  // Returns the buttons in tool bar order, keeping only those whose action is visible; actions
  // whose widget is not a QToolButton are skipped.
  QList<QToolButton*> VisibleTagButtons() const {
    QList<QToolButton*> visible;
    for (QAction* action : w_->tbTagButtons->actions())
      if (action->isVisible())
        if (auto* button = qobject_cast<QToolButton*>(w_->tbTagButtons->widgetForAction(action))) visible.append(button);
    return visible;
  }

  // Height of the splitter's second pane, or 0 if the splitter has fewer than two panes.
  int BottomHeight() const { return w_->dfsSplitter1->sizes().value(1); }

 private slots:
  // The document is written before the window is created so that opening the working site finds
  // it. The recorder is created before the window so it catches every message. The window must be
  // active because several tests check keyboard focus.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);

    messages_ = std::make_unique<MessageRecorder>();
    w_ = NewMainWindow(folders_);
    QVERIFY(ShowMainWindow(*w_));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    QVERIFY(OpenWorkingSite(*w_, folders_));
  }

  void cleanup() {
    Finish();
  }

  // In each row, from..to selects "word" after the nine-unit prefix. The caret row selects
  // nothing, so an empty pair is inserted at 9 and the caret should land after "<b>" at 9 + 3 =
  // 12.
  void wrappingButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // "Größe 😀 " is nine UTF-16 units (the emoji counts two).
    const QString start = QStringLiteral("Größe 😀 ");
    QTest::newRow("bold") << "sbBold" << 9 << 13 << start + "<b>word</b> end" << "word";
    QTest::newRow("italic") << "sbItalic" << 9 << 13 << start + "<i>word</i> end" << "word";
    QTest::newRow("underline") << "sbUnderline" << 9 << 13 << start + "<u>word</u> end" << "word";
    QTest::newRow("line break") << "sbBR" << 9 << 13 << start + "<br>word end" << "word";
    QTest::newRow("bold at the caret") << "sbBold" << 9 << 9 << start + "<b></b>word end" << "";
  }

  void wrappingButtons() {
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    EditHome(QStringLiteral("Größe 😀 word end"));
    // Clearing both flags first makes the button click the only thing that can set them again.
    w_->Project->ClearModified();
    w_->RefreshPending = false;
    SelectText(w_->memoText, from, to);
    QTest::mouseClick(w_->tbTagButtons->findChild<QToolButton*>(button), Qt::LeftButton);
    QCOMPARE(w_->memoText->toPlainText(), text);
    QCOMPARE(Selected(), selected);
    QTextCursor cursor = w_->memoText->textCursor();
    if (selected.isEmpty()) QCOMPARE(cursor.position(), from + 3);
    // The field keeps the focus and the edit counts.
    QVERIFY(w_->memoText->hasFocus());
    QVERIFY(w_->Project->Modified);
    QVERIFY(w_->RefreshPending);
    // Until the field loses focus, the item still holds the document's original text.
    QCOMPARE(w_->Project->GetContentText(ItemRef::MainItem(1)), std::string("Welcome"));
    // Leaving the field puts the text into the item and the working file.
    w_->editMenuItemName->setFocus();
    QTRY_VERIFY(w_->editMenuItemName->hasFocus());
    QCOMPARE(QString::fromStdString(w_->Project->GetContentText(ItemRef::MainItem(1))), text);
    QVERIFY(ReadText(DocFile()).find(text.toStdString()) != std::string::npos);
  }

  // The movie takes every "<" for a tag: a typed one that begins none of its
  // tags is kept as "&lt;", the tool bar's tags stay tags.
  void aTypedLessThanReachesThePage() {
    // Typed with keyClicks so the text arrives as real key input; the bold pair goes in at the
    // caret after the trailing space.
    EditHome(QString());
    QTest::keyClicks(w_->memoText, QStringLiteral("Ask for <today> catch. "));
    QTest::mouseClick(w_->tbTagButtons->findChild<QToolButton*>(QStringLiteral("sbBold")), Qt::LeftButton);
    w_->editMenuItemName->setFocus();
    QTRY_VERIFY(w_->editMenuItemName->hasFocus());
    const std::string stored = "Ask for &lt;today> catch. <b></b>";
    QCOMPARE(w_->Project->GetContentText(ItemRef::MainItem(1)), stored);
    QVERIFY(ReadText(DocFile()).find(stored) != std::string::npos);
  }

  void listParagraphAndClearTag() {
    // 13 is the whole text: 3 + 1 + 3 + 1 + 5 characters. Each line becomes one li, and the
    // newlines stay between the items.
    EditHome(QStringLiteral("one\ntwo\nthree"));
    SelectText(w_->memoText, 0, 13);
    w_->sbUL->click();
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("<ul><li>one</li>\n<li>two</li>\n<li>three</li></ul>"));

    w_->memoText->setPlainText(QStringLiteral("a word"));
    SelectText(w_->memoText, 2, 6);
    // The menu's second action is the centre alignment, and the fourth is Justify.
    w_->pmPAlign->actions().at(1)->trigger();
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("a <p align=\"center\">word</p>"));
    QCOMPARE(w_->pmPAlign->actions().at(3)->text(), QStringLiteral("Justify"));

    // The caret inside the text of the pair.
    SelectText(w_->memoText, 22, 22);
    w_->sbClearTag->click();
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("a word"));
    QCOMPARE(w_->memoText->textCursor().position(), 4);
  }

  // FAMILY is replaced at run time by a family that exists on the machine. The size row expects
  // "6" because the dialog is accepted as it opens. Cancelled rows must leave "word" unchanged.
  void dialogButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("text");
    QTest::newRow("color") << "sbColor" << true << "<font color=\"#12AB34\">word</font>";
    QTest::newRow("size") << "sbSize" << true << "<font size=\"6\">word</font>";
    QTest::newRow("font") << "sbFont" << true
                          << "<u><font face=\"FAMILY\" color=\"#FF0000\" size=\"14\">word</font></u>";
    QTest::newRow("color cancelled") << "sbColor" << false << "word";
    QTest::newRow("size cancelled") << "sbSize" << false << "word";
    QTest::newRow("font cancelled") << "sbFont" << false << "word";
  }

  void dialogButtons() {
    QFETCH(QString, button);
    QFETCH(bool, accept);
    QFETCH(QString, text);
    // Any family the font dialog offers.
    const QString family = QFontDatabase::families().value(0);
    QVERIFY(!family.isEmpty());
    text.replace(QStringLiteral("FAMILY"), family);
    EditHome(QStringLiteral("word"));
    SelectText(w_->memoText, 0, 4);
    QStringList asked;
    // Answers each dialog the click opens instead of showing it. Recording the object names lets
    // the test require exactly one dialog per click.
    DialogAnswer answer([&](QDialog& dialog) {
      asked.append(dialog.objectName());
      if (!accept) return int(QDialog::Rejected);
      if (auto* color = qobject_cast<QColorDialog*>(&dialog)) {
        color->setCurrentColor(QColor(0x12, 0xAB, 0x34));
      } else if (auto* size = qobject_cast<TfrmFontSize*>(&dialog)) {
        // Taken as it starts.
        if (size->windowTitle() != QStringLiteral("Font Size") || size->seFontSize->minimum() != 6 ||
            size->seFontSize->maximum() != 100)
          return int(QDialog::Rejected);
      } else if (auto* font = qobject_cast<TFontColorDialog*>(&dialog)) {
        // The font dialog is expected to start with black; any other start is rejected, so the row
        // fails on the unchanged text.
        if (font->SelectedColor() != QColor(Qt::black)) return int(QDialog::Rejected);
        QFont chosen(family);
        chosen.setPointSize(14);
        chosen.setUnderline(true);
        chosen.setBold(true);
        font->SetSelectedFont(chosen);
        font->SetSelectedColor(QColor(0xFF, 0, 0));
      }
      return int(QDialog::Accepted);
    });
    QTest::mouseClick(w_->tbTagButtons->findChild<QToolButton*>(button), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(w_->memoText->toPlainText(), text);
  }

  void fontSizeDialogKeys() {
    // Return in the spin box must accept the dialog and Escape must reject it. A separate dialog
    // is used for each key so each result is read fresh.
    TfrmFontSize dialog(w_.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.SizeText(), QStringLiteral("6"));
    QTest::keyClick(dialog.seFontSize, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    TfrmFontSize other(w_.get());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(other.seFontSize, Qt::Key_Escape);
    QCOMPARE(other.result(), int(QDialog::Rejected));
  }

  void linkButtonInsertsTheAnchor() {
    EditHome(QStringLiteral("Größe 😀 word end"));
    SelectText(w_->memoText, 9, 13);
    QString description;
    bool descriptionShown = false;
    // Fills in the link form as a user would: a URL, the popup-window target and a click on Add.
    // The form's result after that click becomes the answer.
    DialogAnswer answer([&](QDialog& dialog) {
      auto* link = qobject_cast<TFM_Link*>(&dialog);
      if (!link) return int(QDialog::Rejected);
      description = link->ed_desc->text();
      descriptionShown = !link->ed_desc->isHidden();
      link->ed_url->setText(QStringLiteral("http://harbour.example/"));
      link->rbPopupWindow->setChecked(true);
      link->butAdd->click();
      return link->result();
    });
    // Clearing the target first shows that the link button sets memoText as the target again
    // itself.
    w_->TagTarget = nullptr;
    w_->sbLink->click();
    QCOMPARE(description, QStringLiteral("word"));
    QVERIFY(descriptionShown);
    QCOMPARE(w_->TagTarget, w_->memoText);
    // The popup-window choice becomes target="_blank"; the expected text keeps two spaces before
    // target.
    QCOMPARE(w_->memoText->toPlainText(),
             QStringLiteral("Größe 😀 <a href=\"http://harbour.example/\"  target=\"_blank\">word</a> end"));
  }

  void toolBarArrangements() {
    // Before any text page is shown, none of the buttons is visible.
    QCOMPARE(VisibleTagButtons().size(), 0);
    EditHome(QStringLiteral("x"));
    QCOMPARE(w_->tbTagButtons->parentWidget(), w_->pnlContentTextToolBar);
    QCOMPARE(VisibleTagButtons().size(), 12);
    QCOMPARE(w_->sbBold->toolTip(), QStringLiteral("BOLD TEXT"));
    QCOMPARE(w_->sbP->text(), QStringLiteral("<P>"));

    // Another kind hides the text page and its buttons.
    w_->treeMenu->setCurrentItem(Node(2));
    QCOMPARE(VisibleTagButtons().size(), 0);
    w_->treeMenu->setCurrentItem(Node(0));
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), int(TfrmMain::kPageMainInfo));

    // A one-line site text field gets the reduced tool bar.
    QLineEdit field(w_->pageMainInfo);
    field.setText(QStringLiteral("My Site"));
    field.setSelection(3, 4);
    w_->TagTarget = &field;
    w_->ShowReducedTagButtons();
    QCOMPARE(w_->tbTagButtons->parentWidget(), w_->panelBottomParent);
    QCOMPARE(VisibleTagButtons(), (QList<QToolButton*>{w_->sbBold, w_->sbItalic, w_->sbUnderline, w_->sbColor,
                                                       w_->sbSize, w_->sbFont, w_->sbClearTag}));
    w_->sbItalic->click();
    QCOMPARE(field.text(), QStringLiteral("My <i>Site</i>"));
    QCOMPARE(field.selectedText(), QStringLiteral("Site"));
    // Position 8 lies inside "Site" after "My <i>" (3 + 3 = 6), so Clear Tag removes the
    // surrounding pair.
    field.setCursorPosition(8);
    w_->sbClearTag->click();
    QCOMPARE(field.text(), QStringLiteral("My Site"));
    w_->HideTagButtons();
    QCOMPARE(VisibleTagButtons().size(), 0);

    // Without a target the buttons do nothing.
    w_->TagTarget = nullptr;
    w_->sbBold->click();
    QCOMPARE(field.text(), QStringLiteral("My Site"));
  }

  void clipboardButtons() {
    EditHome(QStringLiteral("harbour lights"));
    // 0..8 includes the space after "harbour". Paste goes in at the end of "lights", so the
    // clipboard text is appended without a separator.
    SelectText(w_->memoText, 0, 8);
    w_->butTabCopy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("harbour "));
    w_->butTabCut->click();
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("lights"));
    SelectText(w_->memoText, 6, 6);
    w_->butTabPaste->click();
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("lightsharbour "));
  }

  void loadTextAppendsWhatFollowsTheEqualsSign() {
    EditHome(QStringLiteral("First line"));
    const fs::path file = fs::path(root_->path().toStdString()) / "greeting.txt";
    // The string is split after \xDF so that "e" is not read as part of the hex escape. The file
    // holds the Latin-1 bytes for "Grüße" and a CRLF line end.
    WriteText(file, "greeting=Gr\xFC\xDF" "e\r\naus Kiel");
    QStringList asked;
    QStringList filters;
    QString suffix;
    // The hook answers the file dialog with the test file and records how the dialog was set up;
    // the earlier hook is kept so it can be restored.
    auto previous = SetFileDialogHook([&](QFileDialog& dialog) {
      asked.append(dialog.objectName());
      filters = dialog.nameFilters();
      suffix = dialog.defaultSuffix();
      return QString::fromStdString(file.string());
    });
    w_->butTabLoadText->click();
    QCOMPARE(asked, QStringList{"ODLoadText"});
    QCOMPARE(filters, (QStringList{"Text File (*.txt)", "All Files (*)"}));
    QCOMPARE(suffix, QStringLiteral("txt"));
    // Only the text after the first "=" is appended, on a new line. The bytes come back as "Grüße"
    // and the CRLF as one line break.
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("First line\nGrüße\naus Kiel"));

    // An unreadable file goes to the error report and changes nothing.
    SetFileDialogHook([&](QFileDialog&) { return QString::fromStdString((file.parent_path() / "gone.txt").string()); });
    QTest::mouseClick(w_->butTabLoadText, Qt::LeftButton);
    SetFileDialogHook(previous);
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("First line\nGrüße\naus Kiel"));
  }

  void editButtonSwitchesTheBottomPanel() {
    // Room for the enlarged panel above the menu tree's minimum height.
    w_->resize(1200, 1000);
    QTRY_COMPARE(w_->height(), 1000);
    EditHome(QStringLiteral("x"));
    QCOMPARE(BottomHeight(), 213);
    // The spy counts loads for the whole test, so the second wait needs a count of two. The long
    // timeouts allow for slow web engine start-up.
    QSignalSpy loaded(w_->WB, &QWebEngineView::loadFinished);
    w_->btnEdit->click();
    QCOMPARE(w_->btnEdit->text(), QStringLiteral("Preview"));
    QCOMPARE(BottomHeight(), 350);
    // An explicit refresh, also with auto-refresh off.
    QCOMPARE(w_->WB->url(), QUrl::fromLocalFile(QString::fromStdString((folders_.workDir / "index.html").string())));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
    w_->btnEdit->click();
    QCOMPARE(w_->btnEdit->text(), QStringLiteral("Edit"));
    QCOMPARE(BottomHeight(), 213);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 60000);
  }

  void addLinkFormStartsWithSameWindow() {
    // Only the form's starting state is checked; it is never shown.
    TfrmAddLink form(w_.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("Add Link"));
    QVERIFY(form.rbSameWindow->isChecked());
    QVERIFY(!form.cbLinkStyle->isChecked());
    QCOMPARE(form.cbLinkStyle->text(), QStringLiteral("Apply Underline and Blue Color Text Style"));
    QVERIFY(form.lblLinkExample->text().startsWith(QLatin1Char('(')));
  }
};

// Expands to the test program's main function for this class.
TRELVO_APP_TEST_MAIN(TestTextEditor)

#include "tst_texteditor.moc"
