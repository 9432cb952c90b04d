// The image resizer window on real picture files: choosing a file, importing
// it unchanged or fitted, the resize step with auto scale, brightness and
// contrast and saving, editing an imported picture, replace questions, the
// last folder in IodSett.ini, documents of a legacy template, photos with an
// EXIF orientation, damaged files and RunImageResizer through the real window.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include "app/common/qtstrings.h"
#include "app/images/frmimgresize.h"
#include "app/images/imageresizer.h"
#include "app/mainwindow/frmmain.h"
#include "core/images/codecs.h"
#include "core/images/resample.h"
#include "core/settings/ini_file.h"
#include "support/app_test_support.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Fixture files are copied from this folder under the source tree; tests never write here, since
// Fixture copies each file into the temporary pictures folder first.
const fs::path kImageData = fs::path(TRELVO_SOURCE_DIR) / "tests" / "data" / "images";

// The window's question when the size fields or sliders differ from what the preview shows; tests
// compare it whole against recorded messages, so any change to the wording breaks them.
const QString kApplyQuestion = QStringLiteral("Do you want to apply all changes?");

// Returns the whole file as a string of raw bytes, so == between two results holds only when every
// byte matches, which is how the tests check that a file was copied unchanged.
std::string ReadBytes(const fs::path& file) { return ReadText(file); }

// Collects each row's text in display order, so a comparison checks both which files are listed
// and their order; an empty list gives an empty QStringList.
QStringList ItemTexts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Same as the list version, for drop-downs: item texts in index order, independent of the current
// selection.
QStringList ItemTexts(const QComboBox* combo) {
  QStringList texts;
  for (int row = 0; row < combo->count(); ++row) texts << combo->itemText(row);
  return texts;
}

// Replaces a field's text as typing would, key by key.
void TypeInto(QLineEdit* field, const QString& text) {
  // Focus, select-all and Backspace empty the field first, so the typed keys replace the old value
  // instead of being added to it, and the window sees every edit, including the empty one after
  // Backspace.
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

// Decodes the file anew on each call and reads four bytes per pixel, starting at x * 4 in row y,
// then keeps the first three as red, green and blue; x and y must lie inside the picture.
QRgb PixelAt(const fs::path& file, int x, int y) {
  const trelvo::Image image = trelvo::DecodeImageFile(file);
  const std::uint8_t* p = image.row(y) + x * 4;
  return qRgb(p[0], p[1], p[2]);
}

// Alpha is ignored and every colour channel must be within the tolerance: for example 130 against
// 150 passes with the default 24 but fails with 8.
bool Near(QRgb actual, QRgb expected, int tolerance = 24) {
  return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

}  // namespace

// Each test slot runs on a fresh temporary tree that init builds and cleanup deletes, so files
// written by one test are never seen by the next; the path fields all point inside that tree.
class TestImgResize : public QObject {
  Q_OBJECT

 private:
  // Owns the temporary folder; resetting it deletes the folder with everything in it, so the path
  // fields below are valid only between init and cleanup.
  std::unique_ptr<QTemporaryDir> root_;
  // Built from the temporary base by MakeAppFolders; its appDir is the app folder that init
  // creates, and a test below checks that resizerSettingsFile is IodSett.ini inside it.
  trelvo::AppFolders folders_;
  trelvo::TextTables texts_;
  fs::path pictures_;  // where the user's pictures are
  fs::path site_;      // the working folder with the document
  fs::path content_;   // its zqcontent

  // Zero width and height mean the slot has no best-fit size, which turns Best Fit off (see
  // startsWithoutBestFitSizeOrMovies); DocPath is always the site's index.xml, and imported files
  // are then expected in content_ beside it.
  trelvo::TResizerRequest Request(int width = 0, int height = 0) const {
    trelvo::TResizerRequest request;
    request.Width = width;
    request.Height = height;
    request.DocPath = site_ / "index.xml";
    return request;
  }

  // A new window for each call; holding it in a unique_ptr lets a test destroy it at a chosen
  // moment, as the HEIC test does to check that its preview folder is removed.
  std::unique_ptr<TfrmImgResize> Open(const trelvo::TResizerRequest& request) {
    return std::make_unique<TfrmImgResize>(request, folders_, texts_);
  }

  // Chooses folder in the tree and file in the list; false when the file is not listed.
  static bool Choose(TfrmImgResize& w, const fs::path& file) { return ChooseInResizer(w, file); }

  // Finds the button by object name and requires it to be enabled, so clicking a disabled button
  // counts as a failure instead of a silent no-op; a failed QVERIFY2 returns from this helper
  // only, and the failure is still recorded.
  static void Click(TfrmImgResize& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QVERIFY2(b->isEnabled(), button);
    b->click();
  }

  // Chooses file and goes on to the resize step.
  static void EnterResizeStep(TfrmImgResize& w, const fs::path& file) {
    // The Next button is enabled only when the chosen file has a readable size, so this fails on
    // files for which the window offers no resize step.
    QVERIFY(Choose(w, file));
    Click(w, "bbtnNext");
    QCOMPARE(w.Step(), 1);
    QCOMPARE(w.findChild<QStackedWidget*>(QStringLiteral("pages"))->currentWidget()->objectName(),
             QStringLiteral("pnlResize"));
  }

  // Writes by lower-cased extension: .png as PNG, .jpg or .jpeg as JPEG at quality 90, and
  // anything else as BMP through a QImage over the RGBA pixels; a name such as "holiday/beach.jpg"
  // needs that subfolder to exist already.
  fs::path Picture(const std::string& name, const trelvo::Image& image) const {
    const fs::path file = pictures_ / name;
    const std::string ext = trelvo::LowerAscii(file.extension().string());
    if (ext == ".png")
      trelvo::WritePngFile(image, file);
    else if (ext == ".jpg" || ext == ".jpeg")
      trelvo::WriteJpegFile(image, 90, file);
    else
      QImage(image.pixels.data(), image.width, image.height, QImage::Format_RGBA8888).save(QPathStr(file), "BMP");
    return file;
  }

  // Copies a fixture into the pictures folder, optionally under another name: Fixture("rgba.png",
  // "LOGO.PNG") gives an upper-case file holding rgba.png's bytes; an existing file is
  // overwritten.
  fs::path Fixture(const std::string& name, const std::string& as = {}) const {
    const fs::path file = pictures_ / (as.empty() ? name : as);
    fs::copy_file(kImageData / name, file, fs::copy_options::overwrite_existing);
    return file;
  }

 private slots:
  void init() {
    // The pictures folder has a space in its name, which the SWF preview test relies on to check
    // URL encoding; zqcontent is not created here, so tests can check that it stays absent when
    // nothing is written.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const fs::path base = PathFromQ(root_->path());
    fs::create_directories(base / "app");
    folders_ = MakeAppFolders(base);
    pictures_ = base / "My Pictures";
    site_ = base / "site";
    content_ = site_ / "zqcontent";
    fs::create_directories(pictures_);
    // The document is a plain, non-legacy template; the legacy case is set through the request
    // instead.
    WriteText(site_ / "index.xml", "<template version=\"1\"/>");
  }

  // Deleting the temporary tree also removes any settings file a test wrote.
  void cleanup() { root_.reset(); }

  void startsOnTheChooseStep() {
    auto w = Open(Request(300, 200));
    QCOMPARE(w->windowTitle(), QStringLiteral("Images Resizer"));
    QCOMPARE(w->Step(), 0);
    QCOMPARE(w->pages->currentWidget(), w->pnlOpen);
    QVERIFY(!w->bbtnPrev->isEnabled());
    QVERIFY(!w->bbtnNext->isEnabled());
    QVERIFY(!w->bbtnImprt->isEnabled());
    QCOMPARE(w->bbtnNext->text(), QStringLiteral("RESIZE IMAGE"));
    QCOMPARE(w->bbtnExit->text(), QStringLiteral("Close"));
    // Quality 100 matches the first entry, "High (100)", which is selected at index 0.
    QCOMPARE(w->Quality(), 100);
    QCOMPARE(ItemTexts(w->comboQuality),
             QStringList({QStringLiteral("High (100)"), QStringLiteral("Standard (75)"), QStringLiteral("Low (50)")}));
    QCOMPARE(w->comboQuality->currentIndex(), 0);
    const QStringList types = ItemTexts(w->cbxFlType);
    // Only the first six types are checked; more may follow in the drop-down.
    QCOMPARE(types.mid(0, 6), QStringList({"Supported Image Formats", "JPG files", "BMP files", "GIF files",
                                           "SWF files", "PNG files"}));
    QCOMPARE(w->cbxFlType->currentIndex(), 0);
    // With a best-fit size: "Best Fit" and "auto scale" on.
    QVERIFY(w->rbBestFit->isChecked());
    QVERIFY(w->rbBestFit->isEnabled());
    QVERIFY(w->chbAScale->isChecked());
    QVERIFY(w->bbtnBestFit->isEnabled());
    // The resize mode is shown but not offered.
    QCOMPARE(ItemTexts(w->cbResizeMethodImport), QStringList({"None", "Ratio", "Bestfit", "Full"}));
    QVERIFY(!w->cbResizeMethodImport->isEnabled());
    QVERIFY(!w->cbResizeMethodResize->isEnabled());
  }

  // No best-fit size, no SWF offer and an offered resize mode of 2; each of these changes one of
  // the defaults checked in the previous test.
  void startsWithoutBestFitSizeOrMovies() {
    trelvo::TResizerRequest request = Request(0, 0);
    request.OfferSwf = false;
    request.OfferResizeMode = true;
    request.ResizeMode = 2;
    auto w = Open(request);
    QVERIFY(w->rbOriginalSize->isChecked());
    QVERIFY(!w->rbBestFit->isEnabled());
    QVERIFY(!w->chbAScale->isChecked());
    QVERIFY(!w->chbAScale->isEnabled());
    QVERIFY(!w->bbtnBestFit->isEnabled());
    QVERIFY(!ItemTexts(w->cbxFlType).contains(QStringLiteral("SWF files")));
    QVERIFY(w->cbResizeMethodImport->isEnabled());
    QCOMPARE(w->cbResizeMethodImport->currentIndex(), 2);
    QCOMPARE(w->cbResizeMethodResize->currentIndex(), 2);
    // Either drop-down sets the mode and shows it in the other.
    w->cbResizeMethodResize->setCurrentIndex(3);
    QCOMPARE(w->cbResizeMethodImport->currentIndex(), 3);
    QCOMPARE(w->ResizeMode(), 3);
  }

  void listsTheFilesOfTheChosenType() {
    // Every file holds just "x", so only the extension decides which list shows it: a.JPG is
    // matched regardless of case, while c.txt, d.swf and noext stay out of the "Supported Image
    // Formats" list.
    for (const char* name : {"a.JPG", "b.png", "c.txt", "d.swf", "e.gif", "f.bmp", "g.webp", "noext"})
      WriteText(pictures_ / name, "x");
    auto w = Open(Request(300, 200));
    // No file "zzz" exists, so Choose returns false, but it has already browsed to the pictures
    // folder, whose listing is checked next.
    QVERIFY(!Choose(*w, pictures_ / "zzz"));
    QCOMPARE(ItemTexts(w->FileLBXP), QStringList({"a.JPG", "b.png", "e.gif", "f.bmp", "g.webp"}));
    const struct {
      const char* type;
      QStringList files;
    } cases[] = {{"SWF files", {"d.swf"}}, {"JPG files", {"a.JPG"}}, {"PNG files", {"b.png"}},
                 {"GIF files", {"e.gif"}}, {"BMP files", {"f.bmp"}}};
    for (const auto& c : cases) {
      w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QLatin1String(c.type)));
      QCOMPARE(ItemTexts(w->FileLBXP), c.files);
    }
    // A chosen file stays chosen while the list shows it, and is let go when it does not.
    trelvo::WritePngFile(Plain(4, 4, 0, 0, 0), pictures_ / "b.png");
    w->cbxFlType->setCurrentIndex(0);
    QVERIFY(Choose(*w, pictures_ / "b.png"));
    QVERIFY(w->bbtnImprt->isEnabled());
    w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QStringLiteral("PNG files")));
    QCOMPARE(w->FileLBXP->currentItem()->text(), QStringLiteral("b.png"));
    QVERIFY(w->bbtnImprt->isEnabled());
    w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QStringLiteral("GIF files")));
    // Under "GIF files" b.png drops out of the list, so the choice is cleared: Import is disabled
    // and the path label is emptied.
    QVERIFY(!w->bbtnImprt->isEnabled());
    QCOMPARE(w->lblOImgPth->text(), QString());
  }

  void choosingAFileShowsItsPreview() {
    // A JPEG and a GIF have a readable size and offer the resize step; this PNG is previewed and
    // can be imported, but its size line is hidden and Next stays disabled, as the cases below
    // expect.
    const fs::path jpg = Picture("photo.jpg", Plain(120, 90, 10, 20, 30));
    const fs::path png = Picture("logo.png", Plain(40, 30, 1, 2, 3));
    const fs::path gif = Fixture("pattern.gif");
    WriteText(pictures_ / "intro.swf", "FWS\x0a");
    auto w = Open(Request(300, 200));
    w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QStringLiteral("SWF files")));
    QVERIFY(Choose(*w, pictures_ / "intro.swf"));
    QCOMPARE(w->bbtnImprt->text(), QStringLiteral("IMPORT SWF"));
    QVERIFY(w->bbtnImprt->isEnabled());
    QVERIFY(!w->bbtnNext->isEnabled());
    QVERIFY(w->lblOImgSize->isHidden());
    std::string page = ReadText(w->PreviewPagePath());
    QVERIFY(page.find("<object") != std::string::npos);
    // The expected URL is built the same way, fully encoded, so the space in "My Pictures" appears
    // as %20; both the embed tag and the movie param must carry it.
    const std::string url =
        StdStr(QUrl::fromLocalFile(QPathStr(pictures_ / "intro.swf")).toString(QUrl::FullyEncoded));
    QVERIFY(url.find("My%20Pictures/intro.swf") != std::string::npos);
    QVERIFY2(page.find("<embed src=\"" + url + "\"") != std::string::npos, page.c_str());
    QVERIFY2(page.find("<param name=\"movie\" value=\"" + url + "\">") != std::string::npos, page.c_str());
    QCOMPARE(w->PreviewPagePath().filename().string(), std::string("tmpopen.html"));

    w->cbxFlType->setCurrentIndex(0);
    const struct {
      fs::path file;
      QString sizeLine;  // empty: hidden
      bool next;
      std::string img;
    } cases[] = {
        {jpg, "Original Image Size:  120x90 (pixels)", true, "width=120 height=90"},
        {gif, "Original Image Size:  8x6 (pixels)", true, "width=8 height=6"},
        {png, "", false, "width=40 height=30"},
    };
    for (const auto& c : cases) {
      QVERIFY(Choose(*w, c.file));
      QCOMPARE(w->lblOImgPth->text(), QPathStr(c.file));
      // The preview page sits in a subfolder of its own, not directly in the system temp folder;
      // the HEIC test checks that this subfolder goes away with the window.
      QVERIFY(w->PreviewPagePath().parent_path() != PathFromQ(QDir::tempPath()));
      QCOMPARE(w->bbtnImprt->text(), QStringLiteral("IMPORT IMAGE"));
      QVERIFY(w->bbtnImprt->isEnabled());
      QCOMPARE(w->bbtnNext->isEnabled(), c.next);
      // Best Fit is shown only when the resize step is offered, that is exactly when Next is
      // enabled.
      QCOMPARE(w->rbBestFit->isHidden(), !c.next);
      QCOMPARE(w->lblOImgSize->isHidden(), c.sizeLine.isEmpty());
      if (!c.sizeLine.isEmpty()) QCOMPARE(w->lblOImgSize->text(), c.sizeLine);
      page = ReadText(w->PreviewPagePath());
      QVERIFY2(page.find("<img src=\"file://") != std::string::npos, page.c_str());
      QVERIFY2(page.find(c.img) != std::string::npos, page.c_str());
    }
  }

  void aHeicPhotoIsPreviewedFromADecodedCopy() {
    const fs::path heic = Fixture("blocks.heic");
    // The size is read from the file itself, so the test holds whatever the fixture's dimensions
    // are.
    const trelvo::ImageSize size = trelvo::ReadImageSize(heic);
    auto w = Open(Request(300, 200));
    QVERIFY(Choose(*w, heic));
    QVERIFY(w->bbtnImprt->isEnabled());
    QVERIFY(w->bbtnNext->isEnabled());
    QCOMPARE(w->lblOImgSize->text(),
             QStringLiteral("Original Image Size:  %1x%2 (pixels)").arg(size.width).arg(size.height));
    // HEIC is not shown directly: the window decodes a PNG copy named tmpopen.png beside the
    // preview page, and the page points to that copy.
    const fs::path copy = w->PreviewPagePath().parent_path() / "tmpopen.png";
    QVERIFY(ReadText(w->PreviewPagePath()).find("tmpopen.png") != std::string::npos);
    const trelvo::Image shown = trelvo::DecodeImageFile(copy);
    QCOMPARE(QSize(shown.width, shown.height), QSize(size.width, size.height));
    // The preview folder goes with the window.
    const fs::path folder = copy.parent_path();
    w.reset();
    QVERIFY(!fs::exists(folder));
  }

  void aFailedCopyIsReported() {
    // 300,000 bytes against a 100,000-byte file size limit, so the import copy fails partway
    // through.
    WriteText(pictures_ / "intro.swf", std::string(300'000, 'F'));
    MessageRecorder messages(MsgResult::Ok);
    auto w = Open(Request());
    w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QStringLiteral("SWF files")));
    QVERIFY(Choose(*w, pictures_ / "intro.swf"));
    {
      // The disk fills up halfway.
      testsupport::FileSizeLimit limit(100'000);
      Click(*w, "bbtnImprt");
    }
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts()[0].contains(QStringLiteral("intro.swf")), qPrintable(messages.Texts()[0]));
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(w->ResultPath().empty());
    // After a failed copy no partial file may remain in the content folder.
    QVERIFY(IsEmptyFolder(content_));
  }

  void thePreviewPageEscapesTheFileName() {
    // The name holds a double quote, angle brackets, an ampersand and an apostrophe.
    const fs::path odd = pictures_ / "a\"b<c>&d'e.png";
    trelvo::WritePngFile(Plain(4, 4, 0, 0, 0), odd);
    auto w = Open(Request());
    QVERIFY(Choose(*w, odd));
    const std::string page = ReadText(w->PreviewPagePath());
    // The quote and angle brackets are percent-encoded in the URL and the ampersand becomes &amp;
    // for HTML; the apostrophe is left as it is, and the closing quote that follows shows where
    // the attribute ends.
    QVERIFY2(page.find("a%22b%3Cc%3E&amp;d'e.png\"") != std::string::npos, page.c_str());
  }

  void importWritesTheDestination_data() {
    // Each row is imported once; "copied" rows must match the source byte for byte, and the other
    // rows are decoded and their size checked.
    QTest::addColumn<QString>("source");  // a file made by the test, see below
    QTest::addColumn<bool>("bestFit");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("copied");  // byte for byte
    QTest::addColumn<QSize>("size");   // of the written picture otherwise
    QTest::newRow("gif to jpeg") << "pattern.gif" << false << "pattern.jpg" << false << QSize(8, 6);
    QTest::newRow("jpg original size") << "photo.jpg" << false << "photo.jpg" << true << QSize();
    QTest::newRow("jpg best fit") << "photo.jpg" << true << "photo.jpg" << false << QSize(300, 200);
    QTest::newRow("bmp best fit") << "shot.bmp" << true << "shot.jpg" << false << QSize(300, 200);
    QTest::newRow("bmp original size") << "shot.bmp" << false << "shot.jpg" << false << QSize(50, 70);
    // An upper-case PNG keeps its base name and is copied unchanged, but its extension is written
    // in lower case.
    QTest::newRow("upper-case png") << "LOGO.PNG" << true << "LOGO.png" << true << QSize();
    QTest::newRow("swf") << "intro.swf" << true << "intro.swf" << true << QSize();
    QTest::newRow("jpeg") << "photo.jpeg" << false << "photo..jpg" << false << QSize(120, 90);
    // Photo formats enter converted under their whole base name.
    QTest::newRow("webp") << "lossy.webp" << false << "lossy.jpg" << false << QSize();
    QTest::newRow("webp with alpha") << "lossless_alpha.webp" << true << "lossless_alpha.png" << false
                                     << QSize(300, 200);
  }

  void importWritesTheDestination() {
    QFETCH(QString, source);
    QFETCH(bool, bestFit);
    QFETCH(QString, destination);
    QFETCH(bool, copied);
    QFETCH(QSize, size);
    const std::string name = StdStr(source);
    fs::path file;
    if (name == "photo.jpg" || name == "photo.jpeg")
      file = Picture(name, Plain(120, 90, 200, 100, 50));
    else if (name == "shot.bmp")
      file = Picture(name, Plain(50, 70, 10, 200, 10));
    else if (name == "LOGO.PNG")
      file = Fixture("rgba.png", name);
    else if (name == "intro.swf")
      WriteText(file = pictures_ / name, std::string("FWS\x0a\0\x01\x02", 8));
    else
      file = Fixture(name);

    MessageRecorder messages(MsgResult::Ok);
    auto w = Open(Request(300, 200));
    if (name == "intro.swf") w->cbxFlType->setCurrentIndex(w->cbxFlType->findText(QStringLiteral("SWF files")));
    QVERIFY(Choose(*w, file));
    (bestFit ? w->rbBestFit : w->rbOriginalSize)->setChecked(true);
    Click(*w, "bbtnImprt");
    QCOMPARE(messages.Texts(), QStringList());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const fs::path written = content_ / PathFromQ(destination);
    QCOMPARE(QPathStr(w->ResultPath()), QPathStr(written));
    QVERIFY(w->ResultPath().is_absolute());
    QVERIFY(fs::exists(written));
    // Exactly one file may land in the content folder, so an import must leave no temporary or
    // extra copies behind.
    QCOMPARE(std::distance(fs::directory_iterator(content_), fs::directory_iterator()), 1);
    if (copied) {
      QVERIFY(ReadBytes(written) == ReadBytes(file));
      return;
    }
    const trelvo::Image picture = trelvo::DecodeImageFile(written);
    const trelvo::Image original = trelvo::DecodeImageFile(file);
    // An invalid QSize in the row means that the picture keeps the source's own size, for example
    // the webp rows without best fit.
    if (size.isValid()) QCOMPARE(QSize(picture.width, picture.height), size);
    else QCOMPARE(QSize(picture.width, picture.height), QSize(original.width, original.height));
    if (destination.endsWith(QStringLiteral(".jpg")) && !bestFit) {
      // At its own size the picture is encoded as it is, at quality 100.
      QVERIFY(ReadBytes(written) == trelvo::EncodeJpeg(original, 100));
    }
  }

  void importAsksBeforeReplacing() {
    // The source is a JPEG at its own size, so an accepted import copies it unchanged; content_
    // already holds a "photo.jpg" with different bytes.
    const fs::path file = Picture("photo.jpg", Plain(60, 40, 200, 100, 50));
    fs::create_directories(content_);
    WriteText(content_ / "photo.jpg", "older");
    const struct {
      MsgResult answer;
      bool accepted;
      const char* written;  // empty: nothing new
    } cases[] = {
        {MsgResult::Cancel, false, ""},
        {MsgResult::No, true, "photo_1.jpg"},
        {MsgResult::No, true, "photo_2.jpg"},
        {MsgResult::Yes, true, "photo.jpg"},
    };
    for (const auto& c : cases) {
      MessageRecorder messages(c.answer);
      auto w = Open(Request(300, 200));
      QVERIFY(Choose(*w, file));
      w->rbOriginalSize->setChecked(true);
      Click(*w, "bbtnImprt");
      QCOMPARE(messages.Texts(), QStringList({QStringLiteral(
                                     "There is a imported file already named [photo.jpg]. \nReplace it with the "
                                     "newly selected file?")}));
      // Three buttons: Yes replaces, No keeps both under a numbered name, and Cancel leaves the
      // window open with nothing written.
      QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNoCancel);
      QCOMPARE(w->result(), int(c.accepted ? QDialog::Accepted : QDialog::Rejected));
      if (!c.accepted) {
        QVERIFY(w->ResultPath().empty());
        QVERIFY(w->bbtnImprt->isEnabled());
        QCOMPARE(ReadText(content_ / "photo.jpg"), std::string("older"));
        QVERIFY(!fs::exists(content_ / "photo_1.jpg"));
        continue;
      }
      QCOMPARE(QPathStr(w->ResultPath()), QPathStr(content_ / c.written));
      QVERIFY(ReadBytes(content_ / c.written) == ReadBytes(file));
    }
  }

  void autoScaleKeepsTheBestFitProportions() {
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    // The slot is 400 x 100, a proportion of 4 to 1, while the picture is 120 x 90; choosing
    // Original Size first makes the user fields start at the picture's size.
    auto w = Open(Request(400, 100));
    w->rbOriginalSize->setChecked(true);
    EnterResizeStep(*w, file);
    QCOMPARE(w->edFixWidth->text(), QStringLiteral("120"));
    QCOMPARE(w->edFixHeight->text(), QStringLiteral("90"));
    QCOMPARE(w->edUsrWidth->text(), QStringLiteral("120"));
    QVERIFY(w->chbAScale->isChecked());
    QCOMPARE(w->bbtnNext->text(), QStringLiteral("SAVE && IMPORT"));
    QCOMPARE(w->lblDstPth->text(), QPathStr(content_ / "photo.jpg"));
    QVERIFY(w->bbtnPrev->isEnabled());
    QVERIFY(!w->bbtnImprt->isEnabled());
    // With auto scale the slot's proportion is kept: width 200 gives height 200 / 4 = 50, and
    // height 30 then gives width 30 * 4 = 120.
    TypeInto(w->edUsrWidth, QStringLiteral("200"));
    QCOMPARE(w->edUsrHeight->text(), QStringLiteral("50"));
    TypeInto(w->edUsrHeight, QStringLiteral("30"));
    QCOMPARE(w->edUsrWidth->text(), QStringLiteral("120"));
    // Not a number: the other field stays.
    TypeInto(w->edUsrHeight, QStringLiteral("x"));
    QCOMPARE(w->edUsrWidth->text(), QStringLiteral("120"));
    // Without "auto scale" each field is its own.
    w->chbAScale->setChecked(false);
    TypeInto(w->edUsrWidth, QStringLiteral("77"));
    QCOMPARE(w->edUsrHeight->text(), QStringLiteral("x"));
    // "Load best fit setting".
    Click(*w, "bbtnBestFit");
    QCOMPARE(w->edUsrWidth->text(), QStringLiteral("400"));
    QCOMPARE(w->edUsrHeight->text(), QStringLiteral("100"));
    QVERIFY(!w->chbAScale->isChecked());
    // The preview keeps its size until "Apply"; Enter in a size field applies too.
    QCOMPARE(w->PreviewImage().size(), QSize(120, 90));
    Click(*w, "bbtnApplyCh");
    QCOMPARE(w->PreviewImage().size(), QSize(400, 100));
    TypeInto(w->edUsrWidth, QStringLiteral("64"));
    // Return in a size field applies width 64 with the unchanged height 100; it does not act as
    // the dialog's default button, as the Rejected result shows.
    QTest::keyClick(w->edUsrWidth, Qt::Key_Return);
    QCOMPARE(w->PreviewImage().size(), QSize(64, 100));
    QCOMPARE(w->result(), int(QDialog::Rejected));  // Enter pressed no button
    // "<< &Prev" goes back to the chosen file.
    Click(*w, "bbtnPrev");
    QCOMPARE(w->Step(), 0);
    QCOMPARE(w->pages->currentWidget(), w->pnlOpen);
    QCOMPARE(w->bbtnNext->text(), QStringLiteral("RESIZE IMAGE"));
    QVERIFY(!w->bbtnPrev->isEnabled());
    QVERIFY(w->bbtnImprt->isEnabled());
  }

  void bestFitEntersTheResizeStepWithTheSlotSize() {
    // The slot is 300 x 200 and Best Fit is the default, so the resize step starts with the slot
    // size in the fields while the preview keeps the picture's 120 x 90.
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    auto w = Open(Request(300, 200));
    EnterResizeStep(*w, file);
    QCOMPARE(w->edUsrWidth->text(), QStringLiteral("300"));
    QCOMPARE(w->edUsrHeight->text(), QStringLiteral("200"));
    QVERIFY(!w->chbAScale->isChecked());
    QCOMPARE(w->PreviewImage().size(), QSize(120, 90));
  }

  void slidersRunOnePassAfterThePause() {
    // A flat gray of 100 makes the colour change easy to predict; Request() has no slot, so the
    // picture enters at its own size.
    const fs::path file = Picture("gray.bmp", Plain(40, 30, 100, 100, 100));
    auto w = Open(Request());
    EnterResizeStep(*w, file);
    QCOMPARE(qRed(w->PreviewImage().pixel(5, 5)), 100);
    QSignalSpy started(w.get(), &TfrmImgResize::BrightnessPassStarted);
    QSignalSpy finished(w.get(), &TfrmImgResize::BrightnessPassFinished);
    w->tbBright->setValue(120);
    // The value label follows the slider at once, before any image pass has run.
    QCOMPARE(w->lblBrightValue->text(), QStringLiteral("60"));
    // Three changes come 250 ms apart, and no pass starts between them, so the window waits for a
    // longer pause before it works.
    QTest::qWait(250);
    w->tbBright->setValue(150);
    QTest::qWait(250);
    w->tbContrast->setValue(60);
    QCOMPARE(w->lblContrastValue->text(), QStringLiteral("60"));
    QTest::qWait(250);
    QCOMPARE(started.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    // After the single pass, 900 ms more pass to show that no second pass follows for settings
    // that have already been applied.
    QTest::qWait(900);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    // Brightness +50 makes 150; contrast +10 makes (150 * 100 - 1280) / 90 = 152.
    QCOMPARE(qRed(w->PreviewImage().pixel(5, 5)), 152);

    // Saved at the same settings.
    MessageRecorder messages(MsgResult::Yes);
    // The preview already matches the settings, so no apply question is asked; the file is saved
    // as gray.jpg, and the JPEG output is allowed 2 levels of difference per channel.
    Click(*w, "bbtnNext");
    QCOMPARE(messages.Texts(), QStringList());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(QPathStr(w->ResultPath()), QPathStr(content_ / "gray.jpg"));
    QVERIFY(Near(PixelAt(content_ / "gray.jpg", 5, 5), qRgb(152, 152, 152), 2));
  }

  void saveWritesTheChosenSizeAndQuality() {
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    MessageRecorder messages(MsgResult::Yes);
    auto w = Open(Request());
    EnterResizeStep(*w, file);
    // Index 2 is "Low (50)", so Quality reports 50.
    w->comboQuality->setCurrentIndex(2);
    QCOMPARE(w->Quality(), 50);
    TypeInto(w->edUsrWidth, QStringLiteral("50"));
    TypeInto(w->edUsrHeight, QStringLiteral("40"));
    // The sizes differ from the preview: the question comes first.
    Click(*w, "bbtnNext");
    QCOMPARE(messages.Texts(), QStringList({kApplyQuestion}));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    const trelvo::Image saved = trelvo::DecodeImageFile(content_ / "photo.jpg");
    QCOMPARE(QSize(saved.width, saved.height), QSize(50, 40));
    // Resampled from the source and encoded at quality 50.
    QVERIFY(ReadBytes(content_ / "photo.jpg") ==
            trelvo::EncodeJpeg(trelvo::ResizeLanczos(trelvo::DecodeImageFile(file), 50, 40), 50));
  }

  void saveRefusesSizesThatAreNotNumbers() {
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    MessageRecorder messages(MsgResult::Yes);
    auto w = Open(Request());
    EnterResizeStep(*w, file);
    TypeInto(w->edUsrWidth, QStringLiteral("12a"));
    // A size that is not a whole number makes Apply do nothing, without any message.
    Click(*w, "bbtnApplyCh");  // nothing happens
    QCOMPARE(w->PreviewImage().size(), QSize(120, 90));
    QCOMPARE(messages.Texts(), QStringList());
    Click(*w, "bbtnNext");
    // Saving reports the bad text as an error and leaves the dialog open; the content folder is
    // never created.
    QCOMPARE(messages.Texts(), QStringList({QStringLiteral("\"12a\" is not a valid whole number.")}));
    QCOMPARE(messages.messages[0].type, MsgType::Error);
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!fs::exists(content_));
  }

  void anExtraDestinationGetsACopy() {
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    MessageRecorder messages(MsgResult::Yes);
    // Stands in for the save dialog and answers it with a .bmp name in the pictures folder.
    FileDialogAnswer dialog(QPathStr(pictures_ / "copy.of.photo.bmp"));
    auto w = Open(Request());
    EnterResizeStep(*w, file);
    w->spbtnChDstPth->click();
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(dialog.asked[0].mode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.asked[0].filters, QStringList({"JPG files (*.jpg)", "All files (*)"}));
    // Only the last extension is replaced, so "copy.of.photo.bmp" becomes "copy.of.photo.jpg",
    // matching the single JPG filter offered.
    QCOMPARE(w->lblDstPth->text(), QPathStr(pictures_ / "copy.of.photo.jpg"));
    Click(*w, "bbtnNext");
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // The imported file takes the chosen name; the chosen path gets the same picture.
    QCOMPARE(QPathStr(w->ResultPath()), QPathStr(content_ / "copy.of.photo.jpg"));
    // The content folder and the chosen path receive identical bytes.
    QVERIFY(ReadBytes(pictures_ / "copy.of.photo.jpg") == ReadBytes(content_ / "copy.of.photo.jpg"));
  }

  // The name typed in the save dialog ends in ".bmp"; the copy is a JPEG
  // whose name belongs to another file already.
  void anExtraDestinationAsksBeforeReplacingTheJpegOfThatName_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("written");
    QTest::newRow("replace") << int(MsgResult::Yes) << QStringLiteral("copy.jpg");
    QTest::newRow("keep both") << int(MsgResult::No) << QStringLiteral("copy_1.jpg");
    QTest::newRow("cancel") << int(MsgResult::Cancel) << QString();
  }
  void anExtraDestinationAsksBeforeReplacingTheJpegOfThatName() {
    QFETCH(int, answer);
    QFETCH(QString, written);
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    const fs::path existing = pictures_ / "copy.jpg";
    // The user's existing "copy.jpg" would be overwritten by the JPEG that the typed "copy.bmp"
    // turns into, so the window asks first.
    WriteText(existing, "the user's own picture");
    MessageRecorder messages(static_cast<MsgResult>(answer));
    FileDialogAnswer dialog(QPathStr(pictures_ / "copy.bmp"));
    auto w = Open(Request());
    EnterResizeStep(*w, file);
    const QString before = w->lblDstPth->text();
    w->spbtnChDstPth->click();
    QCOMPARE(messages.Texts(), QStringList({QStringLiteral("copy.jpg already exist, overwrite the existing one?")}));
    // Cancel leaves the destination label as it was and the user's file untouched; nothing is
    // saved in this case.
    if (written.isEmpty()) {
      QCOMPARE(w->lblDstPth->text(), before);
      QCOMPARE(ReadText(existing), std::string("the user's own picture"));
      return;
    }
    QCOMPARE(w->lblDstPth->text(), QPathStr(pictures_ / written.toStdString()));
    // Messages recorded so far are cleared before saving.
    messages.messages.clear();
    Click(*w, "bbtnNext");
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Request() has no slot, so the copy keeps the picture's own width of 120.
    QVERIFY(trelvo::DecodeImageFile(pictures_ / written.toStdString()).width == 120);
    // The user's file must still hold its own text unless the Yes answer chose to replace it.
    if (written != QStringLiteral("copy.jpg")) QCOMPARE(ReadText(existing), std::string("the user's own picture"));
  }

  void editingAPictureAsksToApplyOnSave() {
    fs::create_directories(content_);
    const fs::path file = content_ / "banner.jpg";
    trelvo::WriteJpegFile(Plain(80, 60, 10, 120, 240), 90, file);
    trelvo::TResizerRequest request = Request(300, 200);
    // Setting ImageFile opens the window directly on the resize step for that picture, with the
    // destination fixed to the same file.
    request.ImageFile = file;
    {
      // Cancel on the apply question must leave the window open on step 1 and write nothing.
      MessageRecorder messages(MsgResult::Cancel);
      auto w = Open(request);
      QCOMPARE(w->Step(), 1);
      QCOMPARE(w->pages->currentWidget(), w->pnlResize);
      QCOMPARE(w->lblDstPth->text(), QPathStr(file));
      QCOMPARE(w->bbtnNext->text(), QStringLiteral("Save"));
      QVERIFY(w->bbtnNext->isEnabled());
      QVERIFY(!w->bbtnPrev->isEnabled());
      QVERIFY(!w->bbtnImprt->isEnabled());
      QVERIFY(!w->spbtnChDstPth->isEnabled());
      QCOMPARE(w->edFixWidth->text(), QStringLiteral("80"));
      // "Best Fit" is on for a slot with a size: the fields take it.
      QCOMPARE(w->edUsrWidth->text(), QStringLiteral("300"));
      QCOMPARE(w->PreviewImage().size(), QSize(80, 60));
      Click(*w, "bbtnNext");
      QCOMPARE(messages.Texts(), QStringList({kApplyQuestion}));
      QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNoCancel);
      QCOMPARE(w->result(), int(QDialog::Rejected));
      QCOMPARE(w->Step(), 1);
    }
    MessageRecorder messages(MsgResult::Yes);
    auto w = Open(request);
    // Brightness 200 is +100 on each channel: 10, 120 and 240 become 110, 220 and 340, the last
    // clamped to 255, which is the colour checked below within a tolerance of 8.
    w->tbBright->setValue(200);
    Click(*w, "bbtnNext");
    QCOMPARE(messages.Texts().first(), kApplyQuestion);
    // Yes answers both the apply question and the question about replacing the file being edited.
    QCOMPARE(messages.Texts().size(), 2);  // and the replace question
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(QPathStr(w->ResultPath()), QPathStr(file));
    const trelvo::Image saved = trelvo::DecodeImageFile(file);
    // Best Fit gives the slot's 300 x 200 for the saved file.
    QCOMPARE(QSize(saved.width, saved.height), QSize(300, 200));
    QVERIFY(Near(PixelAt(file, 150, 100), qRgb(110, 220, 255), 8));
  }

  void editingAPngKeepsPng() {
    fs::create_directories(content_);
    const fs::path file = content_ / "badge.png";
    trelvo::WritePngFile(Plain(20, 10, 1, 2, 3), file);
    trelvo::TResizerRequest request = Request();
    request.ImageFile = file;
    MessageRecorder messages(MsgResult::Yes);
    auto w = Open(request);
    Click(*w, "bbtnNext");
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // The format is read from the file's bytes, not its name, so a PNG that was edited and saved
    // stays PNG.
    QCOMPARE(trelvo::DetectImageFormat(ReadBytes(file)), trelvo::ImageFormat::Png);
  }

  void closeReturnsNoResult() {
    const fs::path file = Picture("photo.jpg", Plain(60, 40, 1, 2, 3));
    auto w = Open(Request(300, 200));
    QVERIFY(Choose(*w, file));
    Click(*w, "bbtnExit");
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(w->ResultPath().empty());
    // Choosing a file alone never creates the content folder.
    QVERIFY(!fs::exists(content_));
  }

  void theLastFolderIsRemembered() {
    const fs::path other = pictures_ / "holiday";
    // The subfolder must exist before Picture writes beach.jpg into it.
    fs::create_directories(other);
    Picture("holiday/beach.jpg", Plain(8, 8, 1, 2, 3));
    {
      auto w = Open(Request());
      // Without IodSett.ini the application folder.
      QCOMPARE(QPathStr(w->LastFolder()), QPathStr(folders_.appDir));
      QVERIFY(Choose(*w, other / "beach.jpg"));
      QCOMPARE(QPathStr(w->LastFolder()), QPathStr(other));
    }
    QCOMPARE(QPathStr(folders_.resizerSettingsFile), QPathStr(folders_.appDir / "IodSett.ini"));
    // The folder is stored when the first window is destroyed, under section "Path", key
    // "MostResentFolder", and the next window starts there, listing beach.jpg.
    QCOMPARE(trelvo::IniFile::Load(folders_.resizerSettingsFile).Value("Path", "MostResentFolder", ""),
             other.string());
    auto w = Open(Request());
    QCOMPARE(QPathStr(w->LastFolder()), QPathStr(other));
    QCOMPARE(ItemTexts(w->FileLBXP), QStringList({"beach.jpg"}));
    // A trailing separator is dropped; a folder that is gone gives the application folder.
    trelvo::IniFile ini;
    // The stored folder is written with a trailing "/", which the window drops when it reads it.
    ini.SetValue("Path", "MostResentFolder", other.string() + "/");
    ini.Save(folders_.resizerSettingsFile);
    QCOMPARE(QPathStr(Open(Request())->LastFolder()), QPathStr(other));
    // A stored folder that no longer exists sends the window back to the application folder.
    ini.SetValue("Path", "MostResentFolder", (pictures_ / "gone").string());
    ini.Save(folders_.resizerSettingsFile);
    QCOMPARE(QPathStr(Open(Request())->LastFolder()), QPathStr(folders_.appDir));
  }

  void aLegacyTemplateGetsAMessageAndNoFile() {
    const fs::path file = Picture("photo.jpg", Plain(60, 40, 1, 2, 3));
    trelvo::TResizerRequest request = Request(300, 200);
    // A legacy template refuses imports: each attempt shows the same message and writes nothing.
    request.LegacyTemplate = true;
    MessageRecorder messages(MsgResult::Yes);
    auto w = Open(request);
    QVERIFY(Choose(*w, file));
    Click(*w, "bbtnImprt");
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(messages.Texts()[0].contains(QStringLiteral("older kind")));
    QCOMPARE(w->result(), int(QDialog::Rejected));
    // The first Next enters the resize step with an empty destination label; the second tries to
    // save and repeats the message.
    Click(*w, "bbtnNext");
    QCOMPARE(w->lblDstPth->text(), QString());
    Click(*w, "bbtnNext");
    QCOMPARE(messages.Texts().size(), 2);
    QCOMPARE(messages.Texts()[1], messages.Texts()[0]);
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!fs::exists(content_));
    // Only photo.jpg remains in the pictures folder, so neither the import nor the save left a
    // file there.
    QCOMPARE(std::distance(fs::directory_iterator(pictures_), fs::directory_iterator()), 1);
  }

  void aPhonePhotoEntersUpright() {
    // Stored 400 x 300 with the left half red; orientation 6 turns it a
    // quarter clockwise: upright 300 x 400 with the top half red.
    const fs::path file = pictures_ / "IMG_0001.JPG";
    WriteText(file, JpegWithOrientation(RedLeftBlueRight(400, 300), 6));
    MessageRecorder messages(MsgResult::Yes);
    // The slot of 150 x 200 has the same 3 to 4 proportion as the upright 300 x 400 picture, so
    // best fit scales it without distortion.
    auto w = Open(Request(150, 200));
    QVERIFY(Choose(*w, file));
    QCOMPARE(w->lblOImgSize->text(), QStringLiteral("Original Image Size:  300x400 (pixels)"));
    Click(*w, "bbtnImprt");
    QCOMPARE(messages.Texts(), QStringList());
    const fs::path written = content_ / "IMG_0001.jpg";
    QCOMPARE(QPathStr(w->ResultPath()), QPathStr(written));
    const trelvo::Image saved = trelvo::DecodeImageFile(written);
    QCOMPARE(QSize(saved.width, saved.height), QSize(150, 200));
    // Near the top middle the pixel must be red and near the bottom middle blue, which holds only
    // if the rotation was applied before resizing.
    QVERIFY(Near(PixelAt(written, 75, 20), qRgb(255, 0, 0)));
    QVERIFY(Near(PixelAt(written, 75, 180), qRgb(0, 0, 255)));
  }

  void aDamagedPictureGivesAMessage() {
    WriteText(pictures_ / "broken.jpg", "this is no picture at all");
    // The JPEG is cut to half its size and the BMP to its first 80 bytes, so the header can be
    // read while the pixel data is incomplete.
    const std::string whole = trelvo::EncodeJpeg(Plain(64, 64, 9, 9, 9), 90);
    WriteText(pictures_ / "cut.bmp", ReadText(kImageData / "bmp_24bit.bmp").substr(0, 80));
    WriteText(pictures_ / "cut.jpg", whole.substr(0, whole.size() / 2));
    const fs::path good = Picture("good.jpg", Plain(10, 10, 1, 2, 3));
    MessageRecorder messages(MsgResult::Ok);
    auto w = Open(Request(300, 200));
    // Not a picture at all: told when chosen.
    QVERIFY(Choose(*w, pictures_ / "broken.jpg"));
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(messages.messages[0].type, MsgType::Error);
    QVERIFY(!w->bbtnImprt->isEnabled());
    QVERIFY(!w->bbtnNext->isEnabled());
    // Cut short: told when it is read whole, by import or by the resize step.
    for (const char* name : {"cut.jpg", "cut.bmp"}) {
      messages.messages.clear();
      QVERIFY(Choose(*w, pictures_ / name));
      // A cut file may already fail when chosen; the test accepts either that or a failure on the
      // whole read.
      if (!w->bbtnImprt->isEnabled()) {
        QCOMPARE(messages.Texts().size(), 1);
        continue;
      }
      QCOMPARE(messages.Texts(), QStringList());
      Click(*w, "bbtnImprt");
      QCOMPARE(messages.Texts().size(), 1);
      QCOMPARE(messages.messages[0].type, MsgType::Error);
      // The resize step also reads the whole file; it fails with a second message and stays on
      // step 0.
      Click(*w, "bbtnNext");
      QCOMPARE(messages.Texts().size(), 2);
      QCOMPARE(w->Step(), 0);
    }
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(w->ResultPath().empty());
    QVERIFY(!fs::exists(content_));
    // The window goes on working.
    QVERIFY(Choose(*w, good));
    Click(*w, "bbtnImprt");
    QCOMPARE(w->result(), int(QDialog::Accepted));
  }

  void runImageResizerReturnsTheResult() {
    const fs::path file = Picture("photo.jpg", Plain(120, 90, 200, 100, 50));
    auto main = NewMainWindow(folders_);
    trelvo::TResizerRequest request = Request(300, 200);
    request.OfferResizeMode = true;
    // The request offers resize mode 1, but the window below changes it to 2, and the result must
    // report the window's value.
    request.ResizeMode = 1;
    QStringList seen;
    {
      // Answers the modal dialog as the user would: choose the file, set the import mode and click
      // Import; any other dialog is rejected.
      DialogAnswer answer([&](QDialog& dialog) {
        auto* w = qobject_cast<TfrmImgResize*>(&dialog);
        if (!w) return int(QDialog::Rejected);
        seen << w->objectName();
        if (!Choose(*w, file)) return int(QDialog::Rejected);
        w->cbResizeMethodImport->setCurrentIndex(2);
        w->bbtnImprt->click();
        return w->result();
      });
      const std::optional<TResizerResult> result = RunImageResizer(main.get(), request);
      QVERIFY(result.has_value());
      QCOMPARE(QPathStr(result->File), QPathStr(content_ / "photo.jpg"));
      QCOMPARE(result->ResizeMode, 2);
      const trelvo::Image saved = trelvo::DecodeImageFile(result->File);
      QCOMPARE(QSize(saved.width, saved.height), QSize(300, 200));
    }
    // Exactly one resizer window was opened, and it has this object name.
    QCOMPARE(seen, QStringList({"frmImgResize"}));
    // The window kept its last folder in the program's application folder.
    QCOMPARE(QPathStr(main->Folders.resizerSettingsFile), QPathStr(folders_.appDir / "IodSett.ini"));
    QCOMPARE(trelvo::IniFile::Load(main->Folders.resizerSettingsFile).Value("Path", "MostResentFolder", ""),
             pictures_.string());
    {
      // Closing with Exit must make RunImageResizer return no value.
      DialogAnswer answer([&](QDialog& dialog) {
        auto* w = qobject_cast<TfrmImgResize*>(&dialog);
        if (w) w->bbtnExit->click();
        return dialog.result();
      });
      QVERIFY(!RunImageResizer(main.get(), request).has_value());
    }
    // The test hook still stands in for the window.
    const auto previous = SetImageResizerHook([&](const trelvo::TResizerRequest& asked) {
      return std::optional<TResizerResult>(TResizerResult{asked.DocPath, asked.ResizeMode});
    });
    const std::optional<TResizerResult> hooked = RunImageResizer(main.get(), request);
    SetImageResizerHook(previous);
    QVERIFY(hooked.has_value());
    QCOMPARE(hooked->ResizeMode, 1);
  }
};

TRELVO_APP_TEST_MAIN(TestImgResize)
#include "tst_imgresize.moc"
