/*
 * Builds the "Add Link" dialog: a link address, a choice of target window, an underline-and-blue
 * style box, and OK and Cancel, which accept or reject the dialog. The choices are same window,
 * popup, or other with its own name field. The dialog only lays out its controls and centres
 * itself. Its controls are public fields for the code that opens it to read.
 */
#include "app/document/frmaddlink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmAddLink::TfrmAddLink(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAddLink"));
  setWindowTitle(tr("Add Link"));
  auto* layout = new QGridLayout(this);

  edLink = new QLineEdit(this);
  edLink->setObjectName(QStringLiteral("edLink"));
  auto* linkLabel = new QLabel(tr("Link"), this);
  linkLabel->setObjectName(QStringLiteral("lblLink"));
  linkLabel->setBuddy(edLink);
  lblLinkExample = new QLabel(tr("(e.g. http://www.yourdomain.com/page.html)"), this);
  lblLinkExample->setObjectName(QStringLiteral("lblLinkExample"));
  layout->addWidget(linkLabel, 0, 0);
  layout->addWidget(edLink, 0, 1, 1, 2);
  layout->addWidget(lblLinkExample, 1, 1, 1, 2);

  rbSameWindow = new QRadioButton(tr("Same Window"), this);
  rbSameWindow->setObjectName(QStringLiteral("rbSameWindow"));
  // "Same Window" is checked by default. The three radio buttons share one parent, so Qt keeps
  // exactly one checked. The "Other" name field stays enabled whichever is chosen.
  rbSameWindow->setChecked(true);
  rbPopupWindow = new QRadioButton(tr("Popup Window"), this);
  rbPopupWindow->setObjectName(QStringLiteral("rbPopupWindow"));
  rbOther = new QRadioButton(tr("Other"), this);
  rbOther->setObjectName(QStringLiteral("rbOther"));
  edTargetOther = new QLineEdit(this);
  edTargetOther->setObjectName(QStringLiteral("edTargetOther"));
  layout->addWidget(rbSameWindow, 2, 1, 1, 2);
  layout->addWidget(rbPopupWindow, 3, 1, 1, 2);
  layout->addWidget(rbOther, 4, 1);
  layout->addWidget(edTargetOther, 4, 2);

  cbLinkStyle = new QCheckBox(tr("Apply Underline and Blue Color Text Style"), this);
  cbLinkStyle->setObjectName(QStringLiteral("cbLinkStyle"));
  layout->addWidget(cbLinkStyle, 5, 1, 1, 2);

  auto* buttons = new QHBoxLayout();
  butOK = new QPushButton(tr("OK"), this);
  butOK->setObjectName(QStringLiteral("butOK"));
  // As the default button, OK is pressed by Enter in the line edits.
  butOK->setDefault(true);
  butCancel = new QPushButton(tr("Cancel"), this);
  butCancel->setObjectName(QStringLiteral("butCancel"));
  buttons->addStretch(1);
  buttons->addWidget(butOK);
  buttons->addWidget(butCancel);
  // The button row spans all three columns, and its stretch pushes OK and Cancel to the right.
  layout->addLayout(buttons, 6, 0, 1, 3);
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddLink::showEvent(QShowEvent* event) {
  // The base handler runs first, so the frame geometry is known before the dialog is moved.
  // Without a parent the dialog stays where it was placed.
  QDialog::showEvent(event);
  // Centred on the window that opened it.
  if (QWidget* owner = parentWidget()) {
    // The dialog's frame rectangle is centred on the owner's top-level frame. Moving to its
    // top-left places the whole frame there.
    QRect frame = frameGeometry();
    frame.moveCenter(owner->window()->frameGeometry().center());
    move(frame.topLeft());
  }
}
