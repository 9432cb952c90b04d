// The FTP commands of the main window: the FTP settings and "Publish To FTP"
// with the built-in uploader or the user's own FTP program.
#include <exception>
#include <memory>

#include <QProcess>

#include "app/common/application.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/publish/frmdefltftpsettings.h"
#include "app/publish/frmftpmodule.h"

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

  GenerateContactPages(true);
  CleanUnusedFiles();
  [this] {
    if (Settings.FtpOption != kOptionCustom) {
      if (Settings.FtpHost.empty()) menuMain_Edit_FTPSettingsClick();
      if (Settings.FtpHost.empty()) {
        ShowMessage(Texts.Message(trelvo::msg::kNoFtpSettings), MsgType::Information, MsgButtons::Ok);
        return;
      }
    }
    // "msie" (the server as a folder of the system's browser) has no
    // counterpart here and uses the built-in uploader.
    if (Settings.FtpOption != kOptionCustom) {
      RunFtpUploader();
    } else if (Settings.FtpProgramPath.empty()) {
      ShowMessage(Texts.Message(trelvo::msg::kNoFtpProgram), MsgType::Information, MsgButtons::Ok);
    } else {
      // Started without a shell and without arguments; not watched.
      QProcess::startDetached(QStr(Settings.FtpProgramPath), {});
    }
  }();
  GenerateContactPages(false);
}

void TfrmMain::RunFtpUploader() {
  const TFtpUploadSettings upload{Settings.FtpHost,         Settings.FtpPort,         Settings.FtpLogin,
                                  Settings.FtpPassword,     Folders.workDir.string(), Settings.FtpHostDir,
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
