// The main window's menu tree and item editor: selecting items, their
// captions, adding, deleting and moving sub items, the item kinds with the
// bottom pages they show, the "Link" page with the link dialog and the
// "Image/Flash" page.
#include <algorithm>
#include <filesystem>
#include <utility>

#include <QAction>
#include <QEvent>
#include <QAbstractItemDelegate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "app/common/controls.h"
#include "app/common/filedialogs.h"
#include "app/design/contentimagepanel.h"
#include "app/document/frmlink.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/icons.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/images/imageresizer.h"
#include "core/common/helpers.h"
#include "core/design/site_images.h"
#include "core/document/links.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;
using trelvo::TProject;

namespace {

// Node data of the "Main Info" node, the tree's first top-level node. Items carry ids counted from
// 1.
constexpr int kMainInfoData = -1;

// Each tree node keeps its id in column 0 under kNodeDataRole. A sub node's id counts within its
// main node.
int NodeData(const QTreeWidgetItem* node) { return node->data(0, TfrmMain::kNodeDataRole).toInt(); }

// The module movies an "Image/Flash Album" item can show instead of a file of
// its own, in the order an item's src is compared with them.
struct ModuleMovie {
  const char* src;
  QRadioButton* TfrmMain::*radio;
};
// radioItemTypeExternalFileClick takes the first match in this order, and a src matching none of
// these counts as an external file.
const ModuleMovie kModuleMovies[] = {
    {trelvo::module_movie::kGallery, &TfrmMain::rbImageFlashBuiltInGallery},
    {trelvo::module_movie::kVideo, &TfrmMain::rbImageFlashBuiltInVideo},
    {trelvo::module_movie::kShopCart, &TfrmMain::rbImageFlashBuiltInShopCart},
    {trelvo::module_movie::kMusic, &TfrmMain::rbImageFlashBuiltInMusic},
};

// The entries of the target menu; the tag decides the text, 0 lets the user
// type a frame name.
struct LinkTargetEntry {
  QAction* TfrmMain::*action;
  const char* name;
  const char* caption;
  int tag;
};
// Menu order differs from tag order, so LinkTargetOfTag maps the tag, not the position, to the
// target.
const LinkTargetEntry kLinkTargets[] = {
    {&TfrmMain::miLinkTargetBlank, "miLinkTargetBlank", QT_TRANSLATE_NOOP("TfrmMain", "&New Window (_blank)"), 1},
    {&TfrmMain::miLinkTargetTop, "miLinkTargetTop", QT_TRANSLATE_NOOP("TfrmMain", "&Root Frame (_top)"), 3},
    {&TfrmMain::miLinkTargetParent, "miLinkTargetParent", QT_TRANSLATE_NOOP("TfrmMain", "&Parent Frame (_parent)"), 2},
    {&TfrmMain::miLinkTargetSelf, "miLinkTargetSelf", QT_TRANSLATE_NOOP("TfrmMain", "&Same Frame (_self)"), 4},
    {&TfrmMain::miLinkTargetCustom, "miLinkTargetCustom", QT_TRANSLATE_NOOP("TfrmMain", "Custom Frame Name..."), 0},
};

// Tag 0 and unknown tags give null, which miLinkTargetClick takes as a request to type a frame
// name.
const char* LinkTargetOfTag(int tag) {
  switch (tag) {
    case 1:
      return "_blank";
    case 2:
      return "_parent";
    case 3:
      return "_top";
    case 4:
      return "_self";
    default:
      return nullptr;
  }
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

}  // namespace

// ---------------------------------------------------------------------------
// Controls

QWidget* TfrmMain::CreateMenuTools(QWidget* parent) {
  pnlMenuTools = new QWidget(parent);
  pnlMenuTools->setObjectName(QStringLiteral("pnlMenuTools"));
  auto* layout = new QHBoxLayout(pnlMenuTools);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  // The buttons start disabled; UpdateMenuToolButtons enables them once a suitable node is
  // current.
  auto add = [this, layout](const char* name, const QString& hint, const QIcon& icon, void (TfrmMain::*handler)()) {
    auto* button = new QToolButton(pnlMenuTools);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, handler);
    layout->addWidget(button);
    return button;
  };
  sbAddSubMenu = add("sbAddSubMenu", tr("Add Sub Menu"), ThemeIcon("list-add", QStyle::SP_FileDialogNewFolder),
                     &TfrmMain::popupLeftMenu_AddItemClick);
  sbDelSubMenu = add("sbDelSubMenu", tr("Delete Sub Menu"), ThemeIcon("list-remove", QStyle::SP_TrashIcon),
                     &TfrmMain::popupLeftMenu_DeleteItemClick);
  sbMoveUp = add("sbMoveUp", tr("Move Up MenuItem"), ThemeIcon("go-up", QStyle::SP_ArrowUp), &TfrmMain::sbMoveUpClick);
  sbMoveDown = add("sbMoveDown", tr("Move Down MenuItem"), ThemeIcon("go-down", QStyle::SP_ArrowDown),
                   &TfrmMain::sbMoveDownClick);
  layout->addStretch(1);
  return pnlMenuTools;
}

void TfrmMain::ConnectMenuTree() {
  popupLeftMenu = new QMenu(this);
  popupLeftMenu->setObjectName(QStringLiteral("popupLeftMenu"));
  popupLeftMenu_AddItem = popupLeftMenu->addAction(tr("Add Item"));
  popupLeftMenu_AddItem->setObjectName(QStringLiteral("popupLeftMenu_AddItem"));
  connect(popupLeftMenu_AddItem, &QAction::triggered, this, &TfrmMain::popupLeftMenu_AddItemClick);
  popupLeftMenu_DeleteItem = popupLeftMenu->addAction(tr("Delete Item"));
  popupLeftMenu_DeleteItem->setObjectName(QStringLiteral("popupLeftMenu_DeleteItem"));
  connect(popupLeftMenu_DeleteItem, &QAction::triggered, this, &TfrmMain::popupLeftMenu_DeleteItemClick);

  // "Main Info" is selected first: no pop-up menu and no editing until an item is.
  treeMenu->setContextMenuPolicy(Qt::NoContextMenu);
  treeMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // This signal fires only while the policy is CustomContextMenu, which ShowSelectedItem sets for
  // item nodes.
  connect(treeMenu, &QTreeWidget::customContextMenuRequested, this, &TfrmMain::popupLeftMenuPopup);
  // currentItemChanged also fires on setCurrentItem from code, so selections made in code take the
  // same path as the user's.
  connect(treeMenu, &QTreeWidget::currentItemChanged, this, [this] { treeMenuChange(); });
  // itemChanged fires on any data change, including setData. That is why code that sets node data
  // blocks the tree's signals.
  connect(treeMenu, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) { treeMenuEdited(node); });

  connect(editMenuItemName, &QLineEdit::textChanged, this, &TfrmMain::editMenuItemNameChange);
  // eventFilter handles focus entering and leaving this field, so the preview is refreshed after a
  // changed caption.
  editMenuItemName->installEventFilter(this);
  connect(radioItemTypeText, &QRadioButton::clicked, this, &TfrmMain::radioItemTypeTextClick);
  connect(radioItemTypeExternalLink, &QRadioButton::clicked, this, &TfrmMain::radioItemTypeExternalLinkClick);
  connect(radioItemTypeExternalFile, &QRadioButton::clicked, this, &TfrmMain::radioItemTypeExternalFileClick);
  connect(radioItemTypeMenuHeader, &QRadioButton::clicked, this, &TfrmMain::radioItemTypeMenuHeaderClick);
  connect(radioItemTypeNotUsed, &QRadioButton::clicked, this, &TfrmMain::radioItemTypeNotUsedClick);
}

void TfrmMain::CreateLinkPage() {
  auto* layout = new QGridLayout(pageLink);
  editLinkSrc = new QLineEdit(pageLink);
  editLinkSrc->setObjectName(QStringLiteral("editLinkSrc"));
  lblLinkSrc = new QLabel(tr("Location"), pageLink);
  lblLinkSrc->setObjectName(QStringLiteral("lblLinkSrc"));
  lblLinkSrc->setBuddy(editLinkSrc);
  editLinkTarget = new QLineEdit(pageLink);
  editLinkTarget->setObjectName(QStringLiteral("editLinkTarget"));
  lblLinkTarget = new QLabel(tr("Target Window"), pageLink);
  lblLinkTarget->setObjectName(QStringLiteral("lblLinkTarget"));
  lblLinkTarget->setBuddy(editLinkTarget);
  btnLinkTarget = new QToolButton(pageLink);
  btnLinkTarget->setObjectName(QStringLiteral("btnLinkTarget"));
  btnLinkTarget->setArrowType(Qt::RightArrow);

  pmLinkTarget = new QMenu(this);
  pmLinkTarget->setObjectName(QStringLiteral("pmLinkTarget"));
  for (const LinkTargetEntry& entry : kLinkTargets) {
    QAction* action = pmLinkTarget->addAction(tr(entry.caption));
    action->setObjectName(QString::fromLatin1(entry.name));
    // miLinkTargetClick reads the tag stored as action data.
    action->setData(entry.tag);
    // The action is stored into the member that the table entry names.
    this->*entry.action = action;
  }
  connect(pmLinkTarget, &QMenu::triggered, this, &TfrmMain::miLinkTargetClick);

  butAdvanceLink = NewButton(pageLink, "butAdvanceLink", tr("Custom Setting"));
  butContactLink = NewButton(pageLink, "butContactLink", tr("Set As Contact Form"));
  butTestLink = NewButton(pageLink, "butTestLink", tr("Go To Location"));
  // The button is hidden, but the link handlers still enable or disable it.
  butTestLink->setVisible(false);

  layout->addWidget(lblLinkSrc, 0, 0);
  layout->addWidget(editLinkSrc, 0, 1, 1, 2);
  layout->addWidget(lblLinkTarget, 1, 0);
  layout->addWidget(editLinkTarget, 1, 1);
  layout->addWidget(btnLinkTarget, 1, 2);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(butAdvanceLink);
  buttons->addWidget(butContactLink);
  buttons->addWidget(butTestLink);
  buttons->addStretch(1);
  layout->addLayout(buttons, 2, 1, 1, 2);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(1, 1);

  // Both fields write the whole link on every keystroke.
  connect(editLinkSrc, &QLineEdit::textChanged, this, &TfrmMain::editLinkChange);
  connect(editLinkTarget, &QLineEdit::textChanged, this, &TfrmMain::editLinkChange);
  // eventFilter uses their focus-out to refresh the Go To Location button.
  editLinkSrc->installEventFilter(this);
  editLinkTarget->installEventFilter(this);
  connect(btnLinkTarget, &QToolButton::clicked, this, &TfrmMain::btnLinkTargetClick);
  connect(butAdvanceLink, &QPushButton::clicked, this, &TfrmMain::butAdvanceLinkClick);
  connect(butContactLink, &QPushButton::clicked, this, &TfrmMain::butContactLinkClick);
  connect(butTestLink, &QPushButton::clicked, this, &TfrmMain::butTestLinkClick);
}

void TfrmMain::CreateFilePage() {
  auto* layout = new QGridLayout(pageFile);
  rbImageFlashExternal = NewRadio(pageFile, "rbImageFlashExternal", tr("External Image/Flash"));
  editFileSrc = new QLineEdit(pageFile);
  editFileSrc->setObjectName(QStringLiteral("editFileSrc"));
  butFileBrowse = NewButton(pageFile, "butFileBrowse", tr("Browse..."));
  layout->addWidget(rbImageFlashExternal, 0, 0);
  layout->addWidget(editFileSrc, 0, 1);
  layout->addWidget(butFileBrowse, 0, 2);

  struct Module {
    QRadioButton* TfrmMain::*radio;
    const char* radioName;
    const char* radioCaption;
    void (TfrmMain::*radioHandler)();
    QPushButton* TfrmMain::*button;
    const char* buttonName;
    const char* buttonCaption;
    void (TfrmMain::*buttonHandler)();
  };
  const Module modules[] = {
      {&TfrmMain::rbImageFlashBuiltInGallery, "rbImageFlashBuiltInGallery",
       QT_TR_NOOP("Load Trelvo Photo Album"), &TfrmMain::rbImageFlashBuiltInGalleryClick,
       &TfrmMain::bbBuiltInGallerySetting, "bbBuiltInGallerySetting", QT_TR_NOOP("Trelvo Photo Album Setting"),
       &TfrmMain::sbProGalleryClick},
      {&TfrmMain::rbImageFlashBuiltInVideo, "rbImageFlashBuiltInVideo", QT_TR_NOOP("Load Trelvo Video Player"),
       &TfrmMain::rbImageFlashBuiltInVideoClick, &TfrmMain::bbBuiltInVideoSetting, "bbBuiltInVideoSetting",
       QT_TR_NOOP("Trelvo Video Player Setting"), &TfrmMain::sbProVideoClick},
      {&TfrmMain::rbImageFlashBuiltInShopCart, "rbImageFlashBuiltInShopCart",
       QT_TR_NOOP("Load Trelvo Shopping Cart"), &TfrmMain::rbImageFlashBuiltInShopCartClick,
       &TfrmMain::bbBuiltInShopCartSetting, "bbBuiltInShopCartSetting", QT_TR_NOOP("Trelvo Shopping Cart Setting"),
       &TfrmMain::sbProShopCartClick},
      {&TfrmMain::rbImageFlashBuiltInMusic, "rbImageFlashBuiltInMusic", QT_TR_NOOP("Load Trelvo Music Player"),
       &TfrmMain::rbImageFlashBuiltInMusicClick, &TfrmMain::bbBuiltInMusicSetting, "bbBuiltInMusicSetting",
       QT_TR_NOOP("Trelvo Music Player Setting"), &TfrmMain::sbProMusicClick},
  };
  int row = 1;
  for (const Module& module : modules) {
    QRadioButton* radio = NewRadio(pageFile, module.radioName, tr(module.radioCaption));
    QPushButton* button = NewButton(pageFile, module.buttonName, tr(module.buttonCaption));
    // The module setting buttons start disabled.
    button->setEnabled(false);
    this->*module.radio = radio;
    this->*module.button = button;
    // Checking a radio button runs its handler, whoever checks it.
    const auto handler = module.radioHandler;
    // Only the change to checked calls the handler; the unchecked change of the radio being left
    // is ignored.
    connect(radio, &QRadioButton::toggled, this, [this, handler](bool checked) {
      if (checked) (this->*handler)();
    });
    connect(button, &QPushButton::clicked, this, module.buttonHandler);
    layout->addWidget(radio, row, 0);
    layout->addWidget(button, row, 1, Qt::AlignLeft);
    ++row;
  }
  // A stretch below the last row keeps the controls at the top.
  layout->setRowStretch(row, 1);
  layout->setColumnStretch(1, 1);

  connect(rbImageFlashExternal, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) rbImageFlashExternalClick();
  });
  connect(editFileSrc, &QLineEdit::textChanged, this, &TfrmMain::editFileSrcChange);
  connect(butFileBrowse, &QPushButton::clicked, this, &TfrmMain::butFileBrowseClick);
}

void TfrmMain::ClearItemEditor() {
  // Signals are blocked so clearing does not write empty link or file values into the selected
  // item.
  for (QLineEdit* field : {editLinkSrc, editLinkTarget, editFileSrc}) {
    const QSignalBlocker blocker(field);
    field->clear();
  }
  {
    const QSignalBlocker blocker(memoText);
    memoText->clear();
  }
  butTestLink->setEnabled(false);
  pnlContentImage->ShowContentImage({});
  // Nothing cleared here counts as an edit still owed to the preview.
  RefreshPending = false;
}

// ---------------------------------------------------------------------------
// Selection

ItemRef TfrmMain::NodeRef(const QTreeWidgetItem* node) {
  // A null node and the Main Info node both stand for the site as a whole.
  if (!node || NodeData(node) == kMainInfoData) return ItemRef::MainInfo();
  // A node with a parent is a sub item, named by its parent's id and its own. For example, the
  // second child of main item 3 is SubItem(3, 2).
  if (const QTreeWidgetItem* parent = node->parent()) return ItemRef::SubItem(NodeData(parent), NodeData(node));
  return ItemRef::MainItem(NodeData(node));
}

void TfrmMain::treeMenuChange() {
  ShowSelectedItem();
  // The preview follows the tree: the movie shows the selected item's page.
  if (BuildingTree || !Project || !Project->Loaded) return;
  const ItemRef ref = NodeRef(treeMenu->currentItem());
  // A main item goes to the preview with sub id 0; Main Info moves nothing.
  if (ref.level == ItemRef::Level::Main) Preview->ShowItem(ref.id, 0);
  if (ref.level == ItemRef::Level::Sub) Preview->ShowItem(ref.pid, ref.id);
}

void TfrmMain::SelectPageNode(int mainId, int subId) {
  if (BuildingTree || !Project || !Project->Loaded) return;
  const ItemRef wanted = subId > 0 ? ItemRef::SubItem(mainId, subId) : ItemRef::MainItem(mainId);
  // If the wanted node is already current, selecting it again is skipped.
  if (NodeRef(treeMenu->currentItem()) == wanted) return;
  // The loop starts at 1 to skip Main Info. A match calls setCurrentItem, which runs
  // treeMenuChange.
  for (int i = 1; i < treeMenu->topLevelItemCount(); ++i) {
    QTreeWidgetItem* main = treeMenu->topLevelItem(i);
    if (NodeRef(main) == wanted) {
      treeMenu->setCurrentItem(main);
      return;
    }
    for (int j = 0; j < main->childCount(); ++j)
      if (NodeRef(main->child(j)) == wanted) {
        treeMenu->setCurrentItem(main->child(j));
        return;
      }
  }
}

void TfrmMain::ShowSelectedItem() {
  QTreeWidgetItem* node = treeMenu->currentItem();
  // Selected mirrors the tree, so having no current node leaves nothing selected.
  if (node)
    Project->Selected = NodeRef(node);
  else
    Project->Selected.reset();
  // 1.
  const bool wasPending = RefreshPending;
  UpdateMenuToolButtons();
  // 2. Only items have a pop-up menu, an editable caption and a kind.
  const bool item = node && node != treeMenu->topLevelItem(0);
  treeMenu->setContextMenuPolicy(item ? Qt::CustomContextMenu : Qt::NoContextMenu);
  treeMenu->setEditTriggers(item ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
  editMenuItemName->setEnabled(item);
  groupEditItem->setEnabled(item);
  for (QRadioButton* radio : {radioItemTypeText, radioItemTypeExternalLink, radioItemTypeExternalFile,
                              radioItemTypeMenuHeader, radioItemTypeNotUsed})
    radio->setEnabled(item);
  if (!item) {
    // The pending edit is not shown now, but it is an unsaved change.
    if (RefreshPending && node) Project->MarkModified();
    RefreshPending = false;
  }
  // 3.
  if (BuildingTree || !node) return;
  // 4. "Main Info": the site as a whole.
  if (NodeData(node) == kMainInfoData) {
    // Main Info shows its own page without touching the text editor or EditedNode.
    ShowItemPage(kPageMainInfo);
    return;
  }
  // 5. The text in the editor belongs to the item shown before.
  Project->StoreEditorText();
  // 6.
  {
    const QSignalBlocker blocker(memoText);
    // Signals are blocked so loading the text is not taken as the user's edit. The text comes from
    // the item just stored as Selected.
    memoText->setPlainText(QStr(Project->GetContentText()));
  }
  // EditedNode names the node whose text the editor now holds; deleting or moving nodes resets it.
  EditedNode = node;
  // 7.
  ShowItemKind();
  // 8.
  {
    const QSignalBlocker blocker(editMenuItemName);
    // Signals are blocked so showing the caption does not write it back and mark the document
    // modified.
    editMenuItemName->setText(node->text(0));
  }
  // 9.
  ShowContentImage(Project->GetContentImage());
  // 10.
  if (wasPending) Preview->RefreshPreview(false);
  RefreshPending = false;
  // 11. The working document always holds the state of the last selection.
  Project->SaveIfOpen(false);
}

void TfrmMain::UpdateMenuToolButtons() {
  // Every button stays off unless a main or sub item is current.
  bool add = false, del = false, up = false, down = false;
  const QTreeWidgetItem* node = treeMenu->currentItem();
  if (node && NodeData(node) != kMainInfoData) {
    const int id = NodeData(node);
    if (const QTreeWidgetItem* parent = node->parent()) {
      del = true;
      // Sub ids run from 1 to the parent's child count, so the first cannot move up and the last
      // cannot move down. For example, id 3 of 3 can move only up.
      up = id != 1;
      down = id != parent->childCount();
    } else {
      // A main item takes new sub items until it holds MaxSubItems.
      add = node->childCount() < TProject::MaxSubItems;
      up = id != 1;
      // Main ids run from 1 to MainItemCount.
      down = id != MainItemCount;
    }
  }
  sbAddSubMenu->setEnabled(add);
  popupLeftMenu_AddItem->setEnabled(add);
  sbDelSubMenu->setEnabled(del);
  popupLeftMenu_DeleteItem->setEnabled(del);
  sbMoveUp->setEnabled(up);
  sbMoveDown->setEnabled(down);
}

void TfrmMain::popupLeftMenuPopup(const QPoint& position) {
  // Main Info and an empty selection get no menu.
  if (treeMenu->contextMenuPolicy() != Qt::CustomContextMenu) return;
  UpdateMenuToolButtons();
  // position is in viewport coordinates, so it is mapped from the viewport.
  popupLeftMenu->popup(treeMenu->viewport()->mapToGlobal(position));
}

// ---------------------------------------------------------------------------
// Captions

void TfrmMain::treeMenuEdited(QTreeWidgetItem* node) {
  if (!node || BuildingTree) return;
  // The Main Info caption is fixed, so any in-place edit is undone. Signals are blocked so undoing
  // it does not come back here.
  if (NodeData(node) == kMainInfoData) {
    const QString caption = QStr(Texts.Caption(trelvo::cap::kMainInfo));
    if (node->text(0) != caption) {
      const QSignalBlocker blocker(treeMenu);
      node->setText(0, caption);
    }
    return;
  }
  const QString caption = node->text(0);
  // The caption field follows only for the current node. Blocking it keeps editMenuItemNameChange
  // from writing the caption a second time.
  if (node == treeMenu->currentItem()) {
    const QSignalBlocker blocker(editMenuItemName);
    editMenuItemName->setText(caption);
  }
  Project->SetItemCaption(NodeRef(node), StdStr(caption));
  Preview->RefreshPreview(false);
}

void TfrmMain::editMenuItemNameChange() {
  QTreeWidgetItem* node = treeMenu->currentItem();
  if (!node || NodeData(node) == kMainInfoData) return;
  // Each keystroke writes the caption; the preview is refreshed only when the field is left, in
  // editMenuItemNameExit.
  const QString caption = editMenuItemName->text();
  Project->SetItemCaption(NodeRef(node), StdStr(caption));
  Project->MarkModified();
  const QSignalBlocker blocker(treeMenu);
  // The tree is blocked so treeMenuEdited does not run and refresh the preview on every keystroke.
  node->setText(0, caption);
}

// The caption is remembered on focus-in so focus-out can tell whether it changed.
void TfrmMain::editMenuItemNameEnter() { itemNameOnEnter_ = editMenuItemName->text(); }

void TfrmMain::editMenuItemNameExit() {
  if (editMenuItemName->text() != itemNameOnEnter_) Preview->RefreshPreview(false);
}

// ---------------------------------------------------------------------------
// Adding, deleting and moving

void TfrmMain::popupLeftMenu_AddItemClick() {
  QTreeWidgetItem* node = treeMenu->currentItem();
  // Only main items take sub items; Main Info and sub nodes are ignored.
  if (!node || node->parent() || NodeData(node) == kMainInfoData) return;
  if (node->childCount() >= TProject::MaxSubItems) return;
  // A template without sub menus takes none.
  if (Project->CountNodes("/template/submenu") == 0) return;
  // 1.
  int id = 0;
  // The new id is one past the largest child id. For example, children 1, 2 and 3 give 4, and no
  // children give 1.
  for (int i = 0; i < node->childCount(); ++i) id = std::max(id, NodeData(node->child(i)));
  ++id;
  const int pid = NodeData(node);
  const std::string caption = Texts.Caption(trelvo::cap::kNewItem);
  // 2.
  trelvo::TSMItem menuItem;
  menuItem.id = std::to_string(id);
  menuItem.pid = std::to_string(pid);
  menuItem.type = trelvo::kind::kContent;
  menuItem.caption = caption;
  // The menu record is added first; the content record added below carries the same id and pid.
  Project->AddSubMenuItem(menuItem);
  // 3.
  {
    const QSignalBlocker blocker(treeMenu);
    // Signals are blocked so creating the node and setting its data do not reach treeMenuEdited.
    // The node is appended as the last child.
    auto* child = new QTreeWidgetItem(node, QStringList{QStr(caption)});
    child->setData(0, kNodeDataRole, id);
    // The node is editable so its caption can be renamed in place.
    child->setFlags(child->flags() | Qt::ItemIsEditable);
  }
  node->setExpanded(true);
  // 4.
  trelvo::TSMCItem content;
  content.id = menuItem.id;
  content.pid = menuItem.pid;
  content.imgId = "1";
  // The new item starts with a placeholder text.
  content.text = Texts.Caption(trelvo::cap::kYourTextHere);
  content.textId = "1";
  Project->AddSubContentItem(content);
  // 5.
  Preview->RefreshPreview(false);
  // The parent may now be full, which disables Add.
  UpdateMenuToolButtons();
}

void TfrmMain::popupLeftMenu_DeleteItemClick() {
  QTreeWidgetItem* node = treeMenu->currentItem();
  // Only sub nodes can be deleted.
  if (!node || !node->parent()) return;
  QTreeWidgetItem* parent = node->parent();

  // The document's part, on a copy of this level of the tree.
  trelvo::MenuTree tree;
  // The copy holds the parent and all its children, including the one being deleted. After
  // DeleteSubItem, its children are read back below.
  trelvo::MenuNode level{StdStr(parent->text(0)), NodeData(parent), {}};
  for (int i = 0; i < parent->childCount(); ++i)
    level.Children.push_back({StdStr(parent->child(i)->text(0)), NodeData(parent->child(i)), {}});
  tree.Nodes.push_back(std::move(level));
  Project->DeleteSubItem(tree, NodeRef(node));

  // The text in the editor belonged to the deleted item.
  if (EditedNode == node) EditedNode = nullptr;
  {
    // The following siblings now carry their new ids.
    const QSignalBlocker blocker(treeMenu);
    const std::vector<trelvo::MenuNode>& left = tree.Nodes.front().Children;
    std::size_t next = 0;
    // The loop walks the real children, skips the node being deleted, and gives each remaining
    // child the next id from the copy's children, in order.
    for (int i = 0; i < parent->childCount() && next < left.size(); ++i) {
      QTreeWidgetItem* child = parent->child(i);
      if (child == node) continue;
      child->setData(0, kNodeDataRole, left[next++].Data);
    }
  }
  // The node that becomes selected is shown as by any selection change.
  delete node;
  // Deleting the current node can leave no current item. The parent is then selected, which runs
  // treeMenuChange.
  if (!treeMenu->currentItem()) treeMenu->setCurrentItem(parent);
  Preview->RefreshPreview(false);
  UpdateMenuToolButtons();
}

void TfrmMain::sbMoveUpClick() { MoveSelectedItem(-1); }

void TfrmMain::sbMoveDownClick() { MoveSelectedItem(+1); }

void TfrmMain::MoveSelectedItem(int direction) {
  QTreeWidgetItem* node = treeMenu->currentItem();
  if (!node || NodeData(node) == kMainInfoData) return;
  const int id = NodeData(node);
  // This is the swap partner; for example, id 3 moving up (-1) swaps with 2.
  const int neighbour = id + direction;
  const QTreeWidgetItem* parent = node->parent();
  const int last = parent ? parent->childCount() : MainItemCount;
  // Outside 1..last there is nothing to swap with.
  if (neighbour < 1 || neighbour > last) return;

  // The editor's text goes to its item while the ids still name it.
  Project->StoreEditorText();
  // 1.
  constexpr int kTemporary = TProject::kTemporaryId;
  if (!parent) {
    // The three renumberings swap the two ids through a temporary one, so the two items never
    // share an id. For example: 2 to T, 3 to 2, then T to 3.
    Project->RenumberMainItem(id, kTemporary);
    Project->RenumberMainItem(neighbour, id);
    Project->RenumberMainItem(kTemporary, neighbour);
  } else {
    const int pid = NodeData(parent);
    Project->RenumberSubItem(pid, id, kTemporary);
    Project->RenumberSubItem(pid, neighbour, id);
    Project->RenumberSubItem(pid, kTemporary, neighbour);
  }
  // 2.
  EditedNode = nullptr;
  // The tree's nodes are about to be recreated, so the pointer to the old node is dropped and the
  // preview is blanked.
  Preview->ShowBlank();
  // 3.
  BuildingTree = true;
  BuildMenuTree();
  BuildingTree = false;
  Project->MarkModified();
  // 4.
  if (treeMenu->topLevelItemCount() > 0) treeMenu->setCurrentItem(treeMenu->topLevelItem(0));
  Preview->RefreshPreview(false);
}

// ---------------------------------------------------------------------------
// Kinds

void TfrmMain::ShowItemKind() {
  struct Kind {
    const char* type;
    QRadioButton* radio;
    void (TfrmMain::*handler)();
  };
  const Kind kinds[] = {
      {trelvo::kind::kContent, radioItemTypeText, &TfrmMain::radioItemTypeTextClick},
      {trelvo::kind::kLink, radioItemTypeExternalLink, &TfrmMain::radioItemTypeExternalLinkClick},
      {trelvo::kind::kExternal, radioItemTypeExternalFile, &TfrmMain::radioItemTypeExternalFileClick},
      {trelvo::kind::kEmpty, radioItemTypeMenuHeader, &TfrmMain::radioItemTypeMenuHeaderClick},
      {trelvo::kind::kNull, radioItemTypeNotUsed, &TfrmMain::radioItemTypeNotUsedClick},
  };
  const std::string type = Project->GetItemType();
  // Anything else is shown as not used, and becomes so.
  const Kind* shown = &kinds[4];
  for (const Kind& kind : kinds)
    if (type == kind.type) shown = &kind;
  // showingItem_ marks this as loading rather than the user's change, so ItemEdited does not mark
  // the document modified.
  showingItem_ = true;
  // The handlers are connected to clicked, which setChecked does not emit, so the handler is
  // called directly on the next line.
  shown->radio->setChecked(true);
  (this->*shown->handler)();
  showingItem_ = false;
}

void TfrmMain::ShowItemPage(int page) {
  // The wanted tab is made visible before it becomes current; then every other item page is
  // hidden.
  pagecontrolBottom->setTabVisible(page, true);
  pagecontrolBottom->setCurrentIndex(page);
  for (int other : {kPageText, kPageLink, kPageFile, kPageMenuHeader})
    if (other != page) pagecontrolBottom->setTabVisible(other, false);
}

void TfrmMain::radioItemTypeTextClick() {
  // Handlers also run when their radio is set from code, so each one returns unless its radio is
  // checked.
  if (!radioItemTypeText->isChecked()) return;
  Project->SetItemType(trelvo::kind::kContent);
  memoText->setVisible(true);
  MoveTagToolBar(pnlContentTextToolBar);
  ShowItemPage(kPageText);
  ShowContentImage(Project->GetContentImage());
  ItemEdited();
}

void TfrmMain::radioItemTypeExternalLinkClick() {
  if (!radioItemTypeExternalLink->isChecked()) return;
  std::string src, target;
  Project->GetItemLink(src, target);
  {
    // Both fields are blocked so filling them does not run editLinkChange, which would write them
    // back and mark the item edited.
    const QSignalBlocker srcBlocker(editLinkSrc);
    const QSignalBlocker targetBlocker(editLinkTarget);
    editLinkSrc->setText(QStr(src));
    editLinkTarget->setText(QStr(target));
  }
  // Go To Location is enabled only for a src the core accepts as a URL.
  butTestLink->setEnabled(trelvo::IsUrl(src));
  Project->SetItemType(trelvo::kind::kLink);
  memoText->setVisible(false);
  ShowItemPage(kPageLink);
  ItemEdited();
}

void TfrmMain::radioItemTypeExternalFileClick() {
  if (!radioItemTypeExternalFile->isChecked()) return;
  const std::string src = Project->GetItemFile();
  const std::string trimmed = trelvo::Trim(src);
  const ModuleMovie* module = nullptr;
  // The trimmed src is compared with each module movie, and the first match picks that module's
  // radio.
  for (const ModuleMovie& movie : kModuleMovies)
    if (!module && trimmed == movie.src) module = &movie;
  // Checking the radios below runs their handlers through toggled; with showingItem_ set, the
  // external handler writes nothing. The old value is restored because this handler also runs from
  // ShowItemKind, which set the flag itself.
  const bool wasShowing = std::exchange(showingItem_, true);
  if (module) {
    {
      const QSignalBlocker blocker(editFileSrc);
      // A module item has no file of its own, so the path field is emptied without writing that
      // back.
      editFileSrc->clear();
    }
    (this->*module->radio)->setChecked(true);
  } else {
    // This is not blocked, so editFileSrcChange writes the same src back and calls ItemEdited.
    editFileSrc->setText(QStr(src));
    rbImageFlashExternal->setChecked(true);
  }
  showingItem_ = wasShowing;
  Project->SetItemType(trelvo::kind::kExternal);
  memoText->setVisible(false);
  ShowItemPage(kPageFile);
  ItemEdited();
}

void TfrmMain::radioItemTypeMenuHeaderClick() {
  if (!radioItemTypeMenuHeader->isChecked()) return;
  Project->SetItemType(trelvo::kind::kEmpty);
  // Header and not-used items share one page, and its tab caption tells which kind it is.
  CaptionMenuHeaderPage();
  memoText->setVisible(false);
  ShowItemPage(kPageMenuHeader);
  ItemEdited();
}

void TfrmMain::radioItemTypeNotUsedClick() {
  if (!radioItemTypeNotUsed->isChecked()) return;
  Project->SetItemType(trelvo::kind::kNull);
  CaptionMenuHeaderPage();
  memoText->setVisible(false);
  ShowItemPage(kPageMenuHeader);
  ItemEdited();
}

void TfrmMain::CaptionMenuHeaderPage() {
  const int caption = radioItemTypeNotUsed->isChecked() ? trelvo::cap::kDisabledItem : trelvo::cap::kMenuHeader;
  pagecontrolBottom->setTabText(kPageMenuHeader, QStr(Texts.Caption(caption)));
}

// ---------------------------------------------------------------------------
// "Link"

void TfrmMain::editLinkChange() {
  // Only src and target of the fresh record are filled before it goes to SetItemLink.
  trelvo::TSMItem link;
  link.src = StdStr(editLinkSrc->text());
  link.target = StdStr(editLinkTarget->text());
  Project->SetItemLink(link);
  ItemEdited();
  butTestLink->setEnabled(trelvo::IsUrl(link.src));
}

void TfrmMain::editLinkSrcExit() { butTestLink->setEnabled(trelvo::IsUrl(StdStr(editLinkSrc->text()))); }

void TfrmMain::btnLinkTargetClick() {
  // Beside the button's right edge, level with its top.
  pmLinkTarget->popup(btnLinkTarget->mapToGlobal(QPoint(btnLinkTarget->width(), 0)));
}

void TfrmMain::miLinkTargetClick(QAction* entry) {
  // A named target is written into the field, which runs editLinkChange. The custom entry instead
  // puts the focus in the field so a frame name can be typed.
  if (const char* target = LinkTargetOfTag(entry->data().toInt()))
    editLinkTarget->setText(QString::fromLatin1(target));
  else
    editLinkTarget->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::butAdvanceLinkClick() {
  // In link-item mode the dialog hides its description, and Target stays null, so only Result is
  // used here.
  TFM_Link dialog(trelvo::LinkDialogMode::LinkItem, this);
  if (ExecDialog(dialog) != QDialog::Accepted) return;
  // Setting the fields runs editLinkChange, so the item takes the new address and target.
  editLinkSrc->setText(QStr(dialog.Result.address));
  editLinkTarget->setText(QStr(dialog.Result.target));
}

void TfrmMain::butTestLinkClick() { trelvo::OpenInShell(StdStr(editLinkSrc->text())); }


// ---------------------------------------------------------------------------
// "Image/Flash"

void TfrmMain::editFileSrcChange() {
  // Each keystroke writes the path and counts as an edit.
  Project->SetItemFile(StdStr(editFileSrc->text()));
  ItemEdited();
}

void TfrmMain::rbImageFlashExternalClick() {
  if (!rbImageFlashExternal->isChecked()) return;
  editFileSrc->setEnabled(true);
  butFileBrowse->setEnabled(true);
  // For an external file, the path field and Browse are turned on and every module setting button
  // is turned off.
  for (QPushButton* button :
       {bbBuiltInGallerySetting, bbBuiltInVideoSetting, bbBuiltInShopCartSetting, bbBuiltInMusicSetting})
    button->setEnabled(false);
  // While an item is being shown the field holds the item's own file: there
  // is nothing to write or to show anew.
  if (showingItem_) return;
  // When the user switches to external, the field's current path becomes the item's file and the
  // preview is refreshed at once.
  Project->SetItemFile(StdStr(editFileSrc->text()));
  ItemEdited();
  Preview->RefreshPreview(false);
}

// The module radio buttons: frmmain_modules.cpp.

void TfrmMain::butFileBrowseClick() {
  // A picture or a movie through the resizer, at no particular size; the file
  // it writes into the site is named relative to the document.
  trelvo::TResizerRequest request;
  request.DocPath = Project->DocPath;
  request.LegacyTemplate = Project->LegacyTemplate;
  request.OfferSwf = true;
  request.Project = Project.get();
  // With no selected item, no place is given to the resizer.
  if (Project->Selected) request.Place = trelvo::TFileUse::ExternalFile(*Project->Selected);
  // If the resizer is cancelled the field stays as it was, but the preview is still refreshed
  // below.
  if (const std::optional<TResizerResult> result = RunImageResizer(this, request))
    editFileSrc->setText(QStr(trelvo::ProjectRelativePath(*Project, result->File)));
  Preview->RefreshPreview(false);
}

// ---------------------------------------------------------------------------
// Edits not yet in the preview

void TfrmMain::ItemEdited() {
  // This records that the preview lags behind; ShowSelectedItem refreshes it at the next selection
  // change.
  RefreshPending = true;
  // Showing an item runs the same handlers; only the user's own change is
  // unsaved work.
  if (!showingItem_) Project->MarkModified();
}

void TfrmMain::StorePendingEdits() {
  // A caption typed into the tree's in-place editor reaches the document only
  // when the editor closes, and a menu command or shortcut leaves it open:
  // commit it as leaving the field would (commitData and closeEditor are the
  // view's own slots; an editor already closed is ignored by them).
  for (QLineEdit* editor : treeMenu->viewport()->findChildren<QLineEdit*>()) {
    QMetaObject::invokeMethod(treeMenu, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(treeMenu, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  }
  // Then the text editor's contents go to the item, so both kinds of pending input reach the
  // document.
  Project->StoreEditorText();
}

// ---------------------------------------------------------------------------
// Fields entered and left

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // Both event types are QFocusEvent, so this cast holds.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The window or a pop-up taking the focus for a while is no move to
    // another control.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      const bool enter = event->type() == QEvent::FocusIn;
      if (watched == memoText) {
        if (enter)
          memoTextEnter();
        else
          memoTextExit();
      } else if (watched == editMenuItemName) {
        if (enter)
          editMenuItemNameEnter();
        else
          editMenuItemNameExit();
      } else if (!enter && (watched == editLinkSrc || watched == editLinkTarget)) {
        editLinkSrcExit();
      }
    }
  }
  // The event is passed on in every case, so the watched fields still gain and lose focus as
  // usual.
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::ShowContentImage(const std::string& src) { pnlContentImage->ShowContentImage(src); }
