// The application object: its name, number formatting and the general error
// report for exceptions that escape an event handler.
#pragma once

#include <exception>

#include <QApplication>
#include <QString>

namespace trelvo {
class TextTables;
}

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // Name "Trelvo" (what the task bar shows); numbers are formatted with ".".
  TApplication(int& argc, char** argv);

  // Delivers the event; an exception escaping the receiver's handler is shown
  // in the error report and the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;

  // The tables the general error report takes its texts from while the main
  // window lives; English without them.
  static void SetTexts(const trelvo::TextTables* texts);
};

// The text of error for the user: a message of the tables in the language
// chosen, else the error's own text.
QString ErrorText(const std::exception& error);

// The general error report: an error message box with an OK button.
void ShowErrorReport(const QString& text);
void ShowErrorReport(const std::exception& error);
