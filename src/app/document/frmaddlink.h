// "Add Link": a link address and the window it opens in, for the shopping
// cart's texts. The form has no logic of its own; the caller reads the fields
// after OK.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmAddLink : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAddLink(QWidget* parent = nullptr);

  QLineEdit* edLink = nullptr;
  QLabel* lblLinkExample = nullptr;
  QRadioButton* rbSameWindow = nullptr;
  QRadioButton* rbPopupWindow = nullptr;
  QRadioButton* rbOther = nullptr;
  QLineEdit* edTargetOther = nullptr;
  QCheckBox* cbLinkStyle = nullptr;
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};
