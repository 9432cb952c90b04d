// A whole working session on the real windows: the start-up wizard creates a
// site from the shipped template, Save asks for a name and writes the archive,
// Close empties the working folder, and the recent entry opens it again.
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/mainwindow/frmmain.h"
#include "app/templates/frmwizard.h"
#include "app/common/messagebox.h"
#include "core/common/folders.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = TRELVO_APP_DIR;

// The height of the web player's element in the view's page; -1 without one,
// -2 when the page gave no answer.
double PlayerHeight(QWebEngineView& view) {
  const QVariant height = RunScript(
      view.page(),
      QStringLiteral("(function () { var p = document.querySelector('ruffle-embed, ruffle-object, ruffle-player');"
                     " return p ? p.getBoundingClientRect().height : -1; })()"),
      5000);
  return height.isValid() ? height.toDouble() : -2;
}

}  // namespace

class TestEndToEnd : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  trelvo::AppFolders folders_;
  std::unique_ptr<MessageRecorder> messages_;

 private slots:
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const fs::path base(root_->path().toStdString());
    fs::create_directories(base / "app");
    // The shipped application folder, with the web player linked rather than copied.
    for (const char* entry : {"templates", "sampleproject", "theme.xml", "thumb.jpg", "empty.html"})
      fs::copy(kShipped / entry, base / "app" / entry, fs::copy_options::recursive);
    fs::create_directory_symlink(kShipped / "ruffle", base / "app" / "ruffle");
    folders_ = MakeAppFolders(base);
    messages_ = std::make_unique<MessageRecorder>(MsgResult::Yes);
  }

  void cleanup() {
    messages_.reset();
    TfrmMain::SetWizardHook({});
    root_.reset();
  }

  void newSiteSaveCloseAndReopen() {
    // The start-up wizard: "Create New Flash Website", the first template, Open.
    bool wizardShown = false;
    TfrmMain::SetWizardHook([&wizardShown](TfrmWizard& wizard, std::optional<TfrmWizard::StartOption>) {
      wizardShown = true;
      wizard.show();
      QVERIFY(wizard.radioNewSitePro->isChecked());
      wizard.butNext->click();
      QVERIFY(wizard.lwFiles->count() > 0);
      wizard.lwFiles->setCurrentRow(0);
      QVERIFY(wizard.btnSelOpen->isEnabled());
      wizard.btnSelOpen->click();
    });

    const auto window = NewMainWindow(folders_);
    TfrmMain& w = *window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(wizardShown);

    // The working folder holds the new site; it is not saved yet.
    for (const char* entry : {"index.xml", "index.swf", "index.html", "zqcontent", "size.ini"})
      QVERIFY2(fs::exists(folders_.workDir / entry), entry);
    QVERIFY(w.Project->Loaded);
    QVERIFY(w.Project->Modified);
    QVERIFY(w.Project->ProjectFile.empty());
    QVERIFY(w.menuMain_File_Save->isEnabled());
    QVERIFY(messages_->messages.isEmpty());

    // The preview plays the movie through the web player, at a real size even
    // though the new site's page gives the movie percentages only.
    QTRY_VERIFY_WITH_TIMEOUT(w.WB->url().toString().endsWith(QStringLiteral("index.html")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PlayerHeight(*w.WB) > 200, 15000);

    // Save asks for a name and writes the archive there.
    const fs::path archive = fs::path(root_->path().toStdString()) / "projects" / "My Site";
    fs::create_directories(archive.parent_path());
    int dialogs = 0;
    const auto previousDialogHook = SetFileDialogHook([&](QFileDialog&) {
      ++dialogs;
      return QString::fromStdString(archive.string());
    });
    w.menuMain_File_Save->trigger();
    SetFileDialogHook(previousDialogHook);
    const fs::path saved = archive.string() + ".zqp";
    QCOMPARE(dialogs, 1);
    QVERIFY(fs::is_regular_file(saved));
    QVERIFY(!w.Project->Modified);
    QCOMPARE(w.Project->ProjectFile, saved.string());
    QCOMPARE(w.windowTitle(), QString::fromStdString(saved.string()) + QStringLiteral(" - Trelvo Flash Website Builder"));
    QCOMPARE(w.Settings.RecentProjects.front(), saved.string());

    // Close empties the working folder and leaves no project.
    w.menuMain_File_CloseProject->trigger();
    QVERIFY(IsEmptyFolder(folders_.workDir));
    QVERIFY(!w.Project->Loaded);
    QVERIFY(!w.menuMain_File_Save->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("Trelvo Flash Website Builder"));

    // The recent entry opens the archive again.
    const QList<QAction*> recent = w.menuMain_File_RecentProjects->actions();
    QVERIFY(!recent.isEmpty());
    QCOMPARE(recent.front()->text(), QString::fromStdString(saved.string()));
    recent.front()->trigger();
    QVERIFY(w.Project->Loaded);
    QVERIFY(!w.Project->Modified);
    QCOMPARE(w.Project->ProjectFile, saved.string());
    QVERIFY(fs::is_regular_file(folders_.workDir / "index.swf"));
    QVERIFY(messages_->messages.isEmpty());
  }
};

TRELVO_APP_TEST_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"
