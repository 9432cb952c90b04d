/*
 * Builds the "Main Information" page as one row of groups that scrolls sideways: the site text
 * fields with their font button, the site-image group, the colour panel, the background music
 * panel and the image grids box. entries_ holds the site-image list read from the document, and
 * the combo's current index picks an entry. SelectedEntry checks that index against project_ and
 * entries_, and every command starts from it. Showing sets controls with signals blocked, so no
 * handler writes back. Commands change the document through the core calls and emit
 * RefreshRequested. The opacity slider instead marks the project modified itself and asks for a
 * delayed refresh.
 */
#include "app/common/controls.h"
#include "app/design/maininfopage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/common/qtstrings.h"
#include "app/design/bgmusicpanel.h"
#include "app/design/colourpanel.h"
#include "app/design/imagechange.h"
#include "app/design/sitetextspanel.h"
#include "app/images/imageresizer.h"
#include "core/document/project.h"

namespace {

// The constructor shows kInitialAlpha before any project is open. ClearProject shows kClosedAlpha,
// so a closed project reads 50%.
constexpr int kInitialAlpha = 100;
constexpr int kClosedAlpha = 50;
// Fixed pixel width of the site-image group. The texts panel gets at least kSiteTextsMinWidth and,
// through its stretch factor, all the width left over.
constexpr int kSiteImagesWidth = 260;
constexpr int kSiteTextsMinWidth = 300;

}  // namespace

TMainInfoPage::TMainInfoPage(const trelvo::TextTables& texts, QWidget* parent)
    : TSitePage("pageMainInfo", parent), texts_(texts) {
  // The groups stand side by side in the low bottom panel; a window too
  // narrow for all of them scrolls them rather than squeezing them together.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("scrollMainInfo"));
  scroller->setFrameShape(QFrame::NoFrame);
  // Lets the content widget grow with the scroll area, so the groups spread out when there is
  // room. A scroll bar appears only when the groups' minimum widths do not fit.
  scroller->setWidgetResizable(true);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  outer->addWidget(scroller);
  auto* content = new QWidget(scroller);
  scroller->setWidget(content);
  auto* layout = new QHBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);

  panelSiteTexts = new QWidget(this);
  panelSiteTexts->setObjectName(QStringLiteral("panelSiteTexts"));
  panelSiteTexts->setMinimumWidth(kSiteTextsMinWidth);
  // Stretch factor 1 gives this panel the spare width, while the other groups keep their own
  // sizes.
  layout->addWidget(panelSiteTexts, 1);
  auto* textsLayout = new QVBoxLayout(panelSiteTexts);
  textsLayout->setContentsMargins(0, 0, 0, 0);
  siteTexts = new TSiteTextsPanel(panelSiteTexts);
  textsLayout->addWidget(siteTexts);
  // The page only emits FontSettingsClicked; the font command itself is not run here.
  butFontSettings = NewButton(panelSiteTexts, "butFontSettings", tr("Font Settings..."));
  connect(butFontSettings, &QPushButton::clicked, this, &TMainInfoPage::FontSettingsClicked);
  textsLayout->addWidget(butFontSettings, 0, Qt::AlignLeft);
  textsLayout->addStretch(1);

  groupSiteImages = new QGroupBox(tr("Site Images"), this);
  groupSiteImages->setObjectName(QStringLiteral("groupSiteImages"));
  groupSiteImages->setFixedWidth(kSiteImagesWidth);
  auto* images = new QGridLayout(groupSiteImages);
  comboMainImages = new QComboBox(groupSiteImages);
  comboMainImages->setObjectName(QStringLiteral("comboMainImages"));
  editMainImage = new QLineEdit(groupSiteImages);
  editMainImage->setObjectName(QStringLiteral("editMainImage"));
  editMainImage->setReadOnly(true);
  butMainImagesImport = NewButton(groupSiteImages, "butMainImagesImport", tr("Import"));
  butMainImagesChange = NewButton(groupSiteImages, "butMainImagesChange", tr("Change"));
  butMainImgsDel = NewButton(groupSiteImages, "butMainImgsDel", tr("Clear"));
  // Change and Clear start disabled. Later they follow the path field through the textChanged
  // handler, and then the state read in ShowSelectedSiteImage.
  butMainImagesChange->setEnabled(false);
  butMainImgsDel->setEnabled(false);
  labelDesignImageAlpha = new QLabel(tr("Opacity"), groupSiteImages);
  labelDesignImageAlpha->setObjectName(QStringLiteral("labelDesignImageAlpha"));
  trackDesignImageAlpha = new QSlider(Qt::Horizontal, groupSiteImages);
  trackDesignImageAlpha->setObjectName(QStringLiteral("trackDesignImageAlpha"));
  // The value is an opacity in percent. A page step moves it by 10.
  trackDesignImageAlpha->setRange(0, 100);
  trackDesignImageAlpha->setPageStep(10);
  labelDesignImageAlphaValue = new QLabel(groupSiteImages);
  labelDesignImageAlphaValue->setObjectName(QStringLiteral("labelDesignImageAlphaValue"));
  // Wide enough for the widest text, "100%", so the label keeps its width as the value changes.
  labelDesignImageAlphaValue->setMinimumWidth(labelDesignImageAlphaValue->fontMetrics().horizontalAdvance("100%"));
  ShowAlpha(kInitialAlpha);

  images->addWidget(comboMainImages, 0, 0, 1, 3);
  images->addWidget(editMainImage, 1, 0, 1, 3);
  images->addWidget(butMainImagesImport, 2, 0);
  images->addWidget(butMainImagesChange, 2, 1);
  images->addWidget(butMainImgsDel, 2, 2);
  auto* alpha = new QHBoxLayout();
  alpha->addWidget(labelDesignImageAlpha);
  alpha->addWidget(trackDesignImageAlpha, 1);
  alpha->addWidget(labelDesignImageAlphaValue);
  images->addLayout(alpha, 3, 0, 1, 3);
  // Row 4 takes the spare height, which keeps the rows above it packed at the top.
  images->setRowStretch(4, 1);
  layout->addWidget(groupSiteImages);
  // The colour panel gets a getter instead of the pointer, so it reads project_ as it is at each
  // use, after any later AttachProject.
  colours = new TColourPanel(TColourPanel::kMainInfoNames, [this] { return project_; }, texts, this);
  layout->addWidget(colours);
  // The panels' refresh requests are passed on as the page's own, so the main window handles a
  // single source.
  connect(colours, &TColourPanel::RefreshRequested, this, &TSitePage::RefreshRequested);
  connect(colours, &TColourPanel::DelayedRefreshRequested, this, &TSitePage::DelayedRefreshRequested);
  panelBGMusic = new TBGMusicPanel(texts, project_, this);
  layout->addWidget(panelBGMusic);

  auto* options = new QVBoxLayout();
  chbMainHint = new QCheckBox(tr("Show Image Grids"), this);
  chbMainHint->setObjectName(QStringLiteral("chbMainHint"));
  options->addWidget(chbMainHint);
  options->addStretch(1);
  layout->addLayout(options);

  connect(comboMainImages, &QComboBox::currentIndexChanged, this, &TMainInfoPage::comboMainImagesChange);
  // Any change of the path, including one made while showing or clearing, enables Change and Clear
  // only when a path is shown. ShowSelectedSiteImage then sets both again from the state it read.
  connect(editMainImage, &QLineEdit::textChanged, this, [this](const QString& path) {
    butMainImagesChange->setEnabled(!path.isEmpty());
    butMainImgsDel->setEnabled(!path.isEmpty());
  });
  connect(butMainImagesImport, &QPushButton::clicked, this, &TMainInfoPage::butMainImagesImportClick);
  connect(butMainImagesChange, &QPushButton::clicked, this, &TMainInfoPage::butMainImagesChangeClick);
  connect(butMainImgsDel, &QPushButton::clicked, this, &TMainInfoPage::butMainImgsDelClick);
  connect(trackDesignImageAlpha, &QSlider::valueChanged, this, &TMainInfoPage::trackDesignImageAlphaChange);
  // clicked fires only on a user click, not on setChecked, so ShowImageGrids never reaches the
  // main window.
  connect(chbMainHint, &QCheckBox::clicked, this, &TMainInfoPage::ImageGridsClicked);
  connect(panelBGMusic, &TBGMusicPanel::RefreshRequested, this, &TSitePage::RefreshRequested);
  connect(panelBGMusic, &TBGMusicPanel::DelayedRefreshRequested, this, &TSitePage::DelayedRefreshRequested);
}

// ---------------------------------------------------------------------------
// Showing

void TMainInfoPage::ShowProject() {
  // Shows the entry already selected in entries_ without rebuilding the list; FillSiteImageList
  // does the rebuilding.
  ShowSelectedSiteImage();
  colours->ShowDesign();
  panelBGMusic->ShowProject();
}

void TMainInfoPage::ClearProject() {
  // entries_ is emptied first, so SelectedEntry finds nothing. The combo is cleared with its
  // signals blocked, so comboMainImagesChange does not run either.
  entries_.clear();
  siteTexts->ClearTexts();
  {
    const QSignalBlocker blocker(comboMainImages);
    comboMainImages->clear();
  }
  ShowAlpha(kClosedAlpha);
  editMainImage->clear();
  ShowImageGrids(false);
  colours->Clear();
  panelBGMusic->ClearProject();
}

void TMainInfoPage::FillSiteImageList() {
  // Without a project object the list is empty, and the combo ends up empty too.
  entries_ = project_ ? trelvo::SiteImageList(*project_) : trelvo::TSiteImageEntries();
  {
    const QSignalBlocker blocker(comboMainImages);
    comboMainImages->clear();
    // Each item carries the entry's number as its data. The combo's index, not that number, is
    // what SelectedEntry uses.
    for (const trelvo::TSiteImageEntry& entry : entries_) comboMainImages->addItem(QStr(entry.Caption), entry.Number());
    // The first entry is selected while signals are still blocked. The call after the blocker then
    // shows it once.
    if (!entries_.empty()) comboMainImages->setCurrentIndex(0);
  }
  ShowSelectedSiteImage();
}

void TMainInfoPage::ShowImageGrids(bool on) {
  const QSignalBlocker blocker(chbMainHint);
  chbMainHint->setChecked(on);
}

const trelvo::TSiteImageEntry* TMainInfoPage::SelectedEntry() const {
  const int position = comboMainImages->currentIndex();
  // Returns nullptr without a project, with an empty combo (index -1), or when the index lies
  // beyond entries_.
  if (!project_ || position < 0 || position >= static_cast<int>(entries_.size())) return nullptr;
  // Points into entries_, so the pointer holds only until the list is refilled or cleared.
  return &entries_[static_cast<std::size_t>(position)];
}

void TMainInfoPage::ShowSelectedSiteImage() {
  const trelvo::TSiteImageEntry* entry = SelectedEntry();
  // With no entry selected, the controls keep what they already show.
  if (!entry) return;
  // Showing is no edit: the slider's handler stays quiet, so nothing is
  // written and no refresh is started.
  const trelvo::TSiteImageState state = trelvo::ReadSiteImage(*project_, *entry);
  ShowAlpha(state.Alpha);
  editMainImage->setText(QStr(state.Src));
  // Set from the read state after setText, so this overrides what the textChanged handler decided
  // from the path alone.
  butMainImagesChange->setEnabled(state.CanChangeOrDelete());
  butMainImgsDel->setEnabled(state.CanChangeOrDelete());
}

void TMainInfoPage::ShowAlpha(int alpha) {
  {
    const QSignalBlocker blocker(trackDesignImageAlpha);
    trackDesignImageAlpha->setValue(alpha);
  }
  // The label is built from the slider's value, not from the argument. The slider clamps to
  // 0..100, so ShowAlpha(150) shows "100%".
  labelDesignImageAlphaValue->setText(QString::number(trackDesignImageAlpha->value()) + QLatin1Char('%'));
}

// ---------------------------------------------------------------------------
// Commands

void TMainInfoPage::comboMainImagesChange() { ShowSelectedSiteImage(); }

// Import picks a new file through the resizer, sized for the selected slot. It writes the result
// into the document, shows it and asks for a refresh. A cancelled resizer leaves everything
// unchanged.
void TMainInfoPage::butMainImagesImportClick() {
  if (!SelectedEntry()) return;
  const int position = comboMainImages->currentIndex();
  // The target size is that of the slot at the entry's position, whatever its id.
  const std::optional<trelvo::TResizerRequest> request = trelvo::SiteImageImportRequest(*project_, entries_, position);
  if (!request) return;
  // window() parents the resizer to the top-level window rather than to this page.
  const std::optional<TResizerResult> result = RunImageResizer(window(), *request);
  if (!result) return;
  // The entry is looked up again after the dialog returns rather than reusing the first lookup.
  // ApplySiteImage's result is not checked here: the entry is shown again regardless.
  trelvo::ApplySiteImage(*project_, *SelectedEntry(), result->File, result->ResizeMode);
  ShowSelectedSiteImage();
  emit RefreshRequested();
}

void TMainInfoPage::butMainImagesChangeClick() {
  if (!SelectedEntry()) return;
  const int position = comboMainImages->currentIndex();
  const std::optional<TResizerResult> result =
      RunImageChange(window(), trelvo::SiteImageChangeRequest(*project_, entries_, position), texts_);
  if (!result) return;
  // The mode chosen in the resizer is kept as well.
  if (trelvo::ApplySiteImage(*project_, *SelectedEntry(), result->File, result->ResizeMode)) ShowSelectedSiteImage();
  emit RefreshRequested();
}

void TMainInfoPage::butMainImgsDelClick() {
  const trelvo::TSiteImageEntry* entry = SelectedEntry();
  if (!entry) return;
  // The file stays in the project folder.
  editMainImage->clear();
  trelvo::ClearSiteImage(*project_, *entry);
  // Opacity is read back from the document after the clear, whatever value ClearSiteImage leaves
  // there.
  ShowAlpha(trelvo::ReadSiteImage(*project_, *entry).Alpha);
  emit RefreshRequested();
}

void TMainInfoPage::trackDesignImageAlphaChange() {
  // The label follows the handle before the entry check, so it updates even with nothing selected.
  const int alpha = trackDesignImageAlpha->value();
  labelDesignImageAlphaValue->setText(QString::number(alpha) + QLatin1Char('%'));
  const trelvo::TSiteImageEntry* entry = SelectedEntry();
  if (!entry) return;
  trelvo::SetSiteImageAlpha(*project_, *entry, alpha);
  // Unsaved at once; the preview follows once the slider rests.
  project_->MarkModified();
  // When the project's AutoRefresh is off, the change is only marked, not previewed.
  if (project_->AutoRefresh) emit DelayedRefreshRequested();
}
