// "Trelvo Video Player Setting": the videos of the player with their
// descriptions and thumbnails, the preview of the selected video in the
// preview movie, the thumbnail taken from the frame on show, the player size,
// the stretch flag and the menu item that shows the player. Everything is
// kept in memory and written to video.xml when the window closes.
#pragma once

#include <vector>

#include "app/modules/frmpromodule.h"
#include "core/modules/video.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TSwfPlayer;

class TfrmProVideo : public TfrmProModule {
  Q_OBJECT

 public:
  explicit TfrmProVideo(const Site& site, QWidget* parent = nullptr);

  // The videos' records; the rows (Rows()) hold their indexes. The array only
  // grows while the window is open.
  const std::vector<trelvo::TProVideoItem>& Videos() const { return videos_; }
  // The preview movie and the empty movie, in the application folder.
  std::filesystem::path MiniPlayerMovie() const;
  std::filesystem::path BlankMovie() const;

  QListWidget* listboxProVideo = nullptr;  // = List
  QPushButton* bbAddVideo = nullptr;
  QPushButton* bbDelete = nullptr;
  QPushButton* bbCaptureThumb = nullptr;
  QLineEdit* edDescription = nullptr;
  QLineEdit* edThumb = nullptr;
  QFrame* pnThumbPreview = nullptr;
  QLabel* imgPreview = nullptr;
  TSwfPlayer* swfMiniPlayer = nullptr;
  QCheckBox* cbStretchVideo = nullptr;
  QTreeWidget* TreeMenuProVideo = nullptr;  // = TreeMenu

 public slots:
  void bbAddVideoClick();
  void bbDeleteClick();
  void bbCaptureThumbClick();
  void edDescriptionChange();
  void edThumbChange();

 protected:
  void LoadItems(const pugi::xml_document& doc) override;
  void WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) override;
  void ShowItem(int row) override;
  void DeleteItemFiles(int row) override;
  void ClearItems() override;

 private:
  // The selected video; null for none.
  trelvo::TProVideoItem* Selected();
  // Shows the thumbnail file in imgPreview, scaled to fit; clears it when
  // the name is empty or the file is missing.
  void ShowThumbnail(const std::string& name);
  // Unloads the preview movie (it lets go of the video it played).
  void UnloadPreview(const QString& bgColor);

  std::filesystem::path appDir_;
  std::vector<trelvo::TProVideoItem> videos_;
};
