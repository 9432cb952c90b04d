// The main window's template commands of the File menu: Install Template
// (a zip package into the template library) and Update Template in Project
// (the open project's movies from the installed template and modules).
#include <QFileDialog>
#include <QLabel>

#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/mainwindow/frmmain.h"
#include "app/projectfiles/frmprogressbar.h"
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
  trelvo::TemplateInstallResult result;
  {
    TfrmProgressBar progress(this);
    progress.lblWorking->setText(QStr(Texts.Caption(trelvo::cap::kInstallingTemplate)));
    progress.AllowCancel();
    progress.ShowWorking();
    emit ProgressWindowShown(&progress);

    trelvo::TemplateInstallOptions options;
    // The wizard lists both libraries; the data folder's templates hide the
    // application folder's.
    if (library == Folders.templatesDir)
      options.HidingLibraries.push_back(Folders.userTemplatesDir);
    else
      options.OtherLibraries.push_back(Folders.templatesDir);
    options.ConfirmReplace = [this](const std::string& id) {
      const std::string name = trelvo::FormatText(Texts.Caption(trelvo::cap::kTemplateNamed), {id});
      return ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kAlreadyExistOverwrite), {name}),
                         MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
    };
    options.Progress = [&progress](std::uint64_t done, std::uint64_t total) { progress.SetProgress(done, total); };
    options.Cancelled = [&progress] { return progress.Cancelled(); };
    result = trelvo::InstallTemplatePackage(PathFromQ(chosen), Folders.installDir, library, options);
  }
  const trelvo::TemplatePackageLimits& limits = trelvo::kTemplatePackageLimits;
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
    case trelvo::TemplateInstallStatus::TooLarge:
      ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kTemplatePackageTooLarge),
                                     {std::to_string(limits.MaxUnpackedBytes >> 20), std::to_string(limits.MaxEntries),
                                      std::to_string(limits.MaxRatio)}),
                  MsgType::Error, MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::MixedIds:
      ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kTemplateVariantOfOtherId),
                                     {result.Variant, result.VariantId, result.TemplateId}),
                  MsgType::Error, MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::NotWritten:
      ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kTemplateNotInstalled),
                                     {result.TemplateId, result.WriteError ? result.WriteError->Text(Texts) : ""}),
                  MsgType::Error, MsgButtons::Ok);
      break;
    case trelvo::TemplateInstallStatus::Declined:
    case trelvo::TemplateInstallStatus::Cancelled:
      // The user's own answer: nothing was changed, and nothing more to say.
      break;
  }
}

void TfrmMain::menuMain_File_UpdateTemplateInProjectClick() {
  if (!Project || !Project->Loaded) return;
  // A template that is not installed: nothing happens and nothing is said.
  std::vector<std::filesystem::path> notReplaced;
  if (!trelvo::UpdateTemplateInProject(*Project, Folders.workDir, Folders.appDir, &notReplaced)) return;
  // The archive still holds the old movies until the project is saved.
  Project->MarkModified();
  if (notReplaced.empty()) {
    ShowMessage(Texts.Message(kTemplateUpdated), MsgType::Information, MsgButtons::Ok);
    return;
  }
  std::string list;
  for (const std::filesystem::path& file : notReplaced)
    list += "\n" + file.lexically_relative(Folders.workDir).generic_string();
  ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kTemplateNotUpdated), {list}), MsgType::Error,
              MsgButtons::Ok);
}
