/*
 * Builds and runs the program's modal message boxes, or passes them to a test hook held in a
 * function-local static. ShowMessage picks the box's icon from the message type. It adds standard
 * buttons, a default button and an escape button according to the button set, then turns the
 * pressed button back into a result. The std::string and char* overloads convert their text to
 * QString and forward it.
 */
#include "app/common/messagebox.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

QMessageBox::Icon IconFor(MsgType type) {
  switch (type) {
    case MsgType::Information:
      return QMessageBox::Information;
    case MsgType::Confirmation:
      return QMessageBox::Question;
    case MsgType::Warning:
      return QMessageBox::Warning;
    case MsgType::Error:
      return QMessageBox::Critical;
  }
  // Reached only for a value outside the enumerators, in which case the box shows no icon.
  return QMessageBox::NoIcon;
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) { return std::exchange(Hook(), std::move(hook)); }

MsgResult ShowMessage(const QString& text, MsgType type, MsgButtons buttons) {
  if (Hook()) return Hook()(text, type, buttons);

  // The box starts with no buttons, which the switch below adds. Its parent is the active window,
  // which is null when no window of the program is active.
  QMessageBox box(IconFor(type), QApplication::applicationName(), text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // Only a return code that matches one of these four buttons is taken as the answer; any other
  // code falls through to the per-set fallback below.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    case QMessageBox::Cancel:
      return MsgResult::Cancel;
    case QMessageBox::Ok:
      return MsgResult::Ok;
    default:
      break;
  }
  switch (buttons) {
    case MsgButtons::Ok:
      return MsgResult::Ok;
    case MsgButtons::YesNo:
      return MsgResult::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
      return MsgResult::Cancel;
  }
  // Reached only for a button set outside the enumerators.
  return MsgResult::Cancel;
}

MsgResult ShowMessage(const std::string& text, MsgType type, MsgButtons buttons) {
  return ShowMessage(QString::fromStdString(text), type, buttons);
}

MsgResult ShowMessage(const char* text, MsgType type, MsgButtons buttons) {
  return ShowMessage(QString::fromUtf8(text), type, buttons);
}
