/*
 * Asks for a style name in a small modal dialog. It has a pre-filled, fully selected line edit, a
 * Save button and a Cancel button. Save is the default button, so Enter saves. AskStyleName builds
 * and runs the dialog and turns the outcome into an optional name.
 */
#include "app/design/frmstylesaveas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/document/textbinding.h"

TfrmStyleSaveAs::TfrmStyleSaveAs(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmStyleSaveAs"));
  setWindowTitle(tr("Save Font Settings"));
  auto* layout = new QVBoxLayout(this);
  QLabel* label = NewLabel(this, "lblStyleName", tr("Style name:"));
  editStyleName = new QLineEdit(name, this);
  editStyleName->setObjectName(QStringLiteral("editStyleName"));
  editStyleName->selectAll();
  label->setBuddy(editStyleName);
  layout->addWidget(label);
  layout->addWidget(editStyleName);
  auto* buttons = new QHBoxLayout();
  butSave = NewButton(this, "butSave", tr("&Save"));
  butSave->setDefault(true);
  butCancel = NewButton(this, "butCancel", tr("Cancel"));
  buttons->addStretch(1);
  buttons->addWidget(butSave);
  buttons->addWidget(butCancel);
  layout->addLayout(buttons);
  connect(butSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
  editStyleName->setFocus();
}

std::optional<QString> TfrmStyleSaveAs::AskStyleName(const QString& name, QWidget* parent) {
  TfrmStyleSaveAs dialog(name, parent);
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QString chosen = dialog.editStyleName->text();
  // Only an empty text or exactly one space is refused. Two spaces, or a name with leading blanks
  // such as " a", are returned unchanged.
  if (chosen.isEmpty() || chosen == QStringLiteral(" ")) return std::nullopt;
  return chosen;
}
