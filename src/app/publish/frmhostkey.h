// The question about an SSH server whose host key is not known yet: the key's
// type and fingerprint, to accept or refuse. Nothing is accepted without it.
#pragma once

#include <QDialog>

#include "core/publish/ftp_session.h"

class QLabel;
class QPushButton;

class TfrmHostKey : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHostKey(const trelvo::UnknownHostKey& key, QWidget* parent = nullptr);

  // Runs the dialog on the user-interface thread; true when the user accepts
  // the key. Closing the dialog refuses it.
  static bool AskHostKey(const trelvo::UnknownHostKey& key, QWidget* parent);

  QLabel* lblHost = nullptr;
  QLabel* lblKeyType = nullptr;
  QLabel* lblFingerprint = nullptr;
  QPushButton* butAccept = nullptr;
  QPushButton* butRefuse = nullptr;
};
