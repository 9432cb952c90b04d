// The live preview in the main window: the site is loaded once, and then a
// sub page's text, a colour, a picture and a module are edited while the
// movie plays; the movie shows each edit in place on the page the user looks
// at, follows the menu tree and the tree follows a click in the movie. A
// change of the page that hosts the movie loads it again on the same page,
// with the previous picture kept until the movie shows the new one.
#include <filesystem>
#include <memory>
#include <string>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QtTest>

#include "app/common/messagebox.h"
#include "app/design/colourpanel.h"
#include "app/design/htmlpage.h"
#include "app/design/maininfopage.h"
#include "app/images/frmimgresize.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmprogallery.h"
#include "app/preview/preview.h"
#include "app/templates/frmwizard.h"
#include "core/common/folders.h"
#include "core/settings/app_settings.h"

#include "support/app_test_support.h"
#include "support/site_movie_support.h"
#include "support/module_test_support.h"

namespace fs = std::filesystem;

namespace {

// The player needs a while to start on a software renderer; on a loaded
// machine of two cores that has taken over 90 seconds.
constexpr int kStartTimeout = 240000;
// An edit shown in place takes a moment.
constexpr int kLiveTimeout = 30000;

QJsonObject Page(const QJsonObject& state) { return state.value(QStringLiteral("page")).toObject(); }

bool Shows(const QJsonObject& state, int main, int sub) {
  return state.value(QStringLiteral("loaded")).toBool() && Page(state).value(QStringLiteral("main")).toInt() == main &&
         Page(state).value(QStringLiteral("sub")).toInt() == sub;
}

// Waits until the movie's state satisfies done and gives it; an empty object
// after timeoutMs.
QJsonObject WaitForState(QWebEngineView& view, const std::function<bool(const QJsonObject&)>& done, int timeoutMs) {
  QJsonObject found;
  (void)QTest::qWaitFor(
      [&] {
        const QJsonObject state = MovieState(view);
        if (!done(state)) return false;
        found = state;
        return true;
      },
      timeoutMs);
  return found;
}

QJsonObject Entry(const QJsonObject& state, const char* list, const QString& key, const QJsonValue& value) {
  for (const QJsonValue entry : state.value(QLatin1String(list)).toArray())
    if (entry.toObject().value(key) == value) return entry.toObject();
  return {};
}


}  // namespace

class TestLivePreview : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> root_;
  trelvo::AppFolders folders_;

 private slots:
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    folders_ = ShippedAppFolders(root_->path().toStdString(),
                                 {"templates", "sampleproject", "theme.xml", "thumb.jpg", "empty.html", "zqprogallery"});
  }

  void cleanup() {
    TfrmMain::SetWizardHook({});
    root_.reset();
  }

  void editsShowInTheRunningMovie() {
    MessageRecorder messages(MsgResult::Yes);
    trelvo::TAppSettings settings;
    settings.AutoRefresh = true;
    WriteSettings(folders_, settings);
    bool wizardShown = false;
    TfrmMain::SetWizardHook(NewSiteFromTheFirstTemplate(wizardShown));
    const auto window = NewMainWindow(folders_);
    TfrmMain& w = *window;
    QVERIFY(ShowMainWindow(w));
    QTRY_VERIFY(wizardShown);
    QWebEngineView& view = *w.WB;
    QVERIFY(!WaitForState(view, [](const QJsonObject& s) { return s.value(QStringLiteral("loaded")).toBool(); },
                          kStartTimeout)
                 .isEmpty());
    // From here on the page is never loaded again until the host page changes.
    QSignalSpy loads(&view, &QWebEngineView::loadStarted);

    // The tree: "Portfolio" > "Portraits" shows its page, without the intro.
    QTreeWidgetItem* portfolio = w.treeMenu->topLevelItem(2);
    QCOMPARE(portfolio->text(0), QStringLiteral("Portfolio"));
    QTreeWidgetItem* portraits = portfolio->child(1);
    QCOMPARE(portraits->text(0), QStringLiteral("Portraits"));
    w.treeMenu->setCurrentItem(portraits);
    QJsonObject state = WaitForState(view, [](const QJsonObject& s) { return Shows(s, 2, 2); }, kLiveTimeout);
    QVERIFY(!state.isEmpty());
    QCOMPARE(Page(state).value(QStringLiteral("caption")).toString(), QStringLiteral("Portraits"));

    // Its text, shown by Refresh.
    w.memoText->setPlainText(QStringLiteral("<p>Sittings by appointment, tide tables permitting.</p>"));
    w.butRefresh->click();
    state = WaitForState(
        view,
        [](const QJsonObject& s) {
          return Shows(s, 2, 2) && Page(s).value(QStringLiteral("text")).toString().contains(QStringLiteral("tide tables"));
        },
        kLiveTimeout);
    QVERIFY(!state.isEmpty());
    const int musicPlays = state.value(QStringLiteral("music")).toObject().value(QStringLiteral("plays")).toInt();

    // A colour on "Main Information": the page area turns red-brown, and the
    // movie stays on the page the user looks at.
    w.treeMenu->setCurrentItem(w.treeMenu->topLevelItem(0));
    auto* info = w.findChild<TMainInfoPage*>(QStringLiteral("pageMainInfo"));
    QVERIFY(info);
    const int pageArea = info->colours->comboColorElements->findData(5);
    QVERIFY(pageArea >= 0);
    info->colours->comboColorElements->setCurrentIndex(pageArea);
    info->colours->editColor->selectAll();
    QTest::keyClicks(info->colours->editColor, QStringLiteral("#AA3311"));
    state = WaitForState(
        view,
        [](const QJsonObject& s) {
          return Shows(s, 2, 2) && Entry(s, "colors", QStringLiteral("id"), QStringLiteral("5"))
                                           .value(QStringLiteral("value"))
                                           .toString() == QStringLiteral("0xAA3311");
        },
        kLiveTimeout);
    QVERIFY(!state.isEmpty());

    // A picture: a new logo through the resizer.
    const fs::path photo = fs::path(root_->path().toStdString()) / "Pictures" / "Lantern.jpg";
    WriteText(photo, JpegWithOrientation(Plain(320, 144, 200, 40, 40), 1));
    const int logo = info->comboMainImages->findText(QStringLiteral("Logo"));
    QVERIFY(logo >= 0);
    info->comboMainImages->setCurrentIndex(logo);
    {
      DialogAnswer answer([&](QDialog& dialog) {
        auto* resizer = qobject_cast<TfrmImgResize*>(&dialog);
        if (!resizer || !ChooseInResizer(*resizer, photo)) return int(QDialog::Rejected);
        resizer->bbtnImprt->click();
        return resizer->result();
      });
      QTest::mouseClick(info->butMainImagesImport, Qt::LeftButton);
    }
    const QString logoSrc = QString::fromStdString(w.Project->GetAttribute("/template/main/img[@id=\"1\"]", "src"));
    QVERIFY2(logoSrc.contains(QStringLiteral("Lantern")), qPrintable(logoSrc));
    state = WaitForState(
        view,
        [&](const QJsonObject& s) {
          const QJsonObject image = Entry(s, "images", QStringLiteral("id"), 1);
          return Shows(s, 2, 2) && image.value(QStringLiteral("src")).toString() == logoSrc &&
                 image.value(QStringLiteral("state")).toString() == QStringLiteral("loaded");
        },
        kLiveTimeout);
    QVERIFY(!state.isEmpty());

    // A module: the page becomes the photo album, 500 x 300, and then 420 wide.
    w.treeMenu->setCurrentItem(portraits);
    QVERIFY(!WaitForState(view, [](const QJsonObject& s) { return Shows(s, 2, 2); }, kLiveTimeout).isEmpty());
    w.radioItemTypeExternalFile->click();
    const auto albumSize = [](const QString& width, const QString& height) {
      return [=](TfrmProGallery& g) {
        g.edWidth->clear();
        QTest::keyClicks(g.edWidth, width);
        g.edHeight->clear();
        QTest::keyClicks(g.edHeight, height);
        g.bbApply->click();
      };
    };
    QVERIFY(RunModuleWindow<TfrmProGallery>([&] { w.rbImageFlashBuiltInGallery->click(); },
                                            albumSize(QStringLiteral("500"), QStringLiteral("300"))));
    const auto albumShown = [](int width) {
      return [width](const QJsonObject& s) {
        const QJsonObject page = Page(s);
        return Shows(s, 2, 2) &&
               page.value(QStringLiteral("external")).toString() == QStringLiteral("zqcontent/zqprogallery/gallery.swf") &&
               page.value(QStringLiteral("module")).toObject().value(QStringLiteral("width")).toInt() == width;
      };
    };
    QVERIFY(!WaitForState(view, albumShown(500), kLiveTimeout).isEmpty());
    QVERIFY(RunModuleWindow<TfrmProGallery>([&] { w.sbProGallery->click(); },
                                            albumSize(QStringLiteral("420"), QStringLiteral("300"))));
    state = WaitForState(view, albumShown(420), kLiveTimeout);
    QVERIFY(!state.isEmpty());

    // The music played on through every edit (a new music control counts
    // from nothing), and nothing was loaded again.
    QVERIFY(state.value(QStringLiteral("music")).toObject().value(QStringLiteral("plays")).toInt() >= musicPlays);
    QCOMPARE(loads.count(), 0);

    // The movie's own menu selects the tree's item: "Contact".
    const QJsonObject contact = Entry(state, "menu", QStringLiteral("id"), 6);
    QCOMPARE(contact.value(QStringLiteral("caption")).toString(), QStringLiteral("Contact"));
    QVERIFY(RunScript(view.page(),
                      QStringLiteral("(function () { var p = document.querySelector('ruffle-embed, ruffle-object, "
                                     "ruffle-player'); return p && p.trelvoShow ? 1 : 0; })()"),
                      5000)
                .toInt() == 1);
    ClickInMovie(view, contact);
    QTRY_VERIFY_WITH_TIMEOUT(w.treeMenu->currentItem() == w.treeMenu->topLevelItem(6), kLiveTimeout);
    QCOMPARE(loads.count(), 0);

    // The page that hosts the movie changes: it loads again, on "Contact"
    // without the intro, and the previous picture stays until the movie
    // shows the new one.
    w.treeMenu->setCurrentItem(portraits);
    QVERIFY(!WaitForState(view, [](const QJsonObject& s) { return Shows(s, 2, 2); }, kLiveTimeout).isEmpty());
    auto* html = w.findChild<THtmlPage*>();
    QVERIFY(html);
    html->edHTMLBGColor->selectAll();
    QTest::keyClicks(html->edHTMLBGColor, QStringLiteral("#203040"));
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, kLiveTimeout);
    QVERIFY(w.Preview->HoldingPicture());
    state = WaitForState(view, [](const QJsonObject& s) { return Shows(s, 2, 2); }, kStartTimeout);
    QVERIFY(!state.isEmpty());
    QVERIFY(!state.value(QStringLiteral("intro")).toObject().value(QStringLiteral("played")).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Preview->HoldingPicture(), kLiveTimeout);
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.Texts().join(QLatin1Char('|'))));
  }

 private:
  // A click of the user on a button of the movie's menu (its area in stage
  // coordinates, as the movie reports it). The player shows the 900 x 600
  // stage fitted into its element, centred; its first click only gives it
  // the focus.
  static void ClickInMovie(QWebEngineView& view, const QJsonObject& button) {
    const QJsonObject box = QJsonDocument::fromJson(
                                RunScript(view.page(),
                                          QStringLiteral("(function () { var p = document.querySelector('ruffle-embed,"
                                                         " ruffle-object, ruffle-player'); var r = "
                                                         "p.getBoundingClientRect(); return JSON.stringify({x: r.left,"
                                                         " y: r.top, w: r.width, h: r.height}); })()"),
                                          5000)
                                    .toString()
                                    .toUtf8())
                                .object();
    const double w = box.value(QStringLiteral("w")).toDouble(), h = box.value(QStringLiteral("h")).toDouble();
    const double scale = std::min(w / 900.0, h / 600.0);
    const double left = box.value(QStringLiteral("x")).toDouble() + (w - 900 * scale) / 2;
    const double top = box.value(QStringLiteral("y")).toDouble() + (h - 600 * scale) / 2;
    const QPoint at(int(left + (button.value(QStringLiteral("x")).toDouble() + button.value(QStringLiteral("w")).toDouble() / 2) * scale),
                    int(top + (button.value(QStringLiteral("y")).toDouble() + button.value(QStringLiteral("h")).toDouble() / 2) * scale));
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::qWait(300);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
  }
};

TRELVO_APP_TEST_MAIN(TestLivePreview)

#include "tst_live_preview.moc"
