// Controls created with the object name that translations and tests address
// them by.
#pragma once

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// A push button that Enter in a field of its window does not press (it is
// never the auto-default button).
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text);

// The buttons in a row of their own, aligned to the right.
QHBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons);

// The OK and Cancel buttons of a dialog ("butOK", its default button, and
// "butCancel") in a right-aligned row.
struct OkCancelRow {
  QPushButton* ok;
  QPushButton* cancel;
  QHBoxLayout* row;
};
OkCancelRow NewOkCancelRow(QDialog* dialog);

// The hourglass cursor over the whole application while it lives.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
