#include "support/app_test_support.h"

#include <fstream>
#include <sstream>

#include <QWebEnginePage>

#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "core/settings/secret_store.h"

namespace fs = std::filesystem;

MessageRecorder::MessageRecorder(MsgResult answer) : answer(answer) {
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

trelvo::AppFolders MakeAppFolders(const fs::path& base) {
  trelvo::AppFolders folders = trelvo::AppFolders::Make(base / "app", base / "data" / "Trelvo");
  folders.CreateDataFolders();
  return folders;
}

std::unique_ptr<TfrmMain> NewMainWindow(const trelvo::AppFolders& folders) {
  return std::make_unique<TfrmMain>(folders, std::make_unique<trelvo::MemorySecretStore>());
}

bool ShowMainWindow(TfrmMain& w) {
  w.Preview->OpenUrl = [](const std::string&) {};
  w.show();
  return QTest::qWaitForWindowExposed(&w);
}

bool OpenWorkingSite(TfrmMain& w, const trelvo::AppFolders& folders) {
  if (!w.OpenSiteFromWorkingFolder(folders.workDir)) return false;
  w.SetProjectControlsEnabled(true);
  w.Project->ClearModified();
  return true;
}

void WriteSettings(const trelvo::AppFolders& folders, const trelvo::TAppSettings& settings) {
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
  if (!QTest::qWaitFor([&] { return answer->done; }, timeoutMs)) qWarning("the script gave no result");
  return answer->result;
}
