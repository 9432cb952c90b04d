/*
 * Panel for a project's background music. It has a combo box listing the library's pieces followed
 * by three command entries, a volume slider with a numeric label, and two intro check boxes. Edits
 * reach the project through trelvo music functions, mark it modified and ask for a refresh. Every
 * change made in code happens under a QSignalBlocker, so showing a project never counts as an
 * edit. previousIndex_ and previousSrc_ hold the last accepted selection, so a cancelled or failed
 * choice can put the list back, and the next change can hand the core the source held before it.
 */
#include "app/design/bgmusicpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/settings/text_tables.h"

namespace {

// The slider position shown while no project is loaded.
constexpr int kClosedVolume = 50;
// The command entries' captions.
constexpr int kNoMusicCaption = 17;
constexpr int kImportMusicCaption = 18;
constexpr int kBrowseMusicCaption = 19;

}  // namespace

TBGMusicPanel::TBGMusicPanel(const trelvo::TextTables& texts, trelvo::TProject* const& project, QWidget* parent)
    : QWidget(parent), texts_(texts), project_(project) {
  setObjectName(QStringLiteral("panelBGMusic"));
  // By default the Browse entry hands the folder to the shell; OpenFolder is a member and can be
  // reassigned later.
  OpenFolder = [](const std::filesystem::path& folder) { trelvo::OpenInShell(folder.string()); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  groupBGMusic = new QGroupBox(tr("Background Music"), this);
  groupBGMusic->setObjectName(QStringLiteral("groupBGMusic"));
  auto* group = new QGridLayout(groupBGMusic);
  cbxBGMusic = new QComboBox(groupBGMusic);
  cbxBGMusic->setObjectName(QStringLiteral("cbxBGMusic"));
  cbxBGMusic->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxBGMusic->setMinimumContentsLength(16);
  labelDesignBGMVolume = new QLabel(tr("Volume"), groupBGMusic);
  labelDesignBGMVolume->setObjectName(QStringLiteral("labelDesignBGMVolume"));
  trackDesignBGMVolume = new QSlider(Qt::Horizontal, groupBGMusic);
  trackDesignBGMVolume->setObjectName(QStringLiteral("trackDesignBGMVolume"));
  trackDesignBGMVolume->setRange(0, 100);
  trackDesignBGMVolume->setPageStep(10);
  labelDesignBGMVolumeCValue = new QLabel(groupBGMusic);
  labelDesignBGMVolumeCValue->setObjectName(QStringLiteral("labelDesignBGMVolumeCValue"));
  // The label is made wide enough for "100", so it keeps its width as the value changes.
  labelDesignBGMVolumeCValue->setMinimumWidth(labelDesignBGMVolumeCValue->fontMetrics().horizontalAdvance("100"));
  group->addWidget(cbxBGMusic, 0, 0, 1, 3);
  group->addWidget(labelDesignBGMVolume, 1, 0);
  group->addWidget(trackDesignBGMVolume, 1, 1);
  group->addWidget(labelDesignBGMVolumeCValue, 1, 2);
  layout->addWidget(groupBGMusic);

  cbBGMStartup = new QCheckBox(tr("Play at Start"), this);
  cbBGMStartup->setObjectName(QStringLiteral("cbBGMStartup"));
  cbSkipIntro = new QCheckBox(tr("Skip Intro"), this);
  cbSkipIntro->setObjectName(QStringLiteral("cbSkipIntro"));
  // Shown once a project has been loaded.
  cbBGMStartup->hide();
  cbSkipIntro->hide();
  layout->addWidget(cbBGMStartup);
  layout->addWidget(cbSkipIntro);
  layout->addStretch(1);
  // Starts at the closed-project volume, with the label set to match.
  ShowVolume(kClosedVolume);

  connect(cbxBGMusic, &QComboBox::currentIndexChanged, this, &TBGMusicPanel::cbxBGMusicChange);
  connect(trackDesignBGMVolume, &QSlider::valueChanged, this, &TBGMusicPanel::trackDesignBGMVolumeChange);
  connect(cbBGMStartup, &QCheckBox::clicked, this, &TBGMusicPanel::cbBGMStartupClick);
  connect(cbSkipIntro, &QCheckBox::clicked, this, &TBGMusicPanel::cbSkipIntroClick);
}

// ---------------------------------------------------------------------------
// Showing

bool TBGMusicPanel::HasDocument() const { return project_ && project_->Loaded; }

// The three command entries always end the list, so No music is third from the end; with 4 pieces,
// count is 7 and No music is at index 4.
int TBGMusicPanel::NoMusicIndex() const { return cbxBGMusic->count() - 3; }

void TBGMusicPanel::FillMusicList() {
  {
    // Signals are blocked while the list is rebuilt, so clearing and adding entries never call
    // cbxBGMusicChange.
    const QSignalBlocker blocker(cbxBGMusic);
    cbxBGMusic->clear();
    for (const std::string& name : library_.Names()) cbxBGMusic->addItem(QStr(name));
    for (int caption : {kNoMusicCaption, kImportMusicCaption, kBrowseMusicCaption})
      cbxBGMusic->addItem(QStr(texts_.Caption(caption)));
    cbxBGMusic->setCurrentIndex(NoMusicIndex());
  }
  // Records No music as the entry to return to.
  RememberSelection();
}

void TBGMusicPanel::ShowProject() {
  if (!HasDocument()) return;
  // Load music selection.
  const std::string name = trelvo::LoadMusicSelection(*project_, library_);
  FillMusicList();
  // An empty name leaves the list on No music, where FillMusicList put it.
  if (!name.empty()) SelectPiece(name);
  RememberSelection();
  // Load music controls; showing is no edit.
  const trelvo::TMusicSettings settings = trelvo::ReadMusicSettings(*project_);
  // A skip setting that is not a number is reported, and the remaining settings are still shown.
  if (!settings.SkipNotANumber.empty())
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kNotAnInteger), {settings.SkipNotANumber}),
                MsgType::Error, MsgButtons::Ok);
  ShowVolume(settings.Volume);
  {
    const QSignalBlocker blocker(cbBGMStartup);
    cbBGMStartup->setChecked(settings.Startup);
  }
  // A document without the setting plays its intro: the box must not keep
  // the tick of the project shown before.
  const QSignalBlocker blocker(cbSkipIntro);
  cbSkipIntro->setChecked(settings.SkipIntro.value_or(false));
}

void TBGMusicPanel::ClearProject() {
  ShowVolume(kClosedVolume);
  // Goes back to No music without running the change handler.
  SelectQuietly(NoMusicIndex());
  RememberSelection();
  for (QCheckBox* box : {cbBGMStartup, cbSkipIntro}) {
    const QSignalBlocker blocker(box);
    box->setChecked(false);
  }
}

// Both boxes become visible and stay visible; enabled only decides whether they can be clicked.
void TBGMusicPanel::ShowIntroBoxes(bool enabled) {
  for (QCheckBox* box : {cbBGMStartup, cbSkipIntro}) {
    box->setEnabled(enabled);
    box->setVisible(true);
  }
}

void TBGMusicPanel::SelectPiece(const std::string& name) {
  // The match must be exact and case-sensitive.
  int index = cbxBGMusic->findText(QStr(name), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  // Only a piece's entry counts, never a command with the same text.
  if (index < 0 || index >= NoMusicIndex()) {
    index = NoMusicIndex();
    const QSignalBlocker blocker(cbxBGMusic);
    // A missing name is inserted just ahead of the commands as a piece entry. With 4 pieces it
    // goes in at index 4, and No music moves to 5.
    cbxBGMusic->insertItem(index, QStr(name));
  }
  SelectQuietly(index);
}

void TBGMusicPanel::SelectQuietly(int index) {
  const QSignalBlocker blocker(cbxBGMusic);
  cbxBGMusic->setCurrentIndex(index);
}

void TBGMusicPanel::RememberSelection() {
  previousIndex_ = cbxBGMusic->currentIndex();
  // Without a document there is no source to remember, so it is left empty.
  previousSrc_ = HasDocument() ? trelvo::MusicSrc(*project_) : std::string();
}

void TBGMusicPanel::ShowVolume(int volume) {
  {
    const QSignalBlocker blocker(trackDesignBGMVolume);
    trackDesignBGMVolume->setValue(volume);
  }
  // The label reads the value back from the slider, so a volume outside 0 to 100 shows clamped.
  labelDesignBGMVolumeCValue->setText(QString::number(trackDesignBGMVolume->value()));
}

// ---------------------------------------------------------------------------
// Commands

void TBGMusicPanel::cbxBGMusicChange(int index) {
  const int count = cbxBGMusic->count();
  // The handler needs the three command entries to be present; a cleared list reports index -1.
  if (index < 0 || count < 3) return;
  if (index == count - 1) {
    // "<..Browse music folder..>" only shows the folder.
    SelectQuietly(previousIndex_);
    OpenFolder(library_.Folder());
    return;
  }
  if (!HasDocument()) {
    // Without a project, any other entry is simply taken as the new selection.
    RememberSelection();
    return;
  }
  if (index == count - 3) {
    // ClearMusic gets the source remembered before this change.
    trelvo::ClearMusic(*project_, previousSrc_);
    RememberSelection();
    emit RefreshRequested();
  } else if (index == count - 2) {
    // The import either selects the imported piece or restores the previous entry itself.
    ImportMusic();
  } else {
    // Any lower index is a piece, and it is chosen by its visible text.
    ChoosePiece(StdStr(cbxBGMusic->itemText(index)));
  }
}

void TBGMusicPanel::ImportMusic() {
  QFileDialog odBGMusic(window());
  odBGMusic.setObjectName(QStringLiteral("odBGMusic"));
  odBGMusic.setAcceptMode(QFileDialog::AcceptOpen);
  odBGMusic.setFileMode(QFileDialog::ExistingFile);
  odBGMusic.setNameFilter(QtFileFilter(texts_.Filter(trelvo::filt::kMusic)));
  const QString chosen = ExecFileDialog(odBGMusic);
  // An empty answer means the dialog was cancelled. Import may also return no name, and either
  // case restores the previous entry.
  const std::optional<std::string> name =
      chosen.isEmpty() ? std::nullopt : library_.Import(std::filesystem::path(StdStr(chosen)));
  if (!name) {
    SelectQuietly(previousIndex_);
    return;
  }
  // The imported piece may be new to the list, so SelectPiece inserts it if needed before it is
  // chosen.
  SelectPiece(*name);
  ChoosePiece(*name);
}

void TBGMusicPanel::ChoosePiece(const std::string& name) {
  try {
    trelvo::ChooseMusic(*project_, library_, name, previousSrc_);
  } catch (const std::exception& error) {
    // The project keeps its piece, and the list shows it again.
    SelectQuietly(previousIndex_);
    ShowErrorReport(error);
    return;
  }
  // Only a successful choice becomes the selection to return to.
  RememberSelection();
  emit RefreshRequested();
}

void TBGMusicPanel::trackDesignBGMVolumeChange(int volume) {
  labelDesignBGMVolumeCValue->setText(QString::number(volume));
  // The label follows the slider even without a project, but nothing is stored then.
  if (!HasDocument()) return;
  trelvo::SetMusicVolume(*project_, volume);
  // Unsaved at once; the preview follows once the slider rests.
  project_->MarkModified();
  if (project_->AutoRefresh) emit DelayedRefreshRequested();
}

void TBGMusicPanel::cbBGMStartupClick() {
  if (!HasDocument()) return;
  // The state is read after the click; clicked fires only on user action, not on setChecked, so
  // showing a project never lands here.
  trelvo::SetMusicStartup(*project_, cbBGMStartup->isChecked());
  project_->MarkModified();
  if (project_->AutoRefresh) emit DelayedRefreshRequested();
}

void TBGMusicPanel::cbSkipIntroClick() {
  if (!HasDocument()) return;
  // Works the same way as the startup box, storing whether the intro is skipped.
  trelvo::SetSkipIntro(*project_, cbSkipIntro->isChecked());
  project_->MarkModified();
  if (project_->AutoRefresh) emit DelayedRefreshRequested();
}
