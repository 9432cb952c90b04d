// "Trelvo Photo Album Setting": the photos of the album with their
// descriptions, links and link targets, the album size and the menu item that
// shows the album. Everything is kept in memory and written to gallery.xml
// when the window closes.
#pragma once

#include <vector>

#include "app/modules/frmpromodule.h"
#include "core/modules/gallery.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

class TfrmProGallery : public TfrmProModule {
  Q_OBJECT

 public:
  explicit TfrmProGallery(const Site& site, QWidget* parent = nullptr);

  // The photos' records; the rows (Rows()) hold their indexes. The array only
  // grows while the window is open.
  const std::vector<trelvo::TProGalleryItem>& Photos() const { return photos_; }

  QListWidget* listboxProGallery = nullptr;  // = List
  QPushButton* bbAddImage = nullptr;
  QPushButton* bbDelete = nullptr;
  QScrollArea* sbPreview = nullptr;
  QLabel* imgPreview = nullptr;
  QGroupBox* gbPhotoSetting = nullptr;
  QLineEdit* edDescription = nullptr;
  QLineEdit* edLink = nullptr;
  QRadioButton* rbSameWindow = nullptr;
  QRadioButton* rbPopupWindow = nullptr;
  QRadioButton* rbOther = nullptr;
  QLineEdit* edOther = nullptr;
  QTreeWidget* TreeMenuProGallery = nullptr;  // = TreeMenu

 public slots:
  void bbAddImageClick();
  void bbDeleteClick();
  void edDescriptionChange();
  void edLinkChange();
  void UpdateLinkTarget();
  void edOtherEnter();

 protected:
  void LoadItems(const pugi::xml_document& doc) override;
  void WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) override;
  void ShowItem(int row) override;
  void DeleteItemFiles(int row) override;
  void ClearItems() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The selected photo; null for none.
  trelvo::TProGalleryItem* Selected();

  std::vector<trelvo::TProGalleryItem> photos_;
};
