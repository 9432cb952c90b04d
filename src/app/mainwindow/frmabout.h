// Help > About: the program's name and version, and the libraries and the web
// player it is built with, each with its licence.
#pragma once

#include <filesystem>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  // playerDir: the staged web player, whose package.json names its version.
  explicit TfrmAbout(const std::filesystem::path& playerDir, QWidget* parent = nullptr);

  // The "version" of the web player's package.json in playerDir; empty when
  // the file is missing, unreadable or has none.
  static QString PlayerVersion(const std::filesystem::path& playerDir);

  // ---- controls ----
  QLabel* lblProductName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblComponents = nullptr;
  // One row per component: its name (with the version where known) and its licence.
  QTableWidget* tblComponents = nullptr;
  QPushButton* butClose = nullptr;
};
