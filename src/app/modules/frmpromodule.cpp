/*
 * Runs the shared part of a module settings dialog. The constructor builds the list, arrow
 * buttons, size fields, menu tree and Close button and wires their signals, and subclasses place
 * them with NewSizeGroup, NewListHeader and NewMenuLinkPanel. Execute calls TntFormShow, which
 * provisions the module folder, loads the XML into doc_, fills the size fields, asks the subclass
 * to LoadItems and copies the menu tree. Row selection flows through ListClick into the subclass's
 * ShowItem, and moves keep rows_ and the list widget in step. FormCloseQuery can be reached from
 * Close, Escape, the close box or Execute; it checks the sizes, saves the XML, links the module to
 * the chosen item and sets closed_, so it runs once per opening.
 */
#include "app/modules/frmpromodule.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmmediaconvert.h"
#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

// AddRow stores each list entry's record index under this role, beside the row order kept in
// rows_.
constexpr int kRecordRole = Qt::UserRole;

// Arrow buttons start disabled; UpdateMoveButtons enables them once a selected row can move.
QToolButton* NewArrow(QWidget* parent, const char* name, Qt::ArrowType arrow, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  button->setEnabled(false);
  return button;
}

// The 80-pixel cap keeps both size fields narrow in the grid built by NewSizeGroup.
QLineEdit* NewSizeField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaximumWidth(80);
  return field;
}

}  // namespace

TfrmProModule::TfrmProModule(trelvo::ModuleKind kind, const Site& site, const char* listName, const char* treeName,
                             QWidget* parent)
    : QDialog(parent),
      project_(site.project),
      texts_(site.texts),
      module_(trelvo::ModuleInfo(kind)),
      menuTree_(site.menuTree),
      workDir_(site.workDir),
      appDir_(site.appDir) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  List = new QListWidget(this);
  List->setObjectName(QString::fromLatin1(listName));
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  bbMoveUp = NewArrow(this, "bbMoveUp", Qt::UpArrow, tr("Move the item up"));
  bbMoveDown = NewArrow(this, "bbMoveDown", Qt::DownArrow, tr("Move the item down"));

  edWidth = NewSizeField(this, "edWidth");
  edHeight = NewSizeField(this, "edHeight");
  // The dialog filters key presses on both size fields (see eventFilter), so typed characters
  // other than digits never reach them.
  edWidth->installEventFilter(this);
  edHeight->installEventFilter(this);
  lbMaximumSize = NewLabel(this, "lbMaximumSize", tr("Maximum Size:"));
  lbTemplateSizeWH = NewLabel(this, "lbTemplateSizeWH", QString());

  TreeMenu = new QTreeWidget(this);
  TreeMenu->setObjectName(QString::fromLatin1(treeName));
  TreeMenu->setHeaderHidden(true);
  TreeMenu->setColumnCount(1);
  TreeMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeMenu->setSelectionMode(QAbstractItemView::SingleSelection);
  lbMenuSelected = NewLabel(this, "lbMenuSelected", QStr(texts_.Caption(trelvo::cap::kNotSet)));
  lbMenuSelected->setTextFormat(Qt::PlainText);

  bbApply = NewButton(this, "bbApply", tr("Close"));

  // currentRowChanged drives ListClick; code that changes rows itself blocks this signal and then
  // calls ListClick or SelectRow, so the details are refreshed once.
  connect(List, &QListWidget::currentRowChanged, this, &TfrmProModule::ListClick);
  connect(bbMoveUp, &QToolButton::clicked, this, &TfrmProModule::bbMoveUpClick);
  connect(bbMoveDown, &QToolButton::clicked, this, &TfrmProModule::bbMoveDownClick);
  connect(TreeMenu, &QTreeWidget::currentItemChanged, this, &TfrmProModule::TreeMenuChange);
  connect(bbApply, &QPushButton::clicked, this, &TfrmProModule::bbApplyClick);
}

int TfrmProModule::Execute() {
  TntFormShow();
  // ExecDialog returns only after the window is gone, so the check below sees the final closed_
  // state.
  const int result = ExecDialog(*this);
  // A window that went without its close check (a test's answer) still saves.
  if (!closed_) FormCloseQuery();
  return result;
}

fs::path TfrmProModule::Folder() const { return trelvo::ModuleFolder(workDir_, module_); }

fs::path TfrmProModule::MediaFolder() const { return trelvo::ModuleMediaFolder(workDir_, module_); }

fs::path TfrmProModule::MediaFile(const std::string& name) const { return trelvo::FileInFolder(MediaFolder(), name); }

int TfrmProModule::SelectedRow() const {
  const int row = List->currentRow();
  // The list's current row counts only when rows_ has that row; anything else maps to -1. With 3
  // rows, a current row of 3 gives -1.
  return row >= 0 && row < rows_.Count() ? row : -1;
}

// ---------------------------------------------------------------------------
// Layout pieces

QGroupBox* TfrmProModule::NewSizeGroup(const QString& title, const QString& widthCaption,
                                       const QString& heightCaption) {
  auto* group = new QGroupBox(title, this);
  group->setObjectName(QStringLiteral("gbSize"));
  auto* layout = new QGridLayout(group);
  QLabel* width = NewLabel(group, "lbWidth", widthCaption);
  width->setBuddy(edWidth);
  QLabel* height = NewLabel(group, "lbHeight", heightCaption);
  height->setBuddy(edHeight);
  layout->addWidget(width, 0, 0);
  layout->addWidget(edWidth, 0, 1);
  layout->addWidget(height, 0, 2);
  layout->addWidget(edHeight, 0, 3);
  // The second grid row puts the caption under the width field and the area text under the height
  // field, each spanning two columns; column 4 takes the spare width so the fields stay to the
  // left.
  layout->addWidget(lbMaximumSize, 1, 0, 1, 2);
  layout->addWidget(lbTemplateSizeWH, 1, 2, 1, 2);
  layout->setColumnStretch(4, 1);
  return group;
}

QWidget* TfrmProModule::NewListHeader(const QString& caption) {
  auto* header = new QWidget(this);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  QLabel* label = NewLabel(header, "lbList", caption);
  label->setBuddy(List);
  layout->addWidget(label, 1);
  layout->addWidget(bbMoveUp);
  layout->addWidget(bbMoveDown);
  return header;
}

QWidget* TfrmProModule::NewMenuLinkPanel(const QString& caption) {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  QLabel* label = NewLabel(panel, "lbLinkToMenu", caption);
  label->setBuddy(TreeMenu);
  layout->addWidget(label);
  layout->addWidget(TreeMenu, 1);
  layout->addWidget(lbMenuSelected);
  return panel;
}

// ---------------------------------------------------------------------------
// Opening

void TfrmProModule::TntFormShow() {
  // Reset on every opening, so a window shown again runs its close check again.
  closed_ = false;
  // The folder is provisioned before any path under Folder() is read.
  trelvo::ProvisionModuleFolder(workDir_, appDir_, module_);

  {
    // The list is emptied without its signals, so ListClick does not show a row while the records
    // are being dropped.
    const QSignalBlocker blocker(List);
    List->clear();
  }
  rows_.Clear();
  ClearItems();
  xmlLoaded_ = trelvo::LoadModuleXml(doc_, Folder() / module_.XmlName);
  if (!xmlLoaded_) {
    ShowMessage(texts_.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information);
    // The damaged file is kept beside a new, empty one, which takes what the
    // user adds: a window that takes edits also writes them.
    if (trelvo::SetAsideDamagedModuleXml(workDir_, module_))
      xmlLoaded_ = trelvo::LoadModuleXml(doc_, Folder() / module_.XmlName);
  }
  if (xmlLoaded_) {
    // The defaults come from the content movie area, and the root's width and height attributes
    // replace them when present.
    area_ = trelvo::ContentMovieArea(project_);
    edWidth->setText(QString::number(trelvo::DefaultModuleSide(area_.Width)));
    edHeight->setText(QString::number(trelvo::DefaultModuleSide(area_.Height)));
    const pugi::xml_node root = doc_.document_element();
    if (const pugi::xml_attribute width = root.attribute("width")) edWidth->setText(QString::fromUtf8(width.value()));
    if (const pugi::xml_attribute height = root.attribute("height"))
      edHeight->setText(QString::fromUtf8(height.value()));
    // The area appears beside Maximum Size, for example "( 800 x 600 )". CheckModuleSize later
    // checks the typed sizes against the same area_.
    lbTemplateSizeWH->setText(QStringLiteral("( %1 x %2 )").arg(area_.Width).arg(area_.Height));
    LoadItems(doc_);
  }
  // Selecting row 0, or -1 for an empty list, goes through SelectRow, so ShowItem runs even when
  // that row is already current.
  SelectRow(rows_.Count() > 0 ? 0 : -1);
  // The tree is copied last, so its preselected item can take the focus from whatever LoadItems
  // focused.
  CopyMenuTree();
}

void TfrmProModule::CopyMenuTree() {
  // The tree's signals are blocked while its items are replaced, so TreeMenuChange does not fire;
  // the label is set directly instead.
  const QSignalBlocker blocker(TreeMenu);
  TreeMenu->clear();
  lbMenuSelected->setText(QStr(texts_.Caption(trelvo::cap::kNotSet)));
  // Without a main menu tree, this tree stays empty and the close check passes no holder.
  if (!menuTree_) return;
  // Every node but the first, "Main Info".
  for (int i = 1; i < menuTree_->topLevelItemCount(); ++i) TreeMenu->addTopLevelItem(menuTree_->topLevelItem(i)->clone());
  TreeMenu->expandAll();
  // Starting with no current item means that, if no item holds the module, the label keeps its
  // not-set caption.
  TreeMenu->setCurrentItem(nullptr);

  // The first item in tree order that holds the module is preselected.
  for (QTreeWidgetItemIterator it(TreeMenu); *it; ++it) {
    const ItemRef node = TfrmMain::NodeRef(*it);
    // Nodes at MainInfo level are passed over in the search.
    if (node.level == ItemRef::Level::MainInfo) continue;
    if (trelvo::ItemHoldsModule(project_, node, module_.MoviePath)) {
      TreeMenu->setCurrentItem(*it);
      TreeMenu->setFocus(Qt::OtherFocusReason);
      ShowMenuSelected(*it);
      break;
    }
  }
}

void TfrmProModule::TreeMenuChange() { ShowMenuSelected(TreeMenu->currentItem()); }

void TfrmProModule::ShowMenuSelected(const QTreeWidgetItem* node) {
  // The chosen item is shown in brackets, for example "[ Gallery ]"; no item shows the not-set
  // caption.
  lbMenuSelected->setText(node ? QStringLiteral("[ ") + node->text(0) + QStringLiteral(" ]")
                               : QStr(texts_.Caption(trelvo::cap::kNotSet)));
}

// ---------------------------------------------------------------------------
// The item list

int TfrmProModule::AddRow(int record, const QString& text) {
  // The entry is appended to the list as the row is appended to rows_, so both end at the returned
  // position.
  const int row = rows_.Add(record);
  auto* entry = new QListWidgetItem(text);
  entry->setData(kRecordRole, record);
  // Appending with signals blocked leaves the current row unannounced; callers select the row with
  // SelectRow.
  const QSignalBlocker blocker(List);
  List->addItem(entry);
  return row;
}

void TfrmProModule::SetRowText(int row, const QString& text) {
  // A row outside the list is ignored, since item() then gives null.
  if (QListWidgetItem* entry = List->item(row)) entry->setText(text);
}

void TfrmProModule::SelectRow(int row) {
  // setCurrentRow emits nothing when the row is already current, so ListClick is called directly
  // to refresh the details.
  if (row == List->currentRow()) {
    ListClick();
    return;
  }
  List->setCurrentRow(row);  // shows it through ListClick
}

void TfrmProModule::ListClick() {
  // The details are shown first, then the arrows are set for the same row.
  ShowItem(SelectedRow());
  UpdateMoveButtons();
}

void TfrmProModule::UpdateMoveButtons() {
  const int row = SelectedRow();
  // The selected row, or -1, decides through rows_ whether each arrow is enabled.
  bbMoveUp->setEnabled(rows_.CanMoveUp(row));
  bbMoveDown->setEnabled(rows_.CanMoveDown(row));
}

void TfrmProModule::bbMoveUpClick() { MoveSelectedRow(-1); }

void TfrmProModule::bbMoveDownClick() { MoveSelectedRow(1); }

void TfrmProModule::MoveSelectedRow(int direction) {
  // Edits still pending in a field go into the selected record before its row moves; a refused
  // edit cancels the move.
  if (!TakePendingEdits()) return;
  const int row = SelectedRow();
  // Move gives the row's new position; if it is the same as the old one, nothing moved and the
  // list is left as it is.
  const int moved = rows_.Move(row, direction);
  if (moved == row) return;
  {
    const QSignalBlocker blocker(List);
    // The entry is taken out and reinserted with signals blocked, so the list mirrors rows_.
    // Moving row 2 down takes entry 2 and inserts it at 3, and ListClick then refreshes once.
    QListWidgetItem* entry = List->takeItem(row);
    List->insertItem(moved, entry);
    List->setCurrentRow(moved);
  }
  ListClick();
}

void TfrmProModule::DeleteSelectedRow() {
  const int row = SelectedRow();
  // With no selection, nothing is deleted.
  if (row < 0) return;
  // The files are deleted while the row still maps to its record, before Remove drops it.
  DeleteItemFiles(row);
  const int next = rows_.Remove(row);
  {
    const QSignalBlocker blocker(List);
    delete List->takeItem(row);
    // The current row is reset to -1, so SelectRow(next) shows the neighbour through ListClick in
    // either branch, including -1 when the list is now empty.
    List->setCurrentRow(-1);
  }
  SelectRow(next);
}

// ---------------------------------------------------------------------------
// Importing files

QStringList TfrmProModule::AskForFiles(const char* dialogName, int filterId) {
  QFileDialog dialog(this);
  dialog.setObjectName(QString::fromLatin1(dialogName));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFiles allows several files to be chosen at once.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilter(QtFileFilter(texts_.Filter(filterId)));
  return ExecFileDialogFiles(dialog);
}

std::optional<std::string> TfrmProModule::ImportFile(const fs::path& file) {
  std::error_code ec;
  // The media folder is created first; a failure here goes into ec and is not reported by itself.
  fs::create_directories(MediaFolder(), ec);
  try {
    // The lambda answers whether an existing file of that name may be replaced, giving true only
    // for Yes.
    return trelvo::CopyIntoModuleFolder(file, MediaFolder(), [this](const std::string& name) {
      const std::string question = trelvo::FormatText(texts_.Message(trelvo::msg::kAlreadyExistOverwrite), {name});
      return ShowMessage(question, MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
    });
  } catch (const std::exception& error) {
    ShowMessage(ErrorText(error), MsgType::Error);
    return std::nullopt;
  }
}

QStringList TfrmProModule::AskForMediaFiles(const char* dialogName, int filterId, trelvo::MediaKind kind) {
  QFileDialog dialog(this);
  dialog.setObjectName(QString::fromLatin1(dialogName));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Video imports get the video-files caption; anything else gets the sound-files caption.
  const int description = kind == trelvo::MediaKind::Video ? trelvo::cap::kVideoFiles : trelvo::cap::kSoundFiles;
  dialog.setNameFilter(
      QtFileFilter(trelvo::MediaFilter(texts_.Caption(description), kind, texts_.Filter(filterId))));
  return ExecFileDialogFiles(dialog);
}

std::optional<std::string> TfrmProModule::ImportMedia(const fs::path& file, trelvo::MediaKind kind) {
  // A file played as it is goes through the plain copy, which asks its own overwrite question.
  if (trelvo::PlaysAsIs(file, kind)) return ImportFile(file);

  // 1. The name: the stem with the played extension, asked about as a copy
  //    is when a file of that name is there.
  std::error_code ec;
  fs::create_directories(MediaFolder(), ec);
  std::string name = trelvo::ConvertedName(file, kind);
  // Answering No gives a numbered free name instead; Yes keeps the name, so the conversion writes
  // to the existing file's path.
  if (fs::exists(MediaFolder() / fs::u8path(name), ec)) {
    const std::string question = trelvo::FormatText(texts_.Message(trelvo::msg::kAlreadyExistOverwrite), {name});
    if (ShowMessage(question, MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
      name = trelvo::NumberedFreeName(MediaFolder(), name);
  }

  // 2. The conversion, in its window.
  TfrmMediaConvert progress(texts_, this);
  // The signal is connected before Convert, so the progress window is passed on as the conversion
  // starts.
  connect(&progress, &TfrmMediaConvert::ConversionStarted, this, &TfrmProModule::MediaConversionStarted);
  // Convert returning false, whether cancelled or failed, gives no name.
  if (!progress.Convert(file, MediaFolder() / fs::u8path(name), kind)) return std::nullopt;
  return name;
}

// ---------------------------------------------------------------------------
// Closing

void TfrmProModule::bbApplyClick() { close(); }

void TfrmProModule::closeEvent(QCloseEvent* event) {
  // Once the check has passed, closed_ lets the close go through; a failed check ignores the event
  // and keeps the window open.
  if (!closed_ && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmProModule::reject() {
  // Escape closes as the close box does.
  if (!closed_ && !FormCloseQuery()) return;
  QDialog::reject();
}

bool TfrmProModule::FormCloseQuery() {
  // Without a loaded XML nothing is checked or saved, but the menu link below is still written.
  if (xmlLoaded_) {
    for (QLineEdit* field : {edWidth, edHeight}) {
      // Each field must parse; the first one that does not gets an error naming its text and the
      // focus, and the window stays open.
      if (trelvo::ParseModuleSide(StdStr(field->text()))) continue;
      ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kNotAnInteger), {StdStr(field->text())}),
                  MsgType::Error);
      field->setFocus(Qt::OtherFocusReason);
      return false;
    }
    // Both parses succeeded above, so the optionals hold values. CheckModuleSize may adjust them
    // against area_, and the fields show the result.
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {*trelvo::ParseModuleSide(StdStr(edWidth->text())), *trelvo::ParseModuleSide(StdStr(edHeight->text()))},
        area_);
    edWidth->setText(QString::number(size.Width));
    edHeight->setText(QString::number(size.Height));
    // WriteItems gets the field texts as rewritten, so the XML holds the checked sizes.
    WriteItems(doc_, StdStr(edWidth->text()), StdStr(edHeight->text()));
    // A file that cannot be written is reported; the window still closes,
    // as there is nothing in it that could mend the folder.
    try {
      trelvo::SaveModuleXml(doc_, Folder() / module_.XmlName);
    } catch (const std::exception& error) {
      ShowErrorReport(error);
    }
  }

  std::optional<ItemRef> holder;
  // The current tree item, if there is one, becomes the holder; with none, an empty holder is
  // passed.
  if (const QTreeWidgetItem* node = TreeMenu->currentItem()) holder = TfrmMain::NodeRef(node);
  trelvo::LinkModuleToMenu(project_, module_.MoviePath, holder);

  // State is dropped after saving, so a later TntFormShow starts empty. closed_ then keeps
  // closeEvent, reject and Execute from running the check again.
  ClearItems();
  rows_.Clear();
  doc_.reset();
  xmlLoaded_ = false;
  closed_ = true;
  return true;
}

bool TfrmProModule::eventFilter(QObject* watched, QEvent* event) {
  // The size fields take digits and Backspace; other typed characters are dropped.
  if ((watched == edWidth || watched == edHeight) && event->type() == QEvent::KeyPress) {
    // A key is dropped when it is not Backspace, its text is printable, and that text is not a
    // single digit from 0 to 9. Keys with empty or non-printable text, such as arrow keys, pass
    // through, so 'a' or '-' is eaten while '7' reaches the field.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint() &&
        !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}
