/*
 * Shows the address where the uploaded site can be viewed, in an edit field the user may change.
 * AskUrl runs the dialog modally and returns the edited text, or nothing when it is cancelled.
 */
#include "app/publish/frmpublishurl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/document/textbinding.h"

TfrmPublishUrl::TfrmPublishUrl(const QString& url, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPublishUrl"));
  setWindowTitle(tr("Enter Your Website Address"));
  setMinimumWidth(420);
  auto* layout = new QVBoxLayout(this);
  QLabel* label =
      NewLabel(this, "lblPublishedUrl", tr("After all files are uploaded, go to this URL to view the page online:"));
  label->setWordWrap(true);
  edtPublishedUrl = new QLineEdit(url, this);
  edtPublishedUrl->setObjectName(QStringLiteral("edtPublishedUrl"));
  label->setBuddy(edtPublishedUrl);
  layout->addWidget(label);
  layout->addWidget(edtPublishedUrl);
  butOK = NewButton(this, "butOK", tr("&OK"));
  butOK->setDefault(true);
  butCancel = NewButton(this, "butCancel", tr("&Cancel"));
  layout->addLayout(NewButtonRow({butOK, butCancel}));
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The focus starts in the address field so the user can edit it straight away.
  edtPublishedUrl->setFocus();
}

std::optional<QString> TfrmPublishUrl::AskUrl(const QString& url, QWidget* parent) {
  TfrmPublishUrl dialog(url, parent);
  // Cancel gives nullopt, which the caller can tell apart from an address left empty and accepted.
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  // The text is returned as edited, without trimming or any check.
  return dialog.edtPublishedUrl->text();
}
