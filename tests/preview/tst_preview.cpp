// The preview: the embedded view plays the working folder's movie through the
// bundled web player, refreshes follow the auto-refresh switch and the timer
// (shown by the movie in place, or by loading the page again for a movie that
// does not answer), and "Preview in Browser" shows its reminder and serves
// the page over the loopback web server.
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/preview/frmsecurereminder.h"
#include "app/preview/preview.h"
#include "app/common/qtstrings.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"
#include "core/preview/host_page.h"
#include "core/document/project.h"
#include "core/preview/site_server.h"
#include "core/settings/text_tables.h"
#include "core/preview/web_player.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Page loads with the player's 14 MB core take a few seconds; on a machine
// busy building they have taken over 20.
constexpr int kLoadTimeout = 60000;
// A refresh the movie shows in place waits for the movie, which may still be
// starting: on a loaded machine of two cores that has taken over 90 seconds.
constexpr int kMovieTimeout = 240000;

// The tag name of the player element that replaced the page's movie and the
// stage width of the movie it loaded, "tag:width"; empty while there is none.
const char* const kPlayerProbe = R"((function () {
  var p = document.querySelector("ruffle-object, ruffle-embed, ruffle-player");
  if (!p) return "";
  return p.tagName.toLowerCase() + ":" + (p.metadata ? p.metadata.width : 0);
})())";

// Answers the reminder dialog while it is shown: remembers its texts, sets its
// box and presses Close.
class ReminderAnswer : public QObject {
 public:
  explicit ReminderAnswer(bool checkBox) : check(checkBox) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<TfrmSecureReminder*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        ++shown;
        title = dialog->windowTitle();
        texts = QStringList{dialog->lblTitle->text(), dialog->lblText1->text(), dialog->lblText2->text(),
                            dialog->chbDoNotShow->text(), dialog->butClose->text()};
        boxWasChecked = dialog->chbDoNotShow->isChecked();
        modal = dialog->isModal();
        dialog->chbDoNotShow->setChecked(check);
        dialog->butClose->click();
      }
    });
    timer_.start();
  }

  bool check;
  int shown = 0;
  QString title;
  QStringList texts;
  bool boxWasChecked = true;
  bool modal = false;

 private:
  QTimer timer_;
};

}  // namespace

class TestPreview : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  trelvo::AppFolders folders_;
  trelvo::TAppSettings settings_;
  trelvo::TextTables texts_;
  std::unique_ptr<QWidget> window_;
  QWebEngineView* view_ = nullptr;
  std::unique_ptr<TPreview> preview_;
  std::unique_ptr<trelvo::TProject> project_;

  fs::path Page() const { return folders_.workDir / trelvo::kHostPageName; }

  // Waits until the view has shown the working page with the player in it:
  // the player replaces the page's <embed> by its <ruffle-embed> element and
  // its core reads the movie (whose stage is 900 pixels wide).
  void WaitForPlayer(QWebEnginePage* page) {
    QTRY_COMPARE_WITH_TIMEOUT(RunScript(page, QString::fromLatin1(kPlayerProbe), kLoadTimeout).toString(),
                              QStringLiteral("ruffle-embed:900"), kLoadTimeout);
  }

  // Shows the working page in the view and waits for the load to end.
  void LoadWorkingPage() {
    QSignalSpy finished(view_, &QWebEngineView::loadFinished);
    preview_->RefreshPreview(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QVERIFY(finished.at(0).at(0).toBool());
  }

 private slots:
  void initTestCase() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const fs::path base(root_->path().toStdString());
    folders_ = trelvo::AppFolders::Make(TRELVO_APP_DIR, base / "data" / "Trelvo");
    folders_.CreateDataFolders();
    QVERIFY(fs::exists(folders_.appDir / "ruffle" / "ruffle.js"));

    // A working folder with the test template's movie and document.
    const fs::path tpl = fs::path(TRELVO_SOURCE_DIR) / "assets" / "templates" / "pro" / "1001";
    fs::copy_file(tpl / "index.swf", folders_.workDir / "index.swf");
    fs::copy_file(tpl / "original" / "index.xml", folders_.workDir / "index.xml");

    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    view_ = new QWebEngineView(window_.get());
    layout->addWidget(view_);
    window_->resize(1000, 700);
    window_->show();

    preview_ = std::make_unique<TPreview>(view_, folders_, settings_, texts_, window_.get());
    preview_->OpenUrl = [](const std::string&) { QFAIL("the user's browser must not be started by the tests"); };
    project_ = std::make_unique<trelvo::TProject>();
    project_->DocPath = folders_.workDir / "index.xml";
    QVERIFY(project_->Load());
    preview_->AttachProject(project_.get());
    preview_->HtmlPage.Title = "Harbour Lights";
    preview_->ShowBlank();
  }

  void cleanupTestCase() {
    preview_.reset();
    window_.reset();
    project_.reset();
    root_.reset();
  }

  void embeddedViewPlaysTheMovie() {
    QVERIFY(!fs::exists(Page()));
    LoadWorkingPage();
    QCOMPARE(view_->url(), QUrl::fromLocalFile(QPathStr(Page())));
    WaitForPlayer(view_->page());

    // The page on disk is exactly the generated host page, without the player.
    QVERIFY(settings_.PlayWithWebPlayer);
    QCOMPARE(ReadText(Page()), trelvo::BuildHostPage(preview_->HtmlPage.ToHostPageInput(*project_, false, false)));
    QVERIFY(ReadText(Page()).find("<title>Harbour Lights</title>") != std::string::npos);
    QVERIFY(ReadText(Page()).find("ruffle") == std::string::npos);
  }

  // Pages written for publishing load the player from "ruffle/" beside them
  // while "Play Flash with the built-in web player" is on, and are the plain
  // host page while it is off.
  void publishedPageFollowsTheWebPlayerSetting() {
    QTemporaryDir site;
    QVERIFY(site.isValid());
    const fs::path folder(site.path().toStdString());
    const std::string plain = trelvo::BuildHostPage(preview_->HtmlPage.ToHostPageInput(*project_, true, false));
    QVERIFY(plain.find("ruffle") == std::string::npos);

    QVERIFY(settings_.PlayWithWebPlayer);
    project_->Hooks.WriteHostPage(folder, true);
    const std::string played = ReadText(folder / trelvo::kHostPageName);
    std::string expected = plain;
    const std::string object = "</object>\r\n";
    std::string lines;
    for (const std::string& line : trelvo::PublishedWebPlayerLines()) lines += line + "\r\n";
    expected.insert(expected.find(object) + object.size(), lines);
    QCOMPARE(played, expected);
    QVERIFY(played.find("<script src=\"ruffle/ruffle.js\"></script>") != std::string::npos);

    settings_.PlayWithWebPlayer = false;
    project_->Hooks.WriteHostPage(folder, true);
    settings_.PlayWithWebPlayer = true;
    QCOMPARE(ReadText(folder / trelvo::kHostPageName), plain);
  }

  void autoRefreshOffOnlyMarksModified() {
    project_->AutoRefresh = false;
    project_->ClearModified();
    QSignalSpy refreshed(preview_.get(), &TPreview::Refreshed);

    project_->SetAttribute("/template/main/intro", "skip", "1");
    preview_->RefreshPreview(false);
    QVERIFY(project_->Modified);
    // Nothing was written, so the view could not show the edit.
    QVERIFY(ReadText(project_->DocPath).find("<intro skip=\"0\"") != std::string::npos);

    QCOMPARE(refreshed.count(), 0);
    preview_->RefreshPreview(true);
    QVERIFY(ReadText(project_->DocPath).find("<intro skip=\"1\"") != std::string::npos);
    // In place when the movie has started, else by loading the page again.
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, kMovieTimeout);
    QCOMPARE(view_->url(), QUrl::fromLocalFile(QPathStr(Page())));
  }

  void refreshTimerRefreshesOnceAfterABurst() {
    project_->AutoRefresh = true;
    QSignalSpy refreshed(preview_.get(), &TPreview::Refreshed);
    QSignalSpy fired(preview_->TimerRefresh, &QTimer::timeout);
    QVERIFY(!preview_->TimerRefresh->isActive());
    QCOMPARE(preview_->TimerRefresh->interval(), 1000);

    project_->SetAttribute("/template/main/intro", "skip", "0");
    for (int i = 0; i < 10; ++i) {
      preview_->RestartRefreshTimer();
      QCoreApplication::processEvents();
      QVERIFY(preview_->TimerRefresh->isActive());
    }
    QCOMPARE(fired.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, kMovieTimeout);
    QCOMPARE(fired.count(), 1);
    QTest::qWait(1500);
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(!preview_->TimerRefresh->isActive());
    QVERIFY(ReadText(project_->DocPath).find("<intro skip=\"0\"") != std::string::npos);
    // The reloaded page plays again.
    WaitForPlayer(view_->page());
    project_->AutoRefresh = false;
  }

  void autoRefreshOnRefreshesAProgrammaticCall() {
    project_->AutoRefresh = true;
    preview_->ShowBlank();
    QTRY_COMPARE_WITH_TIMEOUT(view_->url(), QUrl(QStringLiteral("about:blank")), kLoadTimeout);
    // From a page that is not the working page the view navigates there.
    LoadWorkingPage();
    QCOMPARE(view_->url(), QUrl::fromLocalFile(QPathStr(Page())));
    project_->AutoRefresh = false;
  }

  // A movie without the preview's callbacks (an older or third-party
  // template): a refresh loads the page again, and the previous picture
  // stays over the view until the movie plays.
  void aMovieThatDoesNotAnswerIsLoadedAgain() {
    const fs::path movie = folders_.workDir / "index.swf";
    const fs::path kept = folders_.workDir / "kept.swf";
    fs::rename(movie, kept);
    fs::copy_file(folders_.appDir / "blank.swf", movie);
    {
      // A new movie file: the page loads again.
      QSignalSpy refreshed(preview_.get(), &TPreview::Refreshed);
      preview_->RefreshPreview(true);
      QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, kLoadTimeout);
      QCOMPARE(refreshed.at(0).at(0).toBool(), false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(RunScript(view_->page(), QString::fromLatin1(kPlayerProbe), kLoadTimeout)
                                  .toString()
                                  .startsWith(QStringLiteral("ruffle-embed:")),
                              true, kLoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!preview_->HoldingPicture(), kLoadTimeout);

    // The same files: the movie is asked first, and gives no answer.
    QSignalSpy started(view_, &QWebEngineView::loadStarted);
    QSignalSpy refreshed(preview_.get(), &TPreview::Refreshed);
    preview_->RefreshPreview(true);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, kLoadTimeout);
    QVERIFY(preview_->HoldingPicture());
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, kLoadTimeout);
    QCOMPARE(refreshed.at(0).at(0).toBool(), false);
    QCOMPARE(view_->url(), QUrl::fromLocalFile(QPathStr(Page())));
    QTRY_VERIFY_WITH_TIMEOUT(!preview_->HoldingPicture(), kLoadTimeout);

    fs::remove(movie);
    fs::rename(kept, movie);
  }

  void reminderShowsUntilItsBoxIsChecked() {
    QStringList urls;
    preview_->OpenUrl = [&](const std::string& url) { urls << QStr(url); };
    settings_.ShowSecureReminder = true;

    {
      ReminderAnswer answer(false);
      preview_->PreviewInBrowser();
      QCOMPARE(answer.shown, 1);
      QCOMPARE(answer.title, QStringLiteral("Preview in Browser"));
      QCOMPARE(answer.texts,
               (QStringList{QStringLiteral("Reminder: About previewing website in browser locally"),
                            QStringLiteral("When preview website in browser locally, all hyperlinks to remote websites "
                                           "are blocked by the browser or Adobe plug-in and you will see a security "
                                           "warning. "),
                            QStringLiteral("This is perfectly normal and all hyperlink will work correctly when "
                                           "viewing online."),
                            QStringLiteral("Do not show this reminder next time"), QStringLiteral("Close")}));
      QVERIFY(!answer.boxWasChecked);
      QVERIFY(answer.modal);
      QVERIFY(settings_.ShowSecureReminder);
    }
    {
      ReminderAnswer answer(true);
      preview_->PreviewInBrowser();
      QCOMPARE(answer.shown, 1);
      QVERIFY(!settings_.ShowSecureReminder);
      preview_->PreviewInBrowser();
      QCOMPARE(answer.shown, 1);
    }

    QCOMPARE(urls.size(), 3);
    const QRegularExpression address(QStringLiteral("^http://127\\.0\\.0\\.1:(\\d+)/([0-9a-f]{32})/index\\.html$"));
    QVERIFY2(address.match(urls[0]).hasMatch(), qPrintable(urls[0]));
    QCOMPARE(urls[1], urls[0]);
    QCOMPARE(urls[2], urls[0]);
    QVERIFY(preview_->Server() && preview_->Server()->Running());
    QCOMPARE(address.match(urls[0]).captured(1).toInt(), preview_->Server()->Port());
    preview_->OpenUrl = [](const std::string&) {};
  }

  void browserAddressPlaysTheMovie() {
    QVERIFY(preview_->Server());
    // The embedded view's movie would compete with this page for the
    // processors of a busy machine.
    preview_->ShowBlank();
    QTRY_COMPARE_WITH_TIMEOUT(view_->url(), QUrl(QStringLiteral("about:blank")), kLoadTimeout);
    const QUrl url(QStr(preview_->Server()->UrlFor("index.html")));
    // A plain view, without the player installed: the served page brings it.
    QWebEngineView browser;
    // Like a browser that lets the site play its music: the template starts
    // with background music, and a view that blocks sound keeps its page busy.
    browser.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    browser.resize(640, 480);
    browser.show();
    QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
    browser.setUrl(url);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QVERIFY(finished.at(0).at(0).toBool());
    QCOMPARE(RunScript(browser.page(), QStringLiteral("document.title"), kLoadTimeout).toString(), QStringLiteral("Harbour Lights"));
    WaitForPlayer(browser.page());
    // The page on disk stays as it was written.
    QVERIFY(ReadText(Page()).find("ruffle") == std::string::npos);
  }
};

TRELVO_APP_TEST_MAIN(TestPreview)

#include "tst_preview.moc"
