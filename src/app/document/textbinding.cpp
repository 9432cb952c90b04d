/*
 * Moves text and selection between Qt text fields and trelvo::TextSelection values and writes
 * changes back with as small an edit as possible; it also runs the tool bar's dialogs through a
 * hook that can be replaced. ReadTextSelection builds a value, an operation turns it into a new
 * one, and ApplyTextSelection uses Differ to find the part of the text that changed. It replaces
 * only that middle part and then sets the selection, clamped to the new length. Hook holds the one
 * DialogHook that ExecDialog and SetDialogHook share.
 */
#include "app/document/textbinding.h"

#include <algorithm>
#include <utility>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "app/common/qtstrings.h"

namespace {

// A function-local static, built on first use, so the hook exists before the first ExecDialog or
// SetDialogHook call, whatever the order of static initialisation.
DialogHook& Hook() {
  static DialogHook hook;
  return hook;
}

// The differing middle of two texts: old[prefix, old.size() - suffix) is to be
// replaced by now[prefix, now.size() - suffix). Surrogate pairs stay whole.
struct Difference {
  qsizetype prefix = 0;
  qsizetype suffix = 0;
};

// The prefix counts equal leading units and the suffix counts equal trailing units. For example,
// old "abcd" and now "abXd" give prefix 2 and suffix 1, so old[2,3) "c" becomes now[2,3) "X". Old
// "aa" and now "aaa" give prefix 2 and suffix 0, which is a pure insertion at the end.
Difference Differ(const QString& old, const QString& now) {
  Difference d;
  const qsizetype common = std::min(old.size(), now.size());
  while (d.prefix < common && old[d.prefix] == now[d.prefix]) ++d.prefix;
  // A low surrogate at old[prefix] means the shared prefix stops between the two halves of a pair,
  // so the high half is moved into the differing part.
  if (d.prefix > 0 && d.prefix < old.size() && old[d.prefix].isLowSurrogate()) --d.prefix;
  // Both limits subtract prefix, so prefix + suffix never exceeds either size and neither middle
  // length can be negative.
  while (d.suffix < old.size() - d.prefix && d.suffix < now.size() - d.prefix &&
         old[old.size() - 1 - d.suffix] == now[now.size() - 1 - d.suffix])
    ++d.suffix;
  // old[size - suffix] is the first unit of the suffix; a low surrogate there means the suffix
  // began inside a pair.
  if (d.suffix > 0 && old[old.size() - d.suffix].isLowSurrogate()) --d.suffix;
  return d;
}

// Positions in a TextSelection are unsigned and may lie beyond the text. The comparison is done in
// size_t, so a position of 50 in a text of length 10 gives 10.
qsizetype Clamp(std::size_t position, qsizetype length) {
  return static_cast<qsizetype>(std::min<std::size_t>(position, static_cast<std::size_t>(length)));
}

}  // namespace

// Each separator is swapped for exactly one '\n', so indexes into the returned text are the same
// as QTextCursor positions in the document, which ApplyTextSelection relies on.
QString FieldText(const QPlainTextEdit* field) {
  QString text = field->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

bool IsTextField(const QWidget* widget) {
  return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

trelvo::TextSelection ReadTextSelection(const QWidget* field) {
  trelvo::TextSelection value;
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(field)) {
    const QTextCursor cursor = edit->textCursor();
    value.text = StdStr(FieldText(edit));
    // selectionStart and selectionEnd come back in order whichever way the user dragged, so the
    // length is never negative.
    value.selStart = static_cast<std::size_t>(cursor.selectionStart());
    value.selLength = static_cast<std::size_t>(cursor.selectionEnd() - cursor.selectionStart());
  } else if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
    value.text = StdStr(line->text());
    if (line->hasSelectedText()) {
      value.selStart = static_cast<std::size_t>(line->selectionStart());
      value.selLength = static_cast<std::size_t>(line->selectionEnd() - line->selectionStart());
    } else {
      // With no selection only selStart is set, to the cursor position.
      value.selStart = static_cast<std::size_t>(line->cursorPosition());
    }
  }
  // For a widget that is neither kind of field, the value stays default-constructed.
  return value;
}

void ApplyTextSelection(QWidget* field, const trelvo::TextSelection& value) {
  const QString now = QStr(value.text);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) {
    const QString old = FieldText(edit);
    // Equal text skips the edit entirely, so a change of selection alone adds no undo step and
    // fires no change signal.
    if (old != now) {
      const Difference d = Differ(old, now);
      QTextCursor cursor(edit->document());
      // The removal or insertion below runs inside one edit block, so the replacement is a single
      // undo step.
      cursor.beginEditBlock();
      cursor.setPosition(static_cast<int>(d.prefix));
      // Selects old[prefix, size - suffix), using cursor positions that equal FieldText indexes.
      cursor.setPosition(static_cast<int>(old.size() - d.suffix), QTextCursor::KeepAnchor);
      const QString middle = now.mid(d.prefix, now.size() - d.suffix - d.prefix);
      // An empty middle is a pure deletion; otherwise insertText replaces the selected range.
      if (middle.isEmpty())
        cursor.removeSelectedText();
      else
        cursor.insertText(middle);
      cursor.endEditBlock();
    }
    // The length is read again after the edit, and both ends of the selection are clamped to it.
    const qsizetype length = FieldText(edit).size();
    const qsizetype start = Clamp(value.selStart, length);
    const qsizetype end = Clamp(value.selStart + value.selLength, length);
    QTextCursor selection = edit->textCursor();
    selection.setPosition(static_cast<int>(start));
    // The anchor goes at start and the position at end, so the cursor stays at the end of the
    // selection.
    selection.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    edit->setTextCursor(selection);
  } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
    const QString old = line->text();
    if (old != now) {
      const Difference d = Differ(old, now);
      // The differing range is selected and then replaced through insert, so the change goes
      // through the line edit's own editing path.
      line->setSelection(static_cast<int>(d.prefix), static_cast<int>(old.size() - d.suffix - d.prefix));
      line->insert(now.mid(d.prefix, now.size() - d.suffix - d.prefix));
    }
    const qsizetype length = line->text().size();
    const qsizetype start = Clamp(value.selStart, length);
    const qsizetype end = Clamp(value.selStart + value.selLength, length);
    // setSelection is used only for a range that is not empty; otherwise only the cursor is
    // placed.
    if (end > start)
      line->setSelection(static_cast<int>(start), static_cast<int>(end - start));
    else
      line->setCursorPosition(static_cast<int>(start));
  }
}

bool ApplyTextOperation(QWidget* field,
                        const std::function<trelvo::TextSelection(const trelvo::TextSelection&)>& operation) {
  // The check happens before the field is read, so operation is never called for an unusable
  // widget.
  if (!field || !IsTextField(field)) return false;
  ApplyTextSelection(field, operation(ReadTextSelection(field)));
  return true;
}

bool WrapFieldSelection(QWidget* field, const trelvo::TagPair& tags) {
  // tags is captured by reference; this is safe because the lambda runs and finishes inside
  // ApplyTextOperation.
  return ApplyTextOperation(field, [&tags](const trelvo::TextSelection& value) {
    return trelvo::WrapSelection(value, tags);
  });
}

bool MakeFieldList(QWidget* field) {
  return ApplyTextOperation(field, [](const trelvo::TextSelection& value) {
    // kFieldLineBreak matches the '\n' line breaks that FieldText produces.
    return trelvo::MakeList(value, kFieldLineBreak);
  });
}

QToolButton* NewTagButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                          int minimumHeight) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  if (!hint.isEmpty()) button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setMinimumHeight(minimumHeight);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void StyleTagButtonFonts(QToolButton* bold, QToolButton* italic, QToolButton* underline) {
  // Each button's font starts from that button's own font, so only the one attribute differs from
  // it.
  QFont font = bold->font();
  font.setBold(true);
  bold->setFont(font);
  font = italic->font();
  font.setItalic(true);
  italic->setFont(font);
  font = underline->font();
  font.setUnderline(true);
  underline->setFont(font);
}

int ExecDialog(QDialog& dialog) {
  // An empty std::function converts to false, so dialog.exec() runs whenever no hook is installed.
  if (Hook()) return Hook()(dialog);
  return dialog.exec();
}

// std::exchange returns the hook it replaced, so a test can put the earlier one back when it
// finishes.
DialogHook SetDialogHook(DialogHook hook) { return std::exchange(Hook(), std::move(hook)); }
