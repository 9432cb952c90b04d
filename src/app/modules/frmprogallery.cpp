/*
 * Edits the photo album's records in memory. photos_ holds the records, and each list row holds an
 * index into photos_, given by AddRow and read back by RecordOfRow. Selecting a row calls
 * ShowItem, which fills the fields with their signals blocked. Edits in the fields then write
 * straight into the selected record. TfrmProModule calls LoadItems, WriteItems, ClearItems and
 * DeleteItemFiles, and WriteItems stores the photos in the order of the rows.
 */
#include "app/modules/frmprogallery.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;
using trelvo::TProGalleryItem;

namespace {

// A target equal to neither value counts as a custom one and is shown under "Others".
constexpr const char* kTargetSelf = "_self";
constexpr const char* kTargetBlank = "_blank";

QLineEdit* NewField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

}  // namespace

TfrmProGallery::TfrmProGallery(const Site& site, QWidget* parent)
    : TfrmProModule(trelvo::ModuleKind::Gallery, site, "listboxProGallery", "TreeMenuProGallery", parent) {
  setObjectName(QStringLiteral("frmProGallery"));
  setWindowTitle(tr("Trelvo Photo Album Setting"));
  // These alias the list and tree that TfrmProModule built under the names passed to it.
  listboxProGallery = List;
  TreeMenuProGallery = TreeMenu;

  auto* layout = new QHBoxLayout(this);

  // Left: the photos.
  auto* left = new QVBoxLayout();
  left->addWidget(NewListHeader(tr("List of photos")));
  left->addWidget(listboxProGallery, 1);
  bbAddImage = NewButton(this, "bbAddImage", tr("Add Photo"));
  bbDelete = NewButton(this, "bbDelete", tr("Delete Photo"));
  left->addLayout(NewButtonRow({bbAddImage, bbDelete}));
  layout->addLayout(left, 2);

  // Middle: the photo and its settings.
  auto* middle = new QVBoxLayout();
  sbPreview = new QScrollArea(this);
  sbPreview->setObjectName(QStringLiteral("sbPreview"));
  sbPreview->setMinimumSize(360, 260);
  sbPreview->setAlignment(Qt::AlignCenter);
  imgPreview = NewLabel(sbPreview, "imgPreview", QString());
  sbPreview->setWidget(imgPreview);
  middle->addWidget(sbPreview, 1);

  gbPhotoSetting = new QGroupBox(tr("Photo Settings"), this);
  gbPhotoSetting->setObjectName(QStringLiteral("gbPhotoSetting"));
  auto* settings = new QGridLayout(gbPhotoSetting);
  edDescription = NewField(gbPhotoSetting, "edDescription");
  QLabel* description = NewLabel(gbPhotoSetting, "lbDescription", tr("Description"));
  description->setBuddy(edDescription);
  edLink = NewField(gbPhotoSetting, "edLink");
  QLabel* link = NewLabel(gbPhotoSetting, "lbLink", tr("Link"));
  link->setBuddy(edLink);
  rbSameWindow = NewRadio(gbPhotoSetting, "rbSameWindow", tr("Same Window"));
  rbPopupWindow = NewRadio(gbPhotoSetting, "rbPopupWindow", tr("Popup Window"));
  rbOther = NewRadio(gbPhotoSetting, "rbOther", tr("Others"));
  edOther = NewField(gbPhotoSetting, "edOther");
  // The filter checks "Others" when the user enters this field (see eventFilter).
  edOther->installEventFilter(this);
  settings->addWidget(description, 0, 0);
  settings->addWidget(edDescription, 0, 1, 1, 4);
  settings->addWidget(link, 1, 0);
  settings->addWidget(edLink, 1, 1, 1, 4);
  settings->addWidget(rbSameWindow, 2, 1);
  settings->addWidget(rbPopupWindow, 2, 2);
  settings->addWidget(rbOther, 2, 3);
  settings->addWidget(edOther, 2, 4);
  settings->setColumnStretch(4, 1);
  middle->addWidget(gbPhotoSetting);
  layout->addLayout(middle, 4);

  // Right: the album size, the menu item and Close.
  auto* right = new QVBoxLayout();
  right->addWidget(NewSizeGroup(tr("Photo Album Size"), tr("Width"), tr("Height")));
  right->addWidget(NewMenuLinkPanel(tr("Link photo album to menu:")), 1);
  right->addLayout(NewButtonRow({bbApply}));
  layout->addLayout(right, 2);

  connect(bbAddImage, &QPushButton::clicked, this, &TfrmProGallery::bbAddImageClick);
  connect(bbDelete, &QPushButton::clicked, this, &TfrmProGallery::bbDeleteClick);
  connect(edDescription, &QLineEdit::textChanged, this, &TfrmProGallery::edDescriptionChange);
  connect(edLink, &QLineEdit::textChanged, this, &TfrmProGallery::edLinkChange);
  // The slot is tied to clicked rather than toggled. The setChecked calls in ShowItem emit no
  // clicked, so showing a photo does not rewrite its target.
  for (QRadioButton* radio : {rbSameWindow, rbPopupWindow, rbOther})
    connect(radio, &QRadioButton::clicked, this, &TfrmProGallery::UpdateLinkTarget);
  connect(edOther, &QLineEdit::textChanged, this, &TfrmProGallery::UpdateLinkTarget);

  resize(980, 560);
}

TProGalleryItem* TfrmProGallery::Selected() {
  const int record = RecordOfRow(SelectedRow());
  // RecordOfRow returns a negative value when no row is selected, and at() throws on an index past
  // the end.
  return record >= 0 ? &photos_.at(static_cast<size_t>(record)) : nullptr;
}

// ---------------------------------------------------------------------------
// Loading and saving

void TfrmProGallery::LoadItems(const pugi::xml_document& doc) {
  for (TProGalleryItem& photo : trelvo::ReadGallery(doc).Items) {
    photos_.push_back(std::move(photo));
    // Each row gets the index of its record. For example, the third photo loaded gets index 2, and
    // its src becomes the row's caption.
    AddRow(static_cast<int>(photos_.size()) - 1, QStr(photos_.back().src));
  }
}

void TfrmProGallery::WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) {
  trelvo::WriteGallery(doc, width, height, trelvo::InRowOrder(photos_, Rows()));
}

// Only the records are cleared here.
void TfrmProGallery::ClearItems() { photos_.clear(); }

// ---------------------------------------------------------------------------
// Showing a photo

void TfrmProGallery::ShowItem(int row) {
  const TProGalleryItem* photo = row >= 0 ? Selected() : nullptr;
  // The blockers keep setText from running the change slots, which would write the shown values
  // back into the record. They are released on both returns.
  const QSignalBlocker description(edDescription);
  const QSignalBlocker link(edLink);
  const QSignalBlocker other(edOther);
  if (!photo) {
    edDescription->clear();
    edLink->clear();
    edOther->clear();
    imgPreview->clear();
    imgPreview->adjustSize();
    // With nothing selected, the group is disabled so that no edit reaches a record.
    gbPhotoSetting->setEnabled(false);
    bbDelete->setEnabled(false);
    return;
  }
  gbPhotoSetting->setEnabled(true);
  bbDelete->setEnabled(true);
  edDescription->setText(QStr(photo->desc));
  edLink->setText(QStr(photo->link));
  // For example, "_blank" checks Popup Window and "_self" checks Same Window. Any other value,
  // including an empty one, checks Others and shows that value in the field.
  if (photo->target == kTargetBlank) {
    rbPopupWindow->setChecked(true);
    edOther->clear();
  } else if (photo->target == kTargetSelf) {
    rbSameWindow->setChecked(true);
    edOther->clear();
  } else {
    rbOther->setChecked(true);
    edOther->setText(QStr(photo->target));
  }
  // The photo at its own size; a missing file shows nothing.
  const fs::path file = MediaFile(photo->src);
  QPixmap picture;
  // MediaFile gives an empty path for a missing file. The empty pixmap then clears the label.
  if (!file.empty()) picture.load(QPathStr(file));
  imgPreview->setPixmap(picture);
  // The label takes the photo's full size, so the scroll area can scroll over it.
  imgPreview->adjustSize();
}

// ---------------------------------------------------------------------------
// Editing

void TfrmProGallery::edDescriptionChange() {
  // With no photo selected, typing is ignored.
  if (TProGalleryItem* photo = Selected()) photo->desc = StdStr(edDescription->text());
}

void TfrmProGallery::edLinkChange() {
  if (TProGalleryItem* photo = Selected()) photo->link = StdStr(edLink->text());
}

void TfrmProGallery::UpdateLinkTarget() {
  TProGalleryItem* photo = Selected();
  if (!photo) return;
  if (rbSameWindow->isChecked())
    photo->target = kTargetSelf;
  else if (rbPopupWindow->isChecked())
    photo->target = kTargetBlank;
  else
    photo->target = StdStr(edOther->text());
}

void TfrmProGallery::edOtherEnter() {
  // If "Others" is already checked, nothing is done, so the target is not rewritten.
  if (rbOther->isChecked()) return;
  rbOther->setChecked(true);
  UpdateLinkTarget();
}

bool TfrmProGallery::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edOther && event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus that comes back on a window switch or after a popup closes is not an entry by the
    // user. Without this check, switching to another window and back would replace a Same Window
    // or Popup Window choice with the field's text.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) edOtherEnter();
  }
  // The event is passed on, not consumed here, so the base class's own filtering still runs.
  return TfrmProModule::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Adding and deleting

void TfrmProGallery::bbAddImageClick() {
  const QStringList files = AskForFiles("odOpenImage", trelvo::filt::kGalleryImages);
  for (const QString& file : files) {
    // A file that cannot be imported is skipped, and the others still go in. The returned name
    // becomes the record's src and the row's caption.
    const std::optional<std::string> name = ImportFile(PathFromQ(file));
    if (!name) continue;
    photos_.push_back(trelvo::NewGalleryItem(*name));
    // Each new row is selected in turn, so the last photo added ends up selected.
    SelectRow(AddRow(static_cast<int>(photos_.size()) - 1, QStr(*name)));
  }
}

void TfrmProGallery::bbDeleteClick() { DeleteSelectedRow(); }

void TfrmProGallery::DeleteItemFiles(int row) {
  const int record = RecordOfRow(row);
  if (record < 0) return;
  const std::string& name = photos_.at(static_cast<size_t>(record)).src;
  // A file another row uses stays for that row.
  if (!trelvo::FileUnshared(photos_, Rows(), record, name, &trelvo::TProGalleryItem::src)) return;
  const fs::path file = MediaFile(name);
  std::error_code ec;
  // The error code is ignored, so a file that cannot be removed stays where it is without a
  // message.
  if (!file.empty()) fs::remove(file, ec);
}
