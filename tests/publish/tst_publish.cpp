// File > Publish on a site made from the shipped template 1001: the question
// about unsaved changes, the publish dialog with its start folder, its folder
// tree and new folders, the folders it refuses or asks about, the files
// written, the files that could not be, and the final question; and what
// "Publish To FTP" hands the uploader and the user's own FTP program.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "app/publish/frmftpmodule.h"
#include "app/publish/frmnewfolder.h"
#include "app/publish/frmpublish.h"
#include "core/modules/contact_form.h"
#include "core/preview/host_page.h"
#include "core/publish/publish_folder.h"
#include "core/templates/template_library.h"
#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Root of the application's shipped files, from a build-time definition; init copies template 1001
// and blank.html from it and links its ruffle folder, and the FTP test also links its zqcontact
// folder.
const fs::path kShipped = fs::path(TRELVO_APP_DIR);

// Converts through the path's narrow string() form, so that expected message texts and dialog
// fields are spelled as the paths the code under test builds.
QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Clicks in the tree on folder, as the user would after opening its parents.
bool ChooseFolder(TfrmPublish& dialog, const fs::path& folder) {
  // An invalid index means the dialog's file-system model does not show that path; the helper then
  // returns false, and callers reject the dialog instead of publishing into whatever was selected
  // before.
  const QModelIndex index = dialog.stvLocationModel->index(Q(folder));
  if (!index.isValid()) return false;
  dialog.stvLocation->setCurrentIndex(index);
  // The view can refuse a selection, so success is judged by reading the current index back, not
  // by the call alone.
  return dialog.stvLocation->currentIndex() == index;
}

}  // namespace

// Qt Test runs init before and cleanup after every slot, so each test starts with a fresh work
// folder, an empty target_, a test HOME and a newly opened window.
class TestPublish : public WindowTest {
  Q_OBJECT

 private:
  // An empty folder below the test root, made anew in init; most tests publish into it and check
  // what lands there.
  fs::path target_;
  // Filled by the OpenUrl hook set in init, and cleared there before each test.
  QStringList opened_;  // what went to the user's browser

  // What a user's publish does in the dialog: the folder, the autorun box,
  // "&Publish". The dialog's result.
  std::function<int(QDialog&)> PublishInto(const fs::path& folder, bool autorun = false) {
    // Folder and autorun are captured by value because the lambda runs later, when the dialog
    // opens. If the dialog is not a publish dialog or the folder cannot be chosen, it returns
    // Rejected without clicking, so nothing is published by mistake. After the click,
    // dialog.result() tells whether publishing closed the dialog: Accepted on success, 0 when it
    // stayed open after a refusal, a No or a failure.
    return [folder, autorun](QDialog& dialog) {
      auto* publish = qobject_cast<TfrmPublish*>(&dialog);
      if (!publish || !ChooseFolder(*publish, folder)) return int(QDialog::Rejected);
      publish->cbAutorun->setChecked(autorun);
      publish->btnPublish->click();
      return dialog.result();
    };
  }

  // Reads a file below target_; for example "zqcontent/logo.jpg" reads target_/zqcontent/logo.jpg.
  std::string ReadPublished(const std::string& name) { return ReadText(target_ / name); }

  // Set as HOME in init, so the folders the dialog makes for itself land here and not in the real
  // home folder.
  fs::path Home() const { return fs::path(root_->path().toStdString()) / "home"; }
  // The folder the dialog offers when there is no usable last publish folder;
  // startsInAFolderOfItsOwn shows it is made while the dialog is open and removed again on cancel.
  fs::path OwnFolder() const { return Home() / "Trelvo Sites" / "New Site"; }

  // An earlier publish of a site in the target, with a file of the user's.
  void EarlierPublish() {
    // An index.html beside an index.xml marks the folder as an earlier publish; with them present,
    // publishesFromTheFileMenu gets no "other files" question even though notes.txt is there too.
    WriteText(target_ / "index.html", "<html></html>");
    WriteText(target_ / "index.xml", "<template version=\"2\"/>");
  }

 private slots:
  void init() {
    // QVERIFY returns from init on failure, so nothing below runs without the test folders.
    QVERIFY(MakeFolders());
    // The shipped template and a new site made from it, as the wizard makes it.
    fs::create_directories(folders_.templatesDir);
    // Copied recursively so that the template's original subfolder comes along; CopyTemplate then
    // builds the working folder from it with the default page input.
    fs::copy(kShipped / "templates" / "pro" / "1001", folders_.templatesDir / "1001", fs::copy_options::recursive);
    trelvo::CopyTemplate(folders_.templatesDir / "1001" / "original", folders_.workDir, trelvo::DefaultPageInput());
    // Publishing copies this folder into the output, where tests expect ruffle/ruffle.js, so the
    // link must point at a real folder.
    fs::create_directory_symlink(kShipped / "ruffle", folders_.appDir / "ruffle");
    // The page the preview loads after the published page is opened in the browser (see
    // yesOpensThePublishedPage).
    fs::copy_file(kShipped / "blank.html", folders_.appDir / "blank.html");
    target_ = fs::path(root_->path().toStdString()) / "published";
    fs::create_directories(target_);
    // The dialog's own folders go below a home folder of the test's.
    fs::create_directories(Home());
    // Must happen before OpenWindow, so that the dialog's own folders resolve below Home().
    qputenv("HOME", QByteArray::fromStdString(Home().string()));
    QVERIFY(OpenWindow(MsgResult::No));
    opened_.clear();
    // Opening in the user's browser is replaced by a recorder, so a Yes to the final question
    // launches nothing and the test can see the URL.
    w_->Preview->OpenUrl = [this](const std::string& url) { opened_ << QString::fromStdString(url); };
  }

  // Runs after every test slot.
  void cleanup() { Finish(); }

  void publishesFromTheFileMenu() {
    QVERIFY(w_->menuMain_File_Publish->isEnabled());
    QVERIFY(w_->tbPublish->isEnabled());
    QVERIFY(w_->butPublish->isEnabled());
    EarlierPublish();
    WriteText(target_ / "notes.txt", "the user's own file");
    // Kept so the No answer to the final question can be shown to leave the preview untouched.
    const QUrl preview = w_->WB->url();

    // The answer object must stay alive while the menu action runs, since the dialog is opened and
    // answered inside trigger().
    DialogAnswer answer(PublishInto(target_));
    w_->menuMain_File_Publish->trigger();

    // A saved project is published without a question; the final question
    // is answered No.
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("Project published in [%1], open HTML file in browser now?").arg(Q(target_))});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Confirmation});
    QCOMPARE(messages_->messages[0].buttons, MsgButtons::YesNo);
    // The working pages, the movie, the zqcontent pictures and the player script are all written,
    // while the user's notes.txt is left in place.
    for (const char* file : {"index.html", "index.xml", "index.swf", "zqcontent/logo.jpg", "zqcontent/harbour.jpg",
                             "ruffle/ruffle.js", "notes.txt"})
      QVERIFY2(fs::exists(target_ / file), file);
    // The movie must match the working one byte for byte.
    QCOMPARE(ReadPublished("index.swf"), ReadText(folders_.workDir / "index.swf"));
    // Hints are off in the published document; the FTP test shows that the working document keeps
    // them on.
    QVERIFY(ReadPublished("index.xml").find("<showhint value=\"off\"/>") != std::string::npos);
    QVERIFY(ReadPublished("index.html").find("<script src=\"ruffle/ruffle.js\"></script>") != std::string::npos);
    // PublishInto leaves the autorun box unchecked by default, so no autorun file may appear.
    QVERIFY(!fs::exists(target_ / "autorun.inf"));
    // Stored without a trailing slash; opensOnTheLastPublishFolder reads this value back as the
    // next start folder.
    QCOMPARE(w_->Settings.LastPublishFolder, target_.string());
    // No: the preview stays and nothing is opened.
    QCOMPARE(w_->WB->url(), preview);
    QVERIFY(opened_.isEmpty());
    // Publishing must not move the project: its document path still points into the working
    // folder.
    QCOMPARE(w_->Project->DocPath, folders_.workDir / "index.xml");
    QVERIFY(!w_->Project->Modified);
  }

  void yesOpensThePublishedPage() {
    DialogAnswer answer(PublishInto(target_));
    messages_->answer = MsgResult::Yes;
    // The third way to publish, beside the menu action and the tool button; all three lead to the
    // same dialog.
    w_->butPublish->click();
    // Yes hands the published index.html to the browser as a local path, and the preview switches
    // to blank.html.
    QCOMPARE(opened_, QStringList{Q(target_ / "index.html")});
    QCOMPARE(w_->WB->url(), QUrl::fromLocalFile(Q(folders_.appDir / "blank.html")));
  }

  // Rows: Cancel stops at once; No publishes the in-memory change without saving; Yes with the
  // Save As dialog cancelled stops; Yes with a file chosen saves first and then publishes.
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
    // An empty string makes the file dialog answer as if cancelled; otherwise the name is placed
    // below the test root, for example root/site.zqp.
    const QString projectFile =
        saveAs.isEmpty() ? QString() : Q(fs::path(root_->path().toStdString()) / saveAs.toStdString());
    FileDialogAnswer fileDialog(projectFile);
    int dialogs = 0;
    // Counts publish dialogs, and switches the answer to No inside the dialog, so the row's answer
    // goes only to the "save first?" question and the final question gets No.
    DialogAnswer dialog([&](QDialog& d) {
      ++dialogs;
      messages_->answer = MsgResult::No;  // the final question
      return PublishInto(target_)(d);
    });
    // Set after the handler is built but before the click, so it is the answer the first question
    // receives.
    messages_->answer = static_cast<MsgResult>(answer);

    w_->tbPublish->click();

    // value(0) yields an empty string when no message was shown, so this compare fails cleanly
    // instead of reading past the list.
    QCOMPARE(messages_->Texts().value(0),
             QStringLiteral("Project must be saved first before publish -- Save Project now?"));
    QCOMPARE(messages_->messages.value(0).buttons, MsgButtons::YesNoCancel);
    QCOMPARE(dialogs, published ? 1 : 0);
    QCOMPARE(fs::exists(target_ / "index.xml"), published);
    // Rows that do not publish must leave the target folder untouched and empty.
    QVERIFY(published || fs::is_empty(target_));
    if (published)
      QVERIFY(ReadPublished("index.xml").find("<![CDATA[" + title.toStdString() + "]]>") != std::string::npos);
    if (!saveAs.isEmpty()) {
      QVERIFY(fs::exists(projectFile.toStdString()));
      // A successful Save As clears the modified flag.
      QVERIFY(!w_->Project->Modified);
    }
  }

  void opensOnTheLastPublishFolder() {
    {
      // The inner scope ends this answer before the next one is set up; this first publish only
      // serves to store target_ as the last publish folder.
      DialogAnswer answer(PublishInto(target_));
      w_->butPublish->click();
    }
    QString shownPath;
    bool publishEnabled = false;
    // Reads the start folder and the button state, then cancels, so this look publishes nothing.
    DialogAnswer look([&](QDialog& dialog) {
      auto& publish = static_cast<TfrmPublish&>(dialog);
      shownPath = publish.txtPath->text();
      publishEnabled = publish.btnPublish->isEnabled();
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(shownPath, Q(target_));
    QVERIFY(publishEnabled);

    // A folder that has gone since: the project's own folder is shown instead.
    w_->Settings.LastPublishFolder = (target_ / "gone").string() + "/";
    w_->butPublish->click();
    QCOMPARE(shownPath, Q(OwnFolder()));
  }

  // All three rows expect OwnFolder: no last folder, Home() itself (as Home()/.), and a folder
  // that holds only the user's letter.
  void startsInAFolderOfItsOwn_data() {
    QTest::addColumn<QString>("last");  // the last publish folder, below the home folder
    QTest::newRow("none") << QString();
    QTest::newRow("the home folder") << QStringLiteral(".");
    QTest::newRow("a folder of other files") << QStringLiteral("documents");
  }

  void startsInAFolderOfItsOwn() {
    QFETCH(QString, last);
    WriteText(Home() / "documents" / "letter.txt", "the user's own file");
    w_->Settings.LastPublishFolder = last.isEmpty() ? std::string() : (Home() / last.toStdString()).string();
    // Opened and cancelled: the folder made for it goes again.
    QString shownPath;
    bool madeWhileOpen = false;
    {
      DialogAnswer look([&](QDialog& dialog) {
        shownPath = static_cast<TfrmPublish&>(dialog).txtPath->text();
        // Checked while the dialog is open: the folder exists then, but after the cancel even its
        // parent below Home() is gone.
        madeWhileOpen = fs::is_directory(OwnFolder());
        return int(QDialog::Rejected);
      });
      w_->butPublish->click();
    }
    QCOMPARE(shownPath, Q(OwnFolder()));
    QVERIFY(madeWhileOpen);
    QVERIFY(!fs::exists(Home() / "Trelvo Sites"));

    // Enter on the dialog publishes there, and only there.
    messages_->answer = MsgResult::No;
    DialogAnswer enter([&](QDialog& dialog) {
      // Shown and waited on so the key event reaches a visible tree; Return there publishes like a
      // click on Publish.
      dialog.show();
      if (!QTest::qWaitForWindowExposed(&dialog)) return int(QDialog::Rejected);
      QTest::keyClick(static_cast<TfrmPublish&>(dialog).stvLocation, Qt::Key_Return);
      return dialog.result();
    });
    w_->butPublish->click();
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Project published in [%1], open HTML file in browser now?")
                                                 .arg(Q(OwnFolder()))});
    for (const char* file : {"index.html", "index.xml", "index.swf", "ruffle/ruffle.js"})
      QVERIFY2(fs::exists(OwnFolder() / file), file);
    // Neither the letter nor the home folder gains any published file.
    QCOMPARE(ReadText(Home() / "documents" / "letter.txt"), std::string("the user's own file"));
    QVERIFY(!fs::exists(Home() / "index.html"));
    QVERIFY(!fs::exists(Home() / "documents" / "index.html"));
  }

  void asksBeforeAFolderOfOtherFiles_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(MsgResult::No);
    QTest::newRow("Yes") << int(MsgResult::Yes);
  }

  // A letter with no index.html or index.xml beside it makes target_ a folder of other files, so a
  // question comes first.
  void asksBeforeAFolderOfOtherFiles() {
    QFETCH(int, answer);
    WriteText(target_ / "letter.txt", "the user's own file");
    messages_->answer = static_cast<MsgResult>(answer);
    int result = -1;
    // Records what the publish click left as the dialog's result, then closes the dialog itself
    // with Rejected.
    DialogAnswer publish([&](QDialog& dialog) {
      result = PublishInto(target_)(dialog);
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    const QString question = QStringLiteral("[%1] already holds other files. Publish the site into it anyway? Files "
                                            "with the same names will be replaced.")
                                 .arg(Q(target_));
    QCOMPARE(messages_->Texts().value(0), question);
    QCOMPARE(messages_->messages.value(0).buttons, MsgButtons::YesNo);
    const bool yes = answer == int(MsgResult::Yes);
    QCOMPARE(fs::exists(target_ / "index.html"), yes);
    // On No the publish dialog was not closed (result 0) and nothing was written; on Yes the final
    // question also gets Yes, so the page is opened.
    QCOMPARE(result, yes ? int(QDialog::Accepted) : 0);  // No: the dialog stays open
    // The user's letter survives both answers.
    QCOMPARE(ReadPublished("letter.txt"), std::string("the user's own file"));
    if (yes) QCOMPARE(opened_, QStringList{Q(target_ / "index.html")});
    // Published once, the folder is an earlier publish: no question again.
    if (yes) {
      // target_ now holds index.html and index.xml, so the next publish asks only the final
      // question: one message.
      messages_->messages.clear();
      messages_->answer = MsgResult::No;
      w_->butPublish->click();
      QCOMPARE(messages_->Texts().size(), 1);
      QVERIFY(messages_->Texts().value(0).startsWith(QStringLiteral("Project published in")));
    }
  }

  void refusesTheWorkingFolder_data() {
    QTest::addColumn<QString>("place");
    // Rows: the working folder itself, its zqcontent subfolder, and the data folder, which
    // contains the working folder.
    QTest::newRow("the working folder") << QStringLiteral("work");
    QTest::newRow("inside it") << QStringLiteral("inside");
    QTest::newRow("containing it") << QStringLiteral("containing");
  }

  void refusesTheWorkingFolder() {
    QFETCH(QString, place);
    const fs::path chosen = place == QStringLiteral("work")     ? folders_.workDir
                            : place == QStringLiteral("inside") ? folders_.workDir / "zqcontent"
                                                                : folders_.dataDir;
    const QString folder = Q(chosen);
    // Snapshots of the working page and document, to prove the refused publish changed neither.
    const std::string page = ReadText(folders_.workDir / "index.html");
    const std::string document = ReadText(folders_.workDir / "index.xml");
    // Any question would be answered Yes, so the refusal has to come from the folder check itself.
    messages_->answer = MsgResult::Yes;
    int result = -1;
    DialogAnswer publish([&](QDialog& dialog) {
      result = PublishInto(folder.toStdString())(dialog);
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    // The warning keeps the dialog open so another folder can be picked.
    QCOMPARE(result, 0);  // the dialog stays open
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral("The site cannot be published into [%1]: it is the project's working folder, "
                                        "lies inside it or contains it. Please choose or make another folder.")
                             .arg(folder)});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Warning});
    QCOMPARE(ReadText(folders_.workDir / "index.html"), page);
    QCOMPARE(ReadText(folders_.workDir / "index.xml"), document);
    // Not even the player folder is copied into the refused folder.
    QVERIFY(!fs::exists(folder.toStdString() + "/ruffle"));
    QVERIFY(!fs::exists(folders_.workDir / "zqcontent" / "index.html"));
    QVERIFY(opened_.isEmpty());
  }

  void filesNotWrittenAreListedInsteadOfSuccess() {
    {
      // A complete first publish, so that the second one finds an earlier publish and the only
      // message is the warning.
      DialogAnswer first(PublishInto(target_));
      w_->butPublish->click();
    }
    messages_->messages.clear();
    // Where the movie and a picture should go, something that cannot be
    // replaced by a file.
    fs::remove(target_ / "index.swf");
    fs::create_directories(target_ / "index.swf");
    fs::remove(target_ / "zqcontent" / "logo.jpg");
    // logo.jpg becomes a folder with a child, so it is not an empty folder either.
    fs::create_directories(target_ / "zqcontent" / "logo.jpg" / "inner");
    // Answers Yes to any question, so the final question cannot hide the warning.
    messages_->answer = MsgResult::Yes;
    int result = -1;
    DialogAnswer again([&](QDialog& dialog) {
      result = PublishInto(target_)(dialog);
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(result, 0);  // the dialog stays open
    // Failed files are listed as paths relative to the target with forward slashes, one per line,
    // in this order; the warning replaces the final question and nothing is opened.
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("The site in [%1] is incomplete. These files could not be "
                                                            "written:\nindex.swf\nzqcontent/logo.jpg")
                                                 .arg(Q(target_))});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Warning});
    QVERIFY(opened_.isEmpty());
  }

  void publishToFtpSendsThePublishedSite_data() {
    QTest::addColumn<bool>("ownProgram");
    QTest::newRow("built-in uploader") << false;
    QTest::newRow("own FTP program") << true;
  }

  void publishToFtpSendsThePublishedSite() {
    QFETCH(bool, ownProgram);
    // The folder Publish To FTP writes the site into, below the data folder.
    const fs::path staged = folders_.dataDir / "upload";
    // The form switched on with the owner's address, the grids shown, an
    // earlier upload's leftovers in the upload folder.
    fs::create_directory_symlink(kShipped / "zqcontact", folders_.appDir / "zqcontact");
    trelvo::TContactFormSetting form;
    form.IsSetup = true;
    form.MailTo = "owner@example.com";
    trelvo::WriteContactFormSetting(*w_->Project, form);
    // Writes the working form pages; the working copy keeps an empty form action, while the
    // uploaded copy must point at submit.php.
    w_->GenerateContactPages(false);
    // With image grids on, the working document has hints on; the uploaded copy must have them
    // off.
    w_->menuMain_View_ShowImageGrids->trigger();
    QVERIFY(w_->menuMain_View_ShowImageGrids->isChecked());
    // A leftover from an earlier upload that must be cleared before the new site is written.
    WriteText(staged / "old.html", "from an earlier upload");

    trelvo::TAppSettings& s = w_->Settings;
    const fs::path marker = folders_.dataDir / "program-folder.txt";
    if (ownProgram) {
      const fs::path program = folders_.dataDir / "myftp";
      WriteText(program, "#!/bin/sh\npwd > \"" + marker.string() + "\"\n");
      // Makes the script executable for its owner, so it can be launched.
      fs::permissions(program, fs::perms::owner_all);
      s.FtpOption = "custom";
      s.FtpProgramPath = program.string();
    } else {
      s.FtpOption = "buildin";
      s.FtpHost = "127.0.0.1";
      // The connection is expected to fail; the test closes the uploader with its close button.
      s.FtpPort = "1";  // nothing listens there
    }

    // What the uploader gets, and the working folder meanwhile.
    QString localFolder;
    std::string workingForm, workingDocument;
    // Acts only on the uploader; other dialogs get their own result back. The working files are
    // read while the uploader is open, to show they still hold the editor's form and hints during
    // the upload.
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* uploader = qobject_cast<TfrmFtpModule*>(&dialog)) {
        localFolder = uploader->lblLocalFolder->text();
        workingForm = ReadText(folders_.workDir / "zqcontent" / "zqcontact" / "index.htm");
        workingDocument = ReadText(folders_.workDir / "index.xml");
        uploader->btnClose->click();
      }
      return dialog.result();
    });
    w_->tbPublishFtp->click();
    if (ownProgram) {
      QCOMPARE(messages_->Texts(),
               QStringList{QStringLiteral("The site to upload has been written to [%1]. Upload everything in that "
                                          "folder with your FTP program.")
                               .arg(Q(staged))});
      // The program runs apart from the test, so the marker is polled until it exists and has
      // content.
      QTRY_VERIFY(fs::exists(marker) && !ReadText(marker).empty());
      // pwd ends its line with a newline, hence the added newline.
      QCOMPARE(ReadText(marker), staged.string() + "\n");
      messages_->messages.clear();
    } else {
      // The uploader shows the upload folder with a trailing slash.
      QCOMPARE(localFolder, Q(staged) + QLatin1Char('/'));
      QVERIFY(workingForm.find("action=\"\"") != std::string::npos);
      QVERIFY(workingDocument.find("<showhint value=\"on\"/>") != std::string::npos);
    }

    // The published output, and nothing else.
    QVERIFY(!fs::exists(staged / "old.html"));
    for (const char* file : {"index.html", "index.xml", "index.swf", "ruffle/ruffle.js", "zqcontent/logo.jpg",
                             "zqcontent/zqcontact/index.htm", "zqcontent/zqcontact/submit.php"})
      QVERIFY2(fs::exists(staged / file), file);
    QVERIFY(ReadText(staged / "index.html").find("<script src=\"ruffle/ruffle.js\"></script>") != std::string::npos);
    const std::string document = ReadText(staged / "index.xml");
    QVERIFY(document.find("<showhint value=\"off\"/>") != std::string::npos);
    // The owner's address set in the form is not in the uploaded document; the working document
    // still holds it.
    QVERIFY(document.find("owner@example.com") == std::string::npos);
    QVERIFY(ReadText(staged / "zqcontent/zqcontact/index.htm").find("action=\"submit.php\"") != std::string::npos);
    // The working folder as the editor needs it, also after the command.
    QVERIFY(ReadText(folders_.workDir / "zqcontent/zqcontact/index.htm").find("action=\"\"") != std::string::npos);
    QVERIFY(ReadText(folders_.workDir / "index.xml").find("<showhint value=\"on\"/>") != std::string::npos);
    QVERIFY(ReadText(folders_.workDir / "index.xml").find("owner@example.com") != std::string::npos);
    // Writing the upload folder must not put the player folder into the working folder.
    QVERIFY(!fs::exists(folders_.workDir / "ruffle"));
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
      // Accepted without a click on Publish; the empty target_ below shows that no files get
      // written on that path.
      return int(QDialog::Accepted);
    });
    w_->butPublish->click();
    // The path field shows " (Cannot Publish)", with its leading space, and both buttons are
    // disabled.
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
        // Guards the later steps: if an empty name was accepted, the handler stops here and the
        // shown path no longer matches.
        if (name->result() == QDialog::Accepted) return int(QDialog::Accepted);
        QTest::keyClicks(name->editNewFolder, QStringLiteral("My Site"));
        QTest::keyClick(name->editNewFolder, Qt::Key_Return);
        return name->result();
      }
      auto& publish = static_cast<TfrmPublish&>(dialog);
      if (!ChooseFolder(publish, target_)) return int(QDialog::Rejected);
      publish.btnNewFolder->click();
      // After the new folder is made, the tree selects it and the path field shows it.
      shown << publish.txtPath->text();
      publish.btnPublish->click();
      return publish.result();
    });
    w_->butPublish->click();
    QCOMPARE(shown, QStringList{Q(target_ / "My Site")});
    QVERIFY(fs::exists(target_ / "My Site" / "index.html"));
    // The new folder, not the folder it was made in, becomes the last publish folder.
    QCOMPARE(w_->Settings.LastPublishFolder, (target_ / "My Site").string());
  }

  void newFolderThatCannotBeMadeIsReported() {
    int nameResult = -1;
    fs::path targetAfter;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* name = qobject_cast<TfrmNewFolder*>(&dialog)) {
        // A name with a slash below a folder that does not exist, so the folder cannot be made.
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
    // The name dialog was not accepted, the publish target did not change, an Error naming the
    // full path was shown, and no folder was made.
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
    // The launcher is copied only when the program folder holds one.
    if (launcher) WriteText(folders_.appDir / "autorun.exe", "launcher");
    DialogAnswer answer(PublishInto(target_, /*autorun=*/true));
    w_->butPublish->click();
    // autorun.inf is written in both rows, with CRLF line ends and index.html quoted.
    QCOMPARE(ReadPublished("autorun.inf"), std::string("[autorun]\r\nOPEN=autorun.exe \"index.html\"\r\n"));
    QCOMPARE(fs::exists(target_ / "autorun.exe"), launcher);
    const QStringList expected =
        launcher ? QStringList{}
                 : QStringList{QStringLiteral("autorun.inf has been written to [%1], but the CD-ROM launcher "
                                              "autorun.exe is missing from the program folder. Put a launcher named "
                                              "autorun.exe beside autorun.inf before you burn the CD.")
                                   .arg(Q(target_))};
    // Compares every message but the last, which is the final question: nothing else with the
    // launcher, the launcher warning without it.
    QCOMPARE(messages_->Texts().mid(0, messages_->Texts().size() - 1), expected);
    if (!launcher) QCOMPARE(messages_->Types().value(0), MsgType::Warning);
  }

  void failedSaveKeepsTheDialogOpen() {
    // A folder where index.xml should go: the document cannot be written there, and it also makes
    // target_ a folder of other files.
    fs::create_directories(target_ / "index.xml");  // the document cannot go there
    messages_->answer = MsgResult::Yes;  // into a folder of other files
    int result = -1;
    DialogAnswer answer([&](QDialog& dialog) {
      result = PublishInto(target_, /*autorun=*/true)(dialog);
      return int(QDialog::Rejected);
    });
    w_->butPublish->click();
    QCOMPARE(result, 0);  // not closed by the publish
    // The "other files" question gets Yes, then the failed write shows an Error; the dialog stays
    // open and no final question follows.
    QCOMPARE(messages_->Types(), (QList<MsgType>{MsgType::Confirmation, MsgType::Error}));
    // No autorun.inf appears even though autorun was ticked, and the project's document path is
    // unchanged.
    QVERIFY(!fs::exists(target_ / "autorun.inf"));
    QCOMPARE(w_->Project->DocPath, folders_.workDir / "index.xml");
    QVERIFY(opened_.isEmpty());
  }

  void withoutWebPlayerNothingOfItIsCopied() {
    // Unticking the menu item also clears the stored player setting.
    w_->menuMain_Options_WebPlayer->setChecked(false);
    QVERIFY(!w_->Settings.PlayWithWebPlayer);
    DialogAnswer answer(PublishInto(target_));
    w_->butPublish->click();
    QVERIFY(fs::exists(target_ / "index.html"));
    QVERIFY(!fs::exists(target_ / "ruffle"));
    // Without the player, no player folder is copied and the published page does not mention it.
    QVERIFY(ReadPublished("index.html").find("ruffle") == std::string::npos);
  }

  void escapeClosesTheDialog() {
    int result = -1;
    DialogAnswer answer([&](QDialog& dialog) {
      auto& publish = static_cast<TfrmPublish&>(dialog);
      // The result is set to Accepted first, so that the Rejected afterwards can only come from
      // Escape.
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

// Supplies main() for the test class.
TRELVO_APP_TEST_MAIN(TestPublish)

#include "tst_publish.moc"
