// The main window's template commands of the File menu: Install Template
// (a zip package into the template library) and Update Template in Project
// (the open project's movies from the installed template and modules).
#include <QFileDialog>

#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/mainwindow/frmmain.h"
#include "core/settings/text_tables.h"
#include "core/templates/template_package.h"

namespace {

// Message ids of the text tables.
constexpr int kErrorOpeningXml = 15;        // "Error in opening XML file"
constexpr int kTemplateUpdated = 26;        // "Template Updated."
constexpr int kTemplateInstalled = 27;      // "Template ID: %s installed"
constexpr int kInvalidTemplatePackage = 28;  // "Invalid template package."

}  // namespace

void TfrmMain::menuMain_File_InstallTemplateClick() {
  // 1.
  QFileDialog ODInstallTemplate(this);
  ODInstallTemplate.setObjectName(QStringLiteral("ODInstallTemplate"));
  ODInstallTemplate.setAcceptMode(QFileDialog::AcceptOpen);
  ODInstallTemplate.setFileMode(QFileDialog::ExistingFile);
  ODInstallTemplate.setNameFilter(QStringLiteral("*.zip"));
  ODInstallTemplate.setDefaultSuffix(QStringLiteral("zip"));
  const QString chosen = ExecFileDialog(ODInstallTemplate);
  if (chosen.isEmpty()) return;

  // 2. to 8.
  const std::filesystem::path library =
      trelvo::TemplateInstallLibrary(Folders.appDir, Folders.templatesDir, Folders.userTemplatesDir);
  const trelvo::TemplateInstallResult result =
      trelvo::InstallTemplatePackage(PathFromQ(chosen), Folders.installDir, library);
  switch (result.Status) {
    case trelvo::TemplateInstallStatus::Installed:
      ShowMessage(trelvo::FormatText(Texts.Message(kTemplateInstalled), {result.TemplateId}), MsgType::Information,
                  MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::UnreadablePackage:
      // What an archive that cannot be extracted is called, as for project archives.
      ShowMessage(Texts.Message(trelvo::msg::kWrongFileProject), MsgType::Error, MsgButtons::Ok);
      ShowMessage(Texts.Message(kInvalidTemplatePackage), MsgType::Information, MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::InvalidPackage:
      ShowMessage(Texts.Message(kInvalidTemplatePackage), MsgType::Information, MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::BadDocument:
      ShowMessage(Texts.Message(kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
      break;
  }
}

void TfrmMain::menuMain_File_UpdateTemplateInProjectClick() {
  if (!Project || !Project->Loaded) return;
  // A template that is not installed: nothing happens and nothing is said.
  if (!trelvo::UpdateTemplateInProject(*Project, Folders.workDir, Folders.appDir)) return;
  // The archive still holds the old movies until the project is saved.
  Project->MarkModified();
  ShowMessage(Texts.Message(kTemplateUpdated), MsgType::Information, MsgButtons::Ok);
}
