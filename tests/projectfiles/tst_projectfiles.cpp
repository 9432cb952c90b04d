// The project-file commands of the main window on real folders and archives:
// New, Open, Save, Save As, Close, the recent projects and the progress window.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/mainwindow/frmmain.h"
#include "app/projectfiles/frmprogressbar.h"
#include "app/common/messagebox.h"
#include "app/preview/preview.h"
#include "core/settings/app_settings.h"
#include "core/projectfiles/archive.h"
#include "core/common/folders.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Window titles end with this text after " - " when a project file is set, and are just this text
// when none is.
constexpr const char* kProductTitle = "Trelvo Flash Website Builder";

// A site as the template copy leaves it. VERSION is replaced by the root's
// version attribute (or nothing).
const char* const kSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1"VERSION>
  <main><title><![CDATA[My Site]]></title><img id="1" src="zqcontent/used.jpg"/></main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
    <item id="2" type="external" src=" zqcontent/Album.SWF " target=""><text><![CDATA[Album]]></text></item>
  </mainmenu>
  <submenu>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[News]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item>
  </maincontent>
  <subcontent/>
</template>
)";

// The seven-character VERSION marker becomes either a version attribute or nothing, so with a
// version the root reads <template id="sample1" version="2">. A root without the attribute is what
// the open test expects to be flagged as a legacy template.
std::string SiteDocument(bool withVersion) {
  std::string text = kSiteDocument;
  text.replace(text.find("VERSION"), 7, withVersion ? " version=\"2\"" : "");
  return text;
}

// An unreadable or missing file gives an empty array rather than an error, which the byte
// comparisons then treat as plain content.
QByteArray ReadBytes(const fs::path& file) {
  QFile f(QString::fromStdString(file.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a site in folder: referenced and unreferenced content, music,
// a module folder, the movie and its page.
void WriteSite(const fs::path& folder, bool withVersion = true) {
  WriteText(folder / "index.xml", SiteDocument(withVersion));
  WriteText(folder / "index.swf", "FWS movie");
  WriteText(folder / "index.html", "<html></html>");
  WriteText(folder / "size.ini", "[size]");
  WriteText(folder / "zqcontent" / "used.jpg", "jpeg used");
  // The document references this file as " zqcontent/Album.SWF ", with blanks and other casing, so
  // it is kept only if references are trimmed and matched without case.
  WriteText(folder / "zqcontent" / "album.swf", "album movie");
  WriteText(folder / "zqcontent" / "unused.jpg", "jpeg unused");
  // song.MP3 and the gallery module are unreferenced yet expected in every saved archive, while
  // unused.jpg is expected to be cleaned away.
  WriteText(folder / "zqcontent" / "song.MP3", "music");
  WriteText(folder / "zqcontent" / "zqprogallery" / "gallery.xml", "<gallery/>");
}

// The sorted vector lets one comparison check the exact names present in a folder.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the progress windows of one window showed.
struct ProgressRecord {
  // windows counts every progress window shown; the other fields hold what the most recent one
  // showed when it appeared.
  int windows = 0;
  QList<int> values;
  QString caption, label;
  // closeButton and mainEnabled start true, so a test expecting them false fails if no progress
  // window was ever seen.
  bool bold = false, visible = false, closeButton = true, mainEnabled = true;
  int minimum = -1, maximum = -1;
  QPoint centreOffset;

  // On each ProgressWindowShown signal this takes a snapshot of the new window, then appends every
  // later value change of its bar. values thus holds each window's starting value followed by each
  // update.
  void Watch(TfrmMain& w) {
    QObject::connect(&w, &TfrmMain::ProgressWindowShown, &w, [this, &w](TfrmProgressBar* window) {
      ++windows;
      caption = window->windowTitle();
      label = window->lblWorking->text();
      bold = window->lblWorking->font().bold();
      visible = window->isVisible();
      // A window without CustomizeWindowHint gets the default decorations, close button included,
      // so only a customized window lacking the close hint counts as having none.
      closeButton = window->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
                    !window->windowFlags().testFlag(Qt::CustomizeWindowHint);
      mainEnabled = w.isEnabled();
      minimum = window->pbProgress->minimum();
      maximum = window->pbProgress->maximum();
      // This is the offset between the two centres; the save test accepts a Manhattan length of up
      // to two pixels.
      centreOffset = window->geometry().center() - w.geometry().center();
      values.append(window->pbProgress->value());
      // The progress window is the connection's context, so the connection ends when that window
      // is destroyed.
      QObject::connect(window->pbProgress, &QProgressBar::valueChanged, window, [this](int v) { values.append(v); });
    });
  }
};

}  // namespace

// Drives a real main window through its file commands on temporary folders. Every test starts from
// init with a fresh root, the app folders under it, a settings file pointing at projects_, and a
// wizard hook that records start options instead of showing the wizard.
class TestProjectFiles : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  fs::path base_;
  fs::path projects_;
  trelvo::AppFolders folders_;
  // This is the hook that was set before init; cleanup puts it back.
  TfrmMain::WizardHook previousWizardHook_;
  // One entry per wizard the window asked for; nullopt means the wizard's start page.
  QList<std::optional<TfrmWizard::StartOption>> wizards_;

  std::unique_ptr<TfrmMain> NewWindow() { return NewMainWindow(folders_); }

  // A new site from a template, as the wizard hands it over.
  void NewSite(TfrmMain& w, bool withVersion = true) {
    // Clearing the working folder and resetting the project first keeps nothing of a previous site
    // before the fixture is written and opened.
    w.ClearWorkingFolder();
    w.ResetProject();
    WriteSite(folders_.workDir, withVersion);
    QVERIFY(w.OpenSiteFromWorkingFolder(folders_.workDir));
    // Refreshing the preview and enabling the controls completes what the wizard's hand-over does
    // after opening.
    w.Preview->RefreshPreview(false);
    w.SetProjectControlsEnabled(true);
  }

  // A project archive of the fixture site.
  fs::path MakeArchive(const fs::path& file, bool withVersion = true) {
    // A scratch folder rebuilt from nothing makes each archive hold exactly the fixture site.
    const fs::path scratch = base_ / "scratch";
    fs::remove_all(scratch);
    WriteSite(scratch, withVersion);
    fs::create_directories(file.parent_path());
    // qFatal ends the run because every caller depends on this archive existing.
    if (!trelvo::PackFolder(scratch, file)) qFatal("cannot pack %s", file.c_str());
    return file;
  }

  // A project file picked in the wizard.
  bool OpenFile(TfrmMain& w, const fs::path& file) {
    w.ClearWorkingFolder();
    w.ResetProject();
    // The file to open is set on the project before OpenProject, as the wizard hands it over.
    w.Project->ProjectFile = file.string();
    return w.OpenProject();
  }

  // The entries of an archive, unpacked into a scratch folder.
  fs::path Unpacked(const fs::path& archive) {
    const fs::path folder = base_ / "unpacked";
    fs::remove_all(folder);
    // An empty path marks an archive that did not unpack; callers check for it or fail on the
    // missing files.
    if (trelvo::UnpackArchive(archive, folder) != trelvo::UnpackResult::Ok) return {};
    return folder;
  }

  QString Caption(const fs::path& file) {
    // For a file /x/projects/site.zqp this gives "/x/projects/site.zqp - " followed by the product
    // title.
    return QString::fromStdString(file.string()) + QStringLiteral(" - ") + QLatin1String(kProductTitle);
  }

  QStringList RecentMenu(TfrmMain& w) {
    QStringList texts;
    for (QAction* action : w.menuMain_File_RecentProjects->actions()) texts.append(action->text());
    return texts;
  }

 private slots:
  void init() {
    // A new QTemporaryDir per test keeps tests from sharing any files; it is deleted in cleanup.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    base_ = fs::path(root_->path().toStdString());
    projects_ = base_ / "projects";
    fs::create_directories(projects_);
    fs::create_directories(base_ / "app");
    folders_ = MakeAppFolders(base_);
    fs::create_directories(folders_.sampleProjectDir);
    // The installed template of the fixture site.
    WriteText(folders_.templatesDir / "sample1" / "original" / "index.xml", SiteDocument(true));
    trelvo::TAppSettings settings;
    // The last open folder is where the save dialog is expected to start.
    settings.LastOpenFolder = projects_.string();
    WriteSettings(folders_, settings);

    wizards_.clear();
    // Recording wizard requests keeps the tests non-interactive, and the returned hook is kept so
    // cleanup can restore it.
    previousWizardHook_ = TfrmMain::SetWizardHook(
        [this](TfrmWizard&, std::optional<TfrmWizard::StartOption> option) { wizards_.append(option); });
  }

  void cleanup() {
    TfrmMain::SetWizardHook(previousWizardHook_);
    // Dropping root_ deletes the whole temporary tree after the hook has been restored.
    root_.reset();
  }

  // Inputs are pipe-separated pairs of a name and its patterns, and the result is Qt's
  // ";;"-separated form. *.* becomes *, a ";" between patterns becomes a blank, patterns are added
  // after a name that lacks them, and a blank is put before a name's parenthesis.
  void fileFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("projects") << "Trelvo Projects (*.zqp)|*.zqp|All Files (*.*)|*.*"
                              << "Trelvo Projects (*.zqp);;All Files (*)";
    QTest::newRow("no patterns in the name") << "JPG files|*.jpg|All files|*.*" << "JPG files (*.jpg);;All files (*)";
    QTest::newRow("several patterns") << "Image Files (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png"
                                      << "Image Files (*.jpg *.gif *.png)";
    QTest::newRow("name without blank") << "MP3 Files (*.mp3)|*.mp3|SWF Files(*.swf)|*.swf"
                                        << "MP3 Files (*.mp3);;SWF Files (*.swf)";
  }

  void fileFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtFileFilter(filter.toStdString()), expected);
  }

  // The window's pack and unpack wrappers each show one progress window and no message when they
  // succeed. When they fail, each shows one message, pack about saving and unpack about a wrong
  // project file.
  void archiveOperationsReportFailures() {
    MessageRecorder messages;
    auto w = NewWindow();
    ProgressRecord progress;
    progress.Watch(*w);
    WriteSite(base_ / "site");
    QVERIFY(w->PackFolder(base_ / "site", projects_ / "a.zqp"));
    QVERIFY(w->UnpackArchive(projects_ / "a.zqp", base_ / "out"));
    QVERIFY(fs::is_regular_file(base_ / "out" / "zqcontent" / "zqprogallery" / "gallery.xml"));
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(progress.windows, 2);

    // A folder that is a regular file cannot take the archive.
    WriteText(base_ / "plain", "file");
    // A path below a regular file cannot take an archive, and a plain text file cannot be
    // unpacked.
    QVERIFY(!w->PackFolder(base_ / "site", base_ / "plain" / "b.zqp"));
    QVERIFY(!w->UnpackArchive(base_ / "plain", base_ / "out2"));
    QCOMPARE(messages.Texts(), (QStringList{"Cannot save project!", "Wrong file project!"}));
  }

  // A new site has no file name and is modified, so Save goes through the save dialog. The test
  // checks the dialog's object name, save mode, filters converted from the project filter and
  // start folder. It then checks the archive contents, the cleanup of unused content, the title,
  // the recent list and the progress window.
  void saveOfNewSiteAsksForNameAndWritesArchive() {
    MessageRecorder messages;
    auto w = NewWindow();
    ProgressRecord progress;
    progress.Watch(*w);
    NewSite(*w);
    QVERIFY(w->Project->Modified);
    QVERIFY(w->Project->ProjectFile.empty());
    QCOMPARE(w->windowTitle(), QLatin1String(kProductTitle));
    // The page background image counts as used.
    w->Preview->HtmlPage.BGImage = "zqcontent/back.jpg";
    WriteText(folders_.workDir / "zqcontent" / "back.jpg", "background");

    const fs::path file = projects_ / "mysite.zqp";
    FileDialogAnswer dialog(QString::fromStdString(file.string()));
    w->menuMain_File_Save->trigger();

    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.asked[0].objectName, QStringLiteral("sdPrjFile"));
    QCOMPARE(dialog.asked[0].mode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.asked[0].filters, (QStringList{"Trelvo Projects (*.zqp)", "All Files (*)"}));
    QCOMPARE(dialog.asked[0].folder, QString::fromStdString(projects_.string()));
    QVERIFY(messages.messages.isEmpty());

    // The archive holds the working folder without the unused picture.
    const fs::path unpacked = Unpacked(file);
    QVERIFY(!unpacked.empty());
    for (const char* name : {"index.xml", "index.swf", "index.html", "size.ini", "zqcontent/used.jpg",
                             "zqcontent/album.swf", "zqcontent/back.jpg", "zqcontent/song.MP3",
                             "zqcontent/zqprogallery/gallery.xml"})
      QVERIFY2(fs::is_regular_file(unpacked / name), name);
    QVERIFY(!fs::exists(unpacked / "zqcontent" / "unused.jpg"));
    // The unused picture is gone from the working folder too, so the cleanup runs on the folder
    // itself and not just on what is packed.
    QVERIFY(!fs::exists(folders_.workDir / "zqcontent" / "unused.jpg"));
    // A save under a new name leaves no .pro backup beside the archive.
    QVERIFY(!fs::exists(projects_ / "mysite.pro"));

    QVERIFY(!w->Project->Modified);
    QCOMPARE(w->Project->ProjectFile, file.string());
    QCOMPARE(w->windowTitle(), Caption(file));
    QCOMPARE(w->Settings.RecentProjects, std::vector<std::string>{file.string()});
    QCOMPARE(RecentMenu(*w), QStringList{QString::fromStdString(file.string())});
    QCOMPARE(w->Settings.LastOpenFolder, projects_.string());

    // The progress window of the pack.
    QCOMPARE(progress.windows, 1);
    QCOMPARE(progress.caption, QStringLiteral("Working In Progress"));
    QCOMPARE(progress.label, QStringLiteral("Working In Progress........"));
    QVERIFY(progress.bold);
    QVERIFY(progress.visible);
    QVERIFY(!progress.closeButton);
    // The bar runs from 0 to 100 in non-decreasing steps. The window is centred on the main window
    // within two pixels and has no close button, and the main window is disabled while it shows.
    // The final check sees the main window enabled again.
    QCOMPARE(progress.minimum, 0);
    QCOMPARE(progress.maximum, 100);
    QVERIFY(progress.centreOffset.manhattanLength() <= 2);
    QVERIFY(!progress.mainEnabled);
    QCOMPARE(progress.values.first(), 0);
    QCOMPARE(progress.values.last(), 100);
    QVERIFY(std::is_sorted(progress.values.begin(), progress.values.end()));
    QVERIFY(w->isEnabled());
  }

  void cancelledDialogKeepsSiteUnsaved() {
    auto w = NewWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The start-up wizard came once, on its start page.
    QTRY_COMPARE(wizards_.size(), 1);
    QVERIFY(!wizards_[0].has_value());

    NewSite(*w);
    // A dialog answer with no file stands for the user cancelling the save dialog.
    FileDialogAnswer dialog;
    MessageRecorder messages(MsgResult::Cancel);
    w->menuMain_File_Save->trigger();
    QCOMPARE(dialog.asked.size(), 1);
    QVERIFY(w->Project->Modified);
    QVERIFY(w->Project->ProjectFile.empty());
    QVERIFY(fs::is_empty(projects_));
    QVERIFY(w->Settings.RecentProjects.empty());
    QCOMPARE(w->windowTitle(), QLatin1String(kProductTitle));
    QVERIFY(messages.messages.isEmpty());

    // Save As cancelled: the same.
    w->menuMain_File_SaveAs->trigger();
    QCOMPARE(dialog.asked.size(), 2);
    QVERIFY(w->Project->Modified);

    // Exit still asks the save question; Yes with the dialog cancelled again
    // keeps the window.
    QVERIFY(!w->close());
    QCOMPARE(messages.Texts(), QStringList{"Do you want to save changes to this project?"});
    messages.answer = MsgResult::Yes;
    // Yes leads to the save dialog, and cancelling that keeps the window visible with the working
    // folder intact.
    QVERIFY(!w->close());
    QCOMPARE(dialog.asked.size(), 3);
    QVERIFY(w->isVisible());
    QVERIFY(fs::exists(folders_.workDir / "index.xml"));

    // Yes with a name saves, and the window closes.
    const fs::path file = projects_ / "at-exit.zqp";
    dialog.answer = QString::fromStdString(file.string());
    QVERIFY(w->close());
    QVERIFY(fs::is_regular_file(file));
    // A close that went through a successful save empties the working folder.
    QVERIFY(IsEmptyFolder(folders_.workDir));
  }

  // Through the window the typed name gets .zqp unless it already ends in exactly lower-case .zqp;
  // other casing or extensions keep their text and gain .zqp.
  void saveAsFileName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no extension") << "plain" << "plain.zqp";
    QTest::newRow("upper-case extension") << "X.ZQP" << "X.ZQP.zqp";
    QTest::newRow("extension") << "done.zqp" << "done.zqp";
    QTest::newRow("other extension") << "site.zip" << "site.zip.zqp";
  }

  void saveAsFileName() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    MessageRecorder messages;
    auto w = NewWindow();
    NewSite(*w);
    FileDialogAnswer dialog(QString::fromStdString((projects_ / typed.toStdString()).string()));
    w->menuMain_File_SaveAs->trigger();
    const fs::path file = projects_ / stored.toStdString();
    // A single file in projects_ shows no second name, temporary or backup was written.
    QCOMPARE(FileNames(projects_), std::vector<std::string>{stored.toStdString()});
    QVERIFY(!Unpacked(file).empty());
    QCOMPARE(w->Project->ProjectFile, file.string());
    QCOMPARE(w->windowTitle(), Caption(file));
    QVERIFY(!w->Project->Modified);
    QVERIFY(messages.messages.isEmpty());
  }

  void saveOverExistingArchive() {
    // No answers every question in this test until the answer is changed below.
    MessageRecorder messages(MsgResult::No);
    auto w = NewWindow();
    NewSite(*w);
    const fs::path file = projects_ / "site.zqp";
    FileDialogAnswer dialog(QString::fromStdString(file.string()));
    w->menuMain_File_Save->trigger();
    QVERIFY(fs::is_regular_file(file));

    // A plain Save replaces the archive without a dialog and leaves no backup.
    WriteText(folders_.workDir / "notes.txt", "second version");
    w->Project->MarkModified();
    // With a file name set, Save writes without a dialog, so the dialog count stays at one.
    w->menuMain_File_Save->trigger();
    QCOMPARE(dialog.asked.size(), 1);
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(FileNames(projects_), std::vector<std::string>{"site.zqp"});
    QVERIFY(fs::is_regular_file(Unpacked(file) / "notes.txt"));
    QVERIFY(!w->Project->Modified);
    QCOMPARE(w->windowTitle(), Caption(file));

    // Save As onto it asks first; No keeps the archive.
    const QByteArray before = ReadBytes(file);
    WriteText(folders_.workDir / "notes.txt", "third version");
    w->Project->MarkModified();
    // Save As to the existing name counts as overwriting and asks first; No leaves both the
    // archive bytes and the modified flag as they were.
    w->menuMain_File_SaveAs->trigger();
    QCOMPARE(messages.Texts(), QStringList{"Are you sure to overwrite existing project?"});
    QCOMPARE(messages.messages[0].type, MsgType::Confirmation);
    QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNo);
    QCOMPARE(ReadBytes(file), before);
    QVERIFY(w->Project->Modified);

    // Yes replaces it.
    messages.answer = MsgResult::Yes;
    w->menuMain_File_SaveAs->trigger();
    // Yes is the second question asked, and the archive then holds the third version of notes.txt.
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(FileNames(projects_), std::vector<std::string>{"site.zqp"});
    QCOMPARE(ReadBytes(Unpacked(file) / "notes.txt"), QByteArray("third version"));
    QVERIFY(!w->Project->Modified);
  }

  void failedSaveKeepsPreviousArchive() {
    MessageRecorder messages;
    auto w = NewWindow();
    NewSite(*w);
    const fs::path file = projects_ / "site.zqp";
    FileDialogAnswer dialog(QString::fromStdString(file.string()));
    w->menuMain_File_Save->trigger();
    const QByteArray before = ReadBytes(file);
    QVERIFY(!before.isEmpty());

    // A file that cannot be compressed and is larger than the process may write.
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    WriteText(folders_.workDir / "big.bin", noise);
    w->Project->MarkModified();

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 256 * 1024;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write fail with an error instead.
    auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    w->menuMain_File_Save->trigger();
    // The limit and the handler go back straight after the save so later writes in the test run
    // are not cut off.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);

    QCOMPARE(messages.Texts(), QStringList{"Cannot save project!"});
    QCOMPARE(messages.messages[0].type, MsgType::Information);
    QCOMPARE(messages.messages[0].buttons, MsgButtons::Ok);
    QCOMPARE(FileNames(projects_), std::vector<std::string>{"site.zqp"});
    QCOMPARE(ReadBytes(file), before);
    QVERIFY(w->Project->Modified);
    QVERIFY(w->isEnabled());
    // The failed save leaves the recent list as the first save left it.
    QCOMPARE(w->Settings.RecentProjects, std::vector<std::string>{file.string()});

    // Exit asks the save question.
    messages.answer = MsgResult::Cancel;
    QVERIFY(!w->close());
    QCOMPARE(messages.messages.last().text, QStringLiteral("Do you want to save changes to this project?"));
  }

  void sampleProjectAlwaysAsksForNewName() {
    MessageRecorder messages;
    auto w = NewWindow();
    const fs::path sample = MakeArchive(folders_.sampleProjectDir / "demo.zqp");
    const QByteArray original = ReadBytes(sample);
    // Opening from the sample folder adds nothing to the recent projects, though the title names
    // the file.
    QVERIFY(OpenFile(*w, sample));
    QVERIFY(w->Settings.RecentProjects.empty());
    QCOMPARE(w->windowTitle(), Caption(sample));

    // Save asks for a name; cancelling writes nothing and keeps the changes unsaved.
    w->Project->MarkModified();
    FileDialogAnswer dialog;
    w->menuMain_File_Save->trigger();
    QCOMPARE(dialog.asked.size(), 1);
    QVERIFY(w->Project->Modified);
    QCOMPARE(ReadBytes(sample), original);

    // Unmodified, Save still asks.
    w->Project->ClearModified();
    w->menuMain_File_Save->trigger();
    QCOMPARE(dialog.asked.size(), 2);

    // With a name the project becomes the user's own.
    const fs::path mine = projects_ / "mine.zqp";
    // The answer has no extension; the archive is stored as mine.zqp.
    dialog.answer = QString::fromStdString((projects_ / "mine").string());
    w->menuMain_File_Save->trigger();
    QCOMPARE(dialog.asked.size(), 3);
    QVERIFY(fs::is_regular_file(mine));
    QCOMPARE(w->Project->ProjectFile, mine.string());
    QCOMPARE(w->Settings.RecentProjects, std::vector<std::string>{mine.string()});
    QCOMPARE(ReadBytes(sample), original);
    // The sample folder still holds only the original demo archive.
    QCOMPARE(FileNames(folders_.sampleProjectDir), std::vector<std::string>{"demo.zqp"});
    QVERIFY(messages.messages.isEmpty());
  }

  void recentProjectsKeepTenNewest() {
    MessageRecorder messages(MsgResult::No);
    auto w = NewWindow();
    std::vector<std::string> files;
    // Eleven projects, all copies of one archive, are opened in turn so the oldest falls off a
    // list capped at ten.
    const fs::path first = MakeArchive(projects_ / "p00.zqp");
    for (int i = 0; i < 11; ++i) {
      // Names are zero-padded, p00 up to p10.
      const fs::path file = projects_ / QStringLiteral("p%1.zqp").arg(i, 2, 10, QLatin1Char('0')).toStdString();
      if (i > 0) fs::copy_file(first, file);
      files.push_back(file.string());
      QVERIFY(OpenFile(*w, file));
    }
    // Newest first: p10 down to p01, with p00 dropped.
    const std::vector<std::string> newest(files.rbegin(), files.rbegin() + 10);
    QCOMPARE(w->Settings.RecentProjects, newest);
    QStringList menu;
    for (const std::string& file : newest) menu.append(QString::fromStdString(file));
    QCOMPARE(RecentMenu(*w), menu);

    // An entry with unsaved changes and the answer No: nothing happens.
    QAction* entry = w->menuMain_File_RecentProjects->actions().at(5);
    const std::string chosen = newest[5];
    QCOMPARE(entry->text().toStdString(), chosen);
    w->Project->MarkModified();
    entry->trigger();
    QCOMPARE(messages.Texts(), QStringList{"Project has not been saved. Open new?"});
    QCOMPARE(w->Project->ProjectFile, files.back());
    QCOMPARE(w->Settings.RecentProjects, newest);

    // Yes: it opens and moves to the top, once.
    messages.answer = MsgResult::Yes;
    entry->trigger();
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(w->Project->ProjectFile, chosen);
    QVERIFY(w->Project->Loaded);
    QVERIFY(!w->Project->Modified);
    QCOMPARE(w->windowTitle(), Caption(chosen));
    std::vector<std::string> expected = newest;
    // The chosen entry moves to the front instead of appearing twice, so the list keeps exactly
    // ten entries.
    expected.erase(expected.begin() + 5);
    expected.insert(expected.begin(), chosen);
    QCOMPARE(w->Settings.RecentProjects, expected);
    QCOMPARE(RecentMenu(*w).first().toStdString(), chosen);
    QCOMPARE(RecentMenu(*w).size(), 10);

    // The list survives a restart.
    QVERIFY(w->close());
    w.reset();
    auto again = NewWindow();
    QCOMPARE(again->Settings.RecentProjects, expected);
    QCOMPARE(RecentMenu(*again).first().toStdString(), chosen);
    QCOMPARE(messages.messages.size(), 2);
  }

  void openProjectLoadsSite_data() {
    QTest::addColumn<bool>("withVersion");
    QTest::newRow("current template") << true;
    QTest::newRow("legacy template") << false;
  }

  void openProjectLoadsSite() {
    QFETCH(bool, withVersion);
    MessageRecorder messages;
    auto w = NewWindow();
    ProgressRecord progress;
    progress.Watch(*w);
    const fs::path file = MakeArchive(projects_ / "site.zqp", withVersion);
    // A stray file in the working folder must be gone after opening, so opening clears the folder
    // before unpacking.
    WriteText(folders_.workDir / "leftover.txt", "from before");
    QVERIFY(OpenFile(*w, file));
    QVERIFY(messages.messages.isEmpty());

    QVERIFY(w->Project->Loaded);
    // A document without a version attribute is flagged as a legacy template.
    QCOMPARE(w->Project->LegacyTemplate, !withVersion);
    QVERIFY(!w->Project->Modified);
    QCOMPARE(w->Project->DocPath, folders_.workDir / "index.xml");
    QVERIFY(!fs::exists(folders_.workDir / "leftover.txt"));
    QVERIFY(fs::is_regular_file(folders_.workDir / "zqcontent" / "zqprogallery" / "gallery.xml"));
    QCOMPARE(w->windowTitle(), Caption(file));
    QVERIFY(w->tbSave->isEnabled());
    QVERIFY(w->menuMain_File_CloseProject->isEnabled());

    // The menu tree with "Main Info" selected.
    QCOMPARE(w->treeMenu->topLevelItemCount(), 3);
    QCOMPARE(w->treeMenu->topLevelItem(0)->text(0), QStringLiteral("Main Info"));
    QCOMPARE(w->treeMenu->topLevelItem(0)->data(0, TfrmMain::kNodeDataRole).toInt(), -1);
    QCOMPARE(w->treeMenu->topLevelItem(1)->text(0), QStringLiteral("Home"));
    QCOMPARE(w->treeMenu->topLevelItem(1)->child(0)->text(0), QStringLiteral("News"));
    QCOMPARE(w->treeMenu->currentItem(), w->treeMenu->topLevelItem(0));
    QCOMPARE(w->MainItemCount, 2);

    // Unpacked behind a progress window, with the main window disabled.
    QCOMPARE(progress.windows, 1);
    QVERIFY(!progress.mainEnabled);
    QCOMPARE(progress.values.last(), 100);
    QVERIFY(w->isEnabled());
  }

  void wrongArchiveLeavesNoProject_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("entry leaving the folder") << "unsafe";
    QTest::newRow("not an archive") << "text";
    QTest::newRow("damaged entry data") << "damaged";
  }

  void wrongArchiveLeavesNoProject() {
    QFETCH(QString, fault);
    const fs::path file = projects_ / "bad.zqp";
    if (fault == "damaged") {
      // A whole site and a picture whose bytes change in the archive: only
      // its checksum tells, after the document has been unpacked.
      const fs::path scratch = base_ / "scratch";
      WriteSite(scratch);
      std::string picture(64 * 1024, '\0');
      std::uint32_t seed = 12345;
      // A linear congruential sequence with a fixed seed fills the picture with varied bytes. The
      // marker written over them must still be findable in the packed archive, which the check
      // below asserts.
      for (char& byte : picture) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
      picture.replace(30000, 16, "DAMAGED-IN-HERE!");
      WriteText(scratch / "zqcontent" / "photo.jpg", picture);
      QVERIFY(trelvo::PackFolder(scratch, file));
      QByteArray bytes = ReadBytes(file);
      const qsizetype at = bytes.indexOf("DAMAGED-IN-HERE!");
      QVERIFY(at > 0);
      // Changing one byte keeps the archive's structure readable while that entry's data no longer
      // matches.
      bytes[at] = 'd';
      WriteText(file, bytes.toStdString());
    } else if (fault == "unsafe") {
      // A complete site plus an entry "../evil.txt": pack "QQ/evil.txt" and
      // rename the folder in the archive's name fields.
      const fs::path scratch = base_ / "scratch";
      WriteSite(scratch);
      WriteText(scratch / "QQ" / "evil.txt", "evil");
      QVERIFY(trelvo::PackFolder(scratch, file));
      QByteArray bytes = ReadBytes(file);
      // The folder name appears in at least two name fields, and all of them are rewritten so the
      // entry reads as ../evil.txt.
      QVERIFY(bytes.count("QQ/") >= 2);
      bytes.replace("QQ/", "../");
      WriteText(file, bytes.toStdString());
    } else {
      WriteText(file, "This is not a zip archive.");
    }
    {
      trelvo::TAppSettings settings;
      settings.RecentProjects = {file.string()};
      WriteSettings(folders_, settings);
    }

    const std::string archiveBefore = ReadText(file);
    MessageRecorder messages;
    auto w = NewWindow();
    // The first recent entry is the project written into the settings above.
    w->menuMain_File_RecentProjects->actions().at(0)->trigger();

    // Every fault gives the same two messages in this order, each an information box with an OK
    // button.
    QCOMPARE(messages.Texts(), (QStringList{"Wrong file project!", "Error in opening XML file"}));
    QVERIFY(!w->menuMain_File_Save->isEnabled());
    QVERIFY(ReadText(file) == archiveBefore);
    QCOMPARE(messages.messages[0].type, MsgType::Information);
    QCOMPARE(messages.messages[0].buttons, MsgButtons::Ok);
    QVERIFY(!w->Project->Loaded);
    QVERIFY(w->Project->ProjectFile.empty());
    QVERIFY(!w->Project->Modified);
    QCOMPARE(w->windowTitle(), QLatin1String(kProductTitle));
    QVERIFY(!w->tbSave->isEnabled());
    QVERIFY(!w->treeMenu->isEnabled());
    QCOMPARE(w->treeMenu->topLevelItemCount(), 0);
    // Whatever was unpacked before the fault is removed again, leaving the working folder empty.
    QVERIFY(IsEmptyFolder(folders_.workDir));
    // No file was written above the working folder.
    QVERIFY(!fs::exists(folders_.workDir.parent_path() / "evil.txt"));
    QVERIFY(w->isEnabled());
    // The entry stays in the list.
    QCOMPARE(w->Settings.RecentProjects, std::vector<std::string>{file.string()});
  }

  // A project file missing under its name while the ".pro" backup of a save
  // that never finished lies beside it (an earlier version saved that way).
  void missingProjectOffersItsLeftBackup_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("restored") << true;
    QTest::newRow("declined") << false;
  }

  void missingProjectOffersItsLeftBackup() {
    QFETCH(bool, restore);
    const fs::path file = projects_ / "site.zqp";
    // The backup is a valid archive under site.pro, while site.zqp itself does not exist.
    const fs::path backup = MakeArchive(projects_ / "site.pro");
    {
      trelvo::TAppSettings settings;
      settings.RecentProjects = {file.string()};
      WriteSettings(folders_, settings);
    }
    MessageRecorder messages(restore ? MsgResult::Yes : MsgResult::No);
    auto w = NewWindow();
    w->menuMain_File_RecentProjects->actions().at(0)->trigger();

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].type, MsgType::Confirmation);
    QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNo);
    // The question names both the missing project and the backup it would be restored from.
    QVERIFY(messages.messages[0].text.contains(QString::fromStdString(file.string())));
    QVERIFY(messages.messages[0].text.contains(QString::fromStdString(backup.string())));
    QCOMPARE(w->Project->Loaded, restore);
    QCOMPARE(fs::exists(file), restore);
    // Restoring moves the backup to the project name; declining leaves it where it was and opens
    // nothing.
    QCOMPARE(fs::exists(backup), !restore);
    if (restore) QCOMPARE(w->windowTitle(), Caption(file));
    else QVERIFY(IsEmptyFolder(folders_.workDir));
  }

  // The HTML page settings a site comes with, and the background image they
  // name, survive opening and saving.
  void htmlPageSettingsSurviveOpenAndSave() {
    MessageRecorder messages;
    const char* const htmldata = "<htmldata>\n"
                                 "        <Width value=\"900\"/>\n"
                                 "        <Title><![CDATA[Harbour & Sons]]></Title>\n"
                                 "        <HTMLBGImage src=\"zqcontent/page-back.jpg\"/>\n"
                                 "    </htmldata>";
    const fs::path scratch = base_ / "scratch";
    WriteSite(scratch);
    std::string document = ReadText(scratch / "index.xml");
    // The htmldata block goes just before the closing root tag; 11 is the length of "</template>".
    document.replace(document.find("</template>"), 11, std::string("    ") + htmldata + "\n</template>");
    WriteText(scratch / "index.xml", document);
    WriteText(scratch / "zqcontent" / "page-back.jpg", "background");
    const fs::path file = projects_ / "site.zqp";
    QVERIFY(trelvo::PackFolder(scratch, file));

    auto w = NewWindow();
    QVERIFY(OpenFile(*w, file));
    // Marking the project modified makes Save write a new archive from the window's state.
    w->Project->MarkModified();
    w->menuMain_File_Save->trigger();
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(!w->Project->Modified);

    const fs::path unpacked = Unpacked(file);
    QVERIFY(!unpacked.empty());
    // The background named only in htmldata survives the cleanup of unused content.
    QVERIFY(fs::is_regular_file(unpacked / "zqcontent" / "page-back.jpg"));
    // Rebuilt from the page fields, with every setting the site came with.
    const std::string saved = ReadText(unpacked / "index.xml");
    for (const char* setting : {"<Width value=\"900\"/>", "<Title><![CDATA[Harbour & Sons]]></Title>",
                                "<HTMLBGImage src=\"zqcontent/page-back.jpg\"/>"})
      QVERIFY2(saved.find(setting) != std::string::npos, setting);
  }

  void closeProject() {
    MessageRecorder messages(MsgResult::No);
    auto w = NewWindow();
    const fs::path file = MakeArchive(projects_ / "site.zqp");
    QVERIFY(OpenFile(*w, file));

    // Unsaved changes and the answer No: everything stays.
    w->Project->MarkModified();
    w->menuMain_File_CloseProject->trigger();
    QCOMPARE(messages.Texts(), QStringList{"Project has not been saved. Close project?"});
    QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNo);
    QVERIFY(w->Project->Loaded);
    QVERIFY(w->Project->Modified);
    QCOMPARE(w->treeMenu->topLevelItemCount(), 3);
    QVERIFY(fs::is_regular_file(folders_.workDir / "index.xml"));
    QCOMPARE(w->windowTitle(), Caption(file));
    QVERIFY(w->tbSave->isEnabled());

    // Yes: the project goes.
    messages.answer = MsgResult::Yes;
    // The toolbar button runs the same command and asks the same question.
    w->tbClose->click();
    QCOMPARE(messages.messages.size(), 2);
    QVERIFY(!w->Project->Loaded);
    QVERIFY(!w->Project->Modified);
    QVERIFY(w->Project->ProjectFile.empty());
    QVERIFY(IsEmptyFolder(folders_.workDir));
    QCOMPARE(w->treeMenu->topLevelItemCount(), 0);
    QCOMPARE(w->windowTitle(), QLatin1String(kProductTitle));
    for (QAction* action : {w->menuMain_File_Save, w->menuMain_File_SaveAs, w->menuMain_File_CloseProject})
      QVERIFY(!action->isEnabled());
    QVERIFY(!w->tbSave->isEnabled());
    QVERIFY(!w->treeMenu->isEnabled());
    QVERIFY(w->menuMain_File_New->isEnabled());
    QVERIFY(w->menuMain_File_Open->isEnabled());
    // Closing the project keeps it in the recent list.
    QCOMPARE(w->Settings.RecentProjects, std::vector<std::string>{file.string()});
  }

  void newAndOpenAskBeforeTheWizard_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("question");
    QTest::newRow("new") << false << "Project has not been saved. Create new?";
    QTest::newRow("open") << true << "Project has not been saved. Open new?";
  }

  void newAndOpenAskBeforeTheWizard() {
    QFETCH(bool, open);
    QFETCH(QString, question);
    // Open starts the wizard on its recent-projects page, and New starts it on its new-site page.
    const auto option = open ? TfrmWizard::StartOption::RecentProjects : TfrmWizard::StartOption::NewSite;
    MessageRecorder messages(MsgResult::No);
    auto w = NewWindow();
    NewSite(*w);
    QAction* command = open ? w->menuMain_File_Open : w->menuMain_File_New;

    // No: no wizard, the site unchanged.
    command->trigger();
    QCOMPARE(messages.Texts(), QStringList{question});
    QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNo);
    // With No, the wizard hook never runs and the site stays loaded and modified.
    QVERIFY(wizards_.isEmpty());
    QVERIFY(w->Project->Loaded);
    QVERIFY(w->Project->Modified);

    // Yes: the wizard with its option.
    messages.answer = MsgResult::Yes;
    command->trigger();
    QCOMPARE(wizards_.size(), 1);
    QCOMPARE(wizards_[0], std::optional(option));

    // Nothing unsaved: no question.
    w->Project->ClearModified();
    (open ? w->tbOpen : w->tbNew)->click();
    // The toolbar buttons run the same commands; with nothing unsaved no question comes before the
    // wizard.
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(wizards_.size(), 2);
    QCOMPARE(wizards_[1], std::optional(option));
  }

  void newSiteFromTemplate() {
    MessageRecorder messages;
    auto w = NewWindow();
    NewSite(*w);
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(w->Project->Loaded);
    QVERIFY(w->Project->Modified);
    QVERIFY(w->Project->ProjectFile.empty());
    QCOMPARE(w->Project->DocPath, folders_.workDir / "index.xml");
    QCOMPARE(w->treeMenu->topLevelItemCount(), 3);
    QCOMPARE(w->treeMenu->currentItem(), w->treeMenu->topLevelItem(0));

    // A template without a readable document still opens, empty.
    fs::remove(folders_.workDir / "index.xml");
    // Opening returns false and reports once. The site stays modified and the tree keeps only the
    // Main Info item.
    QVERIFY(!w->OpenSiteFromWorkingFolder(folders_.workDir));
    QCOMPARE(messages.Texts(), QStringList{"Error in opening XML file"});
    QVERIFY(w->Project->Modified);
    QCOMPARE(w->treeMenu->topLevelItemCount(), 1);
  }
};

TRELVO_APP_TEST_MAIN(TestProjectFiles)

#include "tst_projectfiles.moc"
