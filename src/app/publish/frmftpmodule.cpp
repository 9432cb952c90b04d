/*
 * Builds the "Publish To FTP" window and the worker thread that uploads for it. Once the window is
 * first shown, Connecting runs on the user-interface thread: it scans the local folder, connects
 * the session, enters the start folder and lists it. After that the user can browse or create
 * remote folders until btnStartClick hands the job, the shared session and the log to TFtpThread.
 * The worker reports back through blocking queued calls (ShowProgress, ListAfterUpload,
 * UploadCompleted, UploadFailed). StopRequested is set on close and read by the worker, the
 * session and every report. A worker that does not end in time is released to a static list and
 * deleted when it finishes, or at the latest when the application ends.
 */
#include "app/publish/frmftpmodule.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/publish/frmcertificate.h"
#include "app/publish/frmftpcreatedirectory.h"
#include "app/publish/frmhostkey.h"
#include "app/publish/frmpublishurl.h"
#include "app/publish/ftpaccount.h"
#include "core/common/helpers.h"

namespace {

// Object names of the stacked pages, in the order of the kPage constants (0 to 4); PageName reads
// them back, so this order must match those constants.
constexpr const char* kPageNames[] = {"Connecting", "Uploading", "Failed", "Complete", "Initial"};
constexpr const char* kDirectory = "directory";
constexpr const char* kFile = "file";

// Threads handed over by Release. Each QPointer turns null once its thread is deleted, and
// ReleasedCount prunes those entries. The list is a function-local static, so it exists whenever
// it is first used.
std::vector<QPointer<TFtpThread>>& ReleasedThreads() {
  static std::vector<QPointer<TFtpThread>> threads;
  return threads;
}

// The Ignored horizontal policy lets a long path shrink below its text width instead of widening
// the window; SetPath puts the full path into the tooltip.
QLabel* PathLabel(QWidget* parent, const char* name) {
  QLabel* label = NewLabel(parent, name, {});
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(80);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

void SetPath(QLabel* label, const QString& path) {
  label->setText(path);
  label->setToolTip(path);
}

// Looks like a link but stays a plain label; its clicks are handled in the window's eventFilter.
QLabel* LinkLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = NewLabel(parent, name, text);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

// A flat tool button with a standard style icon, used for the buttons above the remote list.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// ---------------------------------------------------------------------------
// The worker

TFtpThread::TFtpThread(TfrmFtpModule* window) : window_(window) { setObjectName(QStringLiteral("FtpThread")); }

// Destroying the object during a run requests the stop and waits without limit, while still
// running queued reports so that a worker blocked in Report can return.
TFtpThread::~TFtpThread() {
  StopRequested = true;
  WaitHere();
}

bool TFtpThread::WaitHere(QDeadlineTimer deadline) {
  // The thread may be waiting for a report of its own; delivered now, the
  // report sees the stop request and returns at once.
  while (!wait(QDeadlineTimer(std::chrono::milliseconds(20)))) {
    // The wait polls in 20 ms steps. Without this delivery, the user-interface thread waiting here
    // and the worker blocked on its queued call would each wait for the other. The deadline is
    // checked only after a step, so even an expired deadline waits 20 ms once; the default
    // deadline of Forever never expires.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (deadline.hasExpired()) return false;
  }
  return true;
}

// The flag is set before waiting, so that the session aborts its command and every pending report
// turns into nothing.
bool TFtpThread::StopAndWait(std::chrono::milliseconds longest) {
  StopRequested = true;
  return WaitHere(QDeadlineTimer(longest));
}

// Runs on the worker thread. The progress callback blocks until ShowProgress has run on the
// user-interface thread; the stop predicate reads the shared flag.
void TFtpThread::run() {
  const auto progress = [this] { Report([](TfrmFtpModule& window) { window.ShowProgress(); }); };
  const auto stop = [this] { return StopRequested.load(); };
  // The result starts as Failed, so an exception from Job.Run leads to the failure report. Both
  // the text and the exception are kept in Job for UploadFailed.
  trelvo::UploadJob::Result result = trelvo::UploadJob::Result::Failed;
  try {
    result = Job.Run(*Session, *Log, progress, stop);
  } catch (const std::exception& error) {
    Job.errorText = error.what();
    Job.error = std::current_exception();
  }
  // After Completed, the remote folder is listed while the session is still connected, and the end
  // is reported only after the disconnect. Stopped reports nothing, because the window is closing
  // or gone.
  switch (result) {
    case trelvo::UploadJob::Result::Completed:
      Report([](TfrmFtpModule& window) { window.ListAfterUpload(); });
      Session->Disconnect();
      Report([](TfrmFtpModule& window) { window.UploadCompleted(); });
      break;
    case trelvo::UploadJob::Result::Failed:
      Session->Disconnect();
      Report([](TfrmFtpModule& window) { window.UploadFailed(); });
      break;
    case trelvo::UploadJob::Result::Stopped:
      Session->Disconnect();
      break;
  }
  // Drops the worker's share of the session; the window may still hold its own.
  Session.reset();
}

void TFtpThread::Report(const std::function<void(TfrmFtpModule&)>& update) {
  if (StopRequested) return;
  // The QThread object belongs to the user-interface thread that created it, so the lambda runs
  // there while the worker waits. update is captured by reference, and it stays alive because the
  // call returns only after the lambda has run. The flag is checked again inside, since it may
  // have been set while the call was queued.
  QMetaObject::invokeMethod(
      this,
      [this, &update] {
        if (StopRequested || !window_) return;
        update(*window_);
      },
      Qt::BlockingQueuedConnection);
}

bool TFtpThread::AskHostKey(const trelvo::UnknownHostKey& key) {
  const auto ask = [this, &key] {
    if (StopRequested || !window_) return false;
    return TfrmHostKey::AskHostKey(key, window_);
  };
  // During Connecting the session asks from the user-interface thread itself; a blocking queued
  // call from the thread the object lives on would deadlock, so the question is asked directly
  // there.
  if (QThread::currentThread() == thread()) return ask();
  // Refused unless the dialog actually runs and the user accepts.
  bool accepted = false;
  QMetaObject::invokeMethod(
      this, [&] { accepted = ask(); }, Qt::BlockingQueuedConnection);
  return accepted;
}

bool TFtpThread::AskCertificate(const trelvo::UntrustedCertificate& certificate) {
  const auto ask = [this, &certificate] {
    if (StopRequested || !window_) return false;
    return TfrmCertificate::AskCertificate(certificate, window_->texts_, window_);
  };
  if (QThread::currentThread() == thread()) return ask();
  bool accepted = false;
  QMetaObject::invokeMethod(
      this, [&] { accepted = ask(); }, Qt::BlockingQueuedConnection);
  return accepted;
}

void TFtpThread::Release(TFtpThread* thread) {
  // The post routine is registered once, on the first release, so that application teardown waits
  // for and deletes every thread still listed.
  static const bool registered = [] {
    qAddPostRoutine(&TFtpThread::WaitForReleased);
    return true;
  }();
  (void)registered;
  thread->StopRequested = true;
  ReleasedThreads().emplace_back(thread);
  // deleteLater runs in the user-interface event loop, where the object lives. The isFinished
  // check covers a thread that ended before the connect, whose finished signal has already been
  // sent.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  if (thread->isFinished()) thread->deleteLater();
}

// Deletes listed threads that have finished, without waiting for deleteLater, then prunes the null
// pointers and counts what remains; a count of 0 means every released thread is gone.
int TFtpThread::ReleasedCount() {
  auto& threads = ReleasedThreads();
  for (QPointer<TFtpThread>& thread : threads)
    if (thread && thread->isFinished()) delete thread.data();
  threads.erase(std::remove_if(threads.begin(), threads.end(), [](const auto& t) { return t.isNull(); }),
                threads.end());
  return static_cast<int>(threads.size());
}

// Runs as the post routine. Deleting each thread blocks in its destructor, which requests the stop
// and waits without limit.
void TFtpThread::WaitForReleased() {
  auto& threads = ReleasedThreads();
  for (QPointer<TFtpThread>& thread : threads) {
    if (!thread) continue;
    thread->StopRequested = true;
    delete thread.data();  // waits for the thread's end
  }
  threads.clear();
}

// ---------------------------------------------------------------------------
// The window

TfrmFtpModule::TfrmFtpModule(const TFtpUploadSettings& settings, const trelvo::TextTables& texts,
                             const std::filesystem::path& logFolder, QWidget* parent)
    : QDialog(parent), texts_(texts), settings_(settings) {
  // FormCreate: the log comes first; without it there is no window.
  log_ = std::make_shared<trelvo::FtpLog>(logFolder, std::chrono::system_clock::now());
  CanClose = true;
  Completed = false;
  localRoot_ = trelvo::NormaliseLocalRoot(settings_.localRoot);
  remoteFolder_ = trelvo::NormaliseRemoteFolder(settings_.remoteFolder);
  // The worker is created with the window but started only in btnStartClick; Connecting already
  // uses its stop flag for the local scan and as the session's abort flag.
  thread_ = std::make_unique<TFtpThread>(this);
  // The owner's closing (the main window's, or every window's when the
  // application is asked to quit) comes here first: it must not go on under
  // a running upload, which reads the working folder.
  owner_ = parent ? parent->window() : nullptr;
  // The filter catches the owner's Close event, and eventFilter lets it through only when no
  // upload runs or the user agrees to stop it.
  if (owner_) owner_->installEventFilter(this);

  setObjectName(QStringLiteral("frmFtpModule"));
  setWindowTitle(tr("Publish To FTP"));
  setMinimumSize(720, 600);
  auto* layout = new QVBoxLayout(this);

  // ---- FTP information ----
  grpFtpInformation = new QGroupBox(tr("FTP Information"), this);
  grpFtpInformation->setObjectName(QStringLiteral("grpFtpInformation"));
  auto* info = new QGridLayout(grpFtpInformation);
  lblFtpServer = PathLabel(grpFtpInformation, "lblFtpServer");
  lblPort = PathLabel(grpFtpInformation, "lblPort");
  lblUsername = PathLabel(grpFtpInformation, "lblUsername");
  lblPassword = PathLabel(grpFtpInformation, "lblPassword");
  lblLocalFolder = PathLabel(grpFtpInformation, "lblLocalFolder");
  lblRemoteFolder = PathLabel(grpFtpInformation, "lblRemoteFolder");
  info->addWidget(NewLabel(grpFtpInformation, "lblFtpServerCaption", tr("FTP Server")), 0, 0);
  info->addWidget(lblFtpServer, 0, 1);
  info->addWidget(NewLabel(grpFtpInformation, "lblPortCaption", tr("Port")), 0, 2);
  info->addWidget(lblPort, 0, 3);
  info->addWidget(NewLabel(grpFtpInformation, "lblUsernameCaption", tr("Username")), 1, 0);
  info->addWidget(lblUsername, 1, 1);
  info->addWidget(NewLabel(grpFtpInformation, "lblPasswordCaption", tr("Password")), 1, 2);
  info->addWidget(lblPassword, 1, 3);
  info->addWidget(NewLabel(grpFtpInformation, "lblLocalFolderCaption", tr("Local Folder")), 2, 0);
  info->addWidget(lblLocalFolder, 2, 1, 1, 3);
  info->addWidget(NewLabel(grpFtpInformation, "lblRemoteFolderCaption", tr("Remote Folder")), 3, 0);
  info->addWidget(lblRemoteFolder, 3, 1, 1, 3);
  // The server column gets twice the stretch of the port column.
  info->setColumnStretch(1, 2);
  info->setColumnStretch(3, 1);
  layout->addWidget(grpFtpInformation);

  // ---- local and remote ----
  auto* lists = new QHBoxLayout;
  auto* local = new QGroupBox(tr("Local"), this);
  local->setObjectName(QStringLiteral("grpLocal"));
  auto* localLayout = new QVBoxLayout(local);
  tntlbLocal = new QListWidget(local);
  tntlbLocal->setObjectName(QStringLiteral("tntlbLocal"));
  tntlbLocal->setEnabled(false);
  localLayout->addWidget(tntlbLocal);
  lists->addWidget(local, 1);

  auto* remote = new QGroupBox(tr("Remote"), this);
  remote->setObjectName(QStringLiteral("grpRemote"));
  auto* remoteLayout = new QVBoxLayout(remote);
  auto* remoteTools = new QHBoxLayout;
  tntSBCreateDirectory =
      SpeedButton(remote, "tntSBCreateDirectory", tr("Create Directory"), QStyle::SP_FileDialogNewFolder);
  tntSBUpOneLevel = SpeedButton(remote, "tntSBUpOneLevel", tr("Up one level"), QStyle::SP_FileDialogToParent);
  tntSBRefresh = SpeedButton(remote, "tntSBRefresh", tr("Refresh"), QStyle::SP_BrowserReload);
  // Shown only when the remote listing is empty (see ListRemoteFolder).
  tntlbFolderStatus = NewLabel(remote, "tntlbFolderStatus", tr("This is a empty directory"));
  tntlbFolderStatus->setStyleSheet(QStringLiteral("color: red;"));
  remoteTools->addWidget(tntSBCreateDirectory);
  remoteTools->addWidget(tntSBUpOneLevel);
  remoteTools->addWidget(tntSBRefresh);
  remoteTools->addStretch(1);
  remoteTools->addWidget(tntlbFolderStatus);
  remoteLayout->addLayout(remoteTools);
  lvRemote = new QTreeWidget(remote);
  lvRemote->setObjectName(QStringLiteral("lvRemote"));
  lvRemote->setColumnCount(1);
  lvRemote->setHeaderHidden(true);
  lvRemote->setRootIsDecorated(false);
  lvRemote->setSortingEnabled(false);
  remoteLayout->addWidget(lvRemote);
  lists->addWidget(remote, 1);
  layout->addLayout(lists, 1);

  // ---- status pages ----
  nbkStatus = new QStackedWidget(this);
  nbkStatus->setObjectName(QStringLiteral("nbkStatus"));
  // One empty page for each name, so index i of nbkStatus is named kPageNames[i].
  for (const char* name : kPageNames) {
    auto* page = new QWidget(nbkStatus);
    page->setObjectName(QString::fromLatin1(name));
    nbkStatus->addWidget(page);
  }
  {  // "Connecting"
    auto* page = new QVBoxLayout(nbkStatus->widget(kPageConnecting));
    lblConnecting = NewLabel(nbkStatus, "lblConnecting", {});
    lblConnecting->setTextFormat(Qt::PlainText);
    auto* busy = new QProgressBar(nbkStatus);
    busy->setObjectName(QStringLiteral("pgConnecting"));
    // A range of 0 to 0 makes an indeterminate busy bar.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    page->addWidget(lblConnecting);
    page->addWidget(busy);
    page->addStretch(1);
  }
  {  // "Uploading"
    auto* page = new QGridLayout(nbkStatus->widget(kPageUploading));
    lblU_From = PathLabel(nbkStatus, "lblU_From");
    lblU_To = PathLabel(nbkStatus, "lblU_To");
    pgU_Progress = new QProgressBar(nbkStatus);
    pgU_Progress->setObjectName(QStringLiteral("pgU_Progress"));
    // A placeholder range until ShowProgress sets the real maximum.
    pgU_Progress->setRange(0, 1);
    pgU_Progress->setValue(0);
    lblU_FilesCount = NewLabel(nbkStatus, "lblU_FilesCount", {});
    page->addWidget(NewLabel(nbkStatus, "lblU_FromCaption", tr("Uploading File")), 0, 0);
    page->addWidget(lblU_From, 0, 1);
    page->addWidget(NewLabel(nbkStatus, "lblU_ToCaption", tr("To Location")), 1, 0);
    page->addWidget(lblU_To, 1, 1);
    page->addWidget(pgU_Progress, 2, 0, 1, 2);
    page->addWidget(lblU_FilesCount, 3, 0, 1, 2);
    page->setColumnStretch(1, 1);
    page->setRowStretch(4, 1);
  }
  {  // "Failed"
    auto* page = new QVBoxLayout(nbkStatus->widget(kPageFailed));
    QLabel* title = NewLabel(nbkStatus, "lblF_Title", tr("Connection Failed"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QLabel* advice = NewLabel(nbkStatus, "lblF_Advice",
                              tr("There are problems in connection. Please check your settings in Mainmenu > "
                                 "Options > Ftp Settings."));
    advice->setWordWrap(true);
    auto* reason = new QHBoxLayout;
    lblF_Error = NewLabel(nbkStatus, "lblF_Error", {});
    lblF_Error->setTextFormat(Qt::PlainText);
    lblF_Error->setWordWrap(true);
    // The reason can be selected and copied.
    lblF_Error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reason->addWidget(NewLabel(nbkStatus, "lblF_ReasonCaption", tr("Reason :")), 0, Qt::AlignTop);
    reason->addWidget(lblF_Error, 1);
    page->addWidget(title);
    page->addWidget(advice);
    page->addLayout(reason);
    page->addStretch(1);
  }
  {  // "Complete"
    auto* page = new QVBoxLayout(nbkStatus->widget(kPageComplete));
    QLabel* title = NewLabel(nbkStatus, "lblC_Title", tr("Upload Complete"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QLabel* description = NewLabel(
        nbkStatus, "lblC_Description",
        tr("All files are uploaded. You can view your published website with the possible link below. On a shared "
           "server the link may need adjusting. If you uploaded to the root folder of your site, the address is "
           "your own domain followed by \"/index.html\"."));
    description->setWordWrap(true);
    auto* urls = new QGridLayout;
    lblC_Url_suggest = LinkLabel(nbkStatus, "lblC_Url_suggest", {});
    lblC_Url = LinkLabel(nbkStatus, "lblC_Url", {});
    urls->addWidget(NewLabel(nbkStatus, "lblC_UrlCaption", tr("Possible URL :")), 0, 0);
    urls->addWidget(lblC_Url_suggest, 0, 1);
    urls->addWidget(lblC_Url, 1, 1);
    urls->setColumnStretch(1, 1);
    // "Incorrect URL?" "Click Here" "to change your settings", at the right.
    auto* change = new QHBoxLayout;
    change->setSpacing(0);
    change->addStretch(1);
    change->addWidget(NewLabel(nbkStatus, "lblC_Incorrect", tr("Incorrect URL?")));
    change->addSpacing(8);
    lblC_ChangeSetting = LinkLabel(nbkStatus, "lblC_ChangeSetting", tr("Click Here"));
    change->addWidget(lblC_ChangeSetting);
    change->addSpacing(4);
    change->addWidget(NewLabel(nbkStatus, "lblC_ToChange", tr("to change your settings")));
    change->addSpacing(8);
    page->addWidget(title);
    page->addWidget(description);
    page->addLayout(urls);
    page->addLayout(change);
    page->addStretch(1);
  }
  {  // "Initial"
    auto* page = new QVBoxLayout(nbkStatus->widget(kPageInitial));
    page->addWidget(NewLabel(nbkStatus, "lblI_SelectFolder",
                             tr("Please select remote folder before upload your files to web server.")));
    page->addStretch(1);
  }
  nbkStatus->setMinimumHeight(150);
  layout->addWidget(nbkStatus);

  btnStart = NewButton(this, "btnStart", tr("&Upload"));
  btnClose = NewButton(this, "btnClose", tr("&Cancel"));
  layout->addLayout(NewButtonRow({btnStart, btnClose}));
  btnStart->setEnabled(false);  // until the connection stands

  connect(btnStart, &QPushButton::clicked, this, &TfrmFtpModule::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmFtpModule::btnCloseClick);
  connect(lvRemote, &QTreeWidget::itemDoubleClicked, this, &TfrmFtpModule::lvRemoteDblClick);
  connect(tntSBUpOneLevel, &QToolButton::clicked, this, &TfrmFtpModule::tntSBUpOneLevelClick);
  connect(tntSBRefresh, &QToolButton::clicked, this, &TfrmFtpModule::tntSBRefreshClick);
  connect(tntSBCreateDirectory, &QToolButton::clicked, this, &TfrmFtpModule::tntSBCreateDirectoryClick);
  // QLabel has no clicked signal, so left-button releases on these three labels are handled in
  // eventFilter.
  for (QLabel* link : {lblC_Url, lblC_Url_suggest, lblC_ChangeSetting}) link->installEventFilter(this);

  // The "FTP Information": the password is never shown, only a "*" for each
  // of its characters.
  lblFtpServer->setText(QStr(settings_.host));
  lblPort->setText(QStr(trelvo::FtpPortText(settings_.port)));
  lblUsername->setText(QStr(settings_.user));
  // Example: an eight-character password shows as "********"; the length is that of the QString.
  lblPassword->setText(QString(QStr(settings_.password).size(), QLatin1Char('*')));
  SetPath(lblLocalFolder, QStr(localRoot_));
  SetPath(lblRemoteFolder, QStr(remoteFolder_));
  // Browsing and Upload stay off until Connecting succeeds.
  SetBrowsingEnabled(false);
  tntlbFolderStatus->setVisible(false);
  ShowPage(kPageConnecting);
}

TfrmFtpModule::~TfrmFtpModule() {
  if (owner_) owner_->removeEventFilter(this);
  // A worker that does not end in time reports nothing more; its session and
  // log stay alive until it ends.
  if (!EndWorker()) TFtpThread::Release(thread_.release());
  session_.reset();  // before the thread, whose stop flag it reads
  thread_.reset();
  // Also closes the log of a window that is destroyed without going through reject.
  log_->Close();
}

// A thread that is not running (never started, or finished) counts as ended. Example: reject waits
// up to 5 s and times out; the destructor's call then returns false at once and releases the
// thread.
bool TfrmFtpModule::EndWorker() {
  if (!thread_ || !thread_->isRunning()) return true;
  // Ended at once but for a server that does not answer the goodbye; such a
  // worker is waited for only once.
  if (!workerLate_) workerLate_ = !thread_->StopAndWait(std::chrono::seconds(5));
  return !workerLate_;
}

// The object name of the current page, as set from kPageNames.
QString TfrmFtpModule::PageName() const { return nbkStatus->currentWidget()->objectName(); }

const std::filesystem::path& TfrmFtpModule::LogFile() const { return log_->File(); }

void TfrmFtpModule::ShowPage(int page) { nbkStatus->setCurrentIndex(page); }

void TfrmFtpModule::SetBrowsingEnabled(bool enabled) {
  for (QToolButton* button : {tntSBCreateDirectory, tntSBUpOneLevel, tntSBRefresh}) button->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Showing, activating and closing

void TfrmFtpModule::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show that does not come from the window system runs FormShow; spontaneous
  // shows, such as restoring from minimised, and later shows skip it.
  if (event->spontaneous() || shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

// The texts are read here rather than in the constructor; FormCloseQuery and Failure use them.
void TfrmFtpModule::FormShow() {
  uploadInProgressText_ = QStr(texts_.Message(trelvo::msg::kUploadInProgress));
  closeText_ = QStr(texts_.Caption(trelvo::cap::kClose));
  lblConnecting->setText(QStr(trelvo::FormatText(texts_.Caption(trelvo::cap::kConnectingTo), {settings_.host})));
  ShowPage(kPageConnecting);
  FormActivate();
  // Connecting once the window is on the screen with its page "Connecting".
  QTimer::singleShot(0, this, [this] {
    // Connecting blocks the user-interface thread while it scans and connects, and the WaitCursor
    // stays in place for that time.
    const WaitCursor wait;
    Connecting();
  });
}

void TfrmFtpModule::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each activation redraws the automatic address, unless the user has typed one.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmFtpModule::FormActivate() {
  if (!urlEdited_) ShowAutomaticSiteAddress();
}

void TfrmFtpModule::btnCloseClick() { close(); }

void TfrmFtpModule::reject() {
  // Returning without calling QDialog::reject keeps the window open when the user declines.
  if (!FormCloseQuery()) return;
  FormClose();
  QDialog::reject();
}

bool TfrmFtpModule::FormCloseQuery() {
  if (CanClose) return true;
  // The upload-in-progress message gets "\n" as its single parameter.
  const QString question = QStr(trelvo::FormatText(StdStr(uploadInProgressText_), {"\n"}));
  if (ShowMessage(question, MsgType::Confirmation, MsgButtons::OkCancel) != MsgResult::Ok) return false;
  // The file in transfer ends at once, the worker stops and reports nothing
  // more to this window.
  EndWorker();
  return true;
}

void TfrmFtpModule::FormClose() { log_->Close(); }

bool TfrmFtpModule::eventFilter(QObject* watched, QEvent* event) {
  // Applies only while this window is visible and an upload runs; otherwise the owner closes as
  // usual.
  if (watched == owner_ && event->type() == QEvent::Close && isVisible() && !CanClose) {
    // Closed by the user's answer, or the owner stays.
    if (!close()) {
      event->ignore();
      return true;
    }
    return false;
  }
  // A left-button release on one of the link labels counts as its click and is consumed.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == lblC_Url) {
      lblC_UrlClick();
      return true;
    }
    if (watched == lblC_Url_suggest) {
      lblC_Url_suggestClick();
      return true;
    }
    if (watched == lblC_ChangeSetting) {
      lblC_ChangeSettingClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Connecting, listing and browsing (user-interface thread)

void TfrmFtpModule::Connecting() {
  // Runs entirely on the user-interface thread: the scan, the connection, the folder change and
  // the first listing.
  ShowPage(kPageConnecting);
  log_->Line("Connecting");
  log_->Line("Host: " + settings_.host);

  log_->Line("Startup");
  log_->Line("Local Directory: " + localRoot_);
  tntlbLocal->clear();
  LocalFileCount = 0;
  // The scan stops early once StopRequested is set; each file is shown in the list with "/" in
  // front.
  const std::vector<std::string> files = trelvo::ScanLocalFolder(trelvo::fs::u8path(localRoot_), log_.get(),
                                                                 [this] { return thread_->StopRequested.load(); });
  for (const std::string& file : files) tntlbLocal->addItem(QStringLiteral("/") + QStr(file));
  LocalFileCount = static_cast<int>(files.size());
  thread_->Job.localRoot = localRoot_;
  thread_->Job.total = LocalFileCount;
  // The counter starts at 1 for the file being transferred, which is why UploadCompleted logs
  // currentNumber - 1 as the uploaded total.
  thread_->Job.currentNumber = 1;
  log_->Line("Total no. of File: " + std::to_string(LocalFileCount));
  log_->Line("Initial Remote Directory: " + remoteFolder_);

  const trelvo::FtpAccount account = MakeFtpAccount(settings_.host, settings_.port, settings_.user, settings_.password,
                                                    settings_.transferMode == "passive", settings_.encryption);
  TFtpThread* worker = thread_.get();
  // The host-key and certificate questions go through the worker, which asks directly here on the
  // user-interface thread and through a blocking queued call while it runs.
  session_ = std::make_shared<trelvo::FtpSession>(
      account, [worker](const trelvo::UnknownHostKey& key) { return worker->AskHostKey(key); },
      [worker](const trelvo::UntrustedCertificate& certificate) { return worker->AskCertificate(certificate); });
  // Sharing the worker's stop flag lets a stop request abort a session command under way.
  session_->SetAbortFlag(&worker->StopRequested);
  sftp_ = account.encryption == trelvo::FtpEncryption::Sftp;
  try {
    session_->Connect();
    entryFolder_ = session_->EntryFolder();
    const std::string protection = session_->Protection();
    log_->Line(protection.empty() ? "Connection: not encrypted" : "Connection: encrypted (" + protection + ")");
    // SFTP reads a relative or empty folder below the login folder.
    remoteFolder_ = trelvo::StartFolder(settings_.remoteFolder, sftp_, entryFolder_);
    SetPath(lblRemoteFolder, QStr(remoteFolder_));
    session_->ChangeFolder(remoteFolder_);
  } catch (const std::exception& error) {
    // After a failed connection session_ is null, so every browsing and upload handler returns
    // early, and Failure has already disabled the controls.
    Failure(StdStr(ErrorText(error)));
    session_->Disconnect();
    session_.reset();
    return;
  }
  ListRemoteFolder();
  ShowPage(kPageInitial);
  SetBrowsingEnabled(true);
  btnStart->setEnabled(true);
}

void TfrmFtpModule::ListRemoteFolder() {
  lvRemote->clear();
  // Without a session the list is only cleared, and the empty-folder note appears.
  const std::vector<std::string> lines = session_ ? session_->ListDetails() : std::vector<std::string>();
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
  // Folders come before files.
  for (const trelvo::RemoteEntry& entry : trelvo::ParseListing(lines)) {
    auto* item = new QTreeWidgetItem(lvRemote, {QStr(entry.name)});
    item->setIcon(0, entry.folder ? folderIcon : fileIcon);
    // kKindRole is what the double-click and create-directory handlers test; kImageRole holds 0
    // for a folder and 1 for a file.
    item->setData(0, kImageRole, entry.folder ? 0 : 1);
    item->setData(0, kKindRole, QString::fromLatin1(entry.folder ? kDirectory : kFile));
  }
  tntlbFolderStatus->setVisible(lvRemote->topLevelItemCount() == 0);
}

void TfrmFtpModule::TakeCurrentFolder() {
  const std::string folder = session_->CurrentFolder();
  SetPath(lblRemoteFolder, QStr(folder));
  remoteFolder_ = folder;
  // Example: the server answers "/www", so the label shows "/www" and remoteFolder_ becomes
  // "/www/".
  if (remoteFolder_.empty() || remoteFolder_.back() != '/') remoteFolder_ += '/';
}

void TfrmFtpModule::lvRemoteDblClick() {
  // No browsing while an upload runs (CanClose false), after a completed upload or after a
  // failure.
  if (!session_ || !CanClose || Completed || failed_) return;
  QTreeWidgetItem* item = lvRemote->currentItem();
  // Only items marked as folders open; a double-click on a file does nothing.
  if (!item || item->data(0, kKindRole).toString() != QLatin1String(kDirectory)) return;
  const WaitCursor wait;
  try {
    session_->ChangeFolder(StdStr(item->text(0)));
    TakeCurrentFolder();
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return;
  }
  ListRemoteFolder();
}

void TfrmFtpModule::tntSBUpOneLevelClick() {
  if (!session_ || !CanClose || failed_) return;
  const WaitCursor wait;
  try {
    // After completion the server folder is not changed; the view only reads the current folder
    // again.
    if (!Completed) session_->ParentFolder();
    TakeCurrentFolder();
  } catch (const std::exception&) {
    // The view stays where it was.
  }
  ListRemoteFolder();
}

void TfrmFtpModule::tntSBRefreshClick() {
  // Unlike the other browsing handlers, this one does not check Completed or failed_.
  if (!session_ || !CanClose) return;
  const WaitCursor wait;
  ListRemoteFolder();
}

void TfrmFtpModule::tntSBCreateDirectoryClick() {
  if (!session_ || !CanClose || Completed || failed_) return;
  const std::optional<QString> name = TfrmFtpCreateDirectory::AskDirectoryName(this);
  if (!name) return;
  for (int i = 0; i < lvRemote->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lvRemote->topLevelItem(i);
    // The name is compared exactly with the folders of the current listing; a file of the same
    // name does not block the request.
    if (item->data(0, kKindRole).toString() == QLatin1String(kDirectory) && item->text(0) == *name) {
      ShowMessage(texts_.Message(trelvo::msg::kFtpDirectoryExists), MsgType::Information, MsgButtons::Ok);
      return;
    }
  }
  const WaitCursor wait;
  try {
    // A failure of either command, including the CurrentFolder query, shows the same message.
    session_->CurrentFolder();
    session_->MakeFolder(StdStr(*name));
  } catch (const std::exception&) {
    ShowMessage(texts_.Message(trelvo::msg::kFtpCannotCreateDirectory), MsgType::Information, MsgButtons::Ok);
    return;
  }
  ListRemoteFolder();
}

// ---------------------------------------------------------------------------
// The site address

void TfrmFtpModule::ShowSiteAddress(const std::string& address, bool automatic) {
  // ComputeSiteAddress receives the typed address or an empty one, the host and the folder the
  // upload goes into, and yields both links.
  const trelvo::SiteAddress site = trelvo::ComputeSiteAddress(
      address, automatic, settings_.host, trelvo::AddressFolder(remoteFolder_, sftp_, entryFolder_));
  SetPath(lblC_Url, QStr(site.url));
  SetPath(lblC_Url_suggest, QStr(site.suggested));
}

// From the host and the folder the upload goes into, unless the user has
// typed the address.
void TfrmFtpModule::ShowAutomaticSiteAddress() { ShowSiteAddress({}, true); }

void TfrmFtpModule::lblC_UrlClick() { trelvo::OpenInShell(StdStr(lblC_Url->text())); }

void TfrmFtpModule::lblC_Url_suggestClick() { trelvo::OpenInShell(StdStr(lblC_Url_suggest->text())); }

void TfrmFtpModule::lblC_ChangeSettingClick() {
  // Cancel in the address dialog keeps urlEdited_ as it was and redraws from the current link
  // text, with automatic off.
  const std::optional<QString> typed = TfrmPublishUrl::AskUrl(lblC_Url->text(), this);
  if (typed) urlEdited_ = true;
  ShowSiteAddress(StdStr(typed.value_or(lblC_Url->text())), false);
}

// ---------------------------------------------------------------------------
// The upload

void TfrmFtpModule::btnStartClick() {
  // Needs a connected session, runs at most once per window, and never after a failure.
  if (!session_ || uploadStarted_ || failed_) return;
  uploadStarted_ = true;
  if (!urlEdited_) ShowAutomaticSiteAddress();
  btnStart->setEnabled(false);
  // From here on, closing asks first, and browsing stays off until the worker reports.
  CanClose = false;
  SetBrowsingEnabled(false);
  ShowPage(kPageConnecting);
  // The job, the session and the log must be in place before start(), because run() reads them on
  // the worker thread.
  thread_->Job.localRoot = localRoot_;
  thread_->Job.remoteFolder = remoteFolder_;
  thread_->Job.total = LocalFileCount;
  thread_->Job.currentNumber = 1;
  thread_->Session = session_;
  thread_->Log = log_;
  thread_->start();
}

void TfrmFtpModule::ShowProgress() {
  // The worker is blocked in Report while this runs, so Job does not change while it is read.
  const trelvo::UploadJob& job = thread_->Job;
  SetPath(lblU_From, QStr(localRoot_ + job.currentFile));
  SetPath(lblU_To, QStr(job.remoteFolder + job.currentFile));
  // Example: a total of 0 gives a maximum of 1, and currentNumber 5 of total 3 shows as 3.
  pgU_Progress->setMaximum(std::max(job.total, 1));
  pgU_Progress->setValue(std::min(job.currentNumber, pgU_Progress->maximum()));
  lblU_FilesCount->setText(QStr(trelvo::FormatText(texts_.Caption(trelvo::cap::kFilesCount),
                                                    {std::to_string(job.currentNumber), std::to_string(job.total)})));
  ShowPage(kPageUploading);
}

void TfrmFtpModule::ListAfterUpload() {
  ListRemoteFolder();
  // The listing after the upload is shown, but its buttons stay off.
  SetBrowsingEnabled(false);
}

void TfrmFtpModule::UploadCompleted() {
  CanClose = true;
  Completed = true;
  ShowPage(kPageComplete);
  // currentNumber numbers the next file to transfer, hence the minus 1; three files uploaded leave
  // it at 4.
  log_->Line("Total Uploaded Files: " + std::to_string(thread_->Job.currentNumber - 1));
  log_->Line("Complete!");
  // Cancel becomes Close once nothing is left to stop.
  btnClose->setText(closeText_);
  btnClose->setFocus();
}

void TfrmFtpModule::UploadFailed() {
  // The stored text is the fallback; a stored exception is rethrown to get its ErrorText form
  // instead.
  std::string reason = thread_->Job.errorText;
  if (thread_->Job.error) {
    try {
      std::rethrow_exception(thread_->Job.error);
    } catch (const std::exception& error) {
      reason = StdStr(ErrorText(error));
    }
  }
  Failure(reason);
}

void TfrmFtpModule::Failure(const std::string& reason) {
  // Used both for a failed connection and for a failed upload; afterwards only Close remains
  // usable.
  CanClose = true;
  Completed = false;
  failed_ = true;
  lblF_Error->setText(QString::fromUtf8(reason));
  ShowPage(kPageFailed);
  btnStart->setEnabled(false);
  lvRemote->setEnabled(false);
  SetBrowsingEnabled(false);
  log_->Line("Failed! Error: " + reason);
  // When closeText_ is empty, the Close caption is read from the text tables instead.
  btnClose->setText(closeText_.isEmpty() ? QStr(texts_.Caption(trelvo::cap::kClose)) : closeText_);
}
