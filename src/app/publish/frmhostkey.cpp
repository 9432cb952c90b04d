/*
 * Asks the user whether to accept an SSH server key that is not known yet. The constructor shows
 * the server as host and port together with the key type and fingerprint, and wires Accept to
 * accept() and Refuse to reject(). AskHostKey builds the dialog on the stack, runs it modally and
 * turns the dialog result into a yes or no.
 */
#include "app/publish/frmhostkey.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"

TfrmHostKey::TfrmHostKey(const trelvo::UnknownHostKey& key, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHostKey"));
  setWindowTitle(tr("Unknown Server Key"));
  auto* layout = new QVBoxLayout(this);
  QLabel* intro = NewLabel(this, "lblIntro",
                           tr("The server's key is not known yet. Compare its fingerprint with the one your hosting "
                              "company gives you. Accept it only when they are the same; it is then remembered in "
                              "Trelvo's own list of known servers."));
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* form = new QFormLayout;
  // Host and port share one label, so a host h on port 22 shows as "h:22".
  lblHost = NewLabel(this, "lblHost", QStr(key.host) + QStringLiteral(":") + QString::number(key.port));
  lblKeyType = NewLabel(this, "lblKeyType", QStr(key.keyType));
  lblFingerprint = NewLabel(this, "lblFingerprint", QStr(key.fingerprint));
  // The user can select and copy the fingerprint to compare it with the one the hosting company
  // gives.
  lblFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFingerprint->setFrameShape(QFrame::StyledPanel);
  form->addRow(NewLabel(this, "lblHostCaption", tr("Server:")), lblHost);
  form->addRow(NewLabel(this, "lblKeyTypeCaption", tr("Key type:")), lblKeyType);
  form->addRow(NewLabel(this, "lblFingerprintCaption", tr("Fingerprint:")), lblFingerprint);
  layout->addLayout(form);

  butAccept = NewButton(this, "butAccept", tr("&Accept"));
  butRefuse = NewButton(this, "butRefuse", tr("&Refuse"));
  // Refuse is the default button, so pressing Enter refuses the key rather than accepting it.
  butRefuse->setDefault(true);
  layout->addLayout(NewButtonRow({butAccept, butRefuse}));
  connect(butAccept, &QPushButton::clicked, this, &QDialog::accept);
  connect(butRefuse, &QPushButton::clicked, this, &QDialog::reject);
  butRefuse->setFocus();
}

bool TfrmHostKey::AskHostKey(const trelvo::UnknownHostKey& key, QWidget* parent) {
  TfrmHostKey dialog(key, parent);
  // Only Accept leads to QDialog::Accepted. Refuse, Escape and closing the window all give
  // Rejected and so return false.
  return ExecDialog(dialog) == QDialog::Accepted;
}
