// File > Publish on a site made from the shipped template 1001: the question
// about unsaved changes, the publish dialog with its folder tree and new
// folders, the files written and the final question.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "app/publish/frmnewfolder.h"
#include "app/publish/frmpublish.h"
#include "core/preview/host_page.h"
#include "core/templates/template_library.h"
#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(TRELVO_APP_DIR);

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Clicks in the tree on folder, as the user would after opening its parents.
bool ChooseFolder(TfrmPublish& dialog, const fs::path& folder) {
  const QModelIndex index = dialog.stvLocationModel->index(Q(folder));
  if (!index.isValid()) return false;
  dialog.stvLocation->setCurrentIndex(index);
  return dialog.stvLocation->currentIndex() == index;
}

}  // namespace

class TestPublish : public WindowTest {
  Q_OBJECT

 private:
  fs::path target_;
  QStringList opened_;  // what went to the user's browser

  // What a user's publish does in the dialog: the folder, the autorun box,
  // "&Publish". The dialog's result.
  std::function<int(QDialog&)> PublishInto(const fs::path& folder, bool autorun = false) {
    return [folder, autorun](QDialog& dialog) {
      auto* publish = qobject_cast<TfrmPublish*>(&dialog);
      if (!publish || !ChooseFolder(*publish, folder)) return int(QDialog::Rejected);
      publish->cbAutorun->setChecked(autorun);
      publish->btnPublish->click();
      return dialog.result();
    };
  }

  std::string ReadPublished(const std::string& name) { return ReadText(target_ / name); }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    // The shipped template and a new site made from it, as the wizard makes it.
    fs::create_directories(folders_.templatesDir);
    fs::copy(kShipped / "templates" / "pro" / "1001", folders_.templatesDir / "1001", fs::copy_options::recursive);
    trelvo::CopyTemplate(folders_.templatesDir / "1001" / "original", folders_.workDir, trelvo::DefaultPageInput());
    fs::create_directory_symlink(kShipped / "ruffle", folders_.appDir / "ruffle");
    fs::copy_file(kShipped / "blank.html", folders_.appDir / "blank.html");
    target_ = fs::path(root_->path().toStdString()) / "published";
    fs::create_directories(target_);
    QVERIFY(OpenWindow(MsgResult::No));
    opened_.clear();
    w_->Preview->OpenUrl = [this](const std::string& url) { opened_ << QString::fromStdString(url); };
  }

  void cleanup() { Finish(); }

  void publishesFromTheFileMenu() {
    QVERIFY(w_->menuMain_File_Publish->isEnabled());
    QVERIFY(w_->tbPublish->isEnabled());
    QVERIFY(w_->butPublish->isEnabled());
    WriteText(target_ / "notes.txt", "the user's own file");
    const QUrl preview = w_->WB->url();

    DialogAnswer answer(PublishInto(target_));
    w_->menuMain_File_Publish->trigger();

    // A saved project is published without a question; the final question
    // is answered No.
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("Project published in [%1], open HTML file in browser now?").arg(Q(target_))});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Confirmation});
    QCOMPARE(messages_->messages[0].buttons, MsgButtons::YesNo);
    for (const char* file : {"index.html", "index.xml", "index.swf", "zqcontent/logo.jpg", "zqcontent/harbour.jpg",
                             "ruffle/ruffle.js", "notes.txt"})
      QVERIFY2(fs::exists(target_ / file), file);
    QCOMPARE(ReadPublished("index.swf"), ReadText(folders_.workDir / "index.swf"));
    QVERIFY(ReadPublished("index.xml").find("<showhint value=\"off\"/>") != std::string::npos);
    QVERIFY(ReadPublished("index.html").find("<script src=\"ruffle/ruffle.js\"></script>") != std::string::npos);
    QVERIFY(!fs::exists(target_ / "autorun.inf"));
    QCOMPARE(w_->Settings.LastPublishFolder, target_.string());
    // No: the preview stays and nothing is opened.
    QCOMPARE(w_->WB->url(), preview);
    QVERIFY(opened_.isEmpty());
    QCOMPARE(w_->Project->DocPath, folders_.workDir / "index.xml");
    QVERIFY(!w_->Project->Modified);
  }

  void yesOpensThePublishedPage() {
    DialogAnswer answer(PublishInto(target_));
    messages_->answer = MsgResult::Yes;
    w_->butPublish->click();
    QCOMPARE(opened_, QStringList{Q(target_ / "index.html")});
    QCOMPARE(w_->WB->url(), QUrl::fromLocalFile(Q(folders_.appDir / "blank.html")));
  }

  void unsavedProject_data() {
    QTest::addColumn<int>("answer");       // to "save first?"
    QTest::addColumn<QString>("saveAs");   // the file chosen in Save As; empty: cancelled
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("title");    // of the published site
    QTest::newRow("Cancel") << int(MsgResult::Cancel) << QString() << false << QString();
    QTest::newRow("No") << int(MsgResult::No) << QString() << true << QStringLiteral("Unsaved Title");
    QTest::newRow("Yes, save cancelled") << int(MsgResult::Yes) << QString() << false << QString();
    QTest::newRow("Yes, saved") << int(MsgResult::Yes) << QStringLiteral("site.zqp") << true
                                << QStringLiteral("Unsaved Title");
  }

  void unsavedProject() {
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, published);
    QFETCH(QString, title);
    // A change that is only in memory.
    w_->Project->SetCDataText("/template/main", "title", "", "", "Unsaved Title");
    w_->Project->MarkModified();
    const QString projectFile =
        saveAs.isEmpty() ? QString() : Q(fs::path(root_->path().toStdString()) / saveAs.toStdString());
    FileDialogAnswer fileDialog(projectFile);
    int dialogs = 0;
    DialogAnswer dialog([&](QDialog& d) {
      ++dialogs;
      messages_->answer = MsgResult::No;  // the final question
      return PublishInto(target_)(d);
    });
    messages_->answer = static_cast<MsgResult>(answer);

    w_->tbPublish->click();

    QCOMPARE(messages_->Texts().value(0),
             QStringLiteral("Project must be saved first before publish -- Save Project now?"));
    QCOMPARE(messages_->messages.value(0).buttons, MsgButtons::YesNoCancel);
    QCOMPARE(dialogs, published ? 1 : 0);
    QCOMPARE(fs::exists(target_ / "index.xml"), published);
    QVERIFY(published || fs::is_empty(target_));
    if (published)
      QVERIFY(ReadPublished("index.xml").find("<![CDATA[" + title.toStdString() + "]]>") != std::string::npos);
    if (!saveAs.isEmpty()) {
      QVERIFY(fs::exists(projectFile.toStdString()));
      QVERIFY(!w_->Project->Modified);
    }
  }

  void opensOnTheLastPublishFolder() {
    {
      DialogAnswer answer(PublishInto(target_));
      w_->butPublish->click();
    }
    QString shownPath;
    bool publishEnabled = false;
    DialogAnswer look([&](QDialog& dialog) {
      auto& publish = static_cast<TfrmPublish&>(dialog);
      shownPath = publish.txtPath->text();
      publishEnabled = publish.btnPublish->isEnabled();
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(shownPath, Q(target_));
    QVERIFY(publishEnabled);

    // A folder that has gone since: the home folder is shown instead.
    w_->Settings.LastPublishFolder = (target_ / "gone").string() + "/";
    w_->butPublish->click();
    QCOMPARE(shownPath, QDir::homePath());
  }

  void nodeWithoutFolderCannotBePublished() {
    QString path;
    bool publishEnabled = true, newFolderEnabled = true;
    DialogAnswer answer([&](QDialog& dialog) {
      auto& publish = static_cast<TfrmPublish&>(dialog);
      if (!ChooseFolder(publish, target_)) return int(QDialog::Rejected);
      // A node with no folder behind it: none at all.
      publish.stvLocation->setCurrentIndex(QModelIndex());
      path = publish.txtPath->text();
      publishEnabled = publish.btnPublish->isEnabled();
      newFolderEnabled = publish.btnNewFolder->isEnabled();
      // The target stays the folder chosen before.
      if (publish.Target() != target_) return int(QDialog::Rejected);
      return int(QDialog::Accepted);
    });
    w_->butPublish->click();
    QCOMPARE(path, QStringLiteral(" (Cannot Publish)"));
    QVERIFY(!publishEnabled);
    QVERIFY(!newFolderEnabled);
    QVERIFY(fs::is_empty(target_));
  }

  void makesNewFoldersAndPublishesIntoThem() {
    QStringList shown;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* name = qobject_cast<TfrmNewFolder*>(&dialog)) {
        // Enter without a name does nothing.
        QTest::keyClick(name->editNewFolder, Qt::Key_Return);
        if (name->result() == QDialog::Accepted) return int(QDialog::Accepted);
        QTest::keyClicks(name->editNewFolder, QStringLiteral("My Site"));
        QTest::keyClick(name->editNewFolder, Qt::Key_Return);
        return name->result();
      }
      auto& publish = static_cast<TfrmPublish&>(dialog);
      if (!ChooseFolder(publish, target_)) return int(QDialog::Rejected);
      publish.btnNewFolder->click();
      shown << publish.txtPath->text();
      publish.btnPublish->click();
      return publish.result();
    });
    w_->butPublish->click();
    QCOMPARE(shown, QStringList{Q(target_ / "My Site")});
    QVERIFY(fs::exists(target_ / "My Site" / "index.html"));
    QCOMPARE(w_->Settings.LastPublishFolder, (target_ / "My Site").string());
  }

  void newFolderThatCannotBeMadeIsReported() {
    int nameResult = -1;
    fs::path targetAfter;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* name = qobject_cast<TfrmNewFolder*>(&dialog)) {
        name->editNewFolder->setText(QStringLiteral("missing/inner"));
        name->butCreate->click();
        nameResult = name->result();
        return nameResult;
      }
      auto& publish = static_cast<TfrmPublish&>(dialog);
      if (!ChooseFolder(publish, target_)) return int(QDialog::Rejected);
      publish.btnNewFolder->click();
      targetAfter = publish.Target();
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(nameResult, int(QDialog::Rejected));  // the name dialog stayed open
    QCOMPARE(targetAfter, target_);
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    QVERIFY(messages_->Texts().value(0).contains(Q(target_ / "missing/inner")));
    QVERIFY(fs::is_empty(target_));
  }

  void autorunFilesAndTheMissingLauncher_data() {
    QTest::addColumn<bool>("launcher");
    QTest::newRow("launcher shipped") << true;
    QTest::newRow("no launcher") << false;
  }

  void autorunFilesAndTheMissingLauncher() {
    QFETCH(bool, launcher);
    if (launcher) WriteText(folders_.appDir / "autorun.exe", "launcher");
    DialogAnswer answer(PublishInto(target_, /*autorun=*/true));
    w_->butPublish->click();
    QCOMPARE(ReadPublished("autorun.inf"), std::string("[autorun]\r\nOPEN=autorun.exe \"index.html\"\r\n"));
    QCOMPARE(fs::exists(target_ / "autorun.exe"), launcher);
    const QStringList expected =
        launcher ? QStringList{}
                 : QStringList{QStringLiteral("autorun.inf has been written to [%1], but the CD-ROM launcher "
                                              "autorun.exe is missing from the program folder. Put a launcher named "
                                              "autorun.exe beside autorun.inf before you burn the CD.")
                                   .arg(Q(target_))};
    QCOMPARE(messages_->Texts().mid(0, messages_->Texts().size() - 1), expected);
    if (!launcher) QCOMPARE(messages_->Types().value(0), MsgType::Warning);
  }

  void failedSaveKeepsTheDialogOpen() {
    fs::create_directories(target_ / "index.xml");  // the document cannot go there
    int result = -1;
    DialogAnswer answer([&](QDialog& dialog) {
      result = PublishInto(target_, /*autorun=*/true)(dialog);
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(result, 0);  // not closed by the publish
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    QVERIFY(!fs::exists(target_ / "autorun.inf"));
    QCOMPARE(w_->Project->DocPath, folders_.workDir / "index.xml");
    QVERIFY(opened_.isEmpty());
  }

  void withoutWebPlayerNothingOfItIsCopied() {
    w_->menuMain_Options_WebPlayer->setChecked(false);
    QVERIFY(!w_->Settings.PlayWithWebPlayer);
    DialogAnswer answer(PublishInto(target_));
    w_->butPublish->click();
    QVERIFY(fs::exists(target_ / "index.html"));
    QVERIFY(!fs::exists(target_ / "ruffle"));
    QVERIFY(ReadPublished("index.html").find("ruffle") == std::string::npos);
  }

  void escapeClosesTheDialog() {
    int result = -1;
    DialogAnswer answer([&](QDialog& dialog) {
      auto& publish = static_cast<TfrmPublish&>(dialog);
      dialog.setResult(QDialog::Accepted);
      QTest::keyClick(publish.stvLocation, Qt::Key_Escape);
      result = dialog.result();
      return result;
    });
    w_->butPublish->click();
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(fs::is_empty(target_));
  }
};

TRELVO_APP_TEST_MAIN(TestPublish)

#include "tst_publish.moc"
