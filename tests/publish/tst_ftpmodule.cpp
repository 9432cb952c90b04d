// "Publish To FTP" with the built-in uploader against a real FTP server on
// 127.0.0.1, following the user: the window connects, the user browses the
// server, makes a folder and uploads; the pages, the log file, closing during
// an upload, and the reasons of failures.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/publish/frmftpcreatedirectory.h"
#include "app/publish/frmftpmodule.h"
#include "app/publish/frmhostkey.h"
#include "app/publish/frmpublishurl.h"
#include "app/publish/ftpaccount.h"
#include "core/settings/text_tables.h"

#include "support/app_test_support.h"
#include "support/ftp_test_server.h"

namespace fs = std::filesystem;
using testsupport::FtpTestServer;
using testsupport::FtpTestServerOptions;

namespace {

// The working folder's files below the document, relative, sorted.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

QStringList Names(const QTreeWidget* view) {
  QStringList names;
  for (int i = 0; i < view->topLevelItemCount(); ++i) names.append(view->topLevelItem(i)->text(0));
  return names;
}

QTreeWidgetItem* Entry(const QTreeWidget* view, const QString& name) {
  for (int i = 0; i < view->topLevelItemCount(); ++i)
    if (view->topLevelItem(i)->text(0) == name) return view->topLevelItem(i);
  return nullptr;
}

// The lines of the window's log without their time stamps (date and time are
// the first two words).
QStringList LogMessages(const fs::path& file) {
  QStringList messages;
  const QString text = QString::fromStdString(ReadText(file));
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString trimmed = line.trimmed();
    const int first = trimmed.indexOf(QLatin1Char(' '));
    const int second = first < 0 ? -1 : trimmed.indexOf(QLatin1Char(' '), first + 1);
    messages.append(second < 0 ? trimmed : trimmed.mid(second + 1));
  }
  return messages;
}

constexpr int kLongWait = 30000;

// The bytes of a file that is arriving on the server so far.
std::uintmax_t ArrivedBytes(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

// Runs a function for each event of one type that reaches a watched object,
// before the object itself sees it.
class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* watched, QEvent::Type type, std::function<void()> seen)
      : type_(type), seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) seen_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> seen_;
};

}  // namespace

class TestFtpModule : public WindowTest {
  Q_OBJECT

 private:
  std::unique_ptr<FtpTestServer> server_;

  void StartServer(FtpTestServerOptions options = {}) {
    server_ = std::make_unique<FtpTestServer>(options);
    trelvo::TAppSettings& s = w_->Settings;
    s.FtpOption = "buildin";
    s.FtpHost = "127.0.0.1";
    s.FtpPort = std::to_string(server_->Port());
    s.FtpLogin = server_->User();
    s.FtpPassword = server_->Password();
    s.FtpTransferMode = "passive";
    s.FtpEncryption = "plain";
    s.FtpHostDir = "";
  }

  // The site's own files besides the document: a picture in a subfolder of a
  // subfolder of a module's folder, which publishing takes along whole.
  void WriteSiteFiles(int bigFiles = 0, std::size_t bigSize = 0) {
    const fs::path module = folders_.workDir / "zqcontent" / "zqprogallery";
    WriteText(module / "media" / "pics" / "photo.jpg", testsupport::RandomBytes(5000, 1));
    for (int i = 0; i < bigFiles; ++i)
      WriteText(module / "big" / ("part" + std::to_string(i) + ".bin"), testsupport::RandomBytes(bigSize, i));
  }

  // A server whose line takes 64 KB a second, and a 16 MB movie in a module
  // folder of the site; the movie's path on the server.
  static constexpr std::size_t kBigFileSize = 16 * 1024 * 1024;
  fs::path BigFileOnASlowLine(unsigned seed) {
    StartServer({testsupport::FtpTestTls::None, 64 * 1024});
    WriteSiteFiles();
    const fs::path movie = fs::path("zqcontent") / "zqprogallery" / "big" / "movie.flv";
    WriteText(folders_.workDir / movie, testsupport::RandomBytes(kBigFileSize, seed));
    return server_->Root() / movie;
  }
  // Presses "Upload" and waits until the movie's first bytes have arrived.
  void StartAndWaitForTheBigFile(TfrmFtpModule& u, const fs::path& arriving) {
    QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
    u.btnStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(ArrivedBytes(arriving) > 0, kLongWait);
  }

  // What "Publish To FTP" hands the uploader: the published site, written
  // into the data folder's upload folder.
  fs::path Staged() const { return folders_.dataDir / "upload"; }

  fs::path LogFile() const {
    for (const auto& entry : fs::directory_iterator(folders_.ftpLogDir))
      if (entry.path().extension() == ".log") return entry.path();
    return {};
  }

  // Presses "Publish To FTP"; work plays the user in the uploader's window,
  // which it finds shown and connecting; other dialogs go to other.
  void RunUploader(const std::function<void(TfrmFtpModule&)>& work, const std::function<int(QDialog&)>& other = {}) {
    bool shown = false;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* uploader = qobject_cast<TfrmFtpModule*>(&dialog)) {
        shown = true;
        uploader->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(uploader)); }();
        work(*uploader);
        if (uploader->isVisible()) uploader->btnClose->click();
        return uploader->result();
      }
      return other ? other(dialog) : int(QDialog::Rejected);
    });
    QVERIFY(w_->tbPublishFtp->isEnabled());
    w_->tbPublishFtp->click();
    QVERIFY(shown);
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSmallSiteDocument);
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    const QString unexpected = UnexpectedMessages();
    QTRY_COMPARE_WITH_TIMEOUT(TFtpThread::ReleasedCount(), 0, kLongWait);
    Finish();
    server_.reset();
    QCOMPARE(unexpected, QString());
  }

  void browseMakeAFolderAndUpload() {
    StartServer();
    WriteSiteFiles();
    fs::create_directories(server_->Root() / "public_html" / "old");
    WriteText(server_->Root() / "readme.txt", "hello");
    std::vector<std::string> siteFiles;
    const QString password = QString::fromStdString(server_->Password());

    RunUploader(
        [&](TfrmFtpModule& u) {
          QCOMPARE(u.windowTitle(), QStringLiteral("Publish To FTP"));
          // The command has written the published site already.
          siteFiles = FilesBelow(Staged());
          QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
          // The account as the window shows it: never the password.
          QCOMPARE(u.lblFtpServer->text(), QStringLiteral("127.0.0.1"));
          QCOMPARE(u.lblPort->text(), QString::number(server_->Port()));
          QCOMPARE(u.lblPassword->text(), QString(password.size(), QLatin1Char('*')));
          QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/"));
          QCOMPARE(u.LocalFileCount, int(siteFiles.size()));
          QVERIFY(!u.tntlbLocal->isEnabled());
          QVERIFY(!u.tntlbLocal
                       ->findItems(QStringLiteral("/zqcontent/zqprogallery/media/pics/photo.jpg"), Qt::MatchExactly)
                       .isEmpty());
          // Folders first.
          QCOMPARE(Names(u.lvRemote), (QStringList{QStringLiteral("public_html"), QStringLiteral("readme.txt")}));
          QVERIFY(u.tntlbFolderStatus->isHidden());

          // Into "public_html", where "old" is.
          u.lvRemote->setCurrentItem(Entry(u.lvRemote, QStringLiteral("public_html")));
          u.lvRemoteDblClick();
          QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/public_html"));
          QCOMPARE(Names(u.lvRemote), QStringList{QStringLiteral("old")});
          // A double click on a file does nothing.
          WriteText(server_->Root() / "public_html" / "notes.txt", "x");
          u.tntSBRefresh->click();
          QCOMPARE(Names(u.lvRemote), (QStringList{QStringLiteral("old"), QStringLiteral("notes.txt")}));
          u.lvRemote->setCurrentItem(Entry(u.lvRemote, QStringLiteral("notes.txt")));
          u.lvRemoteDblClick();
          QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/public_html"));
          fs::remove(server_->Root() / "public_html" / "notes.txt");
          u.tntSBRefresh->click();

          // A new folder "site", and the same name once more.
          u.tntSBCreateDirectory->click();
          QVERIFY(fs::is_directory(server_->Root() / "public_html" / "site"));
          QStringList names = Names(u.lvRemote);
          names.sort();
          QCOMPARE(names, (QStringList{QStringLiteral("old"), QStringLiteral("site")}));
          u.tntSBCreateDirectory->click();
          QCOMPARE(messages_->Texts(),
                   QStringList{QStringLiteral("Directory already exist, please select another directory name!")});
          messages_->messages.clear();

          u.lvRemote->setCurrentItem(Entry(u.lvRemote, QStringLiteral("site")));
          u.lvRemoteDblClick();
          QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/public_html/site"));
          QVERIFY(!u.tntlbFolderStatus->isHidden());  // empty folder

          // Up and down again.
          u.tntSBUpOneLevel->click();
          QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/public_html"));
          u.lvRemote->setCurrentItem(Entry(u.lvRemote, QStringLiteral("site")));
          u.lvRemoteDblClick();

          u.btnStart->click();
          QVERIFY(!u.btnStart->isEnabled());
          QVERIFY(!u.tntSBUpOneLevel->isEnabled());
          QVERIFY(!u.CanClose);
          QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Complete"), kLongWait);
          QVERIFY(u.CanClose);
          QVERIFY(u.Completed);
          QCOMPARE(u.btnClose->text(), QStringLiteral("Close"));
          QCOMPARE(u.lblU_FilesCount->text(), QStringLiteral("(%1 of %1)").arg(int(siteFiles.size())));
          QCOMPARE(u.lblU_To->text().left(18), QStringLiteral("/public_html/site/"));
          // The server folder after the upload, folders first, and no more
          // browsing.
          QStringList topFolders, topFiles;
          for (const auto& entry : fs::directory_iterator(Staged()))
            (entry.is_directory() ? topFolders : topFiles)
                .append(QString::fromStdString(entry.path().filename().string()));
          QStringList listed = Names(u.lvRemote);
          QStringList listedFolders = listed.mid(0, topFolders.size());
          QStringList listedFiles = listed.mid(topFolders.size());
          for (QStringList* names : {&topFolders, &topFiles, &listedFolders, &listedFiles}) names->sort();
          QCOMPARE(listedFolders, topFolders);
          QCOMPARE(listedFiles, topFiles);
          QVERIFY(!u.tntSBUpOneLevel->isEnabled());
          QVERIFY(!u.tntSBRefresh->isEnabled());
          QVERIFY(!u.tntSBCreateDirectory->isEnabled());
          // The address: "/public_html" is left out of the suggestion.
          QCOMPARE(u.lblC_Url->text(), QStringLiteral("http://127.0.0.1/public_html/site/index.html"));
          QCOMPARE(u.lblC_Url_suggest->text(), QStringLiteral("http://127.0.0.1/site/index.html"));
          QCOMPARE(u.lblC_Url->toolTip(), u.lblC_Url->text());

          // "Click Here": a folder typed without a closing "/" gets one.
          u.lblC_ChangeSettingClick();
          QCOMPARE(u.lblC_Url->text(), QStringLiteral("http://www.example.org/public_html/site/"));
          QCOMPARE(u.lblC_Url_suggest->text(), QStringLiteral("http://www.example.org/site/"));
        },
        [&](QDialog& dialog) {
          if (auto* create = qobject_cast<TfrmFtpCreateDirectory*>(&dialog)) {
            create->edDirectoryName->setText(QStringLiteral("  site "));
            create->butOK->click();
          } else if (auto* url = qobject_cast<TfrmPublishUrl*>(&dialog)) {
            [&] {
              QCOMPARE(url->edtPublishedUrl->text(), QStringLiteral("http://127.0.0.1/public_html/site/index.html"));
            }();
            url->edtPublishedUrl->setText(QStringLiteral("http://www.example.org/public_html/site"));
            url->butOK->click();
          }
          return dialog.result();
        });

    // Every file of the published site is on the server, byte for byte.
    const fs::path target = server_->Root() / "public_html" / "site";
    QCOMPARE(FilesBelow(target), siteFiles);
    for (const std::string& file : siteFiles) QCOMPARE(ReadText(target / file), ReadText(Staged() / file));

    // The log of this use of the window.
    const QStringList log = LogMessages(LogFile());
    QVERIFY(QString::fromStdString(LogFile().filename().string())
                .contains(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}\\.log$"))));
    QCOMPARE(log.value(0), QStringLiteral("Connecting"));
    QCOMPARE(log.value(1), QStringLiteral("Host: 127.0.0.1"));
    QCOMPARE(log.value(2), QStringLiteral("Startup"));
    QVERIFY(log.contains(QStringLiteral("Total no. of File: %1").arg(int(siteFiles.size()))));
    QVERIFY(log.contains(QStringLiteral("Initial Remote Directory: /")));
    // The plain FTP server of this test: the log says the password crossed readable.
    QVERIFY(log.contains(QStringLiteral("Connection: not encrypted")));
    QVERIFY(log.contains(QStringLiteral("Selected Remote Directory: /public_html/site")));
    QCOMPARE(log.filter(QStringLiteral("Uploading : ")).size(), int(siteFiles.size()));
    QCOMPARE(log.value(log.size() - 2), QStringLiteral("Total Uploaded Files: %1").arg(int(siteFiles.size())));
    QCOMPARE(log.last(), QStringLiteral("Complete!"));
    QVERIFY(!QString::fromStdString(ReadText(LogFile())).contains(password));
  }

  void defaultHostDirectoryIsTheStartingFolder() {
    StartServer();
    fs::create_directories(server_->Root() / "www" / "shop");
    w_->Settings.FtpHostDir = "www\\shop";
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/www/shop/"));
      QCOMPARE(u.RemoteFolder(), std::string("/www/shop/"));
      QVERIFY(u.lvRemote->topLevelItemCount() == 0);
      QVERIFY(!u.tntlbFolderStatus->isHidden());
    });
  }

  void closingDuringTheUploadAsksAndStops() {
    // Slow enough that the upload is still running while the user closes.
    StartServer({testsupport::FtpTestTls::None, 64 * 1024});
    WriteSiteFiles(6, 128 * 1024);
    int numberAtClose = 0;

    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      u.btnStart->click();
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Uploading"), kLongWait);

      // Cancel: the window stays and the upload goes on.
      messages_->answer = MsgResult::Cancel;
      u.btnClose->click();
      QCOMPARE(messages_->Texts(),
               QStringList{QStringLiteral("Upload is still in progress.\nAre you sure you want to exit?")});
      QCOMPARE(messages_->messages.first().buttons, MsgButtons::OkCancel);
      messages_->messages.clear();
      QVERIFY(u.isVisible());
      const int before = u.pgU_Progress->value();
      QTRY_VERIFY_WITH_TIMEOUT(u.pgU_Progress->value() > before, kLongWait);
      QVERIFY(u.PageName() == QStringLiteral("Uploading"));

      // OK: the window closes at once, and the worker has ended with it.
      messages_->answer = MsgResult::Ok;
      numberAtClose = u.pgU_Progress->value();
      u.btnClose->click();
      QCOMPARE(messages_->messages.size(), 1);
      messages_->messages.clear();
      QVERIFY(!u.isVisible());
      QVERIFY(!u.UploadRunning());
    });
    messages_->answer = MsgResult::Ok;
    QVERIFY(numberAtClose < int(FilesBelow(Staged()).size()));

    // The file on its way ends there; nothing more goes up, nothing more is
    // logged. The file shown at the close was either on its way (logged) or
    // not begun: the worker asks for the stop between showing a file and
    // sending it.
    QCOMPARE(TFtpThread::ReleasedCount(), 0);
    const int sent = int(FilesBelow(server_->Root()).size());
    const QStringList log = LogMessages(LogFile());
    const int logged = int(log.filter(QStringLiteral("Uploading : ")).size());
    QVERIFY2(logged == numberAtClose || logged == numberAtClose - 1,
             qPrintable(QStringLiteral("%1 logged, %2 at close").arg(logged).arg(numberAtClose)));
    QVERIFY2(sent <= logged, qPrintable(QStringLiteral("%1 sent, %2 logged").arg(sent).arg(logged)));
    QVERIFY(log.last().startsWith(QStringLiteral("Uploading : ")));
    QVERIFY(log.filter(QStringLiteral("Complete!")).isEmpty());
  }

  // "Stop" (closing with OK) during a large file on a slow line: the
  // transfer ends at once, the server has far less than the file, and the
  // worker is gone when the window has closed.
  void stopEndsTheFileInTransferAtOnce() {
    const fs::path arriving = BigFileOnASlowLine(5);
    RunUploader([&](TfrmFtpModule& u) {
      StartAndWaitForTheBigFile(u, arriving);
      u.btnClose->click();  // answered with OK
      QCOMPARE(messages_->messages.size(), 1);
      messages_->messages.clear();
      QVERIFY(!u.isVisible());
      QVERIFY(!u.UploadRunning());
      QCOMPARE(TFtpThread::ReleasedCount(), 0);
      QVERIFY(ArrivedBytes(arriving) < kBigFileSize / 4);
    });
    const QStringList log = LogMessages(LogFile());
    QVERIFY(log.last().endsWith(QStringLiteral("/big/movie.flv")));
    QVERIFY(log.filter(QStringLiteral("Complete!")).isEmpty());
  }

  // Quitting reaches the upload as the closing of its owner, the main
  // window, or of every window (what the application does when it is asked
  // to quit): the uploader's question comes first; Cancel keeps everything,
  // OK ends the upload before the main window goes on closing.
  void quittingDuringTheUploadEndsItFirst() {
    const fs::path arriving = BigFileOnASlowLine(6);
    const QString question = QStringLiteral("Upload is still in progress.\nAre you sure you want to exit?");
    // Sees the main window's closing after the uploader has (filters run
    // last installed first).
    TfrmFtpModule* uploader = nullptr;
    int closesSeen = 0;
    bool runningAtClose = false;
    EventWatcher watcher(w_.get(), QEvent::Close, [&] {
      ++closesSeen;
      runningAtClose = runningAtClose || (uploader && uploader->UploadRunning());
    });
    RunUploader([&](TfrmFtpModule& u) {
      uploader = &u;
      StartAndWaitForTheBigFile(u, arriving);

      messages_->answer = MsgResult::Cancel;
      QVERIFY(!w_->close());
      QCOMPARE(messages_->Texts(), QStringList{question});
      messages_->messages.clear();
      QCOMPARE(closesSeen, 0);
      QVERIFY(w_->isVisible());
      QVERIFY(u.isVisible());
      QVERIFY(u.UploadRunning());

      messages_->answer = MsgResult::Ok;
      QApplication::closeAllWindows();
      QVERIFY(messages_->Texts().contains(question));
      messages_->messages.clear();
      QVERIFY(!u.isVisible());
      QVERIFY(!u.UploadRunning());
      QCOMPARE(TFtpThread::ReleasedCount(), 0);
      QVERIFY(ArrivedBytes(arriving) < kBigFileSize / 4);
      uploader = nullptr;
    });
    QVERIFY(closesSeen >= 1);
    QVERIFY(!runningAtClose);
  }

  // Names in the server's listing keep their commas and blanks, and such a
  // folder can be entered.
  void namesWithCommasShowAsTheyAre() {
    StartServer();
    fs::create_directories(server_->Root() / "x,  y");
    WriteText(server_->Root() / "a, b.txt", "x");
    WriteText(server_->Root() / "x,  y" / "in, here.txt", "y");
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      QCOMPARE(Names(u.lvRemote), (QStringList{QStringLiteral("x,  y"), QStringLiteral("a, b.txt")}));
      u.lvRemote->setCurrentItem(Entry(u.lvRemote, QStringLiteral("x,  y")));
      u.lvRemoteDblClick();
      QCOMPARE(u.lblRemoteFolder->text(), QStringLiteral("/x,  y"));
      QCOMPARE(Names(u.lvRemote), QStringList{QStringLiteral("in, here.txt")});
    });
  }

  // SFTP names file-system paths: the site's address is built from the part
  // below the login (home) folder, the suggestion without "public_html".
  void sftpAddressIsBelowTheHomeFolder() {
    testsupport::SshTestServer server;
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    QTemporaryDir below(QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/trelvo-sftp-XXXXXX"));
    QVERIFY(below.isValid());
    const QString name = QFileInfo(below.path()).fileName();
    fs::create_directories(fs::path(below.path().toStdString()) / "public_html" / "site");
    const testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
    WriteText(server.KnownHostsFile(), server.KnownHostsLine() + "\n");
    const fs::path knownHosts = server.KnownHostsFile();
    SetFtpAccountHook([&](trelvo::FtpAccount& account) { account.knownHostsFile = knownHosts; });
    WriteSiteFiles();
    trelvo::TAppSettings& s = w_->Settings;
    s.FtpOption = "buildin";
    s.FtpHost = "127.0.0.1";
    s.FtpPort = std::to_string(server.Port());
    s.FtpLogin = server.User();
    s.FtpPassword.clear();
    s.FtpEncryption = "sftp";
    s.FtpHostDir = name.toStdString() + "/public_html/site";
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      u.btnStart->click();
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Complete"), kLongWait);
      QCOMPARE(u.lblC_Url->text(), QStringLiteral("http://127.0.0.1/%1/public_html/site/index.html").arg(name));
      QCOMPARE(u.lblC_Url_suggest->text(), QStringLiteral("http://127.0.0.1/%1/site/index.html").arg(name));
    });
    SetFtpAccountHook({});
    QVERIFY(fs::exists(fs::path(below.path().toStdString()) / "public_html" / "site" / "index.html"));
  }

  // SFTP: the server's unknown key is shown to the user first; refused, the
  // window fails with the reason; accepted, the upload goes through.
  void sftpAsksAboutTheServerKeyAndUploads() {
    testsupport::SshTestServer server;
    const testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
    const fs::path knownHosts = server.KnownHostsFile();
    SetFtpAccountHook([&](trelvo::FtpAccount& account) { account.knownHostsFile = knownHosts; });
    WriteSiteFiles();
    const fs::path target = server.Scratch() / "site";
    fs::create_directories(target);
    trelvo::TAppSettings& s = w_->Settings;
    s.FtpOption = "buildin";
    s.FtpHost = "127.0.0.1";
    s.FtpPort = std::to_string(server.Port());
    s.FtpLogin = server.User();
    s.FtpPassword.clear();
    s.FtpEncryption = "sftp";
    s.FtpHostDir = target.string();

    QStringList fingerprints;
    bool accept = false;
    const auto answerKey = [&](QDialog& dialog) {
      if (auto* question = qobject_cast<TfrmHostKey*>(&dialog)) {
        fingerprints.append(question->lblFingerprint->text());
        (accept ? question->butAccept : question->butRefuse)->click();
      }
      return dialog.result();
    };
    RunUploader(
        [&](TfrmFtpModule& u) {
          QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Failed"), kLongWait);
          QVERIFY(u.lblF_Error->text().contains(QStringLiteral("not accepted")));
        },
        answerKey);
    QCOMPARE(fingerprints, QStringList{QString::fromStdString(server.Fingerprint())});

    accept = true;
    RunUploader(
        [&](TfrmFtpModule& u) {
          QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
          QCOMPARE(u.RemoteFolder(), target.string() + "/");
          u.btnStart->click();
          QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Complete"), kLongWait);
        },
        answerKey);
    SetFtpAccountHook({});
    QCOMPARE(fingerprints.size(), 2);
    const std::vector<std::string> siteFiles = FilesBelow(Staged());
    QCOMPARE(FilesBelow(target), siteFiles);
    for (const std::string& file : siteFiles) QCOMPARE(ReadText(target / file), ReadText(Staged() / file));
  }

  void failedLogInShowsTheReason() {
    StartServer();
    w_->Settings.FtpPassword = "not the password";
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Failed"), kLongWait);
      QVERIFY(!u.lblF_Error->text().isEmpty());
      QVERIFY(!u.lblF_Error->text().contains(QStringLiteral("not the password")));
      QVERIFY(!u.btnStart->isEnabled());
      QVERIFY(!u.tntSBRefresh->isEnabled());
      QCOMPARE(u.btnClose->text(), QStringLiteral("Close"));
      QVERIFY(u.CanClose);
      u.btnClose->click();
      QVERIFY(!u.isVisible());
    });
    const QStringList log = LogMessages(LogFile());
    QVERIFY(log.last().startsWith(QStringLiteral("Failed! Error: ")));
    QVERIFY(!QString::fromStdString(ReadText(LogFile())).contains(QStringLiteral("not the password")));
  }

  void missingStartingFolderShowsTheReason() {
    StartServer();
    w_->Settings.FtpHostDir = "/no/such/folder";
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Failed"), kLongWait);
      QVERIFY(!u.lblF_Error->text().isEmpty());
      QVERIFY(!u.btnStart->isEnabled());
    });
  }

  void serverGoneDuringTheUploadShowsTheReason() {
    StartServer({testsupport::FtpTestTls::None, 64 * 1024});
    WriteSiteFiles(4, 128 * 1024);
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      u.btnStart->click();
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Uploading"), kLongWait);
      server_->Kill();
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Failed"), 2 * kLongWait);
      QVERIFY(!u.lblF_Error->text().isEmpty());
      QVERIFY(u.CanClose);
      QVERIFY(!u.Completed);
      QVERIFY(!u.btnStart->isEnabled());
      QCOMPARE(u.btnClose->text(), QStringLiteral("Close"));
    });
    QVERIFY(LogMessages(LogFile()).last().startsWith(QStringLiteral("Failed! Error: ")));
  }

  void missingLogFolderIsReported() {
    StartServer();
    fs::remove_all(folders_.ftpLogDir);
    bool shown = false;
    DialogAnswer answer([&](QDialog& dialog) {
      shown = shown || qobject_cast<TfrmFtpModule*>(&dialog) != nullptr;
      return dialog.result();
    });
    w_->tbPublishFtp->click();
    QVERIFY(!shown);
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    messages_->messages.clear();
  }

  void unsavedEditsGoUpWithTheSite() {
    StartServer();
    w_->Settings.AutoRefresh = false;
    w_->Project->AutoRefresh = false;
    w_->treeMenu->setCurrentItem(w_->treeMenu->topLevelItem(1));
    w_->memoText->setPlainText(QStringLiteral("Fresh words"));
    RunUploader([&](TfrmFtpModule& u) {
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Initial"), kLongWait);
      u.btnStart->click();
      QTRY_COMPARE_WITH_TIMEOUT(u.PageName(), QStringLiteral("Complete"), kLongWait);
    });
    QVERIFY(ReadText(server_->Root() / "index.xml").find("Fresh words") != std::string::npos);
  }
};

TRELVO_APP_TEST_MAIN(TestFtpModule)
#include "tst_ftpmodule.moc"
