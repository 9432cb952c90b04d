/*
 * Shared helpers for the application's Qt window tests. MessageRecorder, DialogAnswer and
 * FileDialogAnswer each swap in a hook and put the old one back when destroyed, so nested
 * instances must end in reverse order. The folder, settings and window helpers build the main
 * window on a temporary root. WindowTest strings them together: MakeFolders, then OpenWindow, then
 * Finish, which tears the window down before the recorder and the root. The image helpers build
 * test pictures, down to a JPEG with an EXIF orientation spliced in byte by byte.
 */
#include "support/app_test_support.h"

#include <fstream>
#include <sstream>

#include <QFileSystemModel>
#include <QListWidget>
#include <QTreeView>
#include <QWebEnginePage>

#include "app/images/frmimgresize.h"
#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "core/images/codecs.h"
#include "core/settings/secret_store.h"

namespace fs = std::filesystem;

MessageRecorder::MessageRecorder(MsgResult answer) : answer(answer) {
  // The hook reads this->answer when it is called, not when it is set, so a test can change answer
  // midway and later boxes get the new reply. The lambda holds this, which is why copying is
  // deleted.
  previous_ = SetMessageHook([this](const QString& text, MsgType type, MsgButtons buttons) {
    messages.append({text, type, buttons});
    return this->answer;
  });
}

MessageRecorder::~MessageRecorder() { SetMessageHook(previous_); }

QStringList MessageRecorder::Texts() const {
  QStringList texts;
  for (const Message& m : messages) texts.append(m.text);
  return texts;
}

QList<MsgType> MessageRecorder::Types() const {
  QList<MsgType> types;
  for (const Message& m : messages) types.append(m.type);
  return types;
}

// The hook returned by SetDialogHook is kept so that the destructor can put it back.
DialogAnswer::DialogAnswer(DialogHook answer) { previous_ = SetDialogHook(std::move(answer)); }

DialogAnswer::~DialogAnswer() { SetDialogHook(previous_); }

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsEmptyFolder(const fs::path& folder) { return fs::is_directory(folder) && fs::is_empty(folder); }

// With base "/tmp/x", the application folder is "/tmp/x/app" and the data folder is
// "/tmp/x/data/Trelvo".
trelvo::AppFolders MakeAppFolders(const fs::path& base) {
  trelvo::AppFolders folders = trelvo::AppFolders::Make(base / "app", base / "data" / "Trelvo");
  folders.CreateDataFolders();
  return folders;
}

std::unique_ptr<TfrmMain> NewMainWindow(const trelvo::AppFolders& folders) {
  // The in-memory secret store ends with the window, so no test touches stored secrets.
  return std::make_unique<TfrmMain>(folders, std::make_unique<trelvo::MemorySecretStore>());
}

bool ShowMainWindow(TfrmMain& w) {
  // OpenUrl is replaced with a no-op before showing, so nothing the window does can start the
  // user's browser.
  w.Preview->OpenUrl = [](const std::string&) {};
  w.show();
  return QTest::qWaitForWindowExposed(&w);
}

bool OpenWorkingSite(TfrmMain& w, const trelvo::AppFolders& folders) {
  if (!w.OpenSiteFromWorkingFolder(folders.workDir)) return false;
  // Modified flags are cleared last, after the controls are enabled, so the test starts from an
  // unmodified project.
  w.SetProjectControlsEnabled(true);
  w.Project->ClearModified();
  return true;
}

void WriteSettings(const trelvo::AppFolders& folders, const trelvo::TAppSettings& settings) {
  // The secret store is a throwaway; only the settings file on disk remains.
  trelvo::MemorySecretStore secrets;
  settings.Write(folders.settingsFile, secrets);
}

void WriteSiteDocument(const trelvo::AppFolders& folders, const std::string& document) {
  WriteText(folders.workDir / "index.xml", document);
  WriteText(folders.templatesDir / "sample1" / "original" / "index.xml", document);
}

QVariant RunScript(QWebEnginePage* page, const QString& script, int timeoutMs) {
  // The answer may come after this function has given up (or when the page
  // goes), so it lands in shared state rather than on this stack.
  struct Answer {
    QVariant result;
    bool done = false;
  };
  const auto answer = std::make_shared<Answer>();
  page->runJavaScript(script, [answer](const QVariant& value) {
    answer->result = value;
    answer->done = true;
  });
  // qWaitFor processes events while it waits, which is what lets the callback run. On a timeout
  // the invalid default QVariant is returned.
  if (!QTest::qWaitFor([&] { return answer->done; }, timeoutMs)) qWarning("the script gave no result");
  return answer->result;
}

trelvo::Image Plain(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  trelvo::Image image(width, height);
  // Four bytes per pixel; the fourth is always set to 255.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = 255;
  }
  return image;
}

trelvo::Image RedLeftBlueRight(int width, int height) {
  trelvo::Image image = Plain(width, height, 0, 0, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) {
      std::uint8_t* p = image.row(y) + x * 4;
      p[0] = 255;
      p[2] = 0;
    }
  return image;
}

std::string JpegWithOrientation(const trelvo::Image& stored, int orientation) {
  const std::string jpeg = trelvo::EncodeJpeg(stored, 95);
  std::string tiff = std::string("MM\0*\0\0\0\x08", 8);  // header, first IFD at 8
  tiff += std::string("\0\x01", 2);                      // one entry
  tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);    // Orientation, SHORT, count 1
  tiff += static_cast<char>(0);
  tiff += static_cast<char>(orientation);
  tiff += std::string("\0\0", 2);      // value padding
  tiff += std::string("\0\0\0\0", 4);  // no next IFD
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // The length field counts its own two bytes: 6 bytes of "Exif" header plus 26 bytes of TIFF make
  // 32, so the length is 34.
  const std::size_t length = payload.size() + 2;
  std::string app1 = "\xFF\xE1";
  app1 += static_cast<char>(length >> 8);
  app1 += static_cast<char>(length & 0xFF);
  app1 += payload;
  // The first two bytes of the encoded JPEG are its start-of-image marker, and the APP1 segment
  // goes right after them.
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

bool ChooseInResizer(TfrmImgResize& resizer, const std::filesystem::path& file) {
  auto* tree = resizer.findChild<QTreeView*>(QStringLiteral("DirLBXP"));
  auto* model = tree ? qobject_cast<QFileSystemModel*>(tree->model()) : nullptr;
  auto* list = resizer.findChild<QListWidget*>(QStringLiteral("FileLBXP"));
  if (!model || !list) return false;
  // The folder is set before the list is searched, so findItems sees the list as it stands after
  // that change.
  tree->setCurrentIndex(model->index(QString::fromStdString(file.parent_path().string())));
  const QList<QListWidgetItem*> items =
      list->findItems(QString::fromStdString(file.filename().string()), Qt::MatchExactly);
  if (items.isEmpty()) return false;
  list->setCurrentItem(items.first());
  return true;
}

bool WindowTest::MakeFolders() {
  root_ = std::make_unique<QTemporaryDir>();
  if (!root_->isValid()) return false;
  folders_ = MakeAppFolders(std::filesystem::path(root_->path().toStdString()));
  WriteSettings(folders_);
  return true;
}

bool WindowTest::OpenWindow(MsgResult answer) {
  // The recorder exists before the window, so message boxes raised while the window is built or
  // the site is opened are caught too. The window only opens the site once it is shown, because &&
  // stops at the first failure.
  messages_ = std::make_unique<MessageRecorder>(answer);
  w_ = NewMainWindow(folders_);
  return ShowMainWindow(*w_) && OpenWorkingSite(*w_, folders_);
}

QString WindowTest::UnexpectedMessages() const {
  return messages_ ? messages_->Texts().join(QLatin1Char('|')) : QString();
}

void WindowTest::Finish() {
  // The window goes first, so boxes it raises while closing still reach the recorder's hook. The
  // root goes last, after everything that uses its folders.
  w_.reset();
  messages_.reset();
  root_.reset();
}
