/*
 * Sets up the wizard as a named dialog with the main window as its parent.
 */
#include "app/frmwizard.h"

#include "app/frmmain.h"

TfrmWizard::TfrmWizard(TfrmMain& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("frmWizard"));
  setWindowTitle(QStringLiteral("Trelvo Wizard"));
}

TfrmWizard::~TfrmWizard() = default;

void TfrmWizard::SelectStartOption(StartOption) {}
