// The built-in uploader: the window "Publish To FTP", which connects, lets the
// user pick the server folder and shows the upload, and its worker thread,
// which copies the working folder there.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QThread>

#include "core/publish/ftp_session.h"
#include "core/publish/ftp_upload.h"
#include "core/settings/text_tables.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmFtpModule;

// What the publish command hands the uploader, as the settings hold it.
struct TFtpUploadSettings {
  std::string host;
  std::string port;  // the settings text; 21 when it is not a number
  std::string user;
  std::string password;
  std::string localRoot;     // the working folder
  std::string remoteFolder;  // the default host directory
  std::string transferMode;  // passive data connections exactly for "passive"
  std::string encryption;    // the settings text of the encryption
};

// The upload worker. It owns nothing of the window: it reaches the window only
// through Report, which runs on the user-interface thread while the worker
// waits, and not at all once a stop is requested or the window is gone. A stop
// request also ends the file in transfer at once (the session's abort flag),
// so the window waits for the worker's end when it closes. The session and
// the log are shared with the window, so that a worker that does not end in
// time (a server that does not answer the goodbye) can be released.
class TFtpThread : public QThread {
  Q_OBJECT

 public:
  explicit TFtpThread(TfrmFtpModule* window);
  ~TFtpThread() override;

  trelvo::UploadJob Job;
  std::shared_ptr<trelvo::FtpSession> Session;  // set before the start
  std::shared_ptr<trelvo::FtpLog> Log;          // set before the start
  // Set by the window (user-interface thread) when the user closes it during
  // the upload; read by the worker before each entry and by the session,
  // which ends a command under way.
  std::atomic<bool> StopRequested{false};

  // Requests the stop and waits for the thread's end, at most the given
  // time; true when it has ended (or never started).
  bool StopAndWait(std::chrono::milliseconds longest);

  // Asks the user about an unknown SSH host key on the user-interface thread,
  // from whichever thread the session asks; refused once a stop is requested
  // or the window is gone.
  bool AskHostKey(const trelvo::UnknownHostKey& key);
  // The same for an FTPS certificate that is not trusted.
  bool AskCertificate(const trelvo::UntrustedCertificate& certificate);

  // Takes over the thread of a window that closes while the thread still
  // runs: the stop is requested, and the thread is deleted when it ends, at
  // the latest when the application ends, which waits for it.
  static void Release(TFtpThread* thread);
  // Released threads that have not been deleted yet.
  static int ReleasedCount();
  // Requests the stop of every released thread and waits until each has ended
  // and is deleted.
  static void WaitForReleased();

 protected:
  void run() override;

 private:
  // Runs update with the window on the user-interface thread and returns when
  // it has run; does nothing after a stop request or once the window is gone.
  void Report(const std::function<void(TfrmFtpModule&)>& update);
  // Waits for the end of the thread, at most until deadline, running
  // meanwhile the requests it makes of the user-interface thread (which then
  // do nothing); true when it has ended.
  bool WaitHere(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

  QPointer<TfrmFtpModule> window_;  // read on the user-interface thread only
};

class TfrmFtpModule : public QDialog {
  Q_OBJECT

 public:
  // Creates the log file in logFolder; throws std::runtime_error with the
  // reason when it cannot be created.
  TfrmFtpModule(const TFtpUploadSettings& settings, const trelvo::TextTables& texts,
                const std::filesystem::path& logFolder, QWidget* parent = nullptr);
  ~TfrmFtpModule() override;

  // The pages of nbkStatus.
  static constexpr int kPageConnecting = 0;
  static constexpr int kPageUploading = 1;
  static constexpr int kPageFailed = 2;
  static constexpr int kPageComplete = 3;
  static constexpr int kPageInitial = 4;

  // The page shown: "Connecting", "Uploading", "Failed", "Complete" or "Initial".
  QString PageName() const;
  const std::filesystem::path& LogFile() const;
  // The server folder the upload goes into, with "/" at both ends.
  const std::string& RemoteFolder() const { return remoteFolder_; }
  // The worker runs.
  bool UploadRunning() const { return thread_ && thread_->isRunning(); }

  // ---- state ----
  bool CanClose = true;    // no upload runs
  bool Completed = false;  // an upload has completed
  int LocalFileCount = 0;

  // ---- controls ----
  QGroupBox* grpFtpInformation = nullptr;
  QLabel* lblFtpServer = nullptr;
  QLabel* lblPort = nullptr;
  QLabel* lblUsername = nullptr;
  QLabel* lblPassword = nullptr;
  QLabel* lblLocalFolder = nullptr;
  QLabel* lblRemoteFolder = nullptr;
  QListWidget* tntlbLocal = nullptr;
  QTreeWidget* lvRemote = nullptr;
  QToolButton* tntSBCreateDirectory = nullptr;
  QToolButton* tntSBUpOneLevel = nullptr;
  QToolButton* tntSBRefresh = nullptr;
  QLabel* tntlbFolderStatus = nullptr;
  QStackedWidget* nbkStatus = nullptr;
  QLabel* lblConnecting = nullptr;
  QLabel* lblU_From = nullptr;
  QLabel* lblU_To = nullptr;
  QProgressBar* pgU_Progress = nullptr;
  QLabel* lblU_FilesCount = nullptr;
  QLabel* lblF_Error = nullptr;
  QLabel* lblC_Url_suggest = nullptr;
  QLabel* lblC_Url = nullptr;
  QLabel* lblC_ChangeSetting = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

  // The role of a remote entry's kind ("directory" or "file"); its image
  // number (0 folder, 1 file) has kImageRole.
  static constexpr int kKindRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;

 public slots:
  void btnStartClick();
  void btnCloseClick();
  void lvRemoteDblClick();
  void tntSBUpOneLevelClick();
  void tntSBRefreshClick();
  void tntSBCreateDirectoryClick();
  void lblC_UrlClick();
  void lblC_Url_suggestClick();
  void lblC_ChangeSettingClick();
  // Every way of closing comes here: the question during an upload; after
  // OK the upload stops and the worker has ended when the window closes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TFtpThread;

  void FormShow();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void Connecting();
  void ListRemoteFolder();
  void Failure(const std::string& reason);
  // Makes the server's current folder the remote folder and shows it.
  void TakeCurrentFolder();
  // The two links of the page "Complete".
  void ShowSiteAddress(const std::string& address, bool automatic);
  // Stops the worker and waits for its end; false when it goes on (released
  // then at the window's end).
  bool EndWorker();
  void ShowAutomaticSiteAddress();
  void SetBrowsingEnabled(bool enabled);
  void ShowPage(int page);
  // Reports of the worker (user-interface thread, the worker waiting).
  void ShowProgress();
  void ListAfterUpload();
  void UploadCompleted();
  void UploadFailed();

  const trelvo::TextTables& texts_;
  TFtpUploadSettings settings_;
  std::string localRoot_;     // normalised, ends with "/"
  std::string remoteFolder_;  // normalised, "/" at both ends
  std::shared_ptr<trelvo::FtpLog> log_;
  std::shared_ptr<trelvo::FtpSession> session_;
  std::unique_ptr<TFtpThread> thread_;
  bool shownOnce_ = false;
  bool uploadStarted_ = false;
  bool failed_ = false;
  bool urlEdited_ = false;  // the address was typed by the user
  bool workerLate_ = false;  // the worker did not end in time after the stop
  bool sftp_ = false;
  std::string entryFolder_;  // the login folder, once connected
  QPointer<QWidget> owner_;  // the window this one belongs to, whose closing waits for the upload's end
  QString uploadInProgressText_;
  QString closeText_;
};
