/*
 * Edits the music player module. songs_ keeps one record per song in the order they were added,
 * and each list row carries the index of its record, so reordering moves only rows. LoadItems
 * fills songs_ and the rows from the XML, and the name and composer fields write into the selected
 * record as they change. WriteItems hands the records to WriteMusic in row order. Adding imports
 * sound files and converts them when needed; deleting removes the song's file and its row, while
 * the base class drives opening, selection and closing.
 */
#include "app/modules/frmpromusic.h"

#include <optional>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;
using trelvo::TProMusicItem;

namespace {

QLineEdit* NewField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

}  // namespace

TfrmProMusic::TfrmProMusic(const Site& site, QWidget* parent)
    : TfrmProModule(trelvo::ModuleKind::Music, site, "listboxProMusic", "TreeMenuProMusic", parent),
      workDir_(site.workDir),
      appDir_(site.appDir) {
  setObjectName(QStringLiteral("frmProMusic"));
  setWindowTitle(tr("Trelvo Music Player Setting"));
  // listboxProMusic and TreeMenuProMusic are other names for the base class's List and TreeMenu
  // widgets.
  listboxProMusic = List;
  TreeMenuProMusic = TreeMenu;

  auto* layout = new QHBoxLayout(this);

  // Left: the songs.
  auto* left = new QVBoxLayout();
  left->addWidget(NewListHeader(tr("List of music")));
  left->addWidget(listboxProMusic, 1);
  bbAddMultipleMusic = NewButton(this, "bbAddMultipleMusic", tr("Add Music"));
  bbDeleteMusic = NewButton(this, "bbDeleteMusic", tr("Delete Music"));
  left->addLayout(NewButtonRow({bbAddMultipleMusic, bbDeleteMusic}));
  layout->addLayout(left, 3);

  // Middle: the song and the player's start.
  auto* middle = new QVBoxLayout();
  gbSongSetting = new QGroupBox(tr("Song Settings"), this);
  gbSongSetting->setObjectName(QStringLiteral("gbSongSetting"));
  auto* settings = new QGridLayout(gbSongSetting);
  lbFileName = NewLabel(gbSongSetting, "lbFileName", tr("File Name:"));
  lbFileNameDisplay = NewLabel(gbSongSetting, "lbFileNameDisplay", QString());
  lbFileNameDisplay->setTextFormat(Qt::PlainText);
  edSongName = NewField(gbSongSetting, "edSongName");
  QLabel* name = NewLabel(gbSongSetting, "lbSongName", tr("Song Name"));
  name->setBuddy(edSongName);
  edSongComposer = NewField(gbSongSetting, "edSongComposer");
  QLabel* composer = NewLabel(gbSongSetting, "lbSongComposer", tr("Composer"));
  composer->setBuddy(edSongComposer);
  settings->addWidget(lbFileName, 0, 0);
  settings->addWidget(lbFileNameDisplay, 0, 1);
  settings->addWidget(name, 1, 0);
  settings->addWidget(edSongName, 1, 1);
  settings->addWidget(composer, 2, 0);
  settings->addWidget(edSongComposer, 2, 1);
  settings->setColumnStretch(1, 1);
  middle->addWidget(gbSongSetting);
  cbAutoPlay = new QCheckBox(tr("Auto play when start music player"), this);
  cbAutoPlay->setObjectName(QStringLiteral("cbAutoPlay"));
  middle->addWidget(cbAutoPlay);
  // NewSizeGroup places the base class's size fields and labels in this window's middle column.
  middle->addWidget(NewSizeGroup(tr("Music player Size"), tr("Width"), tr("Height")));
  middle->addStretch(1);
  layout->addLayout(middle, 3);

  // Right: the menu item and Close.
  auto* right = new QVBoxLayout();
  right->addWidget(NewMenuLinkPanel(tr("Link music player to menu:")), 1);
  right->addLayout(NewButtonRow({bbApply}));
  layout->addLayout(right, 2);

  connect(bbAddMultipleMusic, &QPushButton::clicked, this, &TfrmProMusic::bbAddMultipleMusicClick);
  connect(bbDeleteMusic, &QPushButton::clicked, this, &TfrmProMusic::bbDeleteMusicClick);
  // textChanged fires on every keystroke, so the record and the row text follow the field at once;
  // ShowItem blocks these signals while it fills the fields.
  connect(edSongName, &QLineEdit::textChanged, this, &TfrmProMusic::edSongNameChange);
  connect(edSongComposer, &QLineEdit::textChanged, this, &TfrmProMusic::edSongComposerChange);

  resize(900, 480);
}

TProMusicItem* TfrmProMusic::Selected() {
  const int record = RecordOfRow(SelectedRow());
  // RecordOfRow gives -1 for no selection, which becomes null. Otherwise the row's record index
  // picks the song: after a move, row 0 holding record 2 gives songs_[2].
  return record >= 0 ? &songs_.at(static_cast<size_t>(record)) : nullptr;
}

// ---------------------------------------------------------------------------
// Loading and saving

void TfrmProMusic::LoadItems(const pugi::xml_document& doc) {
  // ReadMusic gives the auto-play flag, the songs and whether the list comes from an older player.
  trelvo::TProMusicData data = trelvo::ReadMusic(doc);
  cbAutoPlay->setChecked(data.AutoPlay);
  for (TProMusicItem& song : data.Items) {
    // Each song's row gets the song's index in songs_, so the third song read gets record 2.
    songs_.push_back(std::move(song));
    AddRow(static_cast<int>(songs_.size()) - 1, QStr(songs_.back().title));
  }
  // An older list is upgraded only when it has songs; an empty older list is left as it is.
  if (data.Older && !songs_.empty()) UpgradeOlderList();
  // The first song is selected next; "Add Music" takes the focus unless the
  // menu tree finds the item that holds the player.
  bbAddMultipleMusic->setFocus(Qt::OtherFocusReason);
}

void TfrmProMusic::UpgradeOlderList() {
  trelvo::UpgradeMusicMovie(workDir_, appDir_);
  // The message's placeholder is filled with a line break.
  ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kOldMusicPlayer), {"\n"}), MsgType::Information);
}

void TfrmProMusic::WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) {
  // InRowOrder arranges the records in the list's row order, so a moved song is written at its new
  // place.
  trelvo::WriteMusic(doc, width, height, cbAutoPlay->isChecked(), trelvo::InRowOrder(songs_, Rows()));
}

void TfrmProMusic::ClearItems() {
  // Only the records and the checkbox are cleared here; the base class clears the rows.
  songs_.clear();
  cbAutoPlay->setChecked(false);
}

// ---------------------------------------------------------------------------
// Showing a song

void TfrmProMusic::ShowItem(int row) {
  // -1, or a row without a record, leaves song null; the fields and Delete are then disabled and
  // cleared.
  const TProMusicItem* song = row >= 0 ? Selected() : nullptr;
  // Both fields' signals are blocked, so setText does not feed the shown values back into the
  // record through the change handlers.
  const QSignalBlocker name(edSongName);
  const QSignalBlocker composer(edSongComposer);
  bbDeleteMusic->setEnabled(song != nullptr);
  edSongName->setEnabled(song != nullptr);
  edSongComposer->setEnabled(song != nullptr);
  if (!song) {
    lbFileNameDisplay->clear();
    edSongName->clear();
    edSongComposer->clear();
    return;
  }
  lbFileNameDisplay->setText(QStr(song->src));
  edSongName->setText(QStr(song->title));
  edSongComposer->setText(QStr(song->composer));
}

// ---------------------------------------------------------------------------
// Editing

void TfrmProMusic::edSongNameChange() {
  TProMusicItem* song = Selected();
  if (!song) return;
  song->title = StdStr(edSongName->text());
  // The row's list text follows the title, so the list shows the song names as they are typed.
  SetRowText(SelectedRow(), edSongName->text());
}

void TfrmProMusic::edSongComposerChange() {
  if (TProMusicItem* song = Selected()) song->composer = StdStr(edSongComposer->text());
}

// ---------------------------------------------------------------------------
// Adding and deleting

void TfrmProMusic::bbAddMultipleMusicClick() {
  // MP3 files are taken as they are; WAV, FLAC, Ogg and M4A are converted to
  // MP3 on import, and a file that cannot be converted adds no song.
  const QStringList files = AskForMediaFiles("odOpenSongMultiple", trelvo::filt::kSongs, trelvo::MediaKind::Sound);
  for (const QString& file : files) {
    // Each chosen file is imported on its own; a failed or cancelled import skips only that file.
    const std::optional<std::string> name = ImportMedia(PathFromQ(file), trelvo::MediaKind::Sound);
    if (!name) continue;
    // The new record is appended, and the row below gets its index, songs_.size() - 1, with the
    // imported file name as its text.
    songs_.push_back(trelvo::NewMusicItem(static_cast<int>(songs_.size()), *name));
    // Each song is selected as it is added, so the last one imported ends up shown.
    SelectRow(AddRow(static_cast<int>(songs_.size()) - 1, QStr(*name)));
  }
  // The focus moves to the name field only when a song is selected after the adds.
  if (Rows().Count() > 0 && SelectedRow() >= 0) edSongName->setFocus(Qt::OtherFocusReason);
}

void TfrmProMusic::bbDeleteMusicClick() { DeleteSelectedRow(); }

void TfrmProMusic::DeleteItemFiles(int row) {
  const int record = RecordOfRow(row);
  if (record < 0) return;
  // MediaFile gives an empty path for a name that leads out of the media folder, and such a file
  // is not removed; removal errors go into ec and are not reported.
  const fs::path file = MediaFile(songs_.at(static_cast<size_t>(record)).src);
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
}
