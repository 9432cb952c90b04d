/*
 * Asks the user whether to trust an FTPS server certificate that failed verification, and shows
 * what the certificate says. The constructor lays out a red reason line, an explanation, and a
 * form with the server, subject, issuer, validity dates and fingerprint. Its Trust and Refuse
 * buttons are wired to accept and reject. AskCertificate builds the dialog on the stack, runs it
 * through ExecDialog and returns true only for Accepted.
 */
#include "app/publish/frmcertificate.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"

namespace {

// Value lines use plain text, so certificate fields show literally and are never read as rich
// text; they wrap and can be selected with the mouse, so a name or fingerprint can be copied for
// comparison.
QLabel* ValueLabel(QWidget* parent, const char* name, const std::string& text) {
  QLabel* label = NewLabel(parent, name, QStr(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TfrmCertificate::TfrmCertificate(const trelvo::UntrustedCertificate& certificate, const trelvo::TextTables& texts,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmCertificate"));
  setWindowTitle(tr("Untrusted Server Certificate"));
  setMinimumWidth(520);
  auto* layout = new QVBoxLayout(this);
  // With otherName set, the caption stands alone; otherwise FormatText fills certificate.problem
  // into the untrusted-issuer caption.
  const std::string reason =
      certificate.otherName
          ? texts.Caption(trelvo::cap::kCertificateOtherName)
          : trelvo::FormatText(texts.Caption(trelvo::cap::kCertificateUntrustedIssuer), {certificate.problem});
  lblReason = ValueLabel(this, "lblReason", reason);
  lblReason->setStyleSheet(QStringLiteral("color: red;"));
  layout->addWidget(lblReason);
  QLabel* intro = NewLabel(this, "lblIntro",
                           tr("Compare the fingerprint with the one your hosting company gives you. Trust the "
                              "certificate only when they are the same: it is then trusted for this server, and "
                              "a different certificate from it is refused."));
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* form = new QFormLayout;
  lblHost = ValueLabel(this, "lblHost", certificate.host + ":" + std::to_string(certificate.port));
  lblSubject = ValueLabel(this, "lblSubject", certificate.subject);
  lblIssuer = ValueLabel(this, "lblIssuer", certificate.issuer);
  lblValidFrom = ValueLabel(this, "lblValidFrom", certificate.validFrom);
  lblValidUntil = ValueLabel(this, "lblValidUntil", certificate.validUntil);
  // 32 pairs of digits in two lines of 16, as certificate viewers show them.
  std::string fingerprint = certificate.fingerprint;
  // With colon-separated pairs, each pair takes three characters, so the colon after the 16th pair
  // sits at index 47 (16 × 3 − 1). A 95-character fingerprint becomes two lines of 47. Strings of
  // 48 characters or fewer, or with no colon there, are left unchanged.
  if (fingerprint.size() > 48 && fingerprint[47] == ':') fingerprint[47] = '\n';
  lblFingerprint = ValueLabel(this, "lblFingerprint", fingerprint);
  // No wrapping, so the break set above is the only one.
  lblFingerprint->setWordWrap(false);
  lblFingerprint->setFrameShape(QFrame::StyledPanel);
  form->addRow(NewLabel(this, "lblHostCaption", tr("Server:")), lblHost);
  form->addRow(NewLabel(this, "lblSubjectCaption", tr("Issued to:")), lblSubject);
  form->addRow(NewLabel(this, "lblIssuerCaption", tr("Issued by:")), lblIssuer);
  form->addRow(NewLabel(this, "lblValidFromCaption", tr("Valid from:")), lblValidFrom);
  form->addRow(NewLabel(this, "lblValidUntilCaption", tr("Valid until:")), lblValidUntil);
  form->addRow(NewLabel(this, "lblFingerprintCaption", tr("SHA-256 fingerprint:")), lblFingerprint);
  layout->addLayout(form);

  butTrust = NewButton(this, "butTrust", tr("&Trust"));
  butRefuse = NewButton(this, "butRefuse", tr("&Refuse"));
  // Refuse is the default button and takes the focus, so pressing Enter refuses rather than
  // trusts.
  butRefuse->setDefault(true);
  layout->addLayout(NewButtonRow({butTrust, butRefuse}));
  connect(butTrust, &QPushButton::clicked, this, &QDialog::accept);
  connect(butRefuse, &QPushButton::clicked, this, &QDialog::reject);
  butRefuse->setFocus();
}

bool TfrmCertificate::AskCertificate(const trelvo::UntrustedCertificate& certificate, const trelvo::TextTables& texts,
                                     QWidget* parent) {
  TfrmCertificate dialog(certificate, texts, parent);
  return ExecDialog(dialog) == QDialog::Accepted;
}
