// The question about an FTPS server whose certificate is not trusted: what
// the certificate says and its fingerprint, to trust for this server or to
// refuse. Nothing is trusted without it.
#pragma once

#include <QDialog>

#include "core/publish/ftp_session.h"
#include "core/settings/text_tables.h"

class QLabel;
class QPushButton;

class TfrmCertificate : public QDialog {
  Q_OBJECT

 public:
  TfrmCertificate(const trelvo::UntrustedCertificate& certificate, const trelvo::TextTables& texts,
                  QWidget* parent = nullptr);

  // Runs the dialog on the user-interface thread; true when the user trusts
  // the certificate. Closing the dialog refuses it.
  static bool AskCertificate(const trelvo::UntrustedCertificate& certificate, const trelvo::TextTables& texts,
                             QWidget* parent);

  QLabel* lblReason = nullptr;
  QLabel* lblHost = nullptr;
  QLabel* lblSubject = nullptr;
  QLabel* lblIssuer = nullptr;
  QLabel* lblValidFrom = nullptr;
  QLabel* lblValidUntil = nullptr;
  QLabel* lblFingerprint = nullptr;
  QPushButton* butTrust = nullptr;
  QPushButton* butRefuse = nullptr;
};
