// The one way the program asks or tells the user something in a message box.
#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

enum class MsgType { Information, Confirmation, Warning, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

// Shows text in a modal message box of the given type with the given buttons
// and returns the button pressed. Closing the box without a button counts as
// Cancel for YesNoCancel and OkCancel, No for YesNo and Ok for Ok.
MsgResult ShowMessage(const QString& text, MsgType type, MsgButtons buttons = MsgButtons::Ok);
MsgResult ShowMessage(const std::string& text, MsgType type, MsgButtons buttons = MsgButtons::Ok);
MsgResult ShowMessage(const char* text, MsgType type, MsgButtons buttons = MsgButtons::Ok);

// A replacement for the dialog, used by automated tests: while set, every
// ShowMessage call goes to the hook instead of a dialog and returns its answer.
using MessageHook = std::function<MsgResult(const QString& text, MsgType type, MsgButtons buttons)>;
// Installs hook (an empty function restores the dialog); returns the previous one.
MessageHook SetMessageHook(MessageHook hook);
