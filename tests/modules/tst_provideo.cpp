// The video player's settings window on a site in the working folder, opened
// from the main window as the user opens it: videos added (FLV as it is,
// other videos converted, broken ones refused, a conversion cancelled), the
// preview movie playing the selected video in the web view, the thumbnail
// taken from the frame on show, the stretch flag, moves and deletes, and
// video.xml as the window leaves it.
#include <filesystem>
#include <functional>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/modules/frmmediaconvert.h"
#include "app/modules/frmprovideo.h"
#include "app/modules/swfplayer.h"
#include "core/document/project.h"
#include "core/images/codecs.h"
#include "core/modules/video.h"

#include "support/module_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

constexpr const char* kMovie = "zqcontent/zqprovideo/video.swf";
constexpr int kPlayerTimeout = 60000;

// Main items Home and Films (holds the player).
const std::string kSiteDocument = ModuleSiteDocument(
    {MenuItem("1", "content", "", "Home"), MenuItem("2", "external", "zqcontent/zqprovideo/video.swf", "Films")});

const char* const kDefaultVideoXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<videoplayer>\n  <actualsize value=\"off\"/>\n</videoplayer>\n";

// The user's list of older days: no actualsize, a video whose thumbnail is a
// picture of another name.
const char* const kUsersVideoXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<videoplayer width=\"500\" height=\"300\">\n"
    "  <video id=\"0\" src=\"a.flv\" img=\"poster.jpg\">\n    <desc><![CDATA[First]]></desc>\n  </video>\n"
    "  <video id=\"1\" src=\"b.flv\" img=\"b.flv.jpg\">\n    <desc><![CDATA[Second]]></desc>\n  </video>\n"
    "</videoplayer>\n";

// Makes a media file with ffmpeg from its generated sources.
bool MakeMedia(const fs::path& file, const QStringList& options) {
  fs::create_directories(file.parent_path());
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                     QStringLiteral("error"), QStringLiteral("-y")}
                                             + options + QStringList{QString::fromStdString(file.string())});
  return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A video of one colour as the movies play it (Sorenson H.263 in FLV).
bool MakeColourFlv(const fs::path& file, const QString& colour) {
  return MakeMedia(file, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("color=c=%1:size=320x240:rate=25:duration=6").arg(colour),
                          QStringLiteral("-c:v"), QStringLiteral("flv1"), QStringLiteral("-q:v"), QStringLiteral("2")});
}

}  // namespace

class TestProVideo : public ModuleWindowTest {
  Q_OBJECT

 public:
  TestProVideo() : ModuleWindowTest("zqprovideo", "videos") {}

 private:
  // Runs body on the video window opened by a click on the tool button; body
  // closes it as the user would. False when no window came.
  bool RunVideo(const std::function<void(TfrmProVideo&)>& body) {
    return RunModuleWindow<TfrmProVideo>([this] { w_->sbProVideo->click(); }, [&](TfrmProVideo& video) {
      // As exec() would: the preview plays only in a window on screen.
      video.show();
      if (!QTest::qWaitForWindowExposed(&video)) qWarning("the window did not show");
      body(video);
    });
  }

  static QStringList Rows(const TfrmProVideo& v) { return ListRows(v.listboxProVideo); }

  // The position the preview movie reports for the video it plays, once it
  // has played past `seconds`; -1 when it does not get there.
  static double WaitForPlaying(TSwfPlayer* player, double seconds) {
    const QString script = QStringLiteral(
        "(function(){var r=window.trelvoModuleReports||[];for(var i=r.length-1;i>=0;i--)"
        "if(r[i].event==='time'||r[i].event==='playing')return r[i].time;return -1;})()");
    double time = -1;
    const bool reached = QTest::qWaitFor(
        [&] {
          time = RunScript(player->page(), script, 5000).toDouble();
          return time > seconds;
        },
        kPlayerTimeout);
    if (!reached) {
      // What the page had: the movie's reports, the page and the player's state.
      const QString state = QStringLiteral(
          "(function(){var e=document.querySelector('ruffle-embed');"
          "return JSON.stringify(window.trelvoModuleReports)+' '+location.href+' '+"
          "(e?e.readyState+' '+JSON.stringify(e.metadata):'no player');})()");
      qWarning("the preview has not played: %s", qPrintable(RunScript(player->page(), state, 5000).toString()));
    }
    return reached ? time : -1;
  }

  QString ModuleFileList() const {
    QStringList names;
    for (const std::string& name : ModuleFiles()) names.append(QString::fromStdString(name));
    return names.join(u' ');
  }
  std::vector<std::string> ModuleFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Module())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    WriteText(Source() / "video.xml", kDefaultVideoXml);
    WriteText(Source() / "video.swf", "FWS video movie");
    // The preview plays the real preview movie through the real web player.
    for (const char* name : {"ruffle", "MiniPlayer.swf", "blank.swf"}) {
      QVERIFY2(fs::exists(fs::path(TRELVO_APP_DIR) / name), name);
      fs::create_directory_symlink(fs::path(TRELVO_APP_DIR) / name, folders_.appDir / name);
    }
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void commandsOpenTheWindow() {
    for (QObject* command : {static_cast<QObject*>(w_->sbProVideo), static_cast<QObject*>(w_->menuMain_Edit_ProVideo),
                             static_cast<QObject*>(w_->bbBuiltInVideoSetting)})
      QVERIFY(!w_->CommandsNotYetBuilt().contains(command));
    QVERIFY(w_->sbProVideo->isEnabled());
    QVERIFY(RunVideo([this](TfrmProVideo& v) {
      QCOMPARE(v.windowTitle(), QStringLiteral("Trelvo Video Player Setting"));
      QVERIFY(v.isModal());
      QCOMPARE(ReadText(Module() / "video.xml"), std::string(kDefaultVideoXml));
      QCOMPARE(v.lbMenuSelected->text(), QStringLiteral("[ Films ]"));
      QVERIFY(v.cbStretchVideo->isChecked());
      QCOMPARE(v.edWidth->text(), QStringLiteral("720"));
      // Nothing selected: the fields are off and the preview shows the empty movie.
      QVERIFY(!v.edDescription->isEnabled());
      QVERIFY(!v.bbCaptureThumb->isEnabled());
      QVERIFY(!v.bbDelete->isEnabled());
      QVERIFY(!v.edThumb->isEnabled());
      QCOMPARE(v.swfMiniPlayer->Movie(), v.BlankMovie());
      QCOMPARE(v.swfMiniPlayer->FlashVars(), QString());
      QCOMPARE(v.swfMiniPlayer->BGColor(), QStringLiteral("DDDDDD"));
      QCOMPARE(v.swfMiniPlayer->size(), QSize(342, 256));
      v.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "video.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<videoplayer width=\"720\" height=\"480\">\n"
                         "  <actualsize value=\"off\"/>\n</videoplayer>\n"));
    QCOMPARE(Link(ItemRef::MainItem(2)), std::string("external ") + kMovie);
  }

  // clip.flv, a red video, plays in the preview; "Set Thumbnail" writes
  // clip.flv.jpg next to it from the frame on show - red - and names it in
  // the record and in video.xml.
  void theThumbnailIsTheFrameOnShow() {
    QVERIFY(MakeColourFlv(Outside("clip.flv"), QStringLiteral("red")));
    FileDialogAnswer files(QString::fromStdString(Outside("clip.flv").string()));
    QVERIFY(RunVideo([&](TfrmProVideo& v) {
      v.bbAddVideo->click();
      QCOMPARE(files.asked.size(), 1);
      QCOMPARE(files.asked[0].objectName, QStringLiteral("odOpenImage"));
      QCOMPARE(files.asked[0].filters,
               (QStringList{QStringLiteral("Video Files (*.flv *.mp4 *.m4v *.mov *.webm *.mkv *.avi)"),
                            QStringLiteral("Video Files (*.flv)")}));
      QCOMPARE(Rows(v), QStringList{QStringLiteral("clip.flv")});
      QCOMPARE(v.listboxProVideo->currentRow(), 0);
      QCOMPARE(v.edDescription->text(), QStringLiteral("clip.flv"));
      QCOMPARE(v.edThumb->text(), QString());
      QVERIFY(v.bbCaptureThumb->isEnabled());
      // The preview plays the stored file, named by the module folder's full path.
      QCOMPARE(v.swfMiniPlayer->Movie(), v.MiniPlayerMovie());
      QCOMPARE(v.swfMiniPlayer->FlashVars().toStdString(), trelvo::MiniPlayerFlashVars(Module(), "clip.flv"));
      QCOMPARE(v.swfMiniPlayer->BGColor(), QStringLiteral("000000"));
      QVERIFY(WaitForPlaying(v.swfMiniPlayer, 0.5) > 0.5);

      v.bbCaptureThumb->click();
      QCOMPARE(v.edThumb->text(), QStringLiteral("clip.flv.jpg"));
      QVERIFY(!v.imgPreview->pixmap().isNull());
      const trelvo::Image thumb = trelvo::DecodeImageFile(Module() / "clip.flv.jpg");
      QCOMPARE(QSize(thumb.width, thumb.height), v.swfMiniPlayer->size());
      const std::uint8_t* centre = thumb.row(thumb.height / 2) + static_cast<size_t>(thumb.width / 2) * 4;
      QVERIFY2(centre[0] > 200 && centre[1] < 60 && centre[2] < 60,
               qPrintable(QStringLiteral("centre %1 %2 %3").arg(centre[0]).arg(centre[1]).arg(centre[2])));
      v.edDescription->setText(QStringLiteral("Harbour <at> dawn"));
      v.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "video.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<videoplayer width=\"720\" height=\"480\">\n"
                         "  <actualsize value=\"off\"/>\n\n"
                         "  <video id=\"0\" src=\"clip.flv\" img=\"clip.flv.jpg\">\n"
                         "    <desc><![CDATA[Harbour <at> dawn]]></desc>\n"
                         "  </video>\n"
                         "</videoplayer>\n"));
  }

  // "Set Thumbnail" for a video whose file is gone does nothing.
  void noThumbnailWithoutTheVideo() {
    WriteText(Module() / "video.xml", kUsersVideoXml);
    QVERIFY(RunVideo([this](TfrmProVideo& v) {
      QCOMPARE(v.edThumb->text(), QStringLiteral("poster.jpg"));
      v.bbCaptureThumb->click();
      QCOMPARE(v.edThumb->text(), QStringLiteral("poster.jpg"));
      QVERIFY(!fs::exists(Module() / "a.flv.jpg"));
      v.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "video.xml").find("src=\"a.flv\" img=\"poster.jpg\"") != std::string::npos);
  }

  // A list without actualsize: the box is checked, and the file gets
  // actualsize "off" before the videos; cleared, it is written "on".
  // Moves and deletes: a deleted video takes its file and src + ".jpg"
  // along, but not a thumbnail of another name.
  void stretchMovesAndDeletes() {
    WriteText(Module() / "video.xml", kUsersVideoXml);
    for (const char* name : {"a.flv", "b.flv", "b.flv.jpg", "a.flv.jpg", "poster.jpg"}) WriteText(Module() / name, name);
    QVERIFY(RunVideo([this](TfrmProVideo& v) {
      QVERIFY(v.cbStretchVideo->isChecked());
      QCOMPARE(Rows(v), (QStringList{QStringLiteral("a.flv"), QStringLiteral("b.flv")}));
      v.listboxProVideo->setCurrentRow(1);
      QCOMPARE(v.edDescription->text(), QStringLiteral("Second"));
      v.bbMoveUp->click();
      QCOMPARE(Rows(v), (QStringList{QStringLiteral("b.flv"), QStringLiteral("a.flv")}));
      QCOMPARE(v.listboxProVideo->currentRow(), 0);
      v.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "video.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<videoplayer width=\"500\" height=\"300\">\n"
                         "  <actualsize value=\"off\"/>\n\n"
                         "  <video id=\"0\" src=\"b.flv\" img=\"b.flv.jpg\">\n    <desc><![CDATA[Second]]></desc>\n  </video>\n\n"
                         "  <video id=\"1\" src=\"a.flv\" img=\"poster.jpg\">\n    <desc><![CDATA[First]]></desc>\n  </video>\n"
                         "</videoplayer>\n"));
    QVERIFY(RunVideo([this](TfrmProVideo& v) {
      QVERIFY(v.cbStretchVideo->isChecked());
      v.cbStretchVideo->click();
      v.listboxProVideo->setCurrentRow(1);
      v.bbDelete->click();
      QCOMPARE(Rows(v), QStringList{QStringLiteral("b.flv")});
      QCOMPARE(v.swfMiniPlayer->FlashVars().toStdString(), trelvo::MiniPlayerFlashVars(Module(), "b.flv"));
      QCOMPARE(v.listboxProVideo->currentRow(), 0);
      QCOMPARE(ModuleFileList(), QStringLiteral("b.flv b.flv.jpg poster.jpg video.xml"));
      v.bbDelete->click();
      QCOMPARE(ModuleFileList(), QStringLiteral("poster.jpg video.xml"));
      QCOMPARE(v.listboxProVideo->count(), 0);
      QVERIFY(!v.edDescription->isEnabled());
      QCOMPARE(v.swfMiniPlayer->Movie(), v.BlankMovie());
      QCOMPARE(v.swfMiniPlayer->FlashVars(), QString());
      v.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "video.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<videoplayer width=\"500\" height=\"300\">\n"
                         "  <actualsize value=\"on\"/>\n</videoplayer>\n"));
    QVERIFY(RunVideo([](TfrmProVideo& v) {
      QVERIFY(!v.cbStretchVideo->isChecked());
      v.bbApply->click();
    }));
  }

  // People's videos: an MP4 is converted into phone.flv; a broken file is
  // refused with a message and leaves nothing; a conversion cancelled from
  // its window leaves nothing either.
  void otherVideosAreConverted() {
    QVERIFY(MakeMedia(Outside("phone.mp4"),
                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=1280x720:rate=25:duration=2"), QStringLiteral("-c:v"),
                       QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}));
    WriteText(Outside("broken.mov"), std::string(5000, 'x'));
    FileDialogAnswer files(QString::fromStdString(Outside("phone.mp4").string()) + u'\n' +
                           QString::fromStdString(Outside("broken.mov").string()));
    QVERIFY(RunVideo([&](TfrmProVideo& v) {
      v.bbAddVideo->click();
      QCOMPARE(Rows(v), QStringList{QStringLiteral("phone.flv")});
      QCOMPARE(v.edDescription->text(), QStringLiteral("phone.flv"));
      QCOMPARE(ReadText(Module() / "phone.flv").substr(0, 3), std::string("FLV"));
      QCOMPARE(messages_->messages.size(), qsizetype(1));
      QCOMPARE(messages_->messages[0].type, MsgType::Error);
      QVERIFY2(messages_->messages[0].text.startsWith(
                   QStringLiteral("broken.mov cannot be added: it could not be converted into a file the site plays.")),
               qPrintable(messages_->messages[0].text));
      messages_->messages.clear();
      QCOMPARE(ModuleFileList(), QStringLiteral("phone.flv video.swf video.xml"));

      // The same video again, cancelled in its window: no row, no file, no
      // question (the name is taken, the answer No picks phone001.flv).
      files.answer = QString::fromStdString(Outside("phone.mp4").string());
      messages_->answer = MsgResult::No;
      bool shown = false;
      connect(&v, &TfrmProModule::MediaConversionStarted, &v, [&](TfrmMediaConvert* progress) {
        shown = progress->isVisible() && progress->isModal();
        progress->bbCancel->click();
      });
      v.bbAddVideo->click();
      QVERIFY(shown);
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("phone.flv already exist, overwrite the existing one?")});
      messages_->messages.clear();
      QCOMPARE(Rows(v), QStringList{QStringLiteral("phone.flv")});
      QCOMPARE(ModuleFileList(), QStringLiteral("phone.flv video.swf video.xml"));
      v.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "video.xml").find("src=\"phone.flv\" img=\"\"") != std::string::npos);
  }
};

TRELVO_APP_TEST_MAIN(TestProVideo)
#include "tst_provideo.moc"
