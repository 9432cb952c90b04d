// The music player's settings window on a site in the working folder, opened
// from the main window as the user opens it: the module folder with its
// data/ made once from the application's folder, songs imported, renamed,
// given composers, moved and deleted, the autoplay box, a list of an older
// player, and music.xml as the window leaves it.
#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QProcess>
#include <QtTest>

#include <pugixml.hpp>

#include "app/mainwindow/frmmain.h"
#include "app/modules/frmmediaconvert.h"
#include "app/modules/frmpromusic.h"
#include "core/document/project.h"

#include "support/module_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

constexpr const char* kMovie = "zqcontent/zqpromusic/music.swf";

// Main items Home, Album (an external item without a file), Songs (holds the
// music player) and Links; Home has the sub item News.
const std::string kSiteDocument = ModuleSiteDocument(
    {MenuItem("1", "content", "", "Home"), MenuItem("2", "external", "", "Album"),
     MenuItem("3", "external", "zqcontent/zqpromusic/music.swf", "Songs"),
     MenuItem("4", "link", "https://example.org/", "Links", "_blank")},
    {MenuItem("1", "external", "zqcontent/other.swf", "News", "", "1")});

const char* const kDefaultMusic =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<musicplayer>\n\t<autoplay value=\"no\"/>\n\t<album>\n\t</album>\n"
    "</musicplayer>\n";

// The user's own player: three songs with ids of an earlier order, and an
// autoplay value neither "yes" nor "no".
const char* const kUsersMusic =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<musicplayer width=\"400\" height=\"200\">\n"
    "\t<autoplay value=\"off\"/>\n"
    "\t<album>\n"
    "\t\t<song id=\"2\">\n"
    "\t\t\t<title><![CDATA[Morning]]></title>\n"
    "\t\t\t<src><![CDATA[a.mp3]]></src>\n"
    "\t\t\t<composer><![CDATA[Ann]]></composer>\n"
    "\t\t</song>\n"
    "\t\t<song id=\"0\">\n"
    "\t\t\t<title><![CDATA[Noon]]></title>\n"
    "\t\t\t<src><![CDATA[b.mp3]]></src>\n"
    "\t\t\t<composer><![CDATA[]]></composer>\n"
    "\t\t</song>\n"
    "\t\t<song id=\"1\">\n"
    "\t\t\t<title><![CDATA[Evening]]></title>\n"
    "\t\t\t<src><![CDATA[c.mp3]]></src>\n"
    "\t\t\t<composer><![CDATA[Cy]]></composer>\n"
    "\t\t</song>\n"
    "\t</album>\n"
    "</musicplayer>\n";

// The files of a folder, hidden ones too.
QStringList FilesIn(const fs::path& folder) {
  QStringList names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    names.append(QString::fromStdString(entry.path().filename().string()));
  names.sort();
  return names;
}

std::string Song(int id, const std::string& title, const std::string& src, const std::string& composer) {
  return "\t\t<song id=\"" + std::to_string(id) + "\">\n\t\t\t<title><![CDATA[" + title + "]]></title>\n" +
         "\t\t\t<src><![CDATA[" + src + "]]></src>\n\t\t\t<composer><![CDATA[" + composer + "]]></composer>\n" +
         "\t\t</song>\n";
}

}  // namespace

class TestProMusic : public ModuleWindowTest {
  Q_OBJECT

 public:
  TestProMusic() : ModuleWindowTest("zqpromusic", "songs") {}

 private:
  // Runs body on the music window opened by open, by default a click on the
  // tool button. False when no window came.
  bool RunMusic(const std::function<void()>& open, const std::function<void(TfrmProMusic&)>& body) {
    return RunModuleWindow<TfrmProMusic>(open, body);
  }
  bool RunMusic(const std::function<void(TfrmProMusic&)>& body) {
    return RunMusic([this] { w_->sbProMusic->click(); }, body);
  }

  static QStringList Rows(const TfrmProMusic& m) { return ListRows(m.listboxProMusic); }

  // The song fields as the user sees them: file name, song name, composer,
  // and whether they can be edited.
  static void CheckShown(const TfrmProMusic& m, const QString& file, const QString& title, const QString& composer) {
    QCOMPARE(m.lbFileNameDisplay->text(), file);
    QCOMPARE(m.edSongName->text(), title);
    QCOMPARE(m.edSongComposer->text(), composer);
    const bool shown = !file.isEmpty() || !title.isEmpty();
    QCOMPARE(m.edSongName->isEnabled(), shown);
    QCOMPARE(m.edSongComposer->isEnabled(), shown);
    QCOMPARE(m.bbDeleteMusic->isEnabled(), shown);
  }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    WriteText(Source() / "music.xml", kDefaultMusic);
    WriteText(Source() / "music.swf", "FWS music movie");
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void commandsOpenTheWindow() {
    for (QObject* command : {static_cast<QObject*>(w_->sbProMusic), static_cast<QObject*>(w_->menuMain_Edit_ProMusic),
                             static_cast<QObject*>(w_->bbBuiltInMusicSetting)})
      QVERIFY(!w_->CommandsNotYetBuilt().contains(command));
    QVERIFY(w_->sbProMusic->isEnabled());
    QVERIFY(w_->menuMain_Edit_ProMusic->isEnabled());
    QVERIFY(RunMusic([](TfrmProMusic& m) {
      QCOMPARE(m.windowTitle(), QStringLiteral("Trelvo Music Player Setting"));
      QVERIFY(m.isModal());
      m.bbApply->click();
    }));
    QVERIFY(RunMusic([this] { w_->menuMain_Edit_ProMusic->trigger(); }, [](TfrmProMusic& m) { m.bbApply->click(); }));
    SelectItem("Songs");
    QVERIFY(w_->rbImageFlashBuiltInMusic->isChecked());
    QVERIFY(w_->bbBuiltInMusicSetting->isEnabled());
    QVERIFY(!w_->bbBuiltInGallerySetting->isEnabled());
    QVERIFY(RunMusic([this] { w_->bbBuiltInMusicSetting->click(); }, [](TfrmProMusic& m) { m.bbApply->click(); }));
  }

  // The first choice of the music player makes the module folder and its
  // data/ through the window, which finds the chosen item holding the
  // player; the later holder in tree order loses it on close.
  void choosingTheMusicPlayerForAnItemOpensTheWindowOnce() {
    SelectItem("Album");
    QVERIFY(!fs::exists(Module()));
    QVERIFY(RunMusic([this] { w_->rbImageFlashBuiltInMusic->click(); }, [this](TfrmProMusic& m) {
      QCOMPARE(ReadText(Module() / "music.xml"), std::string(kDefaultMusic));
      QCOMPARE(ReadText(Module() / "music.swf"), std::string("FWS music movie"));
      QVERIFY(fs::is_directory(Module() / "data"));
      QCOMPARE(m.lbMenuSelected->text(), QStringLiteral("[ Album ]"));
      QCOMPARE(m.edWidth->text(), QStringLiteral("720"));
      QCOMPARE(m.edHeight->text(), QStringLiteral("480"));
      QCOMPARE(m.lbTemplateSizeWH->text(), QStringLiteral("( 900 x 600 )"));
      QCOMPARE(m.listboxProMusic->count(), 0);
      QVERIFY(!m.cbAutoPlay->isChecked());
      CheckShown(m, QString(), QString(), QString());
      QVERIFY(!m.bbMoveUp->isEnabled());
      QVERIFY(!m.bbMoveDown->isEnabled());
      m.bbApply->click();
    }));
    QCOMPARE(Link(ItemRef::MainItem(2)), std::string("external ") + kMovie);
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("empty "));
    QCOMPARE(ReadText(Module() / "music.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<musicplayer width=\"720\" height=\"480\">\n"
                         "\t<autoplay value=\"no\"/>\n\t<album>\n\t</album>\n</musicplayer>\n"));
    QVERIFY(w_->rbImageFlashBuiltInMusic->isChecked());
    QVERIFY(w_->bbBuiltInMusicSetting->isEnabled());
    QVERIFY(w_->Project->Modified);
  }

  // Adding intro.mp3 three times, answering No to both questions: data/
  // holds intro.mp3, intro001.mp3 and intro002.mp3, each a song named after
  // its file with no composer; the last one is selected and shown.
  void addingSongsStoresThemInData() {
    WriteText(Outside("intro.mp3"), "ID3 intro");
    const QString file = QString::fromStdString(Outside("intro.mp3").string());
    FileDialogAnswer files(file + u'\n' + file + u'\n' + file);
    messages_->answer = MsgResult::No;
    QVERIFY(RunMusic([&](TfrmProMusic& m) {
      m.bbAddMultipleMusic->click();
      QCOMPARE(files.asked.size(), 1);
      QCOMPARE(files.asked[0].objectName, QStringLiteral("odOpenSongMultiple"));
      QCOMPARE(files.asked[0].filters,
               (QStringList{QStringLiteral("Sound Files (*.mp3 *.wav *.flac *.ogg *.oga *.opus *.m4a)"),
                            QStringLiteral("MP3 Files (*.mp3)")}));
      QCOMPARE(Rows(m), (QStringList{QStringLiteral("intro.mp3"), QStringLiteral("intro001.mp3"),
                                     QStringLiteral("intro002.mp3")}));
      QCOMPARE(m.listboxProMusic->currentRow(), 2);
      CheckShown(m, QStringLiteral("intro002.mp3"), QStringLiteral("intro002.mp3"), QString());
      QVERIFY(m.bbMoveUp->isEnabled());
      m.listboxProMusic->setCurrentRow(0);
      CheckShown(m, QStringLiteral("intro.mp3"), QStringLiteral("intro.mp3"), QString());
      QTest::keyClicks(m.edSongComposer, QStringLiteral("Bo"));
      m.bbApply->click();
    }));
    QCOMPARE(messages_->Texts(), QStringList(2, QStringLiteral("intro.mp3 already exist, overwrite the existing one?")));
    messages_->messages.clear();
    for (const char* name : {"intro.mp3", "intro001.mp3", "intro002.mp3"})
      QCOMPARE(ReadText(Module() / "data" / name), std::string("ID3 intro"));
    QVERIFY(!fs::exists(Module() / "intro.mp3"));
    QCOMPARE(ReadText(Module() / "music.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<musicplayer width=\"720\" height=\"480\">\n"
             "\t<autoplay value=\"no\"/>\n\t<album>\n" +
                 Song(0, "intro.mp3", "intro.mp3", "Bo") + Song(1, "intro001.mp3", "intro001.mp3", "") +
                 Song(2, "intro002.mp3", "intro002.mp3", "") + "\t</album>\n</musicplayer>\n");
  }

  // The user's player: rows show the titles, edits go into the songs, moves
  // and deletes change the order; the file lists the songs in row order with
  // ids 0, 1, and the autoplay value "off" is written back as "yes".
  void editingMovingAndDeletingReachTheFile() {
    WriteText(Module() / "music.xml", kUsersMusic);
    WriteText(Module() / "music.swf", "the project's own movie");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) WriteText(Module() / "data" / name, name);
    QVERIFY(RunMusic([this](TfrmProMusic& m) {
      // Never refreshed from the application's folder, and not an older list.
      QCOMPARE(ReadText(Module() / "music.swf"), std::string("the project's own movie"));
      QCOMPARE(Rows(m), (QStringList{QStringLiteral("Morning"), QStringLiteral("Noon"), QStringLiteral("Evening")}));
      QVERIFY(m.cbAutoPlay->isChecked());
      QCOMPARE(m.edWidth->text(), QStringLiteral("400"));
      QCOMPARE(m.edHeight->text(), QStringLiteral("200"));
      QCOMPARE(m.lbMenuSelected->text(), QStringLiteral("[ Songs ]"));
      // The first song is shown.
      QCOMPARE(m.listboxProMusic->currentRow(), 0);
      CheckShown(m, QStringLiteral("a.mp3"), QStringLiteral("Morning"), QStringLiteral("Ann"));

      // The third song to the top, renamed: the row follows the name.
      m.listboxProMusic->setCurrentRow(2);
      CheckShown(m, QStringLiteral("c.mp3"), QStringLiteral("Evening"), QStringLiteral("Cy"));
      QVERIFY(!m.bbMoveDown->isEnabled());
      m.bbMoveUp->click();
      m.bbMoveUp->click();
      QCOMPARE(m.listboxProMusic->currentRow(), 0);
      m.edSongName->clear();
      QTest::keyClicks(m.edSongName, QStringLiteral("Night & <Day>"));
      QCOMPARE(Rows(m), (QStringList{QStringLiteral("Night & <Day>"), QStringLiteral("Morning"), QStringLiteral("Noon")}));
      // Noon gets a composer.
      m.listboxProMusic->setCurrentRow(2);
      QTest::keyClicks(m.edSongComposer, QStringLiteral("Dee"));

      // Deleting the middle song removes its file and shows the song now there.
      m.listboxProMusic->setCurrentRow(1);
      m.bbDeleteMusic->click();
      QVERIFY(!fs::exists(Module() / "data" / "a.mp3"));
      QVERIFY(fs::exists(Module() / "data" / "b.mp3"));
      QCOMPARE(Rows(m), (QStringList{QStringLiteral("Night & <Day>"), QStringLiteral("Noon")}));
      QCOMPARE(m.listboxProMusic->currentRow(), 1);
      CheckShown(m, QStringLiteral("b.mp3"), QStringLiteral("Noon"), QStringLiteral("Dee"));
      // The records stay in the array; the rows name them.
      QCOMPARE(m.Songs().size(), size_t(3));
      QCOMPARE(m.Rows().Records(), (std::vector<int>{2, 1}));
      m.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "music.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<musicplayer width=\"400\" height=\"200\">\n"
             "\t<autoplay value=\"yes\"/>\n\t<album>\n" +
                 Song(0, "Night & <Day>", "c.mp3", "Cy") + Song(1, "Noon", "b.mp3", "Dee") +
                 "\t</album>\n</musicplayer>\n");
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("external ") + kMovie);

    // Opened again: as the window left it; the box cleared is written "no".
    QVERIFY(RunMusic([](TfrmProMusic& m) {
      QCOMPARE(Rows(m), (QStringList{QStringLiteral("Night & <Day>"), QStringLiteral("Noon")}));
      QVERIFY(m.cbAutoPlay->isChecked());
      m.cbAutoPlay->click();
      m.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "music.xml").find("\t<autoplay value=\"no\"/>\n") != std::string::npos);
    QVERIFY(RunMusic([](TfrmProMusic& m) {
      QVERIFY(!m.cbAutoPlay->isChecked());
      m.bbApply->click();
    }));
  }

  void deletingTheLastSongsSelectsTheNewLastAndThenNothing() {
    WriteText(Module() / "music.xml", kUsersMusic);
    QVERIFY(RunMusic([](TfrmProMusic& m) {
      m.listboxProMusic->setCurrentRow(2);
      m.bbDeleteMusic->click();
      QCOMPARE(m.listboxProMusic->currentRow(), 1);
      CheckShown(m, QStringLiteral("b.mp3"), QStringLiteral("Noon"), QString());
      m.bbDeleteMusic->click();
      m.bbDeleteMusic->click();
      QCOMPARE(m.listboxProMusic->count(), 0);
      CheckShown(m, QString(), QString(), QString());
      m.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "music.xml").find("\t<album>\n\t</album>\n") != std::string::npos);
  }

  // A list whose songs lack their names and composers was written by an
  // older player: the project gets the application's movie and the user is
  // told to look the songs over; a list without songs is left alone.
  void anOlderListGetsTheNewMovie_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<bool>("older");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("songs without names") << QStringLiteral("<album><song id=\"0\"><src>a.mp3</src></song>"
                                                          "<song id=\"1\"><src>b.mp3</src></song></album>")
                                         << true << QStringList{QString(), QString()};
    QTest::newRow("no songs") << QStringLiteral("<album/>") << false << QStringList{};
    QTest::newRow("today's list") << QStringLiteral("<album><song id=\"0\"><title>A</title><src>a.mp3</src>"
                                                    "<composer/></song></album>")
                                  << false << QStringList{QStringLiteral("A")};
  }
  void anOlderListGetsTheNewMovie() {
    QFETCH(QString, album);
    QFETCH(bool, older);
    QFETCH(QStringList, rows);
    WriteText(Module() / "music.xml", "<musicplayer>" + album.toStdString() + "</musicplayer>");
    WriteText(Module() / "music.swf", "FWS old movie");
    QVERIFY(RunMusic([&](TfrmProMusic& m) {
      QCOMPARE(Rows(m), rows);
      if (older) {
        QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Your music player is in old version! \n Please adjust "
                                                                "the song name and composer of each item record "
                                                                "accordingly!")});
        QCOMPARE(messages_->messages[0].type, MsgType::Information);
        messages_->messages.clear();
        CheckShown(m, QStringLiteral("a.mp3"), QString(), QString());
        QVERIFY(m.edSongName->isEnabled());
      }
      m.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "music.swf"), std::string(older ? "FWS music movie" : "FWS old movie"));
    // Written by today's window, the list is not older any more.
    QVERIFY(RunMusic([](TfrmProMusic& m) { m.bbApply->click(); }));
  }

  // Sound people hold is converted to MP3 on import, in a window with
  // Cancel; a file that cannot be converted is refused with a message. Only
  // a converted file adds a song, and nothing else is left in data/.
  void soundIsConvertedOnImport_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");  // the start of the message, empty for none
    QTest::newRow("flac") << QStringLiteral("take.flac") << false << QStringList{QStringLiteral("take.mp3")} << QString();
    QTest::newRow("cancelled") << QStringLiteral("take.flac") << true << QStringList{} << QString();
    QTest::newRow("broken") << QStringLiteral("broken.wav") << false << QStringList{}
                            << QStringLiteral("broken.wav cannot be added: it could not be converted");
  }
  void soundIsConvertedOnImport() {
    QFETCH(QString, file);
    QFETCH(bool, cancel);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    fs::create_directories(Outside(""));
    const QString source = QString::fromStdString(Outside(file.toStdString()).string());
    if (file.endsWith(QStringLiteral(".flac"))) {
      QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
                                  QStringLiteral("flac"), source}),
               0);
    } else {
      WriteText(Outside(file.toStdString()), "RIFF....WAVEfmt this is no sound");
    }
    FileDialogAnswer files(source);
    bool converting = false;
    QVERIFY(RunMusic([&](TfrmProMusic& m) {
      connect(&m, &TfrmProModule::MediaConversionStarted, &m, [&](TfrmMediaConvert* window) {
        converting = true;
        QVERIFY(window->isVisible());
        if (cancel) window->bbCancel->click();
      });
      m.bbAddMultipleMusic->click();
      QVERIFY(converting);
      QCOMPARE(Rows(m), rows);
      if (!rows.isEmpty()) CheckShown(m, rows[0], rows[0], QString());
      else CheckShown(m, QString(), QString(), QString());
      m.bbApply->click();
    }));
    if (message.isEmpty()) {
      QCOMPARE(messages_->messages.size(), 0);
    } else {
      QCOMPARE(messages_->messages.size(), 1);
      QVERIFY2(messages_->messages[0].text.startsWith(message), qPrintable(messages_->messages[0].text));
      QCOMPARE(messages_->messages[0].type, MsgType::Error);
      messages_->messages.clear();
    }
    QCOMPARE(FilesIn(Module() / "data"), rows);
    if (!rows.isEmpty()) {
      // An MP3 file (the converter writes an ID3 tag first), listed in music.xml.
      QCOMPARE(ReadText(Module() / "data" / "take.mp3").substr(0, 3), std::string("ID3"));
      QVERIFY(ReadText(Module() / "music.xml").find(Song(0, "take.mp3", "take.mp3", "")) != std::string::npos);
    } else {
      QVERIFY(ReadText(Module() / "music.xml").find("<song") == std::string::npos);
    }
  }

  // The damaged file is kept beside a new one, which the window writes.
  void anUnreadableFileIsKeptAndTheWindowWritesANewOne() {
    WriteText(Module() / "music.xml", "<musicplayer><album></musicplayer>");
    QVERIFY(RunMusic([this](TfrmProMusic& m) {
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Error in opening XML file")});
      messages_->messages.clear();
      QCOMPARE(m.listboxProMusic->count(), 0);
      CheckShown(m, QString(), QString(), QString());
      m.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "music.xml.damaged"), std::string("<musicplayer><album></musicplayer>"));
    pugi::xml_document written;
    QVERIFY(written.load_file((Module() / "music.xml").c_str()));
    QVERIFY(written.child("musicplayer").child("album"));
  }

  // A song named outside data/ is not deleted with its row.
  void namesLeadingOutOfTheFolderTouchNothingOutside() {
    WriteText(Module() / "music.swf", "FWS music movie");
    WriteText(Module() / "music.xml", "<musicplayer><album><song id=\"0\"><title>X</title><src>../music.swf</src>"
                                      "<composer/></song></album></musicplayer>");
    QVERIFY(RunMusic([](TfrmProMusic& m) {
      m.bbDeleteMusic->click();
      m.bbApply->click();
    }));
    QVERIFY(fs::exists(Module() / "music.swf"));
  }
};

TRELVO_APP_TEST_MAIN(TestProMusic)
#include "tst_promusic.moc"
