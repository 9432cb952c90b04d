/*
 * Builds the content image panel and keeps it showing the src of the page selected in the project.
 * ShowContentImage is the only display path: it hides all four indicators, then shows the one that
 * trelvo::ContentImageView picks for the src. The commands act on project_->Selected, write
 * through the trelvo functions or the project, show the page's new src and emit RefreshRequested.
 * Until AttachProject gives a project, each command returns at once.
 */
#include "app/common/controls.h"
#include "app/design/contentimagepanel.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qtstrings.h"
#include "app/design/imagechange.h"
#include "app/images/imageresizer.h"
#include "core/design/site_images.h"
#include "core/document/project.h"

namespace {

// The panel is fixed at 190 pixels wide; the picture box is at least 90 high.
constexpr int kPanelWidth = 190;
constexpr int kBoxHeight = 90;

// Indicators start hidden, and ShowContentImage shows only one kind of them at a time.
QLabel* NewIndicator(QWidget* parent, const char* name, const QString& caption) {
  auto* label = NewLabel(parent, name, caption);
  label->setAlignment(Qt::AlignCenter);
  label->setVisible(false);
  return label;
}

}  // namespace

TContentImagePanel::TContentImagePanel(const trelvo::TextTables& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
  setObjectName(QStringLiteral("pnlContentImage"));
  setFixedWidth(kPanelWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  editContentImage = new QLineEdit(this);
  editContentImage->setObjectName(QStringLiteral("editContentImage"));
  editContentImage->setReadOnly(true);
  layout->addWidget(editContentImage);
  auto* buttons = new QHBoxLayout();
  butContentLoadIm = NewButton(this, "butContentLoadIm", tr("Load"));
  butContentChangeIm = NewButton(this, "butContentChangeIm", tr("Change"));
  butContentDelIm = NewButton(this, "butContentDelIm", tr("Delete"));
  // Change and Delete start disabled; the textChanged handler enables them once the path is not
  // empty.
  butContentChangeIm->setEnabled(false);
  butContentDelIm->setEnabled(false);
  for (QPushButton* button : {butContentLoadIm, butContentChangeIm, butContentDelIm}) buttons->addWidget(button);
  layout->addLayout(buttons);

  imageContent = NewIndicator(this, "imageContent", {});
  imageContent->setMinimumHeight(kBoxHeight);
  // An Ignored size policy keeps the pixmap from setting the box's size, so the layout sizes the
  // box and the picture is scaled to it rather than the box growing to the picture.
  imageContent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  imageContent->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter rescales the picture whenever the box is resized.
  imageContent->installEventFilter(this);
  lblSwfFile = NewIndicator(this, "lblSwfFile", tr("SWF FILE"));
  QFont bold = lblSwfFile->font();
  bold.setBold(true);
  lblSwfFile->setFont(bold);
  lblSwfFileName = NewIndicator(this, "lblSwfFileName", {});
  lblSwfFileName->setWordWrap(true);
  lblImageNotFound = NewIndicator(this, "lblImageNotFound", tr("Image Not Found"));
  layout->addWidget(imageContent, 1);
  layout->addWidget(lblSwfFile);
  layout->addWidget(lblSwfFileName);
  layout->addWidget(lblImageNotFound);
  layout->addStretch(0);

  popupContentImage = new QMenu(this);
  popupContentImage->setObjectName(QStringLiteral("popupContentImage"));
  popupContentImage_ClearImage = popupContentImage->addAction(tr("Clear Image"));
  popupContentImage_ClearImage->setObjectName(QStringLiteral("popupContentImage_ClearImage"));

  // This also runs on each setText from ShowContentImage, where the view's CanChangeOrDelete later
  // overrides it for a non-empty src.
  connect(editContentImage, &QLineEdit::textChanged, this, [this](const QString& path) {
    butContentChangeIm->setEnabled(!path.isEmpty());
    butContentDelIm->setEnabled(!path.isEmpty());
  });
  connect(butContentLoadIm, &QPushButton::clicked, this, &TContentImagePanel::butContentLoadImClick);
  connect(butContentChangeIm, &QPushButton::clicked, this, &TContentImagePanel::butContentChangeImClick);
  connect(butContentDelIm, &QPushButton::clicked, this, &TContentImagePanel::butContentDelImClick);
  connect(imageContent, &QLabel::customContextMenuRequested, this,
          [this](const QPoint& position) { popupContentImage->popup(imageContent->mapToGlobal(position)); });
  connect(popupContentImage_ClearImage, &QAction::triggered, this, &TContentImagePanel::ClearImageClick);
}

void TContentImagePanel::AttachProject(trelvo::TProject* project) {
  project_ = project;
  // The hook captures this panel; each "no content image" call from the project shows an empty
  // src.
  if (project_) project_->Hooks.ShowNoContentImage = [this] { ShowContentImage({}); };
}

// ---------------------------------------------------------------------------
// Showing

void TContentImagePanel::ShowContentImage(const std::string& src) {
  // setText comes first, so for an empty src the handler has already disabled Change and Delete
  // before the early return.
  editContentImage->setText(QStr(src));
  for (QLabel* indicator : {imageContent, lblSwfFile, lblSwfFileName, lblImageNotFound}) indicator->setVisible(false);
  picture_ = QPixmap();
  imageContent->clear();
  if (src.empty() || !project_) return;
  const trelvo::TContentImageView view = trelvo::ContentImageView(*project_, src);
  butContentChangeIm->setEnabled(view.CanChangeOrDelete);
  butContentDelIm->setEnabled(view.CanChangeOrDelete);
  switch (view.kind) {
    case trelvo::TContentImageView::Kind::Movie:
      lblSwfFileName->setText(QStr(view.FileName));
      lblSwfFile->setVisible(true);
      lblSwfFileName->setVisible(true);
      break;
    case trelvo::TContentImageView::Kind::Picture:
      // picture_ keeps the full-size original, so each rescale starts from it and not from an
      // earlier, smaller copy.
      picture_.load(QPathStr(view.File));
      ScalePicture();
      imageContent->setVisible(true);
      break;
    case trelvo::TContentImageView::Kind::NotFound:
      lblImageNotFound->setVisible(true);
      break;
    case trelvo::TContentImageView::Kind::None:
      break;
  }
}

void TContentImagePanel::ScalePicture() {
  // Before the box has a size, or with no picture, the pixmap is set unscaled, and a null pixmap
  // empties the box.
  if (picture_.isNull() || imageContent->width() <= 0 || imageContent->height() <= 0) {
    imageContent->setPixmap(picture_);
    return;
  }
  imageContent->setPixmap(picture_.scaled(imageContent->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TContentImagePanel::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on to the base filter after the rescale, so it is still delivered.
  if (watched == imageContent && event->type() == QEvent::Resize && !picture_.isNull()) ScalePicture();
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commands on the selected page's image

void TContentImagePanel::butContentLoadImClick() {
  // No request means the page cannot take an image; a cancelled resizer also returns without a
  // change.
  if (!project_ || !project_->Selected) return;
  const trelvo::ItemRef page = *project_->Selected;
  const std::optional<trelvo::TResizerRequest> request = trelvo::ContentImageLoadRequest(*project_, page);
  if (!request) return;
  const std::optional<TResizerResult> result = RunImageResizer(window(), *request);
  if (!result) return;
  trelvo::ApplyContentImage(*project_, page, result->File, result->ResizeMode);
  ShowContentImage(trelvo::ContentImageSrc(*project_, page));
  emit RefreshRequested();
}

void TContentImagePanel::butContentChangeImClick() {
  if (!project_ || !project_->Selected) return;
  const trelvo::ItemRef page = *project_->Selected;
  const std::optional<TResizerResult> result =
      RunImageChange(window(), trelvo::ContentImageChangeRequest(*project_, page), texts_);
  if (!result) return;
  // The panel reshows only when ApplyContentImage reports a write, yet the refresh is asked for
  // either way once the dialog returns a result.
  if (trelvo::ApplyContentImage(*project_, page, result->File, result->ResizeMode))
    ShowContentImage(trelvo::ContentImageSrc(*project_, page));
  emit RefreshRequested();
}

void TContentImagePanel::butContentDelImClick() {
  if (!project_ || !project_->Selected) return;
  // The file stays in the project folder.
  trelvo::DeleteContentImage(*project_, *project_->Selected);
  ShowContentImage({});
  emit RefreshRequested();
}

void TContentImagePanel::ClearImageClick() {
  if (!project_ || !project_->Selected) return;
  // The project deletes the file and shows no image through the hook.
  project_->ClearContentImage(*project_->Selected);
  emit RefreshRequested();
}
