/*
 * Builds the image manager dialog and keeps its view in step with one chosen picture slot of the
 * project, held in slot_. Execute resets everything through TntFormShow and then runs the dialog
 * through ExecDialog. Picking a row in the site image list or an item in the copied menu tree
 * clears the choice in the other control and sets slot_. The size text, resize mode, link and file
 * are then drawn again from the project. The load, edit and clear commands change the project
 * through the trelvo slot functions, using slot_ and entries_, and then redraw through
 * ShowSlotAgain. The resize-mode combo and the link Apply button write to the project directly.
 */
#include "app/common/controls.h"
#include "app/images/frmimagemanager.h"

#include <optional>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/images/imageresizer.h"
#include "app/mainwindow/frmmain.h"
#include "core/document/project.h"
#include "core/settings/text_tables.h"

using trelvo::TImageSlot;
using trelvo::TSlotView;

namespace {

// Captions of the text tables this window shows.
constexpr int kCapNoImage = 35;
constexpr int kCapNotApplicable = 36;
constexpr int kCapImageDimension = 37;
constexpr int kCapResizeModeFirst = 39;  // "None", "Ratio", "Bestfit", "Full"
// Combo index i shows caption kCapResizeModeFirst + i, so the index that cbResizeMethodIMChange
// passes on is the mode number itself.
constexpr int kResizeModeCount = 4;

// The two targets the combo offers; kTargetBlank is also what ShowLink shows when a slot has no
// link.
constexpr const char* kTargetBlank = "_blank";
constexpr const char* kTargetSelf = "_self";

}  // namespace

TfrmImageManager::TfrmImageManager(trelvo::TProject& project, const trelvo::TextTables& texts,
                                   const QTreeWidget* menuTree, QWidget* parent)
    : QDialog(parent), project_(project), texts_(texts), menuTree_(menuTree) {
  setObjectName(QStringLiteral("frmImageManager"));
  setWindowTitle(tr("Image Manager - Manage site image and content image"));
  // Only a title and a close button, so the dialog has no minimise or maximise controls.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  // The outer row gives the lists two parts of the width and the picture side three.
  auto* layout = new QHBoxLayout(this);

  // Left: the two lists of slots.
  auto* lists = new QVBoxLayout();
  lblSiteImage = NewLabel(this, "lblSiteImage", tr("Site Image"));
  SiteImageList = new QListWidget(this);
  SiteImageList->setObjectName(QStringLiteral("SiteImageList"));
  SiteImageList->setSelectionMode(QAbstractItemView::SingleSelection);
  lblContentImage = NewLabel(this, "lblContentImage", tr("Content Page Image"));
  TreeMenu = new QTreeWidget(this);
  TreeMenu->setObjectName(QStringLiteral("TreeMenu"));
  TreeMenu->setHeaderHidden(true);
  TreeMenu->setColumnCount(1);
  TreeMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeMenu->setSelectionMode(QAbstractItemView::SingleSelection);
  lists->addWidget(lblSiteImage);
  lists->addWidget(SiteImageList, 1);
  lists->addWidget(lblContentImage);
  lists->addWidget(TreeMenu, 2);
  layout->addLayout(lists, 2);

  // Right: the picture, its lines and the commands.
  auto* right = new QVBoxLayout();
  sboxSiteImage = new QScrollArea(this);
  sboxSiteImage->setObjectName(QStringLiteral("sboxSiteImage"));
  sboxSiteImage->setMinimumSize(420, 300);
  sboxSiteImage->setAlignment(Qt::AlignCenter);
  // The picture and the movie labels sit between two stretches in this box, so they stay centred
  // vertically. setWidgetResizable below lets the box grow with the viewport.
  auto* box = new QWidget(sboxSiteImage);
  auto* boxLayout = new QVBoxLayout(box);
  imgSiteImage = NewLabel(box, "imgSiteImage", QString());
  imgSiteImage->setAlignment(Qt::AlignCenter);
  labelSiteImageSwfFile = NewLabel(box, "labelSiteImageSwfFile", tr("SWF FILE"));
  labelSiteImageSwfFile->setAlignment(Qt::AlignCenter);
  QFont swfFont = labelSiteImageSwfFile->font();
  swfFont.setBold(true);
  swfFont.setPointSize(swfFont.pointSize() + 6);
  labelSiteImageSwfFile->setFont(swfFont);
  labelSiteImageSwfFileName = NewLabel(box, "labelSiteImageSwfFileName", QString());
  labelSiteImageSwfFileName->setAlignment(Qt::AlignCenter);
  // Plain text, so a file name is never read as rich text.
  labelSiteImageSwfFileName->setTextFormat(Qt::PlainText);
  boxLayout->addStretch(1);
  boxLayout->addWidget(imgSiteImage, 0, Qt::AlignCenter);
  boxLayout->addWidget(labelSiteImageSwfFile);
  boxLayout->addWidget(labelSiteImageSwfFileName);
  boxLayout->addStretch(1);
  sboxSiteImage->setWidget(box);
  sboxSiteImage->setWidgetResizable(true);
  right->addWidget(sboxSiteImage, 1);

  auto* lines = new QHBoxLayout();
  lbImageDescription = NewLabel(this, "lbImageDescription", QString());
  lbImageDescription->setTextFormat(Qt::PlainText);
  lbSizeInfo = NewLabel(this, "lbSizeInfo", QString());
  lbSizeInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lines->addWidget(lbImageDescription, 1);
  lines->addWidget(lbSizeInfo);
  right->addLayout(lines);

  auto* fields = new QGridLayout();
  cbResizeMethodIM = new QComboBox(this);
  cbResizeMethodIM->setObjectName(QStringLiteral("cbResizeMethodIM"));
  lbResizeMethod = NewLabel(this, "lbResizeMethod", tr("Display Method"));
  lbResizeMethod->setBuddy(cbResizeMethodIM);
  fields->addWidget(lbResizeMethod, 0, 0);
  fields->addWidget(cbResizeMethodIM, 0, 1);
  edImageUrl = new QLineEdit(this);
  edImageUrl->setObjectName(QStringLiteral("edImageUrl"));
  lbImageUrl = NewLabel(this, "lbImageUrl", tr("Url Address"));
  lbImageUrl->setBuddy(edImageUrl);
  cbImageTarget = new QComboBox(this);
  cbImageTarget->setObjectName(QStringLiteral("cbImageTarget"));
  // Editable, so that a target the document already holds shows as it is.
  cbImageTarget->setEditable(true);
  cbImageTarget->addItems({QString::fromLatin1(kTargetBlank), QString::fromLatin1(kTargetSelf)});
  bbImageUrlApply = NewButton(this, "bbImageUrlApply", tr("Apply"));
  fields->addWidget(lbImageUrl, 1, 0);
  fields->addWidget(edImageUrl, 1, 1);
  fields->addWidget(cbImageTarget, 1, 2);
  fields->addWidget(bbImageUrlApply, 1, 3);
  fields->setColumnStretch(1, 1);
  right->addLayout(fields);

  auto* buttons = new QHBoxLayout();
  bbLoadImage = NewButton(this, "bbLoadImage", tr("Load Image"));
  bbEditImage = NewButton(this, "bbEditImage", tr("Edit Image"));
  bbClearImage = NewButton(this, "bbClearImage", tr("Clear image"));
  bbClose = NewButton(this, "bbClose", tr("Close"));
  buttons->addWidget(bbLoadImage);
  buttons->addWidget(bbEditImage);
  buttons->addWidget(bbClearImage);
  buttons->addStretch(1);
  buttons->addWidget(bbClose);
  right->addLayout(buttons);
  layout->addLayout(right, 3);

  // These signals also fire when the code itself changes the rows, which is why the code below
  // wraps such changes in QSignalBlocker.
  connect(SiteImageList, &QListWidget::currentRowChanged, this, &TfrmImageManager::SiteImageListClick);
  connect(TreeMenu, &QTreeWidget::currentItemChanged, this, &TfrmImageManager::TreeMenuChange);
  connect(bbLoadImage, &QPushButton::clicked, this, &TfrmImageManager::bbLoadImageClick);
  connect(bbEditImage, &QPushButton::clicked, this, &TfrmImageManager::bbEditImageClick);
  connect(bbClearImage, &QPushButton::clicked, this, &TfrmImageManager::bbClearImageClick);
  // A change of index writes straight into the project. ShowResizeMode and TntFormShow block this
  // signal while they fill or set the combo, so showing a value never writes it back.
  connect(cbResizeMethodIM, &QComboBox::currentIndexChanged, this, &TfrmImageManager::cbResizeMethodIMChange);
  connect(bbImageUrlApply, &QPushButton::clicked, this, &TfrmImageManager::bbImageUrlApplyClick);
  connect(bbClose, &QPushButton::clicked, this, &TfrmImageManager::bbCloseClick);

  resize(820, 560);
}

// TntFormShow runs before ExecDialog, so a test hook receives the dialog already filled.
int TfrmImageManager::Execute() {
  TntFormShow();
  return ExecDialog(*this);
}

QString TfrmImageManager::Caption(int id) const { return QStr(texts_.Caption(id)); }

// ---------------------------------------------------------------------------
// Opening

void TfrmImageManager::TntFormShow() {
  // The slot is reset, so nothing from an earlier opening stays chosen.
  slot_ = {};
  {
    // Without the blocker, clearing and refilling the combo would change its index and call
    // SetSlotResizeMode for the empty slot.
    const QSignalBlocker blocker(cbResizeMethodIM);
    cbResizeMethodIM->clear();
    for (int mode = 0; mode < kResizeModeCount; ++mode) cbResizeMethodIM->addItem(Caption(kCapResizeModeFirst + mode));
  }
  CopyMenuTree();
  BuildSiteImageList();
  ClearPicture();
  lbImageDescription->clear();
  lbSizeInfo->clear();
  ShowLink();
  SetButtons(false, false, false);
  lbResizeMethod->show();
  cbResizeMethodIM->show();
}

void TfrmImageManager::CopyMenuTree() {
  const QSignalBlocker blocker(TreeMenu);
  TreeMenu->clear();
  // With no main menu tree the copy stays empty, and only site images can be chosen.
  if (!menuTree_) return;
  // "Main Info" has no picture.
  for (int i = 0; i < menuTree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* node = menuTree_->topLevelItem(i);
    if (TfrmMain::NodeRef(node).level == trelvo::ItemRef::Level::MainInfo) continue;
    // clone copies the item's data and its subtree, so NodeRef still finds the reference on the
    // copy. Only the top item and its direct children lose ItemIsEditable.
    QTreeWidgetItem* copy = node->clone();
    copy->setFlags(copy->flags() & ~Qt::ItemIsEditable);
    for (int c = 0; c < copy->childCount(); ++c) copy->child(c)->setFlags(copy->child(c)->flags() & ~Qt::ItemIsEditable);
    TreeMenu->addTopLevelItem(copy);
  }
  TreeMenu->expandAll();
  // No current item, so the tree shows no choice until the user clicks.
  TreeMenu->setCurrentItem(nullptr);
}

void TfrmImageManager::BuildSiteImageList() {
  const QSignalBlocker blocker(SiteImageList);
  SiteImageList->clear();
  // entries_ is kept, because a row number of the list is a position in it for SiteImageSlot and
  // for the load and edit requests.
  entries_ = trelvo::SiteImageList(project_);
  for (const trelvo::TSiteImageEntry& entry : entries_) SiteImageList->addItem(QStr(entry.Caption));
  SiteImageList->setCurrentRow(-1);
}

// ---------------------------------------------------------------------------
// Choosing a slot

void TfrmImageManager::SiteImageListClick() {
  const int position = SiteImageList->currentRow();
  // A row of -1 (no row) leaves the shown slot as it is.
  if (position < 0) return;
  {
    // The two lists are exclusive: choosing in one clears the other without raising its handler.
    const QSignalBlocker blocker(TreeMenu);
    TreeMenu->setCurrentItem(nullptr);
    TreeMenu->clearSelection();
  }
  ShowSiteImage(position);
}

void TfrmImageManager::TreeMenuChange() {
  const QTreeWidgetItem* node = TreeMenu->currentItem();
  if (!node) return;
  {
    const QSignalBlocker blocker(SiteImageList);
    SiteImageList->setCurrentRow(-1);
    SiteImageList->clearSelection();
  }
  ShowContentSlot(node);
}

void TfrmImageManager::ShowSiteImage(int position) {
  // The slot is looked up by position in entries_, which is built in the same order as the list
  // rows.
  slot_ = trelvo::SiteImageSlot(entries_, position);
  lbSizeInfo->setText(QStr(trelvo::SlotSizeText(project_, slot_, texts_.Caption(kCapImageDimension))));
  ShowResizeMode();
  ShowLink();
  ShowFile();
}

void TfrmImageManager::ShowContentSlot(const QTreeWidgetItem* node) {
  // The menu item's reference is read from the cloned tree item.
  slot_ = trelvo::MenuItemSlot(project_, TfrmMain::NodeRef(node));
  ShowLink();
  lbSizeInfo->setText(QStr(trelvo::SlotSizeText(project_, slot_, texts_.Caption(kCapImageDimension))));
  ShowResizeMode();
  ShowFile();
}

// A site image is looked up again by its stored position. A content slot is looked up through the
// tree's current item, and with no current item nothing is redrawn.
void TfrmImageManager::ShowSlotAgain() {
  if (slot_.kind == TImageSlot::Kind::SiteImage)
    ShowSiteImage(slot_.Position);
  else if (const QTreeWidgetItem* node = TreeMenu->currentItem())
    ShowContentSlot(node);
}

void TfrmImageManager::ShowResizeMode() {
  const QSignalBlocker blocker(cbResizeMethodIM);
  // The blocker keeps the stored mode from being written back to the project as a change.
  cbResizeMethodIM->setCurrentIndex(trelvo::SlotResizeMode(project_, slot_));
  cbResizeMethodIM->setEnabled(trelvo::SlotOffersResizeMode(project_, slot_));
}

void TfrmImageManager::ShowLink() {
  const std::optional<trelvo::TSlotLink> link = trelvo::SlotLink(project_, slot_);
  edImageUrl->setText(link ? QStr(link->Url) : QString());
  // The combo is editable, so setCurrentText shows any stored target, even one that is not among
  // its items.
  cbImageTarget->setCurrentText(link ? QStr(link->Target) : QString::fromLatin1(kTargetBlank));
  // Each pointer is cast to QWidget*, so the braced list has one element type.
  for (QWidget* control : {static_cast<QWidget*>(lbImageUrl), static_cast<QWidget*>(edImageUrl),
                           static_cast<QWidget*>(cbImageTarget), static_cast<QWidget*>(bbImageUrlApply)}) {
    control->setVisible(link.has_value());
    // Visible and enabled go together, so hidden link controls can't be reached by keyboard
    // either.
    control->setEnabled(link.has_value());
  }
}

// ---------------------------------------------------------------------------
// The slot's file

void TfrmImageManager::ClearPicture() {
  imgSiteImage->clear();
  imgSiteImage->hide();
  labelSiteImageSwfFile->hide();
  labelSiteImageSwfFileName->clear();
  labelSiteImageSwfFileName->hide();
}

void TfrmImageManager::SetButtons(bool load, bool edit, bool clear) {
  bbLoadImage->setEnabled(load);
  bbEditImage->setEnabled(edit);
  bbClearImage->setEnabled(clear);
}

void TfrmImageManager::ShowFile() {
  const TSlotView view = trelvo::SlotView(project_, slot_);
  // Everything is hidden first, so only the widget of the case below is shown.
  ClearPicture();
  SetButtons(view.CanLoad, view.CanEdit, view.CanClear);
  switch (view.kind) {
    // These cases return early, so the description stays the caption instead of view.Description.
    case TSlotView::Kind::NotApplicable:
      lbImageDescription->setText(Caption(kCapNotApplicable));
      return;
    case TSlotView::Kind::NoImage:
    // A missing file is shown the same way as an empty slot.
    case TSlotView::Kind::Missing:
      lbImageDescription->setText(Caption(kCapNoImage));
      return;
    case TSlotView::Kind::Movie:
      labelSiteImageSwfFileName->setText(QStr(view.FileName));
      labelSiteImageSwfFile->show();
      labelSiteImageSwfFileName->show();
      break;
    case TSlotView::Kind::Picture: {
      QPixmap picture(QPathStr(view.File));
      // A file that can't be loaded is reported, and the view falls through to the description
      // with the picture hidden.
      if (picture.isNull()) {
        ShowErrorReport(QStr(trelvo::FormatText(texts_.Message(trelvo::msg::kPictureNotShown), {view.File.string()})));
        break;
      }
      // Scaled down into the box, never up.
      const QSize room = sboxSiteImage->viewport()->size() - QSize(4, 4);
      // room is invalid when the viewport is less than 4 pixels in either direction, and then the
      // picture is left unscaled.
      if (room.isValid() && (picture.width() > room.width() || picture.height() > room.height()))
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      imgSiteImage->setPixmap(picture);
      imgSiteImage->show();
      break;
    }
  }
  lbImageDescription->setText(QStr(view.Description));
}

// ---------------------------------------------------------------------------
// Commands

void TfrmImageManager::bbLoadImageClick() {
  // No request means the slot has nothing to load. No result means the resizer was closed without
  // a file.
  const std::optional<trelvo::TResizerRequest> request = trelvo::SlotLoadRequest(project_, entries_, slot_);
  if (!request) return;
  const std::optional<TResizerResult> result = RunImageResizer(this, *request);
  if (!result) return;
  // Loading passes false as the last argument, and editing passes true.
  trelvo::ApplySlotFile(project_, slot_, result->File, result->ResizeMode, false);
  ShowSlotAgain();
}

void TfrmImageManager::bbEditImageClick() {
  const std::optional<trelvo::TResizerRequest> request = trelvo::SlotEditRequest(project_, entries_, slot_);
  if (!request) return;
  const std::optional<TResizerResult> result = RunImageResizer(this, *request);
  if (!result) return;
  // A picture saved over the current file leaves the document as it is.
  trelvo::ApplySlotFile(project_, slot_, result->File, result->ResizeMode, true);
  ShowSlotAgain();
}

void TfrmImageManager::bbClearImageClick() {
  // The slot is cleared in the project, and then the view is drawn again, buttons included.
  trelvo::ClearSlot(project_, slot_);
  ShowSlotAgain();
}

void TfrmImageManager::cbResizeMethodIMChange(int index) {
  // Index -1 arrives while the combo is cleared and is not written.
  if (index < 0) return;
  trelvo::SetSlotResizeMode(project_, slot_, index);
}

void TfrmImageManager::bbImageUrlApplyClick() {
  // The target is taken as typed text from the editable combo, so it need not be one of the two
  // items.
  trelvo::SetSlotLink(project_, slot_, {StdStr(edImageUrl->text()), StdStr(cbImageTarget->currentText())});
}

// Close rejects the dialog; the changes are already in the project.
void TfrmImageManager::bbCloseClick() { reject(); }
