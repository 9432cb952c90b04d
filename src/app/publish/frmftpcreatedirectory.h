// "Create Directory": asks the uploader for the name of a new folder on the
// server.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TfrmFtpCreateDirectory : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFtpCreateDirectory(QWidget* parent = nullptr);

  // Runs the dialog; the name after OK (trimmed), none after Cancel or for a
  // name that is empty after trimming.
  static std::optional<QString> AskDirectoryName(QWidget* parent);

  QLineEdit* edDirectoryName = nullptr;
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;
};
