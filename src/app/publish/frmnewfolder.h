// "New Folder Name": makes a folder inside the publish dialog's target and
// selects it there.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TfrmPublish;

class TfrmNewFolder : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmNewFolder(TfrmPublish& publish);

  QLineEdit* editNewFolder = nullptr;
  QPushButton* butCreate = nullptr;
  QPushButton* butCancel = nullptr;

 public slots:
  // Creates the folder named as typed inside the target (an existing one is
  // no error) and selects it in the publish dialog's tree; a name that
  // cannot be created is reported and the dialog stays open.
  void butCreateClick();
  void butCancelClick();

 protected:
  // Enter acts as "&OK" only with a name typed.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmPublish& publish_;
};
