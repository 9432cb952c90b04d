// The reminder shown before a site is opened in the user's own web browser:
// links to other web sites may be blocked in a local preview.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class TfrmSecureReminder : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSecureReminder(QWidget* parent = nullptr);

  // True when "Do not show this reminder next time" is checked.
  bool DoNotShowAgain() const;

  // ---- controls (object names are the names the translations address) ----
  QWidget* panelHeader = nullptr;
  QLabel* imageIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblText1 = nullptr;
  QLabel* lblText2 = nullptr;
  QCheckBox* chbDoNotShow = nullptr;
  QPushButton* butClose = nullptr;
};
