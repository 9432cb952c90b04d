// "Save Font Settings": asks for the name of a font style.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TfrmStyleSaveAs : public QDialog {
  Q_OBJECT

 public:
  // name pre-fills the field; its text is selected.
  explicit TfrmStyleSaveAs(const QString& name, QWidget* parent = nullptr);

  // Runs the dialog; the name after "Save", none after Cancel. An empty name
  // or a single blank counts as Cancel.
  static std::optional<QString> AskStyleName(const QString& name, QWidget* parent);

  QLineEdit* editStyleName = nullptr;
  QPushButton* butSave = nullptr;
  QPushButton* butCancel = nullptr;
};
