// The FTP commands of the main window: the FTP settings and "Publish To FTP",
// which writes the published site into the data folder's upload folder and
// sends that with the built-in uploader or has the user's own FTP program
// send it.
#include <exception>
#include <filesystem>
#include <memory>

#include <QProcess>

#include "app/common/application.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/publish/frmdefltftpsettings.h"
#include "app/publish/frmftpmodule.h"
#include "core/publish/publish_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOptionCustom = "custom";

}  // namespace

QString TfrmMain::FtpPasswordNote() const {
  if (Secrets->Persistent()) return {};
  if (Settings.FtpPasswordInFile)
    return QStr(Texts.Caption(trelvo::cap::kPasswordInFile));
  return QStr(Texts.Caption(trelvo::cap::kPasswordForRun));
}

// The settings change only through OK; the settings file is written either way.
void TfrmMain::menuMain_Edit_FTPSettingsClick() {
  {
    TfrmDefltFtpSettings dialog(Texts, this);
    dialog.LoadSettings(Settings);
    dialog.SetPasswordNote(FtpPasswordNote());
    if (ExecDialog(dialog) == QDialog::Accepted) dialog.StoreSettings(Settings);
  }
  WriteSettingsReported();
}

void TfrmMain::menuMain_File_PublishFTPClick() { spbtnFtpClick(); }

void TfrmMain::spbtnFtpClick() {
  if (!Project || !Project->Loaded) return;
  // The site goes up as the editor shows it, also when auto-refresh has not
  // written the last edits into the working folder.
  StorePendingEdits();
  try {
    Project->SaveIfOpen(false);
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return;
  }
  CleanUnusedFiles();

  const bool custom = Settings.FtpOption == kOptionCustom;
  if (!custom) {
    if (Settings.FtpHost.empty()) menuMain_Edit_FTPSettingsClick();
    if (Settings.FtpHost.empty()) {
      ShowMessage(Texts.Message(trelvo::msg::kNoFtpSettings), MsgType::Information, MsgButtons::Ok);
      return;
    }
  } else if (Settings.FtpProgramPath.empty()) {
    ShowMessage(Texts.Message(trelvo::msg::kNoFtpProgram), MsgType::Information, MsgButtons::Ok);
    return;
  }

  // Every method sends what "Publish" writes into a folder, never the
  // working folder, which holds the editor's pages and files.
  const fs::path staged = StageUpload();
  if (staged.empty()) return;
  if (!custom) {
    // "msie" (the server as a folder of the system's browser) has no
    // counterpart here and uses the built-in uploader.
    RunFtpUploader(staged);
    return;
  }
  // Started without a shell and without arguments, in the folder to upload;
  // not watched.
  QProcess::startDetached(QStr(Settings.FtpProgramPath), {}, QPathStr(staged));
  ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kUploadFolderForProgram), {staged.string()}),
              MsgType::Information, MsgButtons::Ok);
}

fs::path TfrmMain::StageUpload() {
  const fs::path folder = Folders.dataDir / trelvo::kUploadFolder;
  // The contact pages are in publish mode only while the site is written.
  GenerateContactPages(true);
  trelvo::PublishResult result;
  try {
    result = trelvo::StageSite(*Project, Settings, PublishRequestFor(folder));
  } catch (const std::exception& error) {
    GenerateContactPages(false);
    ShowErrorReport(error);
    return {};
  }
  GenerateContactPages(false);
  // An incomplete site is not sent.
  if (!result.NotWritten.empty()) {
    ShowMessage(trelvo::NotWrittenMessage(Texts, folder, result.NotWritten), MsgType::Warning, MsgButtons::Ok);
    return {};
  }
  return folder;
}

void TfrmMain::RunFtpUploader(const fs::path& localRoot) {
  const TFtpUploadSettings upload{Settings.FtpHost,         Settings.FtpPort,         Settings.FtpLogin,
                                  Settings.FtpPassword,     localRoot.string(),       Settings.FtpHostDir,
                                  Settings.FtpTransferMode, Settings.FtpEncryption};
  std::unique_ptr<TfrmFtpModule> window;
  try {
    window = std::make_unique<TfrmFtpModule>(upload, Texts, Folders.ftpLogDir, this);
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return;
  }
  ExecDialog(*window);
}
