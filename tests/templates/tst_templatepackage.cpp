// The File menu's template commands as the user runs them: a package chosen
// in the open dialog is installed and reported, a template of the same ID is
// replaced only after the user's yes, Cancel in the progress window stops
// the installation, the wizard lists templates from both libraries, a bad
// package installs nothing and says why, and the open project's movies are
// updated from the installed template, or the ones that could not be are
// named.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/projectfiles/frmprogressbar.h"
#include "app/templates/frmwizard.h"

#include "support/app_test_support.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The application folder of the build; here only its empty.html is copied, for the wizard in
// theWizardListsBothLibraries.
const fs::path kShipped = fs::path(TRELVO_APP_DIR);

// Writes a zip archive with the entries (name, data) exactly as given.
bool MakeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Receives libzip's error code when zip_open fails; only the null result is checked.
  int code = 0;
  // ZIP_TRUNCATE empties an existing file, so writing the same path twice starts from an empty
  // archive.
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) return false;
  for (const auto& [name, data] : entries) {
    // With freep 0 libzip does not take the buffer, and it reads the data only at zip_close. The
    // strings in entries stay alive until then because the caller's vector outlives the call.
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    // Names are stored exactly as given, ".." parts included, which is what
    // aBadPackageInstallsNothing needs for its package with an entry outside the template.
    if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_GUESS) < 0) {
      // Drops the archive without writing the entries added so far.
      zip_discard(za);
      return false;
    }
  }
  // Entries reach the file only here; zero means the archive was written.
  return zip_close(za) == 0;
}

// The smallest package the installer accepts in these tests: the movie, the original variant's
// document carrying the ID, and its thumbnail. Tests index [0] as the movie and [1] as the
// document, so the order matters.
std::vector<std::pair<std::string, std::string>> Package(const std::string& id) {
  return {{"index.swf", "FWS package movie"},
          {"original/index.xml", "<template id=\"" + id + "\" version=\"2\"><mainmenu/></template>"},
          {"original/thumb.jpg", "thumb"}};
}

// Item texts in row order, so comparisons also check the list's order.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

}  // namespace

// Uses root_, folders_, w_ and messages_ from WindowTest; each test gets a new site and window in
// init.
class TestTemplatePackage : public WindowTest {
  Q_OBJECT

 private:
  // The temporary root, where packages are written outside every template library.
  fs::path Base() const { return fs::path(root_->path().toStdString()); }
  // Converts a path into the string a FileDialogAnswer returns.
  QString Q(const fs::path& path) const { return QString::fromStdString(path.string()); }

  // Install Template from the File menu with file chosen in the dialog;
  // the messages it showed.
  QStringList InstallFromMenu(const fs::path& file) {
    messages_->messages.clear();
    FileDialogAnswer answer(Q(file));
    w_->menuMain_File_InstallTemplate->trigger();
    if (answer.asked.size() != 1 || answer.asked[0].objectName != QStringLiteral("ODInstallTemplate")) return {"no dialog"};
    const QStringList texts = messages_->Texts();
    messages_->messages.clear();
    return texts;
  }

 private slots:
  void init() {
    // Folders and the small site document are made anew for each test, before the window opens on
    // them.
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSmallSiteDocument);
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    // A test must clear every message it checked; whatever UnexpectedMessages still reports fails
    // the test before Finish.
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void installsAPackageChosenInTheDialog() {
    // The command must be built and enabled, or trigger does nothing and no dialog is asked.
    QVERIFY(!w_->CommandsNotYetBuilt().contains(w_->menuMain_File_InstallTemplate));
    QVERIFY(w_->menuMain_File_InstallTemplate->isEnabled());
    QVERIFY(MakeZip(Base() / "1234.zip", Package("1234")));
    {
      // Scoped so this answer is gone before the cancelled run below.
      FileDialogAnswer answer(Q(Base() / "1234.zip"));
      w_->menuMain_File_InstallTemplate->trigger();
      QCOMPARE(answer.asked.size(), 1);
      // An open dialog, filtered to zip files only.
      QCOMPARE(answer.asked[0].mode, QFileDialog::AcceptOpen);
      QCOMPARE(answer.asked[0].filters, QStringList{QStringLiteral("*.zip")});
    }
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Template ID: 1234 installed")});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Information});
    messages_->messages.clear();
    // The folder name comes from the id attribute in original/index.xml, not from the archive's
    // name.
    QCOMPARE(ReadText(folders_.templatesDir / "1234" / "index.swf"), std::string("FWS package movie"));
    QVERIFY(fs::exists(folders_.templatesDir / "1234" / "original" / "thumb.jpg"));
    // After a successful install nothing is left in installDir.
    QVERIFY(IsEmptyFolder(folders_.installDir));

    // Cancelled: nothing.
    FileDialogAnswer cancelled;
    // The dialog is answered without a file, so the command ends without any message.
    w_->menuMain_File_InstallTemplate->trigger();
    QVERIFY(messages_->messages.isEmpty());
  }

  void aBadPackageInstallsNothing() {
    std::vector<std::pair<std::string, std::string>> escaping = Package("1234");
    // An entry whose path climbs two folders above wherever the package is unpacked.
    escaping.emplace_back("../../escaped.txt", "evil");
    QVERIFY(MakeZip(Base() / "escaping.zip", escaping));
    QCOMPARE(InstallFromMenu(Base() / "escaping.zip"), QStringList{QStringLiteral("Invalid template package.")});
    // An ID that would name a folder outside the template library.
    QVERIFY(MakeZip(Base() / "badid.zip", Package("../1234")));
    QCOMPARE(InstallFromMenu(Base() / "badid.zip"), QStringList{QStringLiteral("Invalid template package.")});
    // Only the movie and the document, without original/thumb.jpg.
    QVERIFY(MakeZip(Base() / "nothumb.zip", {Package("1234")[0], Package("1234")[1]}));
    QCOMPARE(InstallFromMenu(Base() / "nothumb.zip"), QStringList{QStringLiteral("Invalid template package.")});
    // Not a zip archive: the archive error comes first, then the package error.
    WriteText(Base() / "text.zip", "not an archive");
    QCOMPARE(InstallFromMenu(Base() / "text.zip"),
             (QStringList{QStringLiteral("Wrong file project!"), QStringLiteral("Invalid template package.")}));
    std::vector<std::pair<std::string, std::string>> badXml = Package("1234");
    // A document cut off after its opening tag, so it is not well-formed XML.
    badXml[1].second = "<template id=\"1234\">";
    QVERIFY(MakeZip(Base() / "badxml.zip", badXml));
    QCOMPARE(InstallFromMenu(Base() / "badxml.zip"), QStringList{QStringLiteral("Error in opening XML file")});

    std::vector<std::pair<std::string, std::string>> many = Package("1234");
    // Package gives 3 entries and the loop runs while the size is at most 10000, so it ends at
    // 10001 entries, one over the limit quoted below. The entries are empty, so only the count
    // limit is crossed.
    for (int i = 0; many.size() <= 10000; ++i) many.emplace_back("zqcontent/" + std::to_string(i), "");
    QVERIFY(MakeZip(Base() / "many.zip", many));
    QCOMPARE(InstallFromMenu(Base() / "many.zip"),
             QStringList{QStringLiteral("This package is not installed: a template may unpack to at most 512 MB in at "
                                        "most 10000 files and folders, and none of its large files may be compressed "
                                        "more than 100 times.")});
    std::vector<std::pair<std::string, std::string>> foreign = Package("1234");
    // A second variant folder, "dark", whose document names the template sample1 instead of 1234.
    foreign.emplace_back("dark/index.xml", "<template id=\"sample1\"/>");
    QVERIFY(MakeZip(Base() / "foreign.zip", foreign));
    QCOMPARE(InstallFromMenu(Base() / "foreign.zip"),
             QStringList{QStringLiteral("The variant \"dark\" of this package belongs to the template sample1, not "
                                        "to 1234. Nothing was installed.")});

    // None of the packages above left anything behind: no template 1234, no flattened "..1234"
    // folder, and no escaped.txt in either folder the climbing entry could reach.
    QVERIFY(!fs::exists(folders_.templatesDir / "1234"));
    QVERIFY(!fs::exists(folders_.appDir / "templates" / "pro" / "..1234"));
    QVERIFY(!fs::exists(folders_.dataDir / "escaped.txt"));
    QVERIFY(!fs::exists(Base() / "data" / "escaped.txt"));
  }

  // The shipped template sample1 is replaced only when the user says yes to
  // message 30.
  void replacingATemplateIsAskedFirst() {
    // The shipped sample1 has no index.swf, so the presence of that file shows whether the package
    // was written.
    const fs::path shipped = folders_.templatesDir / "sample1";
    const std::string document = ReadText(shipped / "original" / "index.xml");
    QVERIFY(MakeZip(Base() / "sample1.zip", Package("sample1")));
    const QString question = QStringLiteral("Template sample1 already exist, overwrite the existing one?");

    // The confirmation is answered No.
    messages_->answer = MsgResult::No;
    messages_->messages.clear();
    FileDialogAnswer answer(Q(Base() / "sample1.zip"));
    w_->menuMain_File_InstallTemplate->trigger();
    QCOMPARE(messages_->Texts(), QStringList{question});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Confirmation});
    // The question offers exactly Yes and No.
    QCOMPARE(messages_->messages[0].buttons, MsgButtons::YesNo);
    QVERIFY(!fs::exists(shipped / "index.swf"));
    QCOMPARE(ReadText(shipped / "original" / "index.xml"), document);
    QVERIFY(IsEmptyFolder(folders_.installDir));

    // The same FileDialogAnswer is still alive, so the same package is chosen again.
    messages_->answer = MsgResult::Yes;
    messages_->messages.clear();
    w_->menuMain_File_InstallTemplate->trigger();
    QCOMPARE(messages_->Texts(), (QStringList{question, QStringLiteral("Template ID: sample1 installed")}));
    QCOMPARE(ReadText(shipped / "index.swf"), std::string("FWS package movie"));
    QVERIFY(fs::exists(shipped / "original" / "thumb.jpg"));

    // A template of the data folder's library, which the wizard shows in
    // place of the application folder's, is asked about and replaced there.
    WriteText(folders_.userTemplatesDir / "2000" / "original" / "index.xml", "<template id=\"2000\"/>");
    // Template 2000 exists only in userTemplatesDir, written just above.
    QVERIFY(MakeZip(Base() / "2000.zip", Package("2000")));
    messages_->messages.clear();
    // The live FileDialogAnswer is pointed at the next package.
    answer.answer = Q(Base() / "2000.zip");
    w_->menuMain_File_InstallTemplate->trigger();
    QCOMPARE(messages_->Texts(), (QStringList{QStringLiteral("Template 2000 already exist, overwrite the existing one?"),
                                              QStringLiteral("Template ID: 2000 installed")}));
    QCOMPARE(ReadText(folders_.userTemplatesDir / "2000" / "index.swf"), std::string("FWS package movie"));
    // The replacement stays in the data folder's library; no copy appears in templatesDir.
    QVERIFY(!fs::exists(folders_.templatesDir / "2000"));
    messages_->messages.clear();
    // Puts the recorder back to answering Ok for the rest of the test.
    messages_->answer = MsgResult::Ok;
  }

  // The disk fills while the template is written over sample1: the template
  // stays whole and the failure is reported with its reason.
  void aTemplateThatCannotBeWrittenIsReported() {
    const fs::path shipped = folders_.templatesDir / "sample1";
    // 300 KiB of random bytes, three times the 100 KiB limit set below.
    const std::string movie = testsupport::RandomBytes(300 * 1024, 4);
    WriteText(shipped / "index.swf", movie);
    const std::string document = ReadText(shipped / "original" / "index.xml");
    QVERIFY(MakeZip(Base() / "sample1.zip", Package("sample1")));
    // Says yes to the overwrite question, so the failure happens while sample1 is being written.
    messages_->answer = MsgResult::Yes;
    QStringList texts;
    {
      // The limit holds only inside this block, so the checks below can read files freely.
      testsupport::FileSizeLimit limit(100 * 1024);
      texts = InstallFromMenu(Base() / "sample1.zip");
    }
    messages_->answer = MsgResult::Ok;
    // The overwrite question, then the failure.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[1].startsWith(QStringLiteral("The template sample1 could not be installed; the template library "
                                                "has not been changed: Cannot write file \"")),
             qPrintable(texts[1]));
    QVERIFY2(texts[1].endsWith(QStringLiteral("\": File too large")), qPrintable(texts[1]));
    // The old movie and document are unchanged and no thumbnail was added, so nothing of the
    // package remained.
    QCOMPARE(ReadText(shipped / "index.swf"), movie);
    QCOMPARE(ReadText(shipped / "original" / "index.xml"), document);
    QVERIFY(!fs::exists(shipped / "original" / "thumb.jpg"));
    QVERIFY(IsEmptyFolder(folders_.installDir));
  }

  // The installation runs with the progress window, whose Cancel stops it.
  void cancelInTheProgressWindowStopsTheInstallation() {
    std::vector<std::pair<std::string, std::string>> big = Package("1234");
    // 4 << 20 is 4,194,304 bytes, which gives the install several progress steps, so a Cancel
    // after the first one comes mid-way.
    big[0].second = testsupport::RandomBytes(4 << 20, 6);
    QVERIFY(MakeZip(Base() / "big.zip", big));
    bool modal = false, cancelShown = false;
    QString label;
    int clicks = 0;
    const QMetaObject::Connection shown =
        connect(w_.get(), &TfrmMain::ProgressWindowShown, this, [&](TfrmProgressBar* window) {
          modal = window->isVisible() && window->isModal();
          cancelShown = window->butCancel->isVisible();
          label = window->lblWorking->text();
          // The window is the connection's context, so the slot goes away with the window. clicks
          // makes sure Cancel is pressed only once, at the first value above zero.
          connect(window->pbProgress, &QProgressBar::valueChanged, window, [&, window](int value) {
            if (value > 0 && clicks == 0) {
              ++clicks;
              window->butCancel->click();
            }
          });
        });
    // A cancelled install shows no message.
    QCOMPARE(InstallFromMenu(Base() / "big.zip"), QStringList{});
    // Disconnected so the second install below runs without being cancelled.
    disconnect(shown);
    QVERIFY(modal);
    QVERIFY(cancelShown);
    QCOMPARE(label, QStringLiteral("Installing the template..."));
    QCOMPARE(clicks, 1);
    QVERIFY(!fs::exists(folders_.templatesDir / "1234"));
    QVERIFY(IsEmptyFolder(folders_.installDir));
    // No entry whose name starts with a dot is left in templatesDir after the cancel.
    for (const auto& entry : fs::directory_iterator(folders_.templatesDir))
      QVERIFY2(entry.path().filename().string().front() != '.', entry.path().c_str());

    // Without a click the same package installs.
    QCOMPARE(InstallFromMenu(Base() / "big.zip"), QStringList{QStringLiteral("Template ID: 1234 installed")});
  }

  // Templates of the data folder's library (installed while the application
  // folder could not be written) are offered beside the application's.
  void theWizardListsBothLibraries() {
    // Template 2000 exists only in userTemplatesDir.
    WriteText(folders_.userTemplatesDir / "2000" / "original" / "index.xml", "<template id=\"2000\"/>");
    // The application folder needs empty.html for the wizard, as in TestWizard's init.
    fs::copy_file(kShipped / "empty.html", folders_.appDir / "empty.html");
    TfrmWizard wizard(*w_);
    wizard.show();
    wizard.butNext->click();
    // The application folder's sample1 comes first, then the data folder's 2000.
    QCOMPARE(Texts(wizard.lwFiles), (QStringList{"sample1 : original", "2000 : original"}));
  }

  void updateReplacesTheMoviesTheProjectUses() {
    QVERIFY(!w_->CommandsNotYetBuilt().contains(w_->menuMain_File_UpdateTemplateInProject));
    QVERIFY(w_->menuMain_File_UpdateTemplateInProject->isEnabled());
    // New movies for the template and for two modules; the project holds an old template movie and
    // an old music movie, but no gallery movie.
    WriteText(folders_.templatesDir / "sample1" / "index.swf", "FWS new template movie");
    WriteText(folders_.appDir / "zqpromusic" / "music.swf", "FWS new music");
    WriteText(folders_.appDir / "zqprogallery" / "gallery.swf", "FWS new gallery");
    WriteText(folders_.workDir / "index.swf", "FWS old template movie");
    WriteText(folders_.workDir / "zqcontent" / "zqpromusic" / "music.swf", "FWS old music");
    const std::string document = ReadText(folders_.workDir / "index.xml");
    // Cleared so the Modified check at the end shows that the update set it.
    w_->Project->ClearModified();

    w_->menuMain_File_UpdateTemplateInProject->trigger();
    QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Template Updated.")});
    messages_->messages.clear();
    QCOMPARE(ReadText(folders_.workDir / "index.swf"), std::string("FWS new template movie"));
    QCOMPARE(ReadText(folders_.workDir / "zqcontent" / "zqpromusic" / "music.swf"), std::string("FWS new music"));
    // The project had no gallery movie, so none is added.
    QVERIFY(!fs::exists(folders_.workDir / "zqcontent" / "zqprogallery"));
    // The site document is left unchanged.
    QCOMPARE(ReadText(folders_.workDir / "index.xml"), document);
    // Saving puts the new movies into the project file.
    QVERIFY(w_->Project->Modified);
  }

  // A movie that cannot be written is named, and stays as it was.
  void aFailedUpdateNamesTheMoviesNotReplaced() {
    // 200 KiB, twice the limit below, so only this movie cannot be written.
    WriteText(folders_.templatesDir / "sample1" / "index.swf", testsupport::RandomBytes(200 * 1024, 7));
    WriteText(folders_.appDir / "zqpromusic" / "music.swf", "FWS new music");
    WriteText(folders_.workDir / "index.swf", "FWS old template movie");
    WriteText(folders_.workDir / "zqcontent" / "zqpromusic" / "music.swf", "FWS old music");
    {
      testsupport::FileSizeLimit limit(100 * 1024);
      // The limit holds only while the update runs.
      w_->menuMain_File_UpdateTemplateInProject->trigger();
    }
    QCOMPARE(messages_->Texts(),
             QStringList{QStringLiteral(
                 "The template could not be updated completely. These files were not replaced:\nindex.swf")});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    messages_->messages.clear();
    QCOMPARE(ReadText(folders_.workDir / "index.swf"), std::string("FWS old template movie"));
    // The music movie is still replaced, so one failure does not stop the remaining movies.
    QCOMPARE(ReadText(folders_.workDir / "zqcontent" / "zqpromusic" / "music.swf"), std::string("FWS new music"));
  }

  void updateWithoutTheInstalledTemplateDoesNothing() {
    // Nothing is written into the template, so there is nothing to update from.
    WriteText(folders_.workDir / "index.swf", "FWS old template movie");
    // Cleared so a change by the update would show.
    w_->Project->ClearModified();
    w_->menuMain_File_UpdateTemplateInProject->trigger();
    QVERIFY(messages_->messages.isEmpty());
    QCOMPARE(ReadText(folders_.workDir / "index.swf"), std::string("FWS old template movie"));
    QVERIFY(!w_->Project->Modified);
  }

  // Install Template needs no open project; the update does.
  void installWithoutAProject() {
    // Closing the project disables Update Template but leaves Install Template enabled.
    w_->menuMain_File_CloseProject->trigger();
    messages_->messages.clear();
    QVERIFY(!w_->menuMain_File_UpdateTemplateInProject->isEnabled());
    QVERIFY(w_->menuMain_File_InstallTemplate->isEnabled());
    QVERIFY(MakeZip(Base() / "55.zip", Package("55")));
    // Without a project the install runs and reports just as with one.
    QCOMPARE(InstallFromMenu(Base() / "55.zip"), QStringList{QStringLiteral("Template ID: 55 installed")});
  }
};

TRELVO_APP_TEST_MAIN(TestTemplatePackage)
#include "tst_templatepackage.moc"
