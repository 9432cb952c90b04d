// The window that shows the conversion of a video or sound file on import,
// with a Cancel button. The conversion runs on the user-interface thread;
// the window takes the user's input between two looks at the converter, and
// keeps the windows behind it from taking any meanwhile.
#pragma once

#include <filesystem>

#include <QDialog>

#include "core/modules/media_convert.h"

namespace trelvo {
class TextTables;
}

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmMediaConvert : public QDialog {
  Q_OBJECT

 public:
  TfrmMediaConvert(const trelvo::TextTables& texts, QWidget* owner);

  // Converts source into target while the window is shown. True when the
  // file is in place; false when the user cancelled or the file cannot be
  // converted (which is reported); nothing is left at target then.
  bool Convert(const std::filesystem::path& source, const std::filesystem::path& target, trelvo::MediaKind kind);

  QLabel* lblConverting = nullptr;
  QProgressBar* pbConvert = nullptr;
  QPushButton* bbCancel = nullptr;

 signals:
  // The window is on screen and the conversion has begun (tests press Cancel here).
  void ConversionStarted(TfrmMediaConvert* window);

 public slots:
  void bbCancelClick();

 protected:
  // Closing the window cancels, as Cancel does.
  void reject() override;

 private:
  const trelvo::TextTables& texts_;
  bool cancelled_ = false;
};
