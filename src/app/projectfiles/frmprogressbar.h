// The small window that shows the progress of a long operation (packing or
// unpacking a project archive, installing a template) while the work runs on
// the user-interface thread; for work that can be stopped it has a Cancel.
#pragma once

#include <cstdint>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmProgressBar : public QDialog {
  Q_OBJECT

 public:
  // centreOn: the window it is centred on. The progress window is a window of
  // its own (kept in front of centreOn), so that it stays enabled and readable
  // while centreOn is disabled for the work.
  explicit TfrmProgressBar(QWidget* centreOn);
  ~TfrmProgressBar() override;

  // Shows Cancel (before ShowWorking). The window then takes the user's
  // input whenever it repaints, and keeps every other window of the program
  // from taking any.
  void AllowCancel();
  // Shows the window without blocking, centred, and paints it at once.
  void ShowWorking();
  // Sets the bar to the overall percentage and lets the window repaint.
  void SetProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal);

  // True once Cancel has been pressed (or Escape, in a window with Cancel).
  bool Cancelled() const { return cancelled_; }

  QLabel* lblWorking = nullptr;
  QProgressBar* pbProgress = nullptr;
  QPushButton* butCancel = nullptr;

 public slots:
  void butCancelClick();

 protected:
  // The window goes only when the work is done: no closing by the user.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ProcessPendingEvents();

  QWidget* centreOn_;
  bool cancellable_ = false;
  bool cancelled_ = false;
};
