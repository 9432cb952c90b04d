// The link dialog "Insert a link": an address with the way it opens, and a
// generator for PayPal payment links. In link-item mode it hands an address
// and a target back to the item editor; in text mode it builds an anchor that
// replaces the selection of a text field.
#pragma once

#include <QDialog>

#include "core/document/links.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFM_Link : public QDialog {
  Q_OBJECT

 public:
  explicit TFM_Link(trelvo::LinkDialogMode mode, QWidget* parent = nullptr);

  const trelvo::LinkDialogMode Mode;
  // Text mode: the field whose selection "&Add" replaces with the anchor
  // (none: the anchor is only left in Result).
  QWidget* Target = nullptr;
  // What "&Add" built.
  trelvo::LinkDialogResult Result;

  // The choice of "Show Link in" and the fields as typed.
  trelvo::LinkShowIn ShowIn() const;
  trelvo::LinkDialogFields Fields() const;

  QLabel* lblUrl = nullptr;
  QLineEdit* ed_url = nullptr;
  QLabel* lblDesc = nullptr;
  QLineEdit* ed_desc = nullptr;
  QGroupBox* gbShowLinkIn = nullptr;
  QRadioButton* rbSameWindow = nullptr;
  QRadioButton* rbPopupWindow = nullptr;
  QRadioButton* rbTargetWindow = nullptr;
  QLineEdit* editTarget = nullptr;
  QRadioButton* rbJavascriptPopup = nullptr;
  QLineEdit* edWidth = nullptr;
  QLineEdit* edHeight = nullptr;
  QGroupBox* gbPaypal = nullptr;
  QLineEdit* edPaypalAccount = nullptr;
  QLineEdit* edPaypalItemName = nullptr;
  QLineEdit* edPaypalPrice = nullptr;
  QLineEdit* edPaypalCurrency = nullptr;
  QLabel* lblPaypalCurrencyHint = nullptr;
  QPushButton* butGeneratePaypal = nullptr;
  QPushButton* butAdd = nullptr;
  QPushButton* butCancel = nullptr;

 public slots:
  // "Generate Payment Link": the PayPal link of the four fields into ed_url.
  void butGeneratePaypalClick();
  // "&Add": builds Result (and in text mode puts the anchor into Target), then
  // closes with OK.
  void butAddClick();
  // Entering the target name chooses "Target Window".
  void editTargetEnter();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edPaypalCurrencyEdited(const QString& text);
};
