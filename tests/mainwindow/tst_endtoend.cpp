// Whole working sessions on the real windows: the start-up wizard creates a
// site from the shipped template, Save asks for a name and writes the archive,
// Close empties the working folder, and the recent entry opens it again; a
// phone photo enters the new site as a site image through the image resizer
// and the movie in the preview shows it.
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/design/maininfopage.h"
#include "app/images/frmimgresize.h"
#include "app/mainwindow/frmmain.h"
#include "app/templates/frmwizard.h"
#include "app/common/messagebox.h"
#include "core/common/folders.h"
#include "core/images/codecs.h"

#include "support/app_test_support.h"
#include "support/site_movie_support.h"

namespace fs = std::filesystem;

namespace {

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

// The report of the site image with the given id.
QJsonObject SiteImageReport(const QJsonObject& state, int id) {
  for (const QJsonValue image : state.value(QStringLiteral("images")).toArray())
    if (image.toObject().value(QStringLiteral("id")).toInt() == id) return image.toObject();
  return {};
}

// Waits until the movie reports the site image `id` loaded from src (any
// file when src is empty) and gives that report; an empty object after
// timeoutMs. The player needs a while to start on a software renderer, and
// while it starts its page has no answer.
QJsonObject WaitForSiteImage(QWebEngineView& view, int id, const QString& src, int timeoutMs) {
  QJsonObject report;
  // The report itself tells whether the wait ended in time.
  (void)QTest::qWaitFor(
      [&] {
        const QJsonObject image = SiteImageReport(MovieState(view), id);
        if (image.value(QStringLiteral("state")).toString() != QStringLiteral("loaded")) return false;
        if (!src.isEmpty() && image.value(QStringLiteral("src")).toString() != src) return false;
        report = image;
        return true;
      },
      timeoutMs);
  return report;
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
    folders_ = ShippedAppFolders(root_->path().toStdString(),
                                 {"templates", "sampleproject", "theme.xml", "thumb.jpg", "empty.html"});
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
    TfrmMain::SetWizardHook(NewSiteFromTheFirstTemplate(wizardShown));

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

  // A photo from a phone (4000 x 3000 pixels stored sideways, with the EXIF
  // orientation 6) becomes the logo of a new site: the resizer fits it upright
  // to the logo's slot, and the movie in the preview loads the new picture.
  void phonePhotoBecomesTheLogoUpright() {
    trelvo::TAppSettings settings;
    settings.AutoRefresh = true;
    WriteSettings(folders_, settings);
    bool wizardShown = false;
    TfrmMain::SetWizardHook(NewSiteFromTheFirstTemplate(wizardShown));
    const auto window = NewMainWindow(folders_);
    TfrmMain& w = *window;
    QVERIFY(ShowMainWindow(w));
    QTRY_VERIFY(wizardShown);
    QVERIFY(!WaitForSiteImage(*w.WB, 1, QStringLiteral("zqcontent/logo.jpg"), 90000).isEmpty());

    // Stored with the left half red: upright, the top half is red.
    const fs::path photo = fs::path(root_->path().toStdString()) / "Pictures" / "IMG_2041.JPG";
    WriteText(photo, JpegWithOrientation(RedLeftBlueRight(4000, 3000), 6));

    auto* page = w.findChild<TMainInfoPage*>(QStringLiteral("pageMainInfo"));
    QVERIFY(page);
    const int logo = page->comboMainImages->findText(QStringLiteral("Logo"));
    QCOMPARE(logo, 0);
    page->comboMainImages->setCurrentIndex(logo);
    QStringList resizers;
    {
      DialogAnswer answer([&](QDialog& dialog) {
        auto* resizer = qobject_cast<TfrmImgResize*>(&dialog);
        if (!resizer) return int(QDialog::Rejected);
        resizers << dialog.objectName();
        if (!ChooseInResizer(*resizer, photo)) return int(QDialog::Rejected);
        if (!resizer->rbBestFit->isChecked()) return int(QDialog::Rejected);
        resizer->bbtnImprt->click();
        return resizer->result();
      });
      QTest::mouseClick(page->butMainImagesImport, Qt::LeftButton);
    }
    QCOMPARE(resizers, QStringList{QStringLiteral("frmImgResize")});
    QVERIFY2(messages_->messages.isEmpty(), qPrintable(messages_->Texts().join(QLatin1Char('|'))));

    // The slot of the logo is 160 x 72; the picture fills it upright.
    const std::string src = "zqcontent/IMG_2041.jpg";
    QCOMPARE(w.Project->GetAttribute("/template/main/img[@id=\"1\"]", "src"), src);
    QCOMPARE(page->editMainImage->text(), QString::fromStdString(src));
    const trelvo::Image logoPicture = trelvo::DecodeImageFile(folders_.workDir / src);
    QCOMPARE(logoPicture.width, 160);
    QCOMPARE(logoPicture.height, 72);
    const auto pixel = [&](int x, int y) {
      const std::uint8_t* p = logoPicture.row(y) + x * 4;
      return QColor(p[0], p[1], p[2]);
    };
    QVERIFY(pixel(80, 8).red() > 200 && pixel(80, 8).blue() < 60);
    QVERIFY(pixel(80, 64).blue() > 200 && pixel(80, 64).red() < 60);
    QVERIFY(w.Project->Modified);

    // Auto-refresh is on: the preview reloads and the movie shows the photo.
    // The reload starts the player again, whose page gives no answer while it
    // starts; on a loaded machine of two cores that has taken over 90 seconds.
    const QJsonObject shown = WaitForSiteImage(*w.WB, 1, QString::fromStdString(src), 240000);
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.value(QStringLiteral("width")).toInt(), 160);
    QCOMPARE(shown.value(QStringLiteral("height")).toInt(), 72);
  }
};

TRELVO_APP_TEST_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"
