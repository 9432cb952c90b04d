// The small window that shows the progress of packing or unpacking a project
// archive while the work runs on the user-interface thread.
#pragma once

#include <cstdint>

#include <QDialog>

class QLabel;
class QProgressBar;

class TfrmProgressBar : public QDialog {
  Q_OBJECT

 public:
  // centreOn: the window it is centred on. The progress window is a window of
  // its own (kept in front of centreOn), so that it stays enabled and readable
  // while centreOn is disabled for the work.
  explicit TfrmProgressBar(QWidget* centreOn);
  ~TfrmProgressBar() override;

  // Shows the window without blocking, centred, and paints it at once.
  void ShowWorking();
  // Sets the bar to the overall percentage and lets the window repaint.
  void SetProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal);

  QLabel* lblWorking = nullptr;
  QProgressBar* pbProgress = nullptr;

 protected:
  // The window goes only when the work is done: no closing by the user.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ProcessPendingEvents();

  QWidget* centreOn_;
};
