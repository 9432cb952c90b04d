// The main window in this process: project controls and the commands not yet
// built, the recent projects and Help menus, opening a site from the working
// folder, the close sequence and the general error report.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/common/application.h"
#include "app/mainwindow/frmabout.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"
#include "core/settings/secret_store.h"
#include "core/settings/text_tables.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Throws from an event handler and from a queued slot.
class Thrower : public QObject {
  Q_OBJECT

 public:
  // The first user event type; sending it makes event() throw.
  static constexpr QEvent::Type kThrowEvent = QEvent::User;
  // Counts calls of work(), to show that a queued call after two throwing ones still runs.
  int calls = 0;

  // Only the throw event is special; every other event, the queued calls among them, goes on to
  // QObject.
  bool event(QEvent* e) override {
    if (e->type() == kThrowEvent) throw std::runtime_error("The disk is full");
    return QObject::event(e);
  }
  Q_INVOKABLE void fail() { throw std::runtime_error("Cannot write index.xml"); }
  // An int carries no what() text, so the report for it can only be checked for being a non-empty
  // Error message.
  Q_INVOKABLE void failUnknown() { throw 42; }
  Q_INVOKABLE void work() { ++calls; }
};

// Entries and controls that need an open project.
const char* const kProjectActions[] = {"menuMain_File_Save",        "menuMain_File_SaveAs",
                                       "menuMain_File_CloseProject", "menuMain_View_AutoRefresh",
                                       "menuMain_View_Refresh",     "menuMain_View_Preview",
                                       "menuMain_Edit_ImageManager", "menuMain_View_ShowImageGrids"};
// Checked against the parent widget, so each control counts by its own enabled state and not by
// its container's.
const char* const kProjectWidgets[] = {
    "tbSave",       "tbClose",         "tbRefresh",        "tbPreview",        "butRefresh",
    "butBrowse",    "spbtnImageManager", "treeMenu",        "pagecontrolBottom", "panelBottomParent", "radioItemTypeText",
    "radioItemTypeExternalLink", "radioItemTypeExternalFile", "radioItemTypeMenuHeader", "radioItemTypeNotUsed"};
// Entries that work with and without a project.
const char* const kAlwaysActions[] = {"menuMain_File_New", "menuMain_File_Open", "menuMain_File_Exit",
                                      "menuMain_Help_HomePage", "menuMain_Help_About"};
const char* const kAlwaysWidgets[] = {"tbNew", "tbOpen"};
// Menus are checked through their menu actions, since that is what the menu bar shows as on or
// off.
const char* const kAlwaysMenus[] = {"menuMain_File", "menuMain_File_RecentProjects", "menuMain_View",
                                    "menuMain_Edit", "menuMain_Options", "miViewLanguage", "menuMain_Help"};
// Entries and buttons whose feature is not built yet: off with and without a project.
const char* const kNotYetBuilt[] = {
    "menuMain_Help_UserGuide", "menuMain_Help_ContactSupport"};

// Opens a menu of the menu bar with Alt and its mnemonic key.
bool OpenMenu(TfrmMain& w, Qt::Key key, QMenu* menu) {
  // Alt with the mnemonic key opens the matching menu-bar menu; false when the menu is still
  // hidden after qWaitFor's default timeout.
  QTest::keyClick(&w, key, Qt::AltModifier);
  return QTest::qWaitFor([menu] { return menu->isVisible(); });
}

}  // namespace

// Each test gets a fresh temporary app folder with a one-language list and a settings file naming
// one recent project that does not exist on disk.
class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  trelvo::AppFolders folders_;
  // Kept so that cleanup can put back whatever hook was set before this test.
  TfrmMain::WizardHook previousWizardHook_;

  std::unique_ptr<TfrmMain> NewWindow() { return NewMainWindow(folders_); }

  // A missing name gives a warning and null, so the caller's QVERIFY2 fails and names the entry.
  QAction* Action(TfrmMain& w, const char* name) {
    auto* action = w.findChild<QAction*>(QString::fromLatin1(name));
    if (!action) qWarning("no action %s", name);
    return action;
  }
  QWidget* Widget(TfrmMain& w, const char* name) {
    auto* widget = w.findChild<QWidget*>(QString::fromLatin1(name));
    if (!widget) qWarning("no widget %s", name);
    return widget;
  }

  // The project controls must all match `enabled`, while the always-on entries, buttons and menus
  // stay enabled either way; it also checks the three top pages follow `enabled`, "pageEdit" stays
  // current and the item name field stays empty.
  void VerifyProjectControls(TfrmMain& w, bool enabled) {
    for (const char* name : kProjectActions) {
      QAction* action = Action(w, name);
      QVERIFY2(action && action->isEnabled() == enabled, name);
    }
    // Each control is switched in its own right; the group around the item
    // kinds follows the node selected in the menu tree.
    for (const char* name : kProjectWidgets) {
      QWidget* widget = Widget(w, name);
      QVERIFY2(widget && widget->isEnabledTo(widget->parentWidget()) == enabled, name);
    }
    auto* top = w.findChild<QTabWidget*>(QStringLiteral("pagecontrolTop"));
    QVERIFY(top);
    QCOMPARE(top->count(), 3);
    for (int page = 0; page < top->count(); ++page) QCOMPARE(top->isTabEnabled(page), enabled);
    QCOMPARE(top->currentWidget()->objectName(), QStringLiteral("pageEdit"));
    QCOMPARE(top->tabText(0), QStringLiteral("Menus"));

    for (const char* name : kAlwaysActions) {
      QAction* action = Action(w, name);
      QVERIFY2(action && action->isEnabled(), name);
    }
    for (const char* name : kAlwaysWidgets) {
      QWidget* widget = Widget(w, name);
      QVERIFY2(widget && widget->isEnabled(), name);
    }
    for (const char* name : kAlwaysMenus) {
      auto* menu = w.findChild<QMenu*>(QString::fromLatin1(name));
      QVERIFY2(menu && menu->menuAction()->isEnabled(), name);
    }
    QVERIFY(w.findChild<QLineEdit*>(QStringLiteral("editMenuItemName"))->text().isEmpty());
  }

  // Writes the small site into the working folder and opens it, then enables the controls and sets
  // the file name by hand; the caption is set last so the title shows that name, and an empty
  // projectFile stands for a site never saved.
  void OpenSite(TfrmMain& w, const std::string& projectFile) {
    WriteSiteDocument(folders_, kSmallSiteDocument);
    QVERIFY(w.OpenSiteFromWorkingFolder(folders_.workDir));
    w.SetProjectControlsEnabled(true);
    w.Project->ProjectFile = projectFile;
    w.SetProjectCaption();
  }

 private slots:
  // The settings file is written before any window exists, because the window reads it when it is
  // built.
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const fs::path base(root_->path().toStdString());
    fs::create_directories(base / "app");
    folders_ = MakeAppFolders(base);
    WriteText(folders_.languagesDir / "Languages.xml",
              "<Languages><Language><Id>English</Id><Display>English</Display></Language></Languages>");
    trelvo::TAppSettings settings;
    settings.RecentProjects = {(base / "projects" / "first.zqp").string()};
    WriteSettings(folders_, settings);
    // The start-up wizard stays away; the window keeps the keyboard.
    previousWizardHook_ = TfrmMain::SetWizardHook([](TfrmWizard&, std::optional<TfrmWizard::StartOption>) {});
  }

  void cleanup() {
    // Restores the hook saved in init so later tests see it unchanged.
    TfrmMain::SetWizardHook(previousWizardHook_);
    root_.reset();
  }

  void createsWindowWithoutProject() {
    MessageRecorder recorder;
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    QCOMPARE(w->windowTitle(), QStringLiteral("Trelvo Flash Website Builder"));
    // The window refuses to shrink below 800 x 600.
    QVERIFY(w->minimumSize() == QSize(800, 600));
    QVERIFY(w->Project);
    QVERIFY(!w->Project->Loaded);
    VerifyProjectControls(*w, false);

    // Only "Main Information" below.
    auto* bottom = w->findChild<QTabWidget*>(QStringLiteral("pagecontrolBottom"));
    // Of the five lower pages only the first shows without a project.
    QCOMPARE(bottom->count(), 5);
    QVERIFY(bottom->isTabVisible(0));
    for (int page = 1; page < 5; ++page) QVERIFY(!bottom->isTabVisible(page));
    QCOMPARE(bottom->tabText(0), QStringLiteral("Main Information"));

    // The recent projects of the settings file, and the hidden auto-refresh button.
    QCOMPARE(w->menuMain_File_RecentProjects->actions().size(), 1);
    // The single recent entry comes from the settings file written in init.
    QVERIFY(w->menuMain_File_RecentProjects->actions().first()->text().endsWith(QStringLiteral("first.zqp")));
    QVERIFY(!w->spbtnAutoRefresh->isVisible());
    QCOMPARE(w->spbtnAutoRefresh->text(), QStringLiteral("Auto-Refresh Disabled"));
    QVERIFY(!w->menuMain_View_AutoRefresh->isChecked());
    // F5 refreshes the preview and F11 opens it.
    QCOMPARE(w->menuMain_View_Refresh->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(w->menuMain_View_Preview->shortcut(), QKeySequence(Qt::Key_F11));
    QVERIFY(recorder.messages.isEmpty());
  }

  void languageMenuIsOffWithoutLanguageList() {
    // With no language list the language menu is switched off.
    fs::remove(folders_.languagesDir / "Languages.xml");
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(!w->miViewLanguage->menuAction()->isEnabled());
  }

  // With no settings file the window writes a new one, empties leftovers from the working folder,
  // creates the images folder, and leaves the recent menu empty and disabled.
  void missingSettingsFileStartsClean() {
    fs::remove(folders_.settingsFile);
    WriteText(folders_.workDir / "leftover" / "index.xml", "<template/>");
    auto w = NewWindow();
    QVERIFY(fs::exists(folders_.settingsFile));
    QVERIFY(IsEmptyFolder(folders_.workDir));
    QVERIFY(fs::is_directory(folders_.imagesDir));
    QVERIFY(w->menuMain_File_RecentProjects->actions().isEmpty());
    QVERIFY(!w->menuMain_File_RecentProjects->menuAction()->isEnabled());
  }

  void openSiteEnablesProjectControls() {
    MessageRecorder recorder;
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const std::string projectFile = (fs::path(root_->path().toStdString()) / "projects" / "site.zqp").string();
    OpenSite(*w, projectFile);
    QVERIFY(recorder.messages.isEmpty());
    QVERIFY(w->Project->Loaded);
    QCOMPARE(w->Project->ProjectFile, projectFile);
    QCOMPARE(w->windowTitle(), QString::fromStdString(projectFile) + QStringLiteral(" - Trelvo Flash Website Builder"));
    VerifyProjectControls(*w, true);

    // The left page control: narrow for "Menus" (160 pixels, or as wide as
    // its texts need), wide for "HTML".
    w->pagecontrolTop->setCurrentIndex(2);
    // Page 2 widens the left pane of the splitter to 600 pixels.
    QCOMPARE(w->dfsSplitter2->sizes().first(), 600);
    w->pagecontrolTop->setCurrentIndex(1);
    // Page 1 narrows it to 160 pixels, or to the page control's minimum width when that is larger:
    // a minimum of 140 gives 160, one of 190 gives 190.
    QCOMPARE(w->dfsSplitter2->sizes().first(), std::max(160, w->pagecontrolTop->minimumWidth()));
    // The narrow pane must still leave this radio button at least its hinted width.
    QVERIFY(w->radioItemTypeNotUsed->width() >= w->radioItemTypeNotUsed->minimumSizeHint().width());

    // Back to no project.
    w->SetProjectControlsEnabled(false);
    VerifyProjectControls(*w, false);
  }

  void malformedDocumentIsReported() {
    MessageRecorder recorder;
    auto w = NewWindow();
    // Unclosed elements make the document unreadable, so the open fails with one Information
    // message, no project, no file name and the bare title.
    WriteText(folders_.workDir / "index.xml", "<template id=\"x\"><main>");
    QVERIFY(!w->OpenSiteFromWorkingFolder(folders_.workDir));
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Error in opening XML file"));
    QCOMPARE(recorder.messages[0].type, MsgType::Information);
    QCOMPARE(recorder.messages[0].buttons, MsgButtons::Ok);
    QVERIFY(!w->Project->Loaded);
    QVERIFY(w->Project->ProjectFile.empty());
    QCOMPARE(w->windowTitle(), QStringLiteral("Trelvo Flash Website Builder"));
  }

  void missingTemplateKeepsProjectOpen() {
    MessageRecorder recorder;
    auto w = NewWindow();
    // The small site does load, yet one "Error in opening XML file" message is shown and the
    // project stays loaded.
    WriteText(folders_.workDir / "index.xml", kSmallSiteDocument);
    QVERIFY(w->OpenSiteFromWorkingFolder(folders_.workDir));
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Error in opening XML file"));
    QVERIFY(w->Project->Loaded);
  }

  void closeWithCancelKeepsProject() {
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    OpenSite(*w, "/projects/site.zqp");
    w->Project->MarkModified();

    // The recorder is made after the site is opened, so only the close question is counted; it
    // answers Cancel, so close() is refused and nothing is touched.
    MessageRecorder recorder(MsgResult::Cancel);
    QVERIFY(!w->close());
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Do you want to save changes to this project?"));
    QCOMPARE(recorder.messages[0].type, MsgType::Confirmation);
    QCOMPARE(recorder.messages[0].buttons, MsgButtons::YesNoCancel);
    QVERIFY(w->isVisible());
    QVERIFY(w->Project->Loaded);
    QVERIFY(w->Project->Modified);
    QVERIFY(fs::exists(folders_.workDir / "index.xml"));

    // An unmodified project closes without a question.
    w->Project->ClearModified();
    QVERIFY(w->close());
    QCOMPARE(recorder.messages.size(), 1);
  }

  void closeWithNoEmptiesWorkingFolderAndWritesSettings() {
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    OpenSite(*w, "/projects/site.zqp");
    // A file inside zqcontent shows that the whole working folder is emptied, subfolders included.
    WriteText(folders_.workDir / "zqcontent" / "photo.jpg", "jpeg");
    w->Project->MarkModified();
    // One trigger turns auto-refresh on in both the settings and the project and relabels the
    // button.
    w->menuMain_View_AutoRefresh->trigger();
    QVERIFY(w->Settings.AutoRefresh);
    QVERIFY(w->Project->AutoRefresh);
    QCOMPARE(w->spbtnAutoRefresh->text(), QStringLiteral("Auto-Refresh Enabled"));
    w->Settings.LastPublishFolder = "/published/here";

    MessageRecorder recorder(MsgResult::No);
    // Answering No closes without saving, empties the working folder and writes the settings,
    // including auto-refresh and the publish folder set above.
    QVERIFY(w->close());
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(IsEmptyFolder(folders_.workDir));
    QCOMPARE(w->windowTitle(), QStringLiteral("Trelvo Flash Website Builder"));

    trelvo::TAppSettings written;
    // The settings are read back through an in-memory secret store.
    trelvo::MemorySecretStore secrets;
    QVERIFY(written.Read(folders_.settingsFile, secrets));
    QCOMPARE(written.LastPublishFolder, std::string("/published/here"));
    QVERIFY(written.AutoRefresh);
  }

  void closeWithYesClosesOnlyWhenSaved() {
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // An empty project file name makes Save ask for a name, which is what this test drives through
    // the close question.
    OpenSite(*w, "");
    MessageRecorder recorder(MsgResult::Yes);

    // A new site asks for a file name; cancelling it keeps the window open.
    const fs::path archive = fs::path(root_->path().toStdString()) / "projects" / "site.zqp";
    fs::create_directories(archive.parent_path());
    QString answer;
    // The hook captures `answer` by reference, so the next dialog returns whatever it holds then;
    // an empty string acts as a cancelled dialog.
    const auto previousHook = SetFileDialogHook([&answer](QFileDialog&) { return answer; });
    // The name dialog is cancelled, so the window refuses to close and stays modified.
    QVERIFY(!w->close());
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY(w->isVisible());
    QVERIFY(w->Project->Modified);

    // Saved under a name: the archive is written and the window closes.
    answer = QString::fromStdString(archive.string());
    // The second close asks again (count 2), saves under the given name and empties the working
    // folder.
    QVERIFY(w->close());
    SetFileDialogHook(previousHook);
    QCOMPARE(recorder.messages.size(), 2);
    QVERIFY(fs::is_regular_file(archive));
    QVERIFY(!w->Project->Modified);
    QVERIFY(IsEmptyFolder(folders_.workDir));
  }

  // The menu shows the file name as it is and opens that file.
  // Without a secret service the FTP password of an older settings file stays
  // in that file, and the user hears of it once when the window first shows.
  void passwordLeftInTheFileIsReportedOnce() {
    // An older settings file keeps the FTP password in the p attribute; reading it fills
    // FtpPassword and sets FtpPasswordInFile.
    WriteText(folders_.settingsFile, "<?xml version=\"1.0\"?>\n<settings>\n"
                                     "<ftp_set ftphost=\"ftp.example.com\" l=\"me\" p=\"harbour\" />\n</settings>\n");
    MessageRecorder recorder;
    auto w = NewWindow();
    QCOMPARE(w->Settings.FtpPassword, std::string("harbour"));
    QVERIFY(w->Settings.FtpPasswordInFile);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The warning comes after the window shows rather than during construction, hence the retrying
    // compare.
    QTRY_COMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].type, MsgType::Warning);
    QVERIFY(recorder.messages[0].text.contains(QStringLiteral("secret service")));
    // Hiding and showing again, then waiting 50 ms, brings no second warning.
    w->hide();
    w->show();
    QTest::qWait(50);
    QCOMPARE(recorder.messages.size(), 1);
    // Writing the settings keeps the password in the file.
    w->WriteSettings();
    QVERIFY(ReadText(folders_.settingsFile).find("p=\"harbour\"") != std::string::npos);
  }

  void recentProjectWithAmpersand() {
    const fs::path project = fs::path(root_->path().toStdString()) / "projects" / "Tom & Jerry.zqp";
    fs::create_directories(project.parent_path());
    fs::copy_file(fs::path(TRELVO_APP_DIR) / "sampleproject" / "Sample Site.zqp", project);
    trelvo::TAppSettings settings;
    settings.RecentProjects = {project.string()};
    WriteSettings(folders_, settings);
    MessageRecorder recorder;
    auto w = NewWindow();
    QVERIFY(ShowMainWindow(*w));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    QVERIFY(OpenMenu(*w, Qt::Key_F, w->menuMain_FileMenu));
    // R opens the recent submenu, with its first entry active.
    QTest::keyClick(w->menuMain_FileMenu, Qt::Key_R);
    QTRY_VERIFY(w->menuMain_File_RecentProjects->isVisible());
    QAction* entry = w->menuMain_File_RecentProjects->activeAction();
    QVERIFY(entry);
    // The caption as the menu draws it, mnemonic markers taken out.
    QCOMPARE(entry->iconText(), QString::fromStdString(project.string()));
    // Return activates the entry, and the file is open by the time keyClick returns.
    QTest::keyClick(w->menuMain_File_RecentProjects, Qt::Key_Return);

    QCOMPARE(w->Project->ProjectFile, project.string());
    QVERIFY(w->Project->Loaded);
  }

  // Every unbuilt command is checked once without a project and once with one.
  void unbuiltCommandsStayDisabled_data() {
    QTest::addColumn<bool>("project");
    QTest::newRow("without project") << false;
    QTest::newRow("with project") << true;
  }

  void unbuiltCommandsStayDisabled() {
    QFETCH(bool, project);
    MessageRecorder recorder;
    auto w = NewWindow();
    if (project) OpenSite(*w, "/projects/site.zqp");
    for (const char* name : kNotYetBuilt) {
      // Each name is looked up first as an action and otherwise as a widget, the widget judged by
      // its own enabled state.
      if (QAction* action = w->findChild<QAction*>(QString::fromLatin1(name))) {
        QVERIFY2(!action->isEnabled(), name);
      } else {
        QWidget* widget = Widget(*w, name);
        QVERIFY2(widget && !widget->isEnabledTo(widget->parentWidget()), name);
      }
    }
  }

  void aboutShowsNameVersionAndLicences_data() {
    // A non-empty version stages a player package.json with that version under appDir/ruffle.
    QTest::addColumn<QString>("playerVersion");  // empty: no staged player
    QTest::newRow("staged player") << QStringLiteral("0.6.0");
    QTest::newRow("no player") << QString();
  }

  void aboutShowsNameVersionAndLicences() {
    QFETCH(QString, playerVersion);
    if (!playerVersion.isEmpty())
      WriteText(folders_.appDir / "ruffle" / "package.json",
                R"({"name":"@ruffle-rs/ruffle","version":")" + playerVersion.toStdString() + R"("})");
    auto w = NewWindow();
    QVERIFY(ShowMainWindow(*w));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    QString name, version;
    QStringList components;
    // Reads the product name, the version and every row of the components table, then closes the
    // dialog and passes its result on; any other dialog is rejected.
    DialogAnswer answer([&](QDialog& dialog) {
      auto* about = qobject_cast<TfrmAbout*>(&dialog);
      if (!about) return int(QDialog::Rejected);
      name = about->lblProductName->text();
      version = about->lblVersion->text();
      for (int row = 0; row < about->tblComponents->rowCount(); ++row)
        components << about->tblComponents->item(row, 0)->text() + QStringLiteral(": ") +
                          about->tblComponents->item(row, 1)->text();
      about->butClose->click();
      return dialog.result();
    });
    QVERIFY(OpenMenu(*w, Qt::Key_H, w->menuMain_HelpMenu));
    QTest::keyClick(w->menuMain_HelpMenu, Qt::Key_A);

    QCOMPARE(name, QStringLiteral("Trelvo Flash Website Builder"));
    QCOMPARE(version, QStringLiteral("Version " TRELVO_VERSION));
    // Six rows: Qt first, then the four libraries, then the player last.
    QCOMPARE(components.size(), 6);
    QVERIFY2(components.first().startsWith(QStringLiteral("Qt 6.")), qPrintable(components.first()));
    QVERIFY(components.first().endsWith(QStringLiteral(": LGPLv3")));
    for (const char* library : {"pugixml: MIT", "libzip: BSD-3-Clause", "cpp-httplib: MIT", "libsecret: LGPL-2.1+"})
      QVERIFY2(components.contains(QString::fromLatin1(library)), library);
    // The player row names the staged version when there is one, e.g. "Ruffle web player 0.6.0:
    // MIT OR Apache-2.0"; without one it is just "Ruffle web player: MIT OR Apache-2.0".
    const QString player = playerVersion.isEmpty() ? QStringLiteral("Ruffle web player")
                                                   : QStringLiteral("Ruffle web player ") + playerVersion;
    QCOMPARE(components.last(), player + QStringLiteral(": MIT OR Apache-2.0"));
  }

  void homePageOpensInBrowser() {
    auto w = NewWindow();
    QVERIFY(ShowMainWindow(*w));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QStringList opened;
    // Replacing OpenUrl records the address instead of starting a browser.
    w->Preview->OpenUrl = [&opened](const std::string& url) { opened << QString::fromStdString(url); };
    QVERIFY(OpenMenu(*w, Qt::Key_H, w->menuMain_HelpMenu));
    QTest::keyClick(w->menuMain_HelpMenu, Qt::Key_H);
    QCOMPARE(opened, QStringList{QStringLiteral("https://www.trelvo.com/")});
  }

  void exceptionInHandlerIsReported() {
    // The checks below need the application object to be a TApplication, which reports exceptions
    // thrown from handlers.
    QVERIFY(qobject_cast<TApplication*>(qApp));
    MessageRecorder recorder;
    Thrower thrower;

    QEvent event(Thrower::kThrowEvent);
    // The exception thrown inside sendEvent becomes one Error message with its what() text, and
    // sendEvent still returns.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("The disk is full"));
    QCOMPARE(recorder.messages[0].type, MsgType::Error);
    QCOMPARE(recorder.messages[0].buttons, MsgButtons::Ok);

    QMetaObject::invokeMethod(&thrower, "fail", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&thrower, "failUnknown", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&thrower, "work", Qt::QueuedConnection);
    // The three queued calls run in order; each throw is reported and the next call still runs, so
    // the calls count ends at 1.
    QCoreApplication::sendPostedEvents(&thrower);
    QCOMPARE(recorder.messages.size(), 3);
    QCOMPARE(recorder.messages[1].text, QStringLiteral("Cannot write index.xml"));
    QCOMPARE(recorder.messages[2].type, MsgType::Error);
    QVERIFY(!recorder.messages[2].text.isEmpty());
    // The program goes on.
    QCOMPARE(thrower.calls, 1);
  }
};

TRELVO_APP_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
