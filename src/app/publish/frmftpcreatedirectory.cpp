/*
 * Builds a small modal dialog with one prompt, one line edit and an OK/Cancel row.
 * AskDirectoryName runs the dialog and turns its result into an optional trimmed folder name.
 */
#include "app/publish/frmftpcreatedirectory.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/document/textbinding.h"

TfrmFtpCreateDirectory::TfrmFtpCreateDirectory(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFtpCreateDirectory"));
  setWindowTitle(tr("Create Directory"));
  auto* layout = new QVBoxLayout(this);
  QLabel* label =
      NewLabel(this, "lblDirectoryName", tr("Please enter the name of the directory which should be created:"));
  edDirectoryName = new QLineEdit(this);
  edDirectoryName->setObjectName(QStringLiteral("edDirectoryName"));
  // The buddy ties the prompt to the edit, so that the label's shortcut, if it has one, moves
  // focus to the edit.
  label->setBuddy(edDirectoryName);
  layout->addWidget(label);
  layout->addWidget(edDirectoryName);
  const OkCancelRow buttons = NewOkCancelRow(this);
  butOK = buttons.ok;
  butCancel = buttons.cancel;
  layout->addLayout(buttons.row);
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Focus is asked for before the dialog is shown, so the edit has it when the dialog first
  // appears.
  edDirectoryName->setFocus();
}

std::optional<QString> TfrmFtpCreateDirectory::AskDirectoryName(QWidget* parent) {
  TfrmFtpCreateDirectory dialog(parent);
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QString name = dialog.edDirectoryName->text().trimmed();
  // A name made only of spaces counts as Cancel, so a caller never gets an empty folder name.
  if (name.isEmpty()) return std::nullopt;
  return name;
}
