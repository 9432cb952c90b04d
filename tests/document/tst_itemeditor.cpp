// The menu tree and the item editor of the main window on a site in the
// working folder: selection, captions, kinds, adding, deleting and moving
// items, the "Link" page with the link dialog and the "Image/Flash" page.
#include <filesystem>
#include <memory>
#include <string>

#include <QClipboard>
#include <QApplication>
#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/document/frmlink.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/messagebox.h"
#include "app/document/textbinding.h"
#include "app/images/imageresizer.h"
#include "core/common/folders.h"
#include "core/document/project.h"
#include "core/projectfiles/archive.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

// Seven main items, one per kind: content, link, one with no type attribute, two external files,
// an empty header and a null item. The first external item's src has surrounding spaces, and the
// editor shows it as the built-in gallery. Sub items are listed out of id order (Events, id 2,
// comes before News, id 1) so that the tree's ordering by id shows. Content exists for main items
// 1 to 3 and for all three sub items.
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main><title><![CDATA[My Site]]></title></main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="link" src="mailto:info@example.com" target="_blank"><text><![CDATA[Links]]></text></item>
    <item id="3" src="" target=""><text><![CDATA[Untyped]]></text></item>
    <item id="4" type="external" src=" zqcontent/zqprogallery/gallery.swf " target=""><text><![CDATA[Album]]></text></item>
    <item id="5" type="external" src="zqcontent/movie.swf" target=""><text><![CDATA[Movie]]></text></item>
    <item id="6" type="empty" src="" target=""><text><![CDATA[Header]]></text></item>
    <item id="7" type="null" src="" target=""><text><![CDATA[Hidden]]></text></item>
  </mainmenu>
  <submenu>
    <item id="2" pid="1" type="content" src="" target=""><text><![CDATA[Events]]></text></item>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[News]]></text></item>
    <item id="1" pid="2" type="link" src="partner.html" target=""><text><![CDATA[Partner]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item>
    <item id="2"><img id="1" src=""/><text id="1"><![CDATA[Links page]]></text></item>
    <item id="3"><img id="1" src=""/><text id="1"><![CDATA[Untyped page]]></text></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="1"><img id="1" src=""/><text id="1"><![CDATA[News text]]></text></item>
    <item id="2" pid="1"><img id="1" src=""/><text id="1"><![CDATA[Events text]]></text></item>
    <item id="1" pid="2"><img id="1" src=""/><text id="1"><![CDATA[Partner text]]></text></item>
  </subcontent>
</template>
)";

}  // namespace

// Each test starts from the same site written into the working folder and a freshly opened main
// window. Cleanup fails the test if any message box appeared that the test did not arrange.
class TestItemEditor : public WindowTest {
  Q_OBJECT

 private:

  // The working copy of the site document. Tests read it to see what has reached disk, as opposed
  // to what the window's project holds in memory.
  fs::path DocFile() const { return folders_.workDir / "index.xml"; }

  // The document as the working file holds it.
  std::unique_ptr<trelvo::TProject> OnDisk() const {
    // A separate TProject loaded from the working file, so assertions see only what was written. A
    // load failure only warns, and the caller's comparison then fails on the value it reads.
    auto project = std::make_unique<trelvo::TProject>();
    project->DocPath = DocFile();
    if (!project->Load()) qWarning("the working document cannot be read");
    return project;
  }

  // Finds a node by exact caption anywhere in the tree. A missing or repeated caption warns.
  // QList::value(0) then gives the first match, or null when nothing was found.
  QTreeWidgetItem* Node(const QString& caption) const {
    const QList<QTreeWidgetItem*> found = w_->treeMenu->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) qWarning("no single node %s", qPrintable(caption));
    return found.value(0);
  }

  // Setting the current item triggers the window's selection handling. The tests rely on this to
  // commit the previous item's edits.
  void Select(const QString& caption) { w_->treeMenu->setCurrentItem(Node(caption)); }

  // The tests treat the first top-level node as "Main Info", as treeShowsMainInfoFirstAndItemsById
  // checks.
  QTreeWidgetItem* MainInfo() const { return w_->treeMenu->topLevelItem(0); }

  // Lists sub nodes as "caption=id", with the id read from kNodeDataRole, so both order and
  // numbering can be compared, e.g. "News=1".
  QStringList Children(const QString& caption) const {
    QStringList texts;
    const QTreeWidgetItem* node = Node(caption);
    for (int i = 0; i < node->childCount(); ++i)
      texts.append(node->child(i)->text(0) + QLatin1Char('=') +
                   node->child(i)->data(0, TfrmMain::kNodeDataRole).toString());
    return texts;
  }

  // Captions of all top-level nodes, "Main Info" included.
  QStringList TopLevel() const {
    QStringList texts;
    for (int i = 0; i < w_->treeMenu->topLevelItemCount(); ++i) texts.append(w_->treeMenu->topLevelItem(i)->text(0));
    return texts;
  }

  // The bottom tabs that can be seen.
  QList<int> VisibleTabs() const {
    QList<int> tabs;
    for (int i = 0; i < w_->pagecontrolBottom->count(); ++i)
      if (w_->pagecontrolBottom->isTabVisible(i)) tabs.append(i);
    return tabs;
  }

 private slots:
  // Runs before every test function. Auto-refresh must be off, because several tests expect edits
  // to reach the preview and the working file only at the next selection change.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);

    QVERIFY(OpenWindow());
    QVERIFY(!w_->Project->AutoRefresh);
  }

  // Any message box not arranged by the test fails it here, before Finish runs.
  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  // Top-level order follows the main items' ids. Home's children are sorted by id, so News (1)
  // precedes Events (2) although the document lists Events first. MainItemCount counts the seven
  // menu items, not Main Info. With Main Info current, only its tab shows and no add, delete or
  // move button is enabled.
  void treeShowsMainInfoFirstAndItemsById() {
    QCOMPARE(TopLevel(), (QStringList{"Main Info", "Home", "Links", "Untyped", "Album", "Movie", "Header", "Hidden"}));
    QCOMPARE(Children("Home"), (QStringList{"News=1", "Events=2"}));
    QCOMPARE(w_->MainItemCount, 7);
    QCOMPARE(w_->treeMenu->currentItem(), MainInfo());
    QCOMPARE(VisibleTabs(), QList<int>{TfrmMain::kPageMainInfo});
    for (QToolButton* button : {w_->sbAddSubMenu, w_->sbDelSubMenu, w_->sbMoveUp, w_->sbMoveDown})
      QVERIFY(!button->isEnabled());
  }

  // The memo's text is written back only when another menu item becomes current. Selecting Main
  // Info leaves EditedNode and the memo as they were, so the project keeps the old text until News
  // is selected.
  void mainInfoKeepsEditedTextUntilTheNextItem() {
    Select("Home");
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("Welcome"));
    QCOMPARE(w_->EditedNode, Node("Home"));
    w_->memoText->setPlainText(QStringLiteral("Welcome to the harbour"));
    QVERIFY(w_->Project->Modified);

    w_->treeMenu->setCurrentItem(MainInfo());
    QCOMPARE(VisibleTabs(), QList<int>{TfrmMain::kPageMainInfo});
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), TfrmMain::kPageMainInfo);
    QCOMPARE(w_->EditedNode, Node("Home"));
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("Welcome to the harbour"));
    QCOMPARE(w_->Project->GetContentText(ItemRef::MainItem(1)), std::string("Welcome"));

    Select("News");
    QCOMPARE(w_->Project->GetContentText(ItemRef::MainItem(1)), std::string("Welcome to the harbour"));
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("News text"));
    QCOMPARE(w_->EditedNode, Node("News"));
    // The working file holds the state of this selection change.
    QCOMPARE(OnDisk()->GetContentText(ItemRef::MainItem(1)), std::string("Welcome to the harbour"));
  }

  // A link edit marks the project modified at once but reaches the working file only at the next
  // selection change, which also clears RefreshPending.
  void documentFileFollowsEverySelectionChange() {
    Select("Links");
    w_->editLinkSrc->setText(QStringLiteral("http://harbour.example/"));
    QVERIFY(w_->RefreshPending);
    // Link edits reach the preview at the next selection change (auto-refresh
    // is off), but they are unsaved work at once.
    QVERIFY(w_->Project->Modified);
    QCOMPARE(OnDisk()->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "src"), std::string("mailto:info@example.com"));

    Select("Partner");
    QVERIFY(!w_->RefreshPending);
    QVERIFY(w_->Project->Modified);
    QCOMPARE(OnDisk()->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "src"),
             std::string("http://harbour.example/"));
    // The sub item's own src and empty target replace the fields of the item left behind.
    QCOMPARE(w_->editLinkSrc->text(), QStringLiteral("partner.html"));
    QCOMPARE(w_->editLinkTarget->text(), QString());
  }

  // A target menu entry sets RefreshPending. Moving to Main Info clears it, and the target written
  // into the project remains.
  void pendingEditCountsAsUnsavedWhenMainInfoIsSelected() {
    Select("Links");
    w_->miLinkTargetTop->trigger();
    QVERIFY(w_->RefreshPending);
    w_->treeMenu->setCurrentItem(MainInfo());
    QVERIFY(!w_->RefreshPending);
    QVERIFY(w_->Project->Modified);
    QCOMPARE(w_->Project->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "target"), std::string("_top"));
  }

  // Main Info is protected on every path: it is not editable, the tree has no edit triggers or
  // context menu while it is current, and the caption group is disabled. Even a direct setText on
  // the node is reverted, and the project stays unmodified.
  void mainInfoCannotBeRenamed() {
    QTreeWidgetItem* mainInfo = MainInfo();
    QVERIFY(!(mainInfo->flags() & Qt::ItemIsEditable));
    QCOMPARE(w_->treeMenu->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w_->treeMenu->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!w_->groupEditItem->isEnabled());
    QVERIFY(!w_->editMenuItemName->isEnabled());
    w_->treeMenu->editItem(mainInfo);
    QVERIFY(!w_->treeMenu->viewport()->findChild<QLineEdit*>());
    // Whatever reaches the node, its caption stays.
    mainInfo->setText(0, QStringLiteral("Site"));
    QCOMPARE(mainInfo->text(0), QStringLiteral("Main Info"));
    QVERIFY(!w_->Project->Modified);
  }

  // Selecting a menu item turns on the custom context menu and key-triggered editing. The rename
  // made through the tree's delegate editor reaches the caption field and the project. Main items
  // start at top-level index 1, since index 0 is Main Info.
  void itemIsRenamedInPlace() {
    Select("Home");
    QCOMPARE(w_->treeMenu->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(w_->editMenuItemName->isEnabled());
    QVERIFY(w_->treeMenu->editTriggers() & QAbstractItemView::EditKeyPressed);
    w_->treeMenu->editItem(Node("Home"));
    auto* editor = w_->treeMenu->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Start"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit when the key has been handled.
    QTRY_COMPARE(w_->treeMenu->topLevelItem(1)->text(0), QStringLiteral("Start"));
    QCOMPARE(w_->editMenuItemName->text(), QStringLiteral("Start"));
    QCOMPARE(w_->Project->GetItemCaption(ItemRef::MainItem(1)), std::string("Start"));
    QVERIFY(w_->Project->Modified);
  }

  // Captions show as typed but are stored encoded inside CDATA. The encoded form appears in the
  // working file only after the next selection of a menu item, not of Main Info. Rebuilding the
  // tree from the document decodes it back.
  void captionWithAngleBracketsShowsAgainAfterRebuild() {
    Select("Home");
    w_->editMenuItemName->setText(QStringLiteral("<Home> & more"));
    QCOMPARE(w_->treeMenu->topLevelItem(1)->text(0), QStringLiteral("<Home> & more"));
    w_->treeMenu->setCurrentItem(MainInfo());
    // Stored encoded in the document.
    QVERIFY(ReadText(DocFile()).find("<![CDATA[&lt;Home&gt; & more]]>") == std::string::npos);
    Select("News");
    QVERIFY(ReadText(DocFile()).find("<![CDATA[&lt;Home&gt; & more]]>") != std::string::npos);
    w_->BuildMenuTree();
    QCOMPARE(w_->treeMenu->topLevelItem(1)->text(0), QStringLiteral("<Home> & more"));
  }

  // The caption field keeps the focus while refresh is clicked, so refresh itself must commit the
  // typed caption before the preview page loads the working document. The long timeout covers the
  // web view loading a local page.
  void previewShowsRenamedItemAfterRefresh() {
    Select("Home");
    w_->editMenuItemName->setFocus();
    w_->editMenuItemName->setText(QStringLiteral("Harbour Home"));
    QSignalSpy loaded(w_->WB, &QWebEngineView::loadFinished);
    w_->butRefresh->click();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
    QCOMPARE(w_->WB->url(), QUrl::fromLocalFile(QString::fromStdString((folders_.workDir / "index.html").string())));
    // The document the page's movie reads names the item anew.
    QVERIFY(ReadText(DocFile()).find("<![CDATA[Harbour Home]]>") != std::string::npos);
    QCOMPARE(OnDisk()->GetItemCaption(ItemRef::MainItem(1)), std::string("Harbour Home"));
  }

  // One row per item kind: the radio expected to be checked, the page shown, the stored type, and
  // a detail string whose meaning depends on the page. For text it is the memo text, for links
  // "src target", for files "radio-name src", and otherwise the tab's caption. An item without a
  // type attribute is expected to read "null" both in memory and in the working file.
  void kindsShowTheirPages_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("detail");
    QTest::newRow("text") << "Home" << "radioItemTypeText" << int(TfrmMain::kPageText) << "content" << "Welcome";
    QTest::newRow("link") << "Links" << "radioItemTypeExternalLink" << int(TfrmMain::kPageLink) << "link"
                          << "mailto:info@example.com _blank";
    QTest::newRow("no type") << "Untyped" << "radioItemTypeNotUsed" << int(TfrmMain::kPageMenuHeader) << "null"
                             << "Disabled item";
    QTest::newRow("module") << "Album" << "radioItemTypeExternalFile" << int(TfrmMain::kPageFile) << "external"
                            << "rbImageFlashBuiltInGallery ";
    QTest::newRow("file") << "Movie" << "radioItemTypeExternalFile" << int(TfrmMain::kPageFile) << "external"
                          << "rbImageFlashExternal zqcontent/movie.swf";
    QTest::newRow("header") << "Header" << "radioItemTypeMenuHeader" << int(TfrmMain::kPageMenuHeader) << "empty"
                            << "Menu Header";
    QTest::newRow("hidden") << "Hidden" << "radioItemTypeNotUsed" << int(TfrmMain::kPageMenuHeader) << "null"
                            << "Disabled item";
  }

  void kindsShowTheirPages() {
    QFETCH(QString, caption);
    QFETCH(QString, radio);
    QFETCH(int, page);
    QFETCH(QString, type);
    QFETCH(QString, detail);
    Select(caption);
    QVERIFY(w_->findChild<QRadioButton*>(radio)->isChecked());
    QCOMPARE(VisibleTabs(), (QList<int>{TfrmMain::kPageMainInfo, page}));
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), page);
    QCOMPARE(w_->memoText->isVisibleTo(w_->pageText), page == TfrmMain::kPageText);
    QCOMPARE(w_->editMenuItemName->text(), caption);
    QCOMPARE(QString::fromStdString(w_->Project->GetItemType()), type);
    // NodeRef maps the tree node to its item reference, and MenuItemPath builds the path that
    // GetAttribute looks up, so one check serves main and sub items alike.
    QCOMPARE(OnDisk()->GetAttribute(trelvo::TProject::MenuItemPath(TfrmMain::NodeRef(Node(caption))), "type"),
             type.toStdString());
    switch (page) {
      case TfrmMain::kPageText:
        QCOMPARE(w_->memoText->toPlainText(), detail);
        break;
      case TfrmMain::kPageLink:
        QCOMPARE(w_->editLinkSrc->text() + QLatin1Char(' ') + w_->editLinkTarget->text(), detail);
        break;
      case TfrmMain::kPageFile: {
        // Section 0 of the detail names the radio expected to be checked. Sections from 1 on are
        // the expected field text, which is empty for the gallery row.
        auto* checked = w_->findChild<QRadioButton*>(detail.section(QLatin1Char(' '), 0, 0));
        QVERIFY(checked->isChecked());
        QCOMPARE(w_->editFileSrc->text(), detail.section(QLatin1Char(' '), 1));
        break;
      }
      default:
        QCOMPARE(w_->pagecontrolBottom->tabText(TfrmMain::kPageMenuHeader), detail);
        break;
    }
    // Showing an item is no change of it.
    QVERIFY(!w_->RefreshPending);
    QVERIFY(!w_->Project->Modified);
  }

  // A kind radio rewrites the item's type at once and switches the page. Choosing text also moves
  // the tag toolbar into the text page's panel. The working file gets the new type only when
  // another item is selected.
  void kindRadioChangesTheType() {
    Select("Header");
    w_->radioItemTypeExternalLink->click();
    QCOMPARE(w_->Project->GetItemType(), std::string("link"));
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), int(TfrmMain::kPageLink));
    QVERIFY(w_->RefreshPending);
    QVERIFY(w_->Project->Modified);
    w_->radioItemTypeText->click();
    QCOMPARE(w_->Project->GetItemType(), std::string("content"));
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), int(TfrmMain::kPageText));
    QCOMPARE(w_->tbTagButtons->parentWidget(), w_->pnlContentTextToolBar);
    // The refresh comes with the next selection.
    Select("Home");
    QVERIFY(w_->Project->Modified);
    QCOMPARE(OnDisk()->GetAttribute("/template/mainmenu/item[@id=\"6\"]", "type"), std::string("content"));
  }

  // Home starts with two sub items, so six adds reach the limit of eight. Add is then disabled
  // both as a button and as a popup entry, and Home stays current while items are added. New items
  // get the default caption, text and content type.
  void addUpToEightThenDeleteOne() {
    Select("Home");
    QVERIFY(w_->sbAddSubMenu->isEnabled());
    QVERIFY(!w_->sbDelSubMenu->isEnabled());
    for (int i = 0; i < 6; ++i) w_->sbAddSubMenu->click();
    QCOMPARE(Node("Home")->childCount(), 8);
    QVERIFY(!w_->sbAddSubMenu->isEnabled());
    QVERIFY(!w_->popupLeftMenu_AddItem->isEnabled());
    QCOMPARE(w_->treeMenu->currentItem(), Node("Home"));
    QCOMPARE(w_->Project->SubItemCount(1), 8);
    QCOMPARE(w_->Project->GetItemCaption(ItemRef::SubItem(1, 8)), std::string("New Item"));
    QCOMPARE(w_->Project->GetContentText(ItemRef::SubItem(1, 8)), std::string("Your Text Here"));
    QCOMPARE(w_->Project->GetAttribute(trelvo::TProject::MenuItemPath(ItemRef::SubItem(1, 8)), "type"),
             std::string("content"));
    QVERIFY(w_->Project->Modified);

    // Delete "Events" (2): the items after it move up by one.
    Select("Events");
    QVERIFY(w_->sbDelSubMenu->isEnabled());
    QVERIFY(w_->popupLeftMenu_DeleteItem->isEnabled());
    // Adding is also disabled while a sub item is current.
    QVERIFY(!w_->sbAddSubMenu->isEnabled());
    w_->memoText->setPlainText(QStringLiteral("Text of the deleted item"));
    // The text typed into Events just before deleting it must reach neither the project nor the
    // document. The remaining siblings are renumbered without a gap.
    w_->sbDelSubMenu->click();
    QCOMPARE(Children("Home"), (QStringList{"News=1", "New Item=2", "New Item=3", "New Item=4", "New Item=5",
                                            "New Item=6", "New Item=7"}));
    QCOMPARE(w_->Project->SubItemCount(1), 7);
    // The node now selected is shown; the deleted item's text went nowhere.
    QTreeWidgetItem* current = w_->treeMenu->currentItem();
    QVERIFY(current);
    QCOMPARE(w_->EditedNode, current);
    QCOMPARE(w_->memoText->toPlainText(), QString::fromStdString(w_->Project->GetContentText(TfrmMain::NodeRef(current))));
    const std::string doc = ReadText(DocFile());
    QVERIFY(doc.find("Text of the deleted item") == std::string::npos);
    QVERIFY(doc.find("Events") == std::string::npos);

    // With seven children Home is below the limit again.
    Select("Home");
    QVERIFY(w_->sbAddSubMenu->isEnabled());
  }

  // Moving a main item swaps it with its neighbour together with its sub items and their content.
  // Afterwards the tree shows Main Info with nothing edited, and the preview is blank. The last
  // check requires that no element anywhere is left with id or pid 99.
  void moveSecondMainItemUpCarriesItsSubItems() {
    Select("Links");
    QVERIFY(w_->sbMoveUp->isEnabled());
    w_->sbMoveUp->click();
    QCOMPARE(TopLevel(), (QStringList{"Main Info", "Links", "Home", "Untyped", "Album", "Movie", "Header", "Hidden"}));
    QCOMPARE(Children("Links"), QStringList{"Partner=1"});
    QCOMPARE(Children("Home"), (QStringList{"News=1", "Events=2"}));
    QCOMPARE(w_->treeMenu->currentItem(), MainInfo());
    QCOMPARE(w_->EditedNode, nullptr);
    QVERIFY(w_->Project->Modified);
    QCOMPARE(w_->WB->url(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(w_->Project->GetItemCaption(ItemRef::MainItem(1)), std::string("Links"));
    QCOMPARE(w_->Project->GetItemCaption(ItemRef::SubItem(1, 1)), std::string("Partner"));
    QCOMPARE(w_->Project->GetContentText(ItemRef::SubItem(2, 2)), std::string("Events text"));
    QCOMPARE(w_->Project->CountNodes("//*[@id=\"99\" or @pid=\"99\"]"), 0);
  }

  // Up is disabled for the first item of its level and down for the last, at both levels; Events
  // is the last of Home's two sub items. The memo's uncommitted text travels with the moved item
  // rather than staying at its old position.
  void moveEdgesAndTextOfTheMovedItem() {
    Select("Home");
    QVERIFY(!w_->sbMoveUp->isEnabled());
    QVERIFY(w_->sbMoveDown->isEnabled());
    Select("Hidden");
    QVERIFY(w_->sbMoveUp->isEnabled());
    QVERIFY(!w_->sbMoveDown->isEnabled());
    Select("Events");
    QVERIFY(w_->sbMoveUp->isEnabled());
    QVERIFY(!w_->sbMoveDown->isEnabled());

    // A sub item moves among its siblings, with the text typed into it.
    w_->memoText->setPlainText(QStringLiteral("Events, edited"));
    w_->sbMoveUp->click();
    QCOMPARE(Children("Home"), (QStringList{"Events=1", "News=2"}));
    QCOMPARE(w_->Project->GetContentText(ItemRef::SubItem(1, 1)), std::string("Events, edited"));
    QCOMPARE(w_->Project->GetContentText(ItemRef::SubItem(1, 2)), std::string("News text"));
    QCOMPARE(w_->treeMenu->currentItem(), MainInfo());
  }

  // Each fixed entry writes its target both into the field and straight into the project. The
  // fifth entry, for a custom frame name, leaves the current value ("_self" from the previous
  // entry) and moves the focus to the target field.
  void targetMenuEntries() {
    Select("Links");
    const QList<QPair<QAction*, QString>> entries = {{w_->miLinkTargetBlank, "_blank"},
                                                     {w_->miLinkTargetTop, "_top"},
                                                     {w_->miLinkTargetParent, "_parent"},
                                                     {w_->miLinkTargetSelf, "_self"}};
    for (const auto& [entry, target] : entries) {
      entry->trigger();
      QCOMPARE(w_->editLinkTarget->text(), target);
      QCOMPARE(QString::fromStdString(w_->Project->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "target")),
               target);
    }
    QCOMPARE(w_->pmLinkTarget->actions().size(), 5);
    QCOMPARE(w_->pmLinkTarget->actions().last()->text(), QStringLiteral("Custom Frame Name..."));

    // A frame name is typed by the user.
    w_->editLinkSrc->setFocus();
    w_->miLinkTargetCustom->trigger();
    QCOMPARE(w_->editLinkTarget->text(), QStringLiteral("_self"));
    QCOMPARE(w_->focusWidget(), w_->editLinkTarget);
  }

  // The button is hidden, but its enabled state still follows the address. It is enabled for the
  // initial mailto address and for text holding an https address, and disabled for a bare file
  // name.
  void goToLocationFollowsTheAddress() {
    Select("Links");
    QVERIFY(w_->butTestLink->isHidden());
    QVERIFY(w_->butTestLink->isEnabled());
    w_->editLinkSrc->setText(QStringLiteral("page.html"));
    QVERIFY(!w_->butTestLink->isEnabled());
    w_->editLinkSrc->setText(QStringLiteral("see https://example.org"));
    QVERIFY(w_->butTestLink->isEnabled());
  }

  // Every row fills the link dialog the same way and picks one window choice. The script choice
  // builds its address from the URL, width and height and leaves the target empty.
  void customSettingUsesTheLinkDialog_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");
    QTest::newRow("same window") << "rbSameWindow" << "http://a.example/" << "";
    QTest::newRow("popup") << "rbPopupWindow" << "http://a.example/" << "_blank";
    QTest::newRow("target window") << "rbTargetWindow" << "http://a.example/" << "content";
    QTest::newRow("javascript")
        << "rbJavascriptPopup" << "javascript:void(window.open('http://a.example/',null,'width=640,height=480'));"
        << "";
  }

  // The lambda fills the link dialog and confirms it. Any other dialog is rejected. It also
  // records whether the description field and its label were hidden.
  void customSettingUsesTheLinkDialog() {
    QFETCH(QString, choice);
    QFETCH(QString, address);
    QFETCH(QString, target);
    Select("Links");
    bool descriptionHidden = false;
    DialogAnswer answer([&](QDialog& dialog) {
      auto* link = qobject_cast<TFM_Link*>(&dialog);
      if (!link) return int(QDialog::Rejected);
      descriptionHidden = link->ed_desc->isHidden() && link->lblDesc->isHidden();
      link->ed_url->setText(QStringLiteral("http://a.example/"));
      link->editTarget->setText(QStringLiteral("content"));
      link->edWidth->setText(QStringLiteral("640"));
      link->edHeight->setText(QStringLiteral("480"));
      link->findChild<QRadioButton*>(choice)->setChecked(true);
      link->butAdd->click();
      return link->result();
    });
    w_->butAdvanceLink->click();
    QVERIFY(descriptionHidden);
    QCOMPARE(w_->editLinkSrc->text(), address);
    QCOMPARE(w_->editLinkTarget->text(), target);
    QCOMPARE(QString::fromStdString(w_->Project->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "src")), address);
    QCOMPARE(QString::fromStdString(w_->Project->GetAttribute("/template/mainmenu/item[@id=\"2\"]", "target")), target);
  }

  // The account's surrounding spaces must be absent from the generated address, and the currency
  // typed in lower case must read in upper case. Otherwise the lambda rejects the dialog. The item
  // name is percent-encoded as UTF-8, so "é" appears as %C3%A9.
  void payPalLinkAndCancel() {
    Select("Links");
    {
      DialogAnswer answer([](QDialog& dialog) {
        auto* link = qobject_cast<TFM_Link*>(&dialog);
        QTest::keyClicks(link->edPaypalAccount, QStringLiteral(" shop@harbour.example "));
        link->edPaypalItemName->setText(QStringLiteral("Blue Mug é"));
        QTest::keyClicks(link->edPaypalPrice, QStringLiteral("9.50"));
        QTest::keyClicks(link->edPaypalCurrency, QStringLiteral("eur"));
        if (link->edPaypalCurrency->text() != QStringLiteral("EUR")) return int(QDialog::Rejected);
        link->butGeneratePaypal->click();
        link->butAdd->click();
        return link->result();
      });
      w_->butAdvanceLink->click();
    }
    QCOMPARE(w_->editLinkSrc->text(),
             QStringLiteral("https://www.paypal.com/cgi-bin/webscr?charset=utf-8&cmd=_xclick&business=shop@harbour."
                            "example&item_name=Blue%20Mug%20%C3%A9&amount=9.50&currency_code=EUR"));
    QCOMPARE(w_->editLinkTarget->text(), QString());

    // Cancel changes nothing.
    DialogAnswer cancel([](QDialog& dialog) {
      qobject_cast<TFM_Link*>(&dialog)->butCancel->click();
      return dialog.result();
    });
    w_->butAdvanceLink->click();
    QVERIFY(w_->editLinkSrc->text().startsWith(QStringLiteral("https://www.paypal.com/")));
  }

  // Browse goes through the image resizer, replaced by a hook that records each request and writes
  // the file it answers with; the previous hook is restored at the end. The request asks for no
  // fixed size, allows movies and carries the document path. The chosen file is stored relative to
  // the working folder. The built-in modules' setting buttons stay disabled for an external file.
  void browseStoresTheResizersFileRelativeToTheSite() {
    Select("Movie");
    QVERIFY(w_->editFileSrc->isEnabled());
    QVERIFY(w_->butFileBrowse->isEnabled());
    for (QPushButton* button : {w_->bbBuiltInGallerySetting, w_->bbBuiltInVideoSetting, w_->bbBuiltInShopCartSetting,
                                w_->bbBuiltInMusicSetting})
      QVERIFY(!button->isEnabled());
    QList<trelvo::TResizerRequest> requests;
    const fs::path written = folders_.workDir / "zqcontent" / "intro.swf";
    std::optional<TResizerResult> answer = TResizerResult{written, 0};
    const ImageResizerHook previous = SetImageResizerHook([&](const trelvo::TResizerRequest& request) {
      requests.append(request);
      if (answer) WriteText(answer->File, "FWS");
      return answer;
    });
    w_->butFileBrowse->click();
    QCOMPARE(requests.size(), 1);
    // Any picture or movie, at no particular size.
    QCOMPARE(requests[0].Width, 0);
    QCOMPARE(requests[0].Height, 0);
    QVERIFY(requests[0].OfferSwf);
    QCOMPARE(requests[0].DocPath, DocFile());
    QVERIFY(requests[0].ImageFile.empty());
    QCOMPARE(w_->editFileSrc->text(), QStringLiteral("zqcontent/intro.swf"));
    QCOMPARE(w_->Project->GetItemFile(), std::string("zqcontent/intro.swf"));
    QVERIFY(w_->Project->Modified);

    // Cancel keeps the field.
    answer.reset();
    w_->butFileBrowse->click();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(w_->editFileSrc->text(), QStringLiteral("zqcontent/intro.swf"));
    SetImageResizerHook(previous);
  }

  // The gallery item shows the built-in radio with an empty field. Choosing the external radio
  // writes an empty file into the project and enables the field. ClearModified first makes the
  // final Modified check depend on this click alone.
  void externalRadioWritesTheField() {
    Select("Album");
    QVERIFY(w_->rbImageFlashBuiltInGallery->isChecked());
    QCOMPARE(w_->editFileSrc->text(), QString());
    w_->Project->ClearModified();
    w_->rbImageFlashExternal->click();
    QCOMPARE(w_->Project->GetItemFile(), std::string());
    QVERIFY(w_->editFileSrc->isEnabled());
    QVERIFY(w_->Project->Modified);
  }

  // ---- no edit is lost ----

  // The site as the archive saved at `archive` holds it.
  std::unique_ptr<trelvo::TProject> Saved(const fs::path& archive) const {
    // Unpacks into a fresh folder under the test root and loads its index.xml. Null means
    // unpacking or loading failed, and callers check for it with QVERIFY.
    const fs::path folder = fs::path(root_->path().toStdString()) / "unpacked";
    fs::remove_all(folder);
    if (trelvo::UnpackArchive(archive, folder) != trelvo::UnpackResult::Ok) return nullptr;
    auto project = std::make_unique<trelvo::TProject>();
    project->DocPath = folder / "index.xml";
    if (!project->Load()) return nullptr;
    return project;
  }

  // The path the save dialog is answered with. Tests create its folder first.
  fs::path ArchivePath() const { return fs::path(root_->path().toStdString()) / "projects" / "harbour.zqp"; }

  // Unlike Select, the selection change goes through the view's mouse handling.
  void ClickNode(QTreeWidgetItem* node) {
    QTest::mouseClick(w_->treeMenu->viewport(), Qt::LeftButton, {}, w_->treeMenu->visualItemRect(node).center());
  }

  // The paste button replaces the selected memo text with the clipboard. Clicking Main Info must
  // commit that text, and Save (its dialog answered with the archive path) must write it and clear
  // Modified. Main item 1's text stays untouched.
  void pastedTextIsSavedWhileMainInfoIsSelected() {
    ClickNode(Node("News"));
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("News text"));
    QApplication::clipboard()->setText(QStringLiteral("Harbour news"));
    w_->memoText->setFocus();
    w_->memoText->selectAll();
    QTest::mouseClick(w_->butTabPaste, Qt::LeftButton);
    ClickNode(MainInfo());
    QCOMPARE(w_->treeMenu->currentItem(), MainInfo());

    fs::create_directories(ArchivePath().parent_path());
    FileDialogAnswer file(QString::fromStdString(ArchivePath().string()));
    w_->menuMain_File_Save->trigger();
    QVERIFY(!w_->Project->Modified);
    const auto saved = Saved(ArchivePath());
    QVERIFY(saved);
    QCOMPARE(saved->GetContentText(ItemRef::SubItem(1, 1)), std::string("Harbour news"));
    QCOMPARE(saved->GetContentText(ItemRef::MainItem(1)), std::string("Welcome"));
  }

  // The sub item added under Links gets id 2. Its text, typed with real key clicks, must survive
  // leaving the item and saving, with its text element numbered 1 like the others. The
  // neighbouring Partner text stays as it was.
  void textOfANewSubItemSurvivesSelectionAndSave() {
    ClickNode(Node("Links"));
    QTest::mouseClick(w_->sbAddSubMenu, Qt::LeftButton);
    QCOMPARE(Children("Links"), (QStringList{"Partner=1", "New Item=2"}));
    ClickNode(Node("Links")->child(1));
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("Your Text Here"));
    w_->memoText->setFocus();
    w_->memoText->selectAll();
    QTest::keyClicks(w_->memoText, QStringLiteral("Opening hours"));
    ClickNode(Node("Home"));

    fs::create_directories(ArchivePath().parent_path());
    FileDialogAnswer file(QString::fromStdString(ArchivePath().string()));
    w_->menuMain_File_Save->trigger();
    const auto saved = Saved(ArchivePath());
    QVERIFY(saved);
    QCOMPARE(saved->GetContentText(ItemRef::SubItem(2, 2)), std::string("Opening hours"));
    QCOMPARE(saved->GetAttribute("/template/subcontent/item[@id=\"2\" and @pid=\"2\"]/text", "id"), std::string("1"));
    QCOMPARE(saved->GetContentText(ItemRef::SubItem(2, 1)), std::string("Partner text"));
  }

  // Partner's content entry is removed first. Entering and leaving a link item that has no content
  // must not create one in either content section of the working file.
  void leavingALinkSubItemWithoutContentAddsNoContentItem() {
    w_->Project->RemoveChild("/template/subcontent", "item[@id=\"1\" and @pid=\"2\"]");
    const int mainContent = w_->Project->CountNodes("/template/maincontent/item");
    const int subContent = w_->Project->CountNodes("/template/subcontent/item");
    ClickNode(Node("Partner"));
    ClickNode(Node("Home"));
    ClickNode(Node("Partner"));
    ClickNode(MainInfo());
    QCOMPARE(OnDisk()->CountNodes("/template/maincontent/item"), mainContent);
    QCOMPARE(OnDisk()->CountNodes("/template/subcontent/item"), subContent);
  }

  // Checks the move buttons for every node below Main Info against its position. A sub item's
  // index is its place among its siblings, and a main item's is its top-level index less one for
  // Main Info. Up needs an index above zero, and down needs one below the last.
  void moveButtonsForEveryItem() {
    QTreeWidget* tree = w_->treeMenu;
    // Three sub items under "Home", so that one stands in the middle.
    Select("Home");
    w_->sbAddSubMenu->click();
    for (int top = 1; top < tree->topLevelItemCount(); ++top) {
      QTreeWidgetItem* item = tree->topLevelItem(top);
      QList<QTreeWidgetItem*> level{item};
      for (int i = 0; i < item->childCount(); ++i) level.append(item->child(i));
      for (int i = 0; i < level.size(); ++i) {
        QTreeWidgetItem* node = level[i];
        const bool sub = node->parent() != nullptr;
        const int index = sub ? i - 1 : top - 1;
        const int count = sub ? item->childCount() : tree->topLevelItemCount() - 1;
        tree->setCurrentItem(node);
        QVERIFY2(w_->sbMoveUp->isEnabled() == (index > 0), qPrintable(node->text(0)));
        QVERIFY2(w_->sbMoveDown->isEnabled() == (index < count - 1), qPrintable(node->text(0)));
      }
    }
  }

  // Every edit of an item is unsaved work: the commands that discard the
  // project ask first, also when the edit is still in the field that has the
  // focus (a menu command does not take the focus away).
  void editsAreAskedAboutBeforeTheyAreDiscarded_data() {
    // "exit" closes the window; the other commands are File menu entries.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("command");
    QTest::newRow("caption typed, Close Project") << "caption" << "close";
    QTest::newRow("link address typed, New") << "link" << "new";
    QTest::newRow("kind chosen, Open") << "kind" << "open";
    QTest::newRow("file typed, recent project") << "file" << "recent";
    QTest::newRow("renamed in the tree, window closed") << "rename" << "exit";
    QTest::newRow("renamed in the tree, Close Project") << "rename" << "close";
  }

  void editsAreAskedAboutBeforeTheyAreDiscarded() {
    QFETCH(QString, edit);
    QFETCH(QString, command);
    // A recent entry is added so that the recent-projects menu has an action to trigger.
    const fs::path recent = ArchivePath();
    w_->AddRecentProject(recent.string());
    // A wizard that is not expected must not block the test.
    int wizards = 0;
    const TfrmMain::WizardHook previous =
        TfrmMain::SetWizardHook([&](TfrmWizard&, std::optional<TfrmWizard::StartOption>) { ++wizards; });

    if (edit == "caption") {
      ClickNode(Node("Home"));
      w_->editMenuItemName->setFocus();
      QTest::keyClicks(w_->editMenuItemName, QStringLiteral(" Port"));
    } else if (edit == "link") {
      ClickNode(Node("Links"));
      w_->editLinkSrc->setFocus();
      w_->editLinkSrc->selectAll();
      QTest::keyClicks(w_->editLinkSrc, QStringLiteral("about.html"));
    } else if (edit == "kind") {
      ClickNode(Node("Home"));
      QTest::mouseClick(w_->radioItemTypeMenuHeader, Qt::LeftButton);
    } else if (edit == "file") {
      ClickNode(Node("Movie"));
      w_->editFileSrc->setFocus();
      QTest::keyClicks(w_->editFileSrc, QStringLiteral("2"));
    } else {
      ClickNode(Node("Home"));
      w_->treeMenu->editItem(Node("Home"));
      auto* editor = w_->treeMenu->viewport()->findChild<QLineEdit*>();
      QVERIFY(editor);
      QTest::keyClick(editor, Qt::Key_End);
      QTest::keyClicks(editor, QStringLiteral(" Port"));
    }

    // The answer to the single expected confirmation: Cancel when the window itself is closed, No
    // for the file commands. Either way the project must stay open and modified.
    messages_->answer = command == "exit" ? MsgResult::Cancel : MsgResult::No;
    if (command == "close")
      w_->menuMain_File_CloseProject->trigger();
    else if (command == "new")
      w_->menuMain_File_New->trigger();
    else if (command == "open")
      w_->menuMain_File_Open->trigger();
    else if (command == "recent")
      w_->menuMain_File_RecentProjects->actions().value(0)->trigger();
    else
      w_->close();
    TfrmMain::SetWizardHook(previous);

    // Exactly one confirmation and no wizard. For the caption and rename cases the typed " Port"
    // must have reached the project, so the edit still in the focused field was committed.
    QCOMPARE(messages_->messages.size(), 1);
    QCOMPARE(messages_->messages[0].type, MsgType::Confirmation);
    QCOMPARE(wizards, 0);
    QVERIFY(w_->isVisible());
    QVERIFY(w_->Project->Loaded);
    QVERIFY(w_->Project->Modified);
    QVERIFY(fs::exists(DocFile()));
    if (edit == "rename" || edit == "caption")
      QCOMPARE(w_->Project->GetItemCaption(ItemRef::MainItem(1)), std::string("Home Port"));
    // Cleared before cleanup checks the recorded messages.
    messages_->messages.clear();
  }
};

TRELVO_APP_TEST_MAIN(TestItemEditor)

#include "tst_itemeditor.moc"
