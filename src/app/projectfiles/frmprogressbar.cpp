#include "app/projectfiles/frmprogressbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/common/controls.h"
#include "core/projectfiles/archive.h"

TfrmProgressBar::TfrmProgressBar(QWidget* centreOn)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), centreOn_(centreOn) {
  setObjectName(QStringLiteral("frmProgressBar"));
  setWindowTitle(tr("Working In Progress"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(10);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  lblWorking = new QLabel(tr("Working In Progress........"), this);
  lblWorking->setObjectName(QStringLiteral("lblWorking"));
  QFont bold = lblWorking->font();
  bold.setBold(true);
  lblWorking->setFont(bold);
  layout->addWidget(lblWorking);

  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  pbProgress->setRange(0, 100);
  pbProgress->setValue(0);
  pbProgress->setMinimumWidth(300);
  layout->addWidget(pbProgress);

  butCancel = NewButton(this, "butCancel", tr("Cancel"));
  butCancel->hide();
  layout->addLayout(NewButtonRow({butCancel}));
  connect(butCancel, &QPushButton::clicked, this, &TfrmProgressBar::butCancelClick);
}

TfrmProgressBar::~TfrmProgressBar() = default;

void TfrmProgressBar::AllowCancel() {
  cancellable_ = true;
  butCancel->show();
  // Modal to the whole program while shown without exec(): the windows behind
  // it stay out of reach while the user's clicks reach Cancel.
  setWindowModality(Qt::ApplicationModal);
}

void TfrmProgressBar::butCancelClick() { cancelled_ = true; }

void TfrmProgressBar::ShowWorking() {
  adjustSize();
  if (centreOn_) {
    QWidget* owner = centreOn_->window();
    winId();  // creates the native window, so that it can be kept in front of its owner
    if (windowHandle() && owner->windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  show();
  ProcessPendingEvents();
}

void TfrmProgressBar::SetProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  pbProgress->setValue(trelvo::ProgressPercent(bytesDone, bytesTotal));
  ProcessPendingEvents();
}

void TfrmProgressBar::ProcessPendingEvents() {
  // Paint and keep the desktop responsive. The work runs on this thread and
  // must not be re-entered: user input is taken only while this window is
  // modal, which leaves nothing but Cancel to click.
  QCoreApplication::processEvents(cancellable_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TfrmProgressBar::closeEvent(QCloseEvent* event) { event->ignore(); }

void TfrmProgressBar::reject() {
  if (cancellable_) cancelled_ = true;
}
