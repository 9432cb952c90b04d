// The photo album's settings window on a site in the working folder, opened
// from the main window as the user opens it (the radio button on the
// "Image/Flash" page, the tool button, the Edit menu): the module folder made
// once from the application's folder, the photos imported, edited, moved and
// deleted, the size fields, the item that holds the album and gallery.xml as
// the window leaves it.
#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/modules/frmprogallery.h"
#include "core/document/project.h"
#include "core/images/codecs.h"

#include "support/module_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

constexpr const char* kMovie = "zqcontent/zqprogallery/gallery.swf";

// Main items Home, Album (an external item without a file), Photos (holds
// the album) and Links; Home has the sub item News.
const std::string kSiteDocument = ModuleSiteDocument(
    {MenuItem("1", "content", "", "Home"), MenuItem("2", "external", "", "Album"),
     MenuItem("3", "external", "zqcontent/zqprogallery/gallery.swf", "Photos"),
     MenuItem("4", "link", "https://example.org/", "Links", "_blank")},
    {MenuItem("1", "external", "zqcontent/other.swf", "News", "", "1")});

const char* const kDefaultGallery = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gallery>\n</gallery>\n";

// The user's own album: three photos, the last with a target of its own.
const char* const kUsersGallery =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<gallery width=\"500\" height=\"300\">\n"
    "  <img id=\"0\" src=\"a.jpg\" link=\"\" target=\"_blank\">\n"
    "    <desc><![CDATA[First]]></desc>\n"
    "  </img>\n"
    "  <img id=\"1\" src=\"b.jpg\" link=\"https://example.org/b\" target=\"_self\">\n"
    "    <desc><![CDATA[Second]]></desc>\n"
    "  </img>\n"
    "  <img id=\"2\" src=\"c.jpg\" link=\"https://example.org/c\" target=\"_top\">\n"
    "    <desc><![CDATA[Third]]></desc>\n"
    "  </img>\n"
    "</gallery>\n";

}  // namespace

class TestProGallery : public ModuleWindowTest {
  Q_OBJECT

 public:
  TestProGallery() : ModuleWindowTest("zqprogallery", "pictures") {}

 private:
  // Runs body on the album window opened by open, by default a click on the
  // tool button. False when no window came.
  bool RunGallery(const std::function<void()>& open, const std::function<void(TfrmProGallery&)>& body) {
    return RunModuleWindow<TfrmProGallery>(open, body);
  }
  bool RunGallery(const std::function<void(TfrmProGallery&)>& body) {
    return RunGallery([this] { w_->sbProGallery->click(); }, body);
  }

  static QStringList Rows(const TfrmProGallery& g) { return ListRows(g.listboxProGallery); }

 private slots:
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    WriteText(Source() / "gallery.xml", kDefaultGallery);
    WriteText(Source() / "gallery.swf", "FWS album movie");
    WriteText(Source() / "skin" / "frame.png", "frame");
    QVERIFY(OpenWindow());
  }

  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void commandsOpenTheWindow() {
    QVERIFY(w_->sbProGallery->isEnabled());
    QVERIFY(w_->menuMain_Edit_ProGallery->isEnabled());
    for (QObject* command : {static_cast<QObject*>(w_->sbProGallery), static_cast<QObject*>(w_->menuMain_Edit_ProGallery),
                             static_cast<QObject*>(w_->bbBuiltInGallerySetting)})
      QVERIFY(!w_->CommandsNotYetBuilt().contains(command));
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      QCOMPARE(g.windowTitle(), QStringLiteral("Trelvo Photo Album Setting"));
      QVERIFY(g.isModal());
      g.bbApply->click();
    }));
    QVERIFY(RunGallery([this] { w_->menuMain_Edit_ProGallery->trigger(); }, [](TfrmProGallery& g) { g.bbApply->click(); }));
    SelectItem("Photos");
    QVERIFY(w_->rbImageFlashBuiltInGallery->isChecked());
    QVERIFY(w_->bbBuiltInGallerySetting->isEnabled());
    QVERIFY(!w_->bbBuiltInVideoSetting->isEnabled());
    QVERIFY(RunGallery([this] { w_->bbBuiltInGallerySetting->click(); }, [](TfrmProGallery& g) { g.bbApply->click(); }));
  }

  // The first choice of the album makes the module folder through the
  // window, which finds the chosen item holding the album; the later holder
  // in tree order loses it on close.
  void choosingTheAlbumForAnItemOpensTheWindowOnce() {
    SelectItem("Album");
    QVERIFY(w_->rbImageFlashExternal->isChecked());
    QVERIFY(!fs::exists(Module()));
    w_->Project->ClearModified();
    QVERIFY(RunGallery([this] { w_->rbImageFlashBuiltInGallery->click(); }, [this](TfrmProGallery& g) {
      QCOMPARE(ReadText(Module() / "gallery.xml"), std::string(kDefaultGallery));
      QCOMPARE(ReadText(Module() / "gallery.swf"), std::string("FWS album movie"));
      QCOMPARE(ReadText(Module() / "skin" / "frame.png"), std::string("frame"));
      QVERIFY(g.TreeMenuProGallery->currentItem());
      QCOMPARE(g.TreeMenuProGallery->currentItem()->text(0), QStringLiteral("Album"));
      QCOMPARE(g.lbMenuSelected->text(), QStringLiteral("[ Album ]"));
      // No "Main Info" in the window's tree.
      QCOMPARE(g.TreeMenuProGallery->topLevelItemCount(), 4);
      QCOMPARE(g.edWidth->text(), QStringLiteral("720"));
      QCOMPARE(g.edHeight->text(), QStringLiteral("480"));
      QCOMPARE(g.lbTemplateSizeWH->text(), QStringLiteral("( 900 x 600 )"));
      QCOMPARE(g.listboxProGallery->count(), 0);
      QVERIFY(!g.gbPhotoSetting->isEnabled());
      QVERIFY(!g.bbDelete->isEnabled());
      QVERIFY(!g.bbMoveUp->isEnabled());
      QVERIFY(!g.bbMoveDown->isEnabled());
      g.bbApply->click();
    }));
    QCOMPARE(Link(ItemRef::MainItem(2)), std::string("external ") + kMovie);
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("empty "));
    QVERIFY(w_->Project->Modified);
    QCOMPARE(ReadText(Module() / "gallery.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gallery width=\"720\" height=\"480\"/>\n"));
    // The saved document has it too, and the editor shows the album.
    trelvo::TProject saved;
    saved.DocPath = folders_.workDir / "index.xml";
    QVERIFY(saved.Load());
    QCOMPARE(saved.GetAttribute(trelvo::TProject::MenuItemPath(ItemRef::MainItem(2)), "src"), std::string(kMovie));
    QVERIFY(w_->rbImageFlashBuiltInGallery->isChecked());
    QVERIFY(!w_->editFileSrc->isEnabled());
    QVERIFY(!w_->butFileBrowse->isEnabled());
    QVERIFY(w_->bbBuiltInGallerySetting->isEnabled());

    // With the folder in place a choice only writes the item's src.
    SelectItem("News");
    QVERIFY(!RunGallery([this] { w_->rbImageFlashBuiltInGallery->click(); }, [](TfrmProGallery& g) { g.bbApply->click(); }));
    QCOMPARE(Link(ItemRef::SubItem(1, 1)), std::string("external ") + kMovie);
    QCOMPARE(Link(ItemRef::MainItem(2)), std::string("external ") + kMovie);
    // "External Image/Flash" gives the item its own file again.
    w_->rbImageFlashExternal->click();
    QCOMPARE(Link(ItemRef::SubItem(1, 1)), std::string("external zqcontent/other.swf"));
    QVERIFY(w_->editFileSrc->isEnabled());
    QVERIFY(!w_->bbBuiltInGallerySetting->isEnabled());
  }

  void importingAFileTwiceAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("no") << false
                        << QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo001.jpg"),
                                       QStringLiteral("photo002.jpg")};
    QTest::newRow("yes") << true
                         << QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg"),
                                        QStringLiteral("photo.jpg")};
  }
  void importingAFileTwiceAsksBeforeReplacing() {
    QFETCH(bool, overwrite);
    QFETCH(QStringList, rows);
    WritePicture(Outside("photo.jpg"), Qt::red);
    const QString file = QString::fromStdString(Outside("photo.jpg").string());
    FileDialogAnswer files(file + u'\n' + file + u'\n' + file);
    messages_->answer = overwrite ? MsgResult::Yes : MsgResult::No;
    QVERIFY(RunGallery([&](TfrmProGallery& g) {
      g.bbAddImage->click();
      QCOMPARE(files.asked.size(), 1);
      QCOMPARE(files.asked[0].objectName, QStringLiteral("odOpenImage"));
      QCOMPARE(files.asked[0].filters, QStringList{QStringLiteral("Image Files (*.jpg *.gif *.png)")});
      QCOMPARE(Rows(g), rows);
      // The last one added is selected and shown.
      QCOMPARE(g.listboxProGallery->currentRow(), 2);
      QCOMPARE(g.edDescription->text(), rows[2]);
      QVERIFY(g.rbPopupWindow->isChecked());
      QVERIFY(g.gbPhotoSetting->isEnabled());
      QVERIFY(!g.imgPreview->pixmap().isNull());
      g.bbApply->click();
    }));
    QCOMPARE(messages_->Texts(), QStringList(2, QStringLiteral("photo.jpg already exist, overwrite the existing one?")));
    for (const MessageRecorder::Message& message : messages_->messages) QCOMPARE(message.buttons, MsgButtons::YesNo);
    messages_->messages.clear();
    for (const QString& name : rows) QVERIFY(fs::is_regular_file(Module() / name.toStdString()));
    const std::string xml = ReadText(Module() / "gallery.xml");
    QVERIFY(xml.find("<img id=\"2\" src=\"" + rows[2].toStdString() + "\" link=\"\" target=\"_blank\">\n    <desc><![CDATA[" +
                     rows[2].toStdString() + "]]></desc>\n  </img>\n</gallery>") != std::string::npos);
  }

  // Rows that share a file (the user let imports replace it) keep it until
  // the last of them is deleted; a photo of its own goes with its row.
  void aSharedFileGoesWithItsLastRow() {
    WritePicture(Outside("photo.jpg"), Qt::red);
    WritePicture(Outside("other.jpg"), Qt::blue);
    const QString photo = QString::fromStdString(Outside("photo.jpg").string());
    const QString other = QString::fromStdString(Outside("other.jpg").string());
    FileDialogAnswer files(photo + u'\n' + photo + u'\n' + other);
    messages_->answer = MsgResult::Yes;
    QVERIFY(RunGallery([&](TfrmProGallery& g) {
      g.bbAddImage->click();
      QCOMPARE(Rows(g), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo.jpg"), QStringLiteral("other.jpg")}));
      g.listboxProGallery->setCurrentRow(0);
      g.bbDelete->click();
      QVERIFY(fs::is_regular_file(Module() / "photo.jpg"));
      g.listboxProGallery->setCurrentRow(1);
      g.bbDelete->click();
      QVERIFY(!fs::exists(Module() / "other.jpg"));
      QVERIFY(fs::is_regular_file(Module() / "photo.jpg"));
      g.listboxProGallery->setCurrentRow(0);
      g.bbDelete->click();
      QVERIFY(!fs::exists(Module() / "photo.jpg"));
      g.bbApply->click();
    }));
    messages_->messages.clear();
  }

  // The user's album: each row shows its photo, edits go into the photo,
  // moves and deletes change the order, and the file lists the photos in
  // row order with ids 0, 1, 2.
  void editingMovingAndDeletingReachTheFile() {
    WriteText(Module() / "gallery.xml", kUsersGallery);
    WriteText(Module() / "gallery.swf", "the project's own movie");
    WritePicture(Module() / "a.jpg", Qt::red);
    WritePicture(Module() / "b.jpg", Qt::green);
    WritePicture(Module() / "c.jpg", Qt::blue);
    QVERIFY(RunGallery([this](TfrmProGallery& g) {
      // Never refreshed from the application's folder.
      QCOMPARE(ReadText(Module() / "gallery.swf"), std::string("the project's own movie"));
      QVERIFY(!fs::exists(Module() / "skin"));
      QCOMPARE(Rows(g), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
      QCOMPARE(g.edWidth->text(), QStringLiteral("500"));
      QCOMPARE(g.edHeight->text(), QStringLiteral("300"));
      // The first row is shown.
      QCOMPARE(g.listboxProGallery->currentRow(), 0);
      QCOMPARE(g.edDescription->text(), QStringLiteral("First"));
      QVERIFY(g.rbPopupWindow->isChecked());
      QVERIFY(!g.bbMoveUp->isEnabled());
      QVERIFY(g.bbMoveDown->isEnabled());
      QCOMPARE(g.imgPreview->pixmap().size(), QSize(40, 30));
      // Photos is the holder.
      QCOMPARE(g.lbMenuSelected->text(), QStringLiteral("[ Photos ]"));

      g.listboxProGallery->setCurrentRow(1);
      QVERIFY(g.rbSameWindow->isChecked());
      QCOMPARE(g.edLink->text(), QStringLiteral("https://example.org/b"));
      g.listboxProGallery->setCurrentRow(2);
      QVERIFY(g.rbOther->isChecked());
      QCOMPARE(g.edOther->text(), QStringLiteral("_top"));
      QVERIFY(!g.bbMoveDown->isEnabled());

      // The third photo to the top, with a new description.
      g.bbMoveUp->click();
      g.bbMoveUp->click();
      QCOMPARE(g.listboxProGallery->currentRow(), 0);
      QCOMPARE(Rows(g), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
      QVERIFY(!g.bbMoveUp->isEnabled());
      g.edDescription->clear();
      QTest::keyClicks(g.edDescription, QStringLiteral("Harbour at night"));

      // The first photo ("a.jpg", now the second row) opens in the same window.
      g.listboxProGallery->setCurrentRow(1);
      g.rbSameWindow->click();
      g.edLink->setText(QStringLiteral("https://example.org/a"));
      // Entering "Others" chooses it; its text is the target.
      g.listboxProGallery->setCurrentRow(2);
      QFocusEvent enter(QEvent::FocusIn, Qt::MouseFocusReason);
      QApplication::sendEvent(g.edOther, &enter);
      QVERIFY(g.rbOther->isChecked());
      QTest::keyClicks(g.edOther, QStringLiteral("viewer"));

      // Deleting the middle row removes its file and selects the row now there.
      g.listboxProGallery->setCurrentRow(1);
      g.bbDelete->click();
      QVERIFY(!fs::exists(Module() / "a.jpg"));
      QCOMPARE(Rows(g), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}));
      QCOMPARE(g.listboxProGallery->currentRow(), 1);
      QCOMPARE(g.edOther->text(), QStringLiteral("viewer"));
      // The records stay in the array; the rows name them.
      QCOMPARE(g.Photos().size(), size_t(3));
      QCOMPARE(g.Rows().Records(), (std::vector<int>{2, 1}));
      g.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "gallery.xml"),
             std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<gallery width=\"500\" height=\"300\">\n"
                         "  <img id=\"0\" src=\"c.jpg\" link=\"https://example.org/c\" target=\"_top\">\n"
                         "    <desc><![CDATA[Harbour at night]]></desc>\n"
                         "  </img>\n"
                         "\n"
                         "  <img id=\"1\" src=\"b.jpg\" link=\"https://example.org/b\" target=\"viewer\">\n"
                         "    <desc><![CDATA[Second]]></desc>\n"
                         "  </img>\n"
                         "</gallery>\n"));
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("external ") + kMovie);

    // Opened again, the album is as the window left it.
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      QCOMPARE(Rows(g), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}));
      QCOMPARE(g.edOther->text(), QStringLiteral("_top"));
      g.listboxProGallery->setCurrentRow(1);
      QCOMPARE(g.edOther->text(), QStringLiteral("viewer"));
      g.bbApply->click();
    }));
  }

  void deletingTheLastRowsSelectsTheNewLastAndThenNothing() {
    WriteText(Module() / "gallery.xml", kUsersGallery);
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      g.listboxProGallery->setCurrentRow(2);
      g.bbDelete->click();
      QCOMPARE(g.listboxProGallery->currentRow(), 1);
      QCOMPARE(g.edDescription->text(), QStringLiteral("Second"));
      g.bbDelete->click();
      g.bbDelete->click();
      QCOMPARE(g.listboxProGallery->count(), 0);
      QVERIFY(!g.gbPhotoSetting->isEnabled());
      QCOMPARE(g.edDescription->text(), QString());
      QCOMPARE(g.edLink->text(), QString());
      QVERIFY(!g.bbDelete->isEnabled());
      g.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "gallery.xml").find("<img") == std::string::npos);
  }

  // The size fields take digits only; a size beyond the template's movie
  // area is put back to 80 % of it, an empty field keeps the window open.
  void sizeFields() {
    QVERIFY(RunGallery([this](TfrmProGallery& g) {
      g.edWidth->clear();
      QTest::keyClicks(g.edWidth, QStringLiteral("1x2 0-0"));
      QCOMPARE(g.edWidth->text(), QStringLiteral("1200"));
      g.edHeight->clear();
      g.bbApply->click();
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("'' is not a valid integer value")});
      QCOMPARE(messages_->messages[0].type, MsgType::Error);
      messages_->messages.clear();
      QVERIFY(!fs::exists(Module() / "gallery.xml") || ReadText(Module() / "gallery.xml") == kDefaultGallery);
      QTest::keyClicks(g.edHeight, QStringLiteral("100"));
      g.bbApply->click();
      QCOMPARE(g.edWidth->text(), QStringLiteral("720"));
      QCOMPARE(g.edHeight->text(), QStringLiteral("480"));
    }));
    QVERIFY(ReadText(Module() / "gallery.xml").find("<gallery width=\"720\" height=\"480\"") != std::string::npos);
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      g.edWidth->setText(QStringLiteral("900"));
      g.edHeight->setText(QStringLiteral("600"));
      g.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "gallery.xml").find("<gallery width=\"900\" height=\"600\"") != std::string::npos);
    // A size pasted past the key filter that would hide the album.
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      g.edWidth->setText(QStringLiteral("-5"));
      g.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "gallery.xml").find("<gallery width=\"720\" height=\"480\"") != std::string::npos);
  }

  void theChosenNodeHoldsTheAlbum_data() {
    QTest::addColumn<QString>("node");  // empty: none
    QTest::addColumn<QString>("label");
    QTest::newRow("sub item") << QStringLiteral("News") << QStringLiteral("[ News ]");
    QTest::newRow("main item") << QStringLiteral("Home") << QStringLiteral("[ Home ]");
    QTest::newRow("none") << QString() << QStringLiteral("[ Not Set]");
  }
  void theChosenNodeHoldsTheAlbum() {
    QFETCH(QString, node);
    QFETCH(QString, label);
    SelectItem("Photos");
    QVERIFY(RunGallery([&](TfrmProGallery& g) {
      g.TreeMenuProGallery->setCurrentItem(node.isEmpty() ? nullptr : Node(g.TreeMenuProGallery, node));
      QCOMPARE(g.lbMenuSelected->text(), label);
      g.bbApply->click();
    }));
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("empty "));
    if (node == QStringLiteral("News")) QCOMPARE(Link(ItemRef::SubItem(1, 1)), std::string("external ") + kMovie);
    if (node == QStringLiteral("Home")) QCOMPARE(Link(ItemRef::MainItem(1)), std::string("external ") + kMovie);
    if (node.isEmpty()) QCOMPARE(Link(ItemRef::SubItem(1, 1)), std::string("external zqcontent/other.swf"));
    // The editor shows the item that was selected (Photos) as it is now: a menu header.
    QVERIFY(w_->radioItemTypeMenuHeader->isChecked());
    QVERIFY(w_->Project->Modified);
  }

  // The damaged file is kept beside a new one, which takes what the user
  // adds in the window: nothing is accepted and then dropped.
  void anUnreadableFileIsKeptAndTheWindowWritesANewOne() {
    WriteText(Module() / "gallery.xml", "<gallery><img></gallery>");
    WritePicture(Outside("photo.jpg"), Qt::red);
    FileDialogAnswer files(QString::fromStdString(Outside("photo.jpg").string()));
    QVERIFY(RunGallery([this](TfrmProGallery& g) {
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Error in opening XML file")});
      QCOMPARE(messages_->messages[0].type, MsgType::Information);
      messages_->messages.clear();
      QVERIFY(g.XmlLoaded());
      QCOMPARE(g.listboxProGallery->count(), 0);
      QCOMPARE(g.edWidth->text(), QStringLiteral("720"));
      g.bbAddImage->click();
      QCOMPARE(Rows(g), QStringList{QStringLiteral("photo.jpg")});
      g.bbApply->click();
    }));
    QCOMPARE(ReadText(Module() / "gallery.xml.damaged"), std::string("<gallery><img></gallery>"));
    const std::string xml = ReadText(Module() / "gallery.xml");
    QVERIFY2(xml.find("<img id=\"0\" src=\"photo.jpg\"") != std::string::npos, xml.c_str());
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("external ") + kMovie);
  }

  // A copy that fails adds no row naming a missing file; a phone photo
  // enters upright.
  void aFailedImportAddsNoRowAndPhotosEnterUpright() {
    WriteText(Outside("IMG_0001.JPG"), JpegWithOrientation(RedLeftBlueRight(40, 30), 6));
    const QString photo = QString::fromStdString(Outside("IMG_0001.JPG").string());
    const QString gone = QString::fromStdString(Outside("gone.jpg").string());
    FileDialogAnswer files(gone + u'\n' + photo);
    QVERIFY(RunGallery([this](TfrmProGallery& g) {
      g.bbAddImage->click();
      QCOMPARE(messages_->messages.size(), 1);
      QCOMPARE(messages_->messages[0].type, MsgType::Error);
      QVERIFY(messages_->messages[0].text.contains(QStringLiteral("gone.jpg")));
      messages_->messages.clear();
      QCOMPARE(Rows(g), QStringList{QStringLiteral("IMG_0001.JPG")});
      g.bbApply->click();
    }));
    const trelvo::Image saved = trelvo::DecodeImageFile(Module() / "IMG_0001.JPG");
    QCOMPARE(QSize(saved.width, saved.height), QSize(30, 40));
    QVERIFY(!fs::exists(Module() / "gone.jpg"));
  }

  // A gallery.xml that cannot be replaced is reported; the window closes all
  // the same and the album keeps its holder.
  void anUnwritableFileIsReportedAndTheWindowCloses() {
    WriteText(Module() / "gallery.xml", kUsersGallery);
    fs::permissions(Module() / "gallery.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    QVERIFY(RunGallery([this](TfrmProGallery& g) {
      g.bbApply->click();
      QCOMPARE(messages_->messages.size(), 1);
      QCOMPARE(messages_->messages[0].type, MsgType::Error);
      QVERIFY(messages_->messages[0].text.contains(QStringLiteral("gallery.xml")));
      messages_->messages.clear();
      // The close check went through: records and document are gone.
      QVERIFY(!g.XmlLoaded());
      QVERIFY(g.Photos().empty());
    }));
    QCOMPARE(ReadText(Module() / "gallery.xml"), std::string(kUsersGallery));
    QCOMPARE(Link(ItemRef::MainItem(3)), std::string("external ") + kMovie);
  }

  // A photo named outside the module folder is neither shown nor deleted.
  void namesLeadingOutOfTheFolderTouchNothingOutside() {
    WritePicture(folders_.workDir / "zqcontent" / "logo.jpg", Qt::red);
    WriteText(Module() / "gallery.xml",
              "<gallery><img id=\"0\" src=\"../logo.jpg\" link=\"\" target=\"_blank\"><desc/></img></gallery>");
    QVERIFY(RunGallery([](TfrmProGallery& g) {
      QVERIFY(g.imgPreview->pixmap().isNull());
      g.bbDelete->click();
      g.bbApply->click();
    }));
    QVERIFY(fs::exists(folders_.workDir / "zqcontent" / "logo.jpg"));
  }
};

TRELVO_APP_TEST_MAIN(TestProGallery)
#include "tst_progallery.moc"
