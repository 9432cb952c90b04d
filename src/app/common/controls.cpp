/*
 * Small factories that create buttons, labels and button rows, each widget carrying the object
 * name it is given, plus a cursor guard. NewOkCancelRow builds its two buttons through NewButton
 * and lays them out through NewButtonRow. WaitCursor pushes the application's override cursor when
 * it is built and pops it when it is destroyed, so guards that nest stack up and unwind in order.
 */
#include "app/common/controls.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QHBoxLayout* NewButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  // The stretch ahead of the buttons takes up the free space, which pushes the buttons to the
  // right edge.
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

OkCancelRow NewOkCancelRow(QDialog* dialog) {
  QPushButton* ok = NewButton(dialog, "butOK", QDialog::tr("OK"));
  // The default has to be set explicitly because NewButton turned auto-default off.
  ok->setDefault(true);
  QPushButton* cancel = NewButton(dialog, "butCancel", QDialog::tr("Cancel"));
  return {ok, cancel, NewButtonRow({ok, cancel})};
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
