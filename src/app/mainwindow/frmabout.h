// Help > About: the program's emblem, name and version, and the libraries and
// the web player it is built with, each with its licence.
#pragma once

#include <filesystem>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class TfrmMain;

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  // The web player's version comes from the main window's staged player, the
  // texts from its tables, the picture from its language when it has one.
  explicit TfrmAbout(TfrmMain& main);

  // The "version" of the web player's package.json in playerDir; empty when
  // the file is missing, unreadable or has none.
  static QString PlayerVersion(const std::filesystem::path& playerDir);

  // ---- controls ----
  QLabel* imgAbout = nullptr;
  QLabel* lblProductName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblComponents = nullptr;
  // One row per component: its name (with the version where known) and its licence.
  QTableWidget* tblComponents = nullptr;
  QPushButton* butClose = nullptr;
};
