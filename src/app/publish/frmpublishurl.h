// "Enter Your Website Address": the address at which the uploaded site can be
// viewed, as the user corrects it.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TfrmPublishUrl : public QDialog {
  Q_OBJECT

 public:
  // url fills the field.
  explicit TfrmPublishUrl(const QString& url, QWidget* parent = nullptr);

  // Runs the dialog; the field's text after OK, none after Cancel.
  static std::optional<QString> AskUrl(const QString& url, QWidget* parent);

  QLineEdit* edtPublishedUrl = nullptr;
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;
};
