// "Trelvo Music Player Setting": the songs of the music player with their
// names and composers, whether the player starts by itself, its size and the
// menu item that shows it. Everything is kept in memory and written to
// music.xml when the window closes; the songs' files go to the module
// folder's data/.
#pragma once

#include <vector>

#include "app/modules/frmpromodule.h"
#include "core/modules/music_player.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmProMusic : public TfrmProModule {
  Q_OBJECT

 public:
  explicit TfrmProMusic(const Site& site, QWidget* parent = nullptr);

  // The songs' records; the rows (Rows()) hold their indexes. The array only
  // grows while the window is open.
  const std::vector<trelvo::TProMusicItem>& Songs() const { return songs_; }

  QListWidget* listboxProMusic = nullptr;  // = List
  QPushButton* bbAddMultipleMusic = nullptr;
  QPushButton* bbDeleteMusic = nullptr;
  QGroupBox* gbSongSetting = nullptr;
  QLabel* lbFileName = nullptr;
  QLabel* lbFileNameDisplay = nullptr;
  QLineEdit* edSongName = nullptr;
  QLineEdit* edSongComposer = nullptr;
  QCheckBox* cbAutoPlay = nullptr;
  QTreeWidget* TreeMenuProMusic = nullptr;  // = TreeMenu

 public slots:
  void bbAddMultipleMusicClick();
  void bbDeleteMusicClick();
  void edSongNameChange();
  void edSongComposerChange();

 protected:
  void LoadItems(const pugi::xml_document& doc) override;
  void WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) override;
  void ShowItem(int row) override;
  void DeleteItemFiles(int row) override;
  void ClearItems() override;

 private:
  // The selected song; null for none.
  trelvo::TProMusicItem* Selected();
  // A list of an older player gets the application's movie, and the user is
  // asked to look over the songs' names and composers.
  void UpgradeOlderList();

  std::vector<trelvo::TProMusicItem> songs_;
  std::filesystem::path workDir_;
  std::filesystem::path appDir_;
};
