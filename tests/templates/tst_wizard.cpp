// The wizard: the template list with its themes, a new site from the shipped
// test template, recent projects, the open page's project preview and the
// preview folder's clean-up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/mainwindow/frmmain.h"
#include "app/templates/frmwizard.h"
#include "app/common/messagebox.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"

#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// The smallest site document the wizard lists. The quoted "ID" is a placeholder that AddTemplate
// replaces.
const char* const kMinimalDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="ID" version="1"><main><title><![CDATA[Site]]></title></main><mainmenu/><submenu/><maincontent/><subcontent/></template>
)";

// The application folder of the build, with everything the program ships.
const fs::path kShipped = fs::path(TRELVO_APP_DIR);

// Item texts of a list in row order.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Item texts of a combo box in row order.
QStringList Texts(const QComboBox* combo) {
  QStringList texts;
  for (int row = 0; row < combo->count(); ++row) texts << combo->itemText(row);
  return texts;
}

}  // namespace

// Builds its own fixture in init: a temporary root, the folders, a message recorder and a main
// window, all new for each test.
class TestWizard : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  fs::path base_;
  trelvo::AppFolders folders_;
  std::unique_ptr<TfrmMain> main_;
  std::unique_ptr<MessageRecorder> messages_;  // no message box may block a test

  void AddTemplate(const std::string& id) {
    std::string document = kMinimalDocument;
    // find points at the opening quote, and the 4 characters replaced are the quote, I, D and the
    // closing quote. For "1002", id="ID" becomes id="1002".
    document.replace(document.find("\"ID\""), 4, "\"" + id + "\"");
    WriteText(folders_.templatesDir / id / "original" / "index.xml", document);
  }

  // The shipped test template, copied into the application folder.
  void InstallTestTemplate() {
    // A recursive copy of the shipped template 1001 with all its files.
    fs::copy(kShipped / "templates" / "pro" / "1001", folders_.templatesDir / "1001", fs::copy_options::recursive);
  }

  // A copy of the shipped sample project at file.
  fs::path MakeProject(const fs::path& file) {
    // copy_file does not create the folder, so it is made first. Each test copies to a name of its
    // own.
    fs::create_directories(file.parent_path());
    fs::copy_file(kShipped / "sampleproject" / "Sample Site.zqp", file);
    return file;
  }

  std::unique_ptr<TfrmWizard> ShowWizard(std::optional<TfrmWizard::StartOption> option = {}) {
    auto wizard = std::make_unique<TfrmWizard>(*main_);
    // The start option is chosen before show, which then opens the start page with that option.
    if (option) wizard->SelectStartOption(*option);
    wizard->show();
    return wizard;
  }

 private slots:
  void init() {
    // A new temporary root for each test; cleanup removes it.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    base_ = fs::path(root_->path().toStdString());
    fs::create_directories(base_ / "app");
    folders_ = MakeAppFolders(base_);
    // The template library starts empty; each test adds only the templates it needs.
    fs::create_directories(folders_.templatesDir);
    // The open page shows empty.html for a folder without projects.
    fs::copy_file(kShipped / "empty.html", folders_.appDir / "empty.html");
    // The recorder is created before the window, so it is in place for any message the window
    // shows.
    messages_ = std::make_unique<MessageRecorder>();
    main_ = NewMainWindow(folders_);
  }

  void cleanup() {
    // Order of removal: the window goes first, while the recorder and the files still exist; the
    // root, with all files, goes last.
    main_.reset();
    messages_.reset();
    root_.reset();
  }

  void listsTemplatesWithoutThemes() {
    // Added out of order; the list below shows them in descending order regardless.
    for (const char* id : {"1002", "1001", "1010"}) AddTemplate(id);
    auto wizard = ShowWizard();

    // Every show starts on the start page with "Create New Flash Website".
    QCOMPARE(wizard->Ntbk->currentWidget(), wizard->ntbOpen);
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Trelvo Flash Website Builder - Starting Wizard"));
    QVERIFY(wizard->radioNewSitePro->isChecked());
    QVERIFY(wizard->butNext->isEnabled());
    // Without theme.xml only "ALL Templates", nothing selected, everything listed.
    QCOMPARE(Texts(wizard->cbxProThemeList), QStringList{QStringLiteral("ALL Templates")});
    // With only "ALL Templates" in the list, no entry is selected and SelectedTheme is -1.
    QCOMPARE(wizard->cbxProThemeList->currentIndex(), -1);
    QCOMPARE(wizard->SelectedTheme(), -1);

    wizard->butNext->click();
    QCOMPARE(wizard->Ntbk->currentWidget(), wizard->ntbSelect);
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Trelvo Flash Website Builder - Create New Flash Website"));
    QCOMPARE(Texts(wizard->lwFiles),
             (QStringList{"1010 : original", "1002 : original", "1001 : original"}));
    QCOMPARE(wizard->lblSelPage->text(), QStringLiteral("Page 1 of 1"));
    QVERIFY(!wizard->btnSelOpen->isEnabled());
    // No thumbnail anywhere: blank ones keep every entry's picture in place.
    for (int row = 0; row < wizard->lwFiles->count(); ++row) {
      const QIcon icon = wizard->lwFiles->item(row)->icon();
      QVERIFY(!icon.isNull());
      // Each blank icon is 240 by 180, the size used for thumbnails.
      QCOMPARE(icon.availableSizes().value(0), QSize(240, 180));
    }

    wizard->lwFiles->setCurrentRow(1);
    QVERIFY(wizard->btnSelOpen->isEnabled());
    // Row 1 holds 1002, so its sample address carries that ID.
    QVERIFY(QString::fromStdString(wizard->SampleUrl()).contains(QStringLiteral("id=1002&seed=")));

    // Back to the start page.
    wizard->btnSelBack->click();
    QCOMPARE(wizard->Ntbk->currentWidget(), wizard->ntbOpen);
  }

  void themesGroupTemplates() {
    for (const char* id : {"1002", "1001", "1010"}) AddTemplate(id);
    // Theme 1 holds 1001 and theme 2 holds 1002; 1010 is in no theme.
    WriteText(folders_.appDir / "theme.xml", R"(<template>
  <themelist><item id="1">Business</item><item id="2">Nature</item></themelist>
  <theme id="1"><templ id="1001"/></theme>
  <theme id="2"><templ id="1002"/></theme>
</template>)");
    // The main window reads the theme list once, when it starts.
    main_ = NewMainWindow(folders_);
    // An own thumbnail for 1002, the application folder's for the others.
    fs::copy_file(kShipped / "thumb.jpg", folders_.appDir / "thumb.jpg");
    // Only 1002 gets a thumbnail of its own; the other templates use appDir's thumb.jpg.
    fs::copy_file(kShipped / "templates/pro/1001/original/thumb.jpg",
                  folders_.templatesDir / "1002/original/thumb.jpg");
    auto wizard = ShowWizard();

    QCOMPARE(Texts(wizard->cbxProThemeList), (QStringList{"ALL Templates", "Business", "Nature"}));
    // The first theme is selected at start: its templates first, then the others.
    QCOMPARE(wizard->cbxProThemeList->currentIndex(), 1);
    QCOMPARE(wizard->SelectedTheme(), 1);
    wizard->butNext->click();
    // Business's 1001 comes first, then the others in the descending order of the full list.
    QCOMPARE(Texts(wizard->lwFiles), (QStringList{"1001 : original", "1010 : original", "1002 : original"}));
    // Row 2 is 1002, whose own thumbnail is also shown at 240 by 180.
    QCOMPARE(wizard->lwFiles->item(2)->icon().availableSizes().value(0), QSize(240, 180));

    wizard->cbxProThemeList->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is emitted here to run the wizard's
    // handler.
    emit wizard->cbxProThemeList->activated(2);
    QCOMPARE(wizard->SelectedTheme(), 2);
    QCOMPARE(Texts(wizard->lwFiles), QStringList{QStringLiteral("1002 : original")});

    wizard->cbxProThemeList->setCurrentIndex(0);
    emit wizard->cbxProThemeList->activated(0);
    // "ALL Templates" brings back the full list in descending order.
    QCOMPARE(Texts(wizard->lwFiles), (QStringList{"1010 : original", "1002 : original", "1001 : original"}));
  }

  void createsNewSiteFromTestTemplate() {
    InstallTestTemplate();
    // Left over from an earlier site: the working folder is emptied first.
    WriteText(folders_.workDir / "old.txt", "old");
    auto wizard = ShowWizard(TfrmWizard::StartOption::NewSite);
    wizard->butNext->click();
    // Exactly one entry must match the text exactly.
    const auto original = wizard->lwFiles->findItems(QStringLiteral("1001 : original"), Qt::MatchExactly);
    QCOMPARE(original.size(), 1);
    original.first()->setSelected(true);
    QVERIFY(wizard->btnSelOpen->isEnabled());
    wizard->btnSelOpen->click();

    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    QVERIFY(!wizard->isVisible());
    const fs::path& work = folders_.workDir;
    QVERIFY(!fs::exists(work / "old.txt"));
    for (const char* name : {"index.xml", "index.swf", "index.html", "size.ini"})
      QVERIFY2(fs::is_regular_file(work / name), name);
    QVERIFY(fs::is_directory(work / "zqcontent"));
    QVERIFY(!fs::is_empty(work / "zqcontent"));
    // Every picture of the site lies inside it.
    QVERIFY(ReadText(work / "index.xml").find("src=\"..") == std::string::npos);
    const std::string page = ReadText(work / "index.html");
    QVERIFY(page.find("View Online Sample") != std::string::npos);
    QVERIFY(page.find("id=1001&seed=") != std::string::npos);

    // A new, unsaved project without a file.
    QVERIFY(main_->Project->Loaded);
    QVERIFY(main_->Project->ProjectFile.empty());
    QVERIFY(main_->Project->Modified);
    // TemplatePath is the variant folder, original, not the template's folder.
    QCOMPARE(main_->Project->TemplatePath, (folders_.templatesDir / "1001" / "original").string());
    QVERIFY(main_->tbSave->isEnabled());
    QVERIFY(main_->menuMain_File_SaveAs->isEnabled());
    QVERIFY(!main_->menuMain_View_ShowImageGrids->isChecked());
    QCOMPARE(messages_->Texts(), QStringList());
  }

  void recentProjectThatIsGone() {
    // The only recent project is a file that does not exist.
    main_->Settings.RecentProjects = {(base_ / "projects" / "gone.zqp").string()};
    auto wizard = ShowWizard(TfrmWizard::StartOption::RecentProjects);

    QVERIFY(wizard->radioRecentProject->isChecked());
    QCOMPARE(wizard->listboxRecentProjects->count(), 1);
    // The missing project is selected, so the error shows and Next stays disabled.
    QCOMPARE(wizard->listboxRecentProjects->currentRow(), 0);
    QVERIFY(wizard->lblStartRecentError->isVisible());
    QVERIFY(!wizard->butNext->isEnabled());

    // Another option enables "&Next" again and hides the error.
    wizard->radioOpen->click();
    QVERIFY(!wizard->lblStartRecentError->isVisible());
    QVERIFY(wizard->butNext->isEnabled());
  }

  void doubleClickOpensRecentProject() {
    InstallTestTemplate();
    const fs::path project = MakeProject(base_ / "projects" / "My Site.zqp");
    main_->Settings.RecentProjects = {project.string()};
    auto wizard = ShowWizard(TfrmWizard::StartOption::NewSite);
    QListWidget* list = wizard->listboxRecentProjects;
    // The window must be exposed before visualItemRect gives the row's real position.
    QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
    const QRect rect = list->visualItemRect(list->item(0));
    // A double click as the system delivers it: press, release, double click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());

    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    QVERIFY(!wizard->isVisible());
    QCOMPARE(main_->Project->ProjectFile, project.string());
    QVERIFY(main_->Project->Loaded);
    QVERIFY(!main_->Project->Modified);
    QVERIFY(fs::is_regular_file(folders_.workDir / "index.xml"));
    // Opened from the recent list, the folder of the file list stays as it was.
    QVERIFY(main_->Settings.LastOpenFolder.empty());
    QCOMPARE(messages_->Texts(), QStringList());
  }

  // Tab only moves the focus into the recent list; the option stays as it was
  // until the user picks a project there.
  void recentListFocusKeepsOption_data() {
    // Each test runs twice: with focus only, and with focus plus an arrow key.
    QTest::addColumn<bool>("arrowDown");
    QTest::newRow("focus only") << false;
    QTest::newRow("arrow key picks") << true;
  }

  void recentListFocusKeepsOption() {
    QFETCH(bool, arrowDown);
    InstallTestTemplate();
    const fs::path first = MakeProject(base_ / "projects" / "First.zqp");
    const fs::path second = MakeProject(base_ / "projects" / "Second.zqp");
    main_->Settings.RecentProjects = {first.string(), second.string()};
    auto wizard = ShowWizard(TfrmWizard::StartOption::NewSite);
    // The window must be active, or the Tab keys reach no widget.
    QVERIFY(QTest::qWaitForWindowActive(wizard.get()));
    QListWidget* list = wizard->listboxRecentProjects;
    // Tabs at most ten times, until the recent list has the focus; each step needs a focused
    // widget to send the key to.
    for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != list; ++tabs) {
      QVERIFY(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), list);
    // Focus alone leaves "Create New Flash Website" chosen.
    QCOMPARE(wizard->radioNewSitePro->isChecked(), true);
    if (arrowDown) {
      QTest::keyClick(list, Qt::Key_Down);
      QVERIFY(wizard->radioRecentProject->isChecked());
    }
    // After Down, Return opens the second project. Without it, Return moves on to the template
    // list.
    QTest::keyClick(list, Qt::Key_Return);

    if (arrowDown) {
      QCOMPARE(wizard->result(), int(QDialog::Accepted));
      QCOMPARE(main_->Project->ProjectFile, second.string());
    } else {
      QVERIFY(wizard->isVisible());
      QCOMPARE(wizard->Ntbk->currentWidget(), wizard->ntbSelect);
      QVERIFY(main_->Project->ProjectFile.empty());
      QVERIFY(!main_->Project->Loaded);
    }
  }

  void openPagePreviewsAndOpensProject() {
    InstallTestTemplate();
    const fs::path folder = base_ / "projects";
    const fs::path project = MakeProject(folder / "My Site.zqp");
    WriteText(folder / "notes.txt", "not a project");
    // The open page starts in this folder.
    main_->Settings.LastOpenFolder = folder.string();
    auto wizard = ShowWizard(TfrmWizard::StartOption::OpenProject);
    wizard->butNext->click();

    QCOMPARE(wizard->Ntbk->currentWidget(), wizard->ntbOpenPrj);
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Trelvo Flash Website Builder - Project Browser"));
    QCOMPARE(wizard->lblOPrSelect->text(), QStringLiteral("Select Your Project"));
    QVERIFY(wizard->stvOpenProject->isVisible());
    QCOMPARE(wizard->ProjectFolder(), folder);
    // Only the project file is listed, not notes.txt.
    QCOMPARE(Texts(wizard->flbOPr), QStringList{QStringLiteral("My Site.zqp")});
    QVERIFY(!wizard->btnOPrOpen->isEnabled());

    // A click on the file unpacks it into the preview folder and shows it.
    wizard->flbOPr->setCurrentRow(0);
    QVERIFY(fs::is_regular_file(folders_.previewDir / "index.xml"));
    QVERIFY(fs::is_regular_file(folders_.previewDir / "index.html"));
    QVERIFY(wizard->btnOPrOpen->isEnabled());
    QCOMPARE(wizard->ChosenProjectFile(), project);
    // The web view shows the index.html just unpacked into the preview folder.
    QCOMPARE(wizard->wbOpr->url(), QUrl::fromLocalFile(QString::fromStdString((folders_.previewDir / "index.html").string())));

    wizard->btnOPrOpen->click();
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    QCOMPARE(main_->Project->ProjectFile, project.string());
    QVERIFY(main_->Project->Loaded);
    QVERIFY(fs::is_regular_file(folders_.workDir / "index.swf"));
    // Opened from the file list, the folder is kept as LastOpenFolder.
    QCOMPARE(main_->Settings.LastOpenFolder, folder.string());
    QCOMPARE(messages_->Texts(), QStringList());

    // Nothing of the preview outlives the wizard.
    QVERIFY(!fs::is_empty(folders_.previewDir));
    // Destroying the wizard empties the preview folder but keeps the folder itself.
    wizard.reset();
    QVERIFY(fs::is_directory(folders_.previewDir));
    QVERIFY(fs::is_empty(folders_.previewDir));
  }

  void openPageSamplesAndEmptyFolders() {
    // The only sample project the open page can find.
    MakeProject(folders_.sampleProjectDir / "Sample Site.zqp");
    auto wizard = ShowWizard(TfrmWizard::StartOption::OpenSample);
    wizard->butNext->click();

    // The first sample is previewed at once; the tree stays hidden.
    QCOMPARE(wizard->lblOPrSelect->text(), QStringLiteral("Select Sample Project"));
    QVERIFY(!wizard->stvOpenProject->isVisible());
    QCOMPARE(wizard->flbOPr->currentRow(), 0);
    QVERIFY(wizard->btnOPrOpen->isEnabled());
    QVERIFY(fs::is_regular_file(folders_.previewDir / "index.html"));

    // A folder without projects shows the empty page.
    const fs::path empty = base_ / "nothing";
    fs::create_directories(empty);
    wizard->stvOpenProject->setCurrentIndex(
        wizard->stvOpenProjectModel->index(QString::fromStdString(empty.string())));
    QCOMPARE(wizard->ProjectFolder(), empty);
    QCOMPARE(wizard->flbOPr->count(), 0);
    QVERIFY(!wizard->btnOPrOpen->isEnabled());
    QVERIFY(wizard->ChosenProjectFile().empty());
    // For a folder without projects the view shows appDir's empty.html, copied in init.
    QCOMPARE(wizard->wbOpr->url(),
             QUrl::fromLocalFile(QString::fromStdString((folders_.appDir / "empty.html").string())));

    // Cancel changes nothing.
    wizard->btnOPrExit->click();
    QCOMPARE(wizard->result(), int(QDialog::Rejected));
    QVERIFY(!main_->Project->Loaded);
  }

  void exitAsksFirst() {
    auto wizard = ShowWizard();
    {
      // A recorder answering Cancel, alive only for this block; the wizard stays open.
      MessageRecorder recorder(MsgResult::Cancel);
      wizard->butExit->click();
      QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("Are you sure to exit Trelvo?")});
      QVERIFY(wizard->isVisible());
    }
    // Answered Ok, the wizard closes with Rejected.
    MessageRecorder recorder(MsgResult::Ok);
    wizard->butExit->click();
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), int(QDialog::Rejected));
  }
};

TRELVO_APP_TEST_MAIN(TestWizard)

#include "tst_wizard.moc"
