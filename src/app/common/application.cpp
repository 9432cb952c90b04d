#include "app/common/application.h"

#include <clocale>

#include "app/common/messagebox.h"
#include "core/common/text_error.h"
#include "core/settings/text_tables.h"

namespace {

const trelvo::TextTables* texts_ = nullptr;

// Attributes that must be set before the application object exists.
int& PrepareApplication(int& argc) {
  // The embedded browser shares its OpenGL context with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(PrepareApplication(argc), argv) {
  // Only the application name: a display name would be appended to every
  // window caption by some platforms.
  setApplicationName(QStringLiteral("Trelvo"));
  setDesktopFileName(QStringLiteral("trelvo"));
  // Number formatting in the C and C++ libraries always uses "." as the
  // decimal separator, whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  } catch (...) {
    const int id = trelvo::msg::kUnexpectedError;
    ShowErrorReport(QString::fromStdString(texts_ ? texts_->Message(id) : trelvo::TextTables::EnglishMessage(id)));
  }
  return false;
}

void TApplication::SetTexts(const trelvo::TextTables* texts) { texts_ = texts; }

void ShowErrorReport(const QString& text) { ShowMessage(text, MsgType::Error, MsgButtons::Ok); }

QString ErrorText(const std::exception& error) {
  if (const auto* told = dynamic_cast<const trelvo::TextError*>(&error); told && texts_)
    return QString::fromStdString(told->Text(*texts_));
  return QString::fromUtf8(error.what());
}

void ShowErrorReport(const std::exception& error) { ShowErrorReport(ErrorText(error)); }
