// How the tag tool bar reaches a text field: the field's text and selection as
// a trelvo::TextSelection and back, for QPlainTextEdit and QLineEdit alike. The
// content text editor, the site text fields and the shopping cart's text
// fields all go through these functions and the text operations of
// core/text_edit.h.
//
// Also the one place where the tool bar's modal dialogs (link, font size,
// colour, font) are run, so that automated tests can answer them.
#pragma once

#include <functional>

#include <QString>

#include "core/document/text_edit.h"

class QDialog;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// Qt's text fields separate lines with LF.
inline constexpr trelvo::LineBreak kFieldLineBreak = trelvo::LineBreak::Lf;

// The whole text of a plain-text field as it stands: lines separated by "\n",
// non-breaking spaces kept (QPlainTextEdit::toPlainText would turn them into
// blanks).
QString FieldText(const QPlainTextEdit* field);

// True for the fields the tool bar can act on (QPlainTextEdit, QLineEdit).
bool IsTextField(const QWidget* widget);

// The field's text (UTF-8) with its selection (UTF-16 positions, as Qt counts
// them). An empty value for anything that is not a text field.
trelvo::TextSelection ReadTextSelection(const QWidget* field);

// Makes the field hold value: only the part of the text that differs is
// replaced, as one undo step, so that the rest of the text, the scroll
// position and the character formats stay; then the selection of value is
// set. The field's change signals fire as for a user's edit.
void ApplyTextSelection(QWidget* field, const trelvo::TextSelection& value);

// Reads the field, runs operation on its value and applies the result. False
// (and nothing done) for a null pointer or a widget that is not a text field.
bool ApplyTextOperation(QWidget* field,
                        const std::function<trelvo::TextSelection(const trelvo::TextSelection&)>& operation);

// The tag operations the tool bars share. Each reads the field, changes it and
// applies the result; false (and nothing done) as for ApplyTextOperation.
bool WrapFieldSelection(QWidget* field, const trelvo::TagPair& tags);
bool MakeFieldList(QWidget* field);

// One button of an HTML tag tool bar (content editor, shopping cart). It
// takes no focus, so the field keeps its focus and selection while the button
// acts on it. An empty hint leaves the button without a tool tip.
QToolButton* NewTagButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                          int minimumHeight);

// Shows the bold, italic and underline buttons in the style they apply.
void StyleTagButtonFonts(QToolButton* bold, QToolButton* italic, QToolButton* underline);

// Runs the dialog modally and returns its result (QDialog::Accepted or
// QDialog::Rejected).
int ExecDialog(QDialog& dialog);

// A replacement for running a dialog, used by automated tests: while set,
// every ExecDialog call goes to the hook with the dialog fully prepared but not
// shown, and returns the hook's answer. The hook may fill the dialog's fields
// and press its buttons as a user would.
using DialogHook = std::function<int(QDialog& dialog)>;
// Installs hook (an empty function restores the dialogs); returns the previous one.
DialogHook SetDialogHook(DialogHook hook);
