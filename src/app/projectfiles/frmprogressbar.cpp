#include "app/projectfiles/frmprogressbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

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
}

TfrmProgressBar::~TfrmProgressBar() = default;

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
  // Paint and keep the desktop responsive, but take no user input: the work
  // runs on this thread and must not be re-entered.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProgressBar::closeEvent(QCloseEvent* event) { event->ignore(); }

void TfrmProgressBar::reject() {}
