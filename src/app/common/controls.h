// Controls created with the object name that translations and tests address
// them by.
#pragma once

class QLabel;
class QPushButton;
class QString;
class QWidget;

// A push button that Enter in a field of its window does not press (it is
// never the auto-default button).
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text);
