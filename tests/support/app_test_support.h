// What the Qt Test programs of the application share: message boxes and
// dialogs answered by the test, files written and read whole, the program's
// folders below a temporary root, a main window on them, scripts run in a web
// page and the main() that runs a test object under TApplication.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/document/textbinding.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"
#include "core/images/image.h"

class QWebEnginePage;
class TfrmImgResize;
class TfrmMain;

// Answers every message box with `answer` and keeps what was asked.
class MessageRecorder {
 public:
  struct Message {
    QString text;
    MsgType type;
    MsgButtons buttons;
  };

  explicit MessageRecorder(MsgResult answer = MsgResult::Ok);
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  QStringList Texts() const;
  QList<MsgType> Types() const;

  MsgResult answer;
  QList<Message> messages;

 private:
  MessageHook previous_;
};

// Answers the dialogs run through ExecDialog with answer.
class DialogAnswer {
 public:
  explicit DialogAnswer(DialogHook answer);
  ~DialogAnswer();
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

 private:
  DialogHook previous_;
};

// Answers every file dialog with `answer` (empty: cancelled) and keeps what
// the dialogs looked like.
class FileDialogAnswer {
 public:
  struct Asked {
    QString objectName;
    QFileDialog::AcceptMode mode;
    QStringList filters;
    QString folder;
  };
  explicit FileDialogAnswer(QString answer = {}) : answer(std::move(answer)) {
    previous_ = SetFileDialogHook([this](QFileDialog& dialog) {
      asked.append({dialog.objectName(), dialog.acceptMode(), dialog.nameFilters(), dialog.directory().absolutePath()});
      return this->answer;
    });
  }
  ~FileDialogAnswer() { SetFileDialogHook(previous_); }

  QString answer;
  QList<Asked> asked;

 private:
  FileDialogHook previous_;
};


// Pictures as the tests need them: one colour; the left half red and the
// right half blue; a JPEG with an EXIF orientation, as a phone writes it (an
// APP1 segment right after the start of image, big-endian TIFF, one entry).
trelvo::Image Plain(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
trelvo::Image RedLeftBlueRight(int width, int height);
std::string JpegWithOrientation(const trelvo::Image& stored, int orientation);

// Chooses file in the image resizer's folder tree and file list, as a click
// would; false when the list does not offer it.
bool ChooseInResizer(TfrmImgResize& resizer, const std::filesystem::path& file);

// Writes text as the whole file, creating its folder first.
void WriteText(const std::filesystem::path& file, const std::string& text);
// The whole file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
bool IsEmptyFolder(const std::filesystem::path& folder);

// A site document with one main item, enough for windows that need an open
// project but look at nothing in it.
inline constexpr const char* kSmallSiteDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<template id="sample1" version="2">
  <main><title><![CDATA[My Site]]></title></main>
  <mainmenu>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home]]></text></item>
  </mainmenu>
  <submenu/>
  <maincontent>
    <item id="1"><img id="1" src=""/><text id="1"><![CDATA[Welcome]]></text></item>
  </maincontent>
  <subcontent/>
</template>
)";

// The program's folders with the application folder "app" and the data folder
// "data/Trelvo" below base; the data folders are created.
trelvo::AppFolders MakeAppFolders(const std::filesystem::path& base);
// A main window on folders, with its secrets kept in memory.
std::unique_ptr<TfrmMain> NewMainWindow(const trelvo::AppFolders& folders);
// Shows w, with the user's browser kept out of the tests, and waits until it is
// on screen; false when it does not get there.
bool ShowMainWindow(TfrmMain& w);
// Opens the site in the working folder of folders in w for editing: the project
// controls on and nothing modified; false when the site cannot be opened.
bool OpenWorkingSite(TfrmMain& w, const trelvo::AppFolders& folders);
// Writes settings as the settings file of folders.
void WriteSettings(const trelvo::AppFolders& folders, const trelvo::TAppSettings& settings = {});
// Writes a site document into the working folder and as the original of the
// installed template "sample1".
void WriteSiteDocument(const trelvo::AppFolders& folders, const std::string& document);

// Runs a script in the page and waits up to timeoutMs for its result; an
// invalid QVariant when none came.
QVariant RunScript(QWebEnginePage* page, const QString& script, int timeoutMs);

// The state a window test works on: a temporary root with the program's
// folders and its settings file, every message box recorded, and a main
// window on the site in the working folder. A test object derives from it:
// init() runs MakeFolders(), writes what the site needs, then OpenWindow();
// cleanup() checks UnexpectedMessages() and runs Finish().
class WindowTest : public QObject {
 protected:
  // A fresh root with the program's folders and a settings file.
  bool MakeFolders();
  // Shows a main window on the folders with message boxes answered by
  // answer, and opens the working folder's site in it.
  bool OpenWindow(MsgResult answer = MsgResult::Ok);
  // The texts of the message boxes shown so far, joined; empty when none.
  QString UnexpectedMessages() const;
  // The window, the recorder and the root are gone.
  void Finish();

  std::unique_ptr<QTemporaryDir> root_;
  trelvo::AppFolders folders_;
  std::unique_ptr<MessageRecorder> messages_;
  std::unique_ptr<TfrmMain> w_;
};

// The main() of a test program: runs the test object of TestClass under the
// program's application object.
#define TRELVO_APP_TEST_MAIN(TestClass)           \
  int main(int argc, char** argv) {               \
    TApplication app(argc, argv);                 \
    TestClass test;                               \
    QTEST_SET_MAIN_SOURCE_PATH                    \
    return QTest::qExec(&test, argc, argv);       \
  }
