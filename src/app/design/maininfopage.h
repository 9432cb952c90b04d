// The bottom page "Main Information": the site images of the template with
// their files and opacity, and the "Show Image Grids" box. The site texts take
// the room on the left of the page (panelSiteTexts).
#pragma once

#include "app/design/sitepage.h"
#include "core/design/site_images.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TBGMusicPanel;
class TColourPanel;
class TSiteTextsPanel;

namespace trelvo {
class TextTables;
}

class TMainInfoPage : public TSitePage {
  Q_OBJECT

 public:
  // texts: the message table the page reports from.
  TMainInfoPage(const trelvo::TextTables& texts, QWidget* parent);

  // Shows the selected site image again.
  void ShowProject() override;
  // Empties the list without its handler, opacity 50, no path, grids off.
  void ClearProject() override;
  // Fills the site-image list from the document (after the site objects have
  // been read) and shows its first entry.
  void FillSiteImageList();
  // Shows the image grids switch without running its handler.
  void ShowImageGrids(bool on);

  // The entries of comboMainImages, in its order.
  const trelvo::TSiteImageEntries& SiteImageEntries() const { return entries_; }

  QWidget* panelSiteTexts = nullptr;  // the site texts
  TSiteTextsPanel* siteTexts = nullptr;
  QPushButton* butFontSettings = nullptr;  // the text styles of the site
  QGroupBox* groupSiteImages = nullptr;
  QComboBox* comboMainImages = nullptr;  // each entry carries the img id as a number
  QLineEdit* editMainImage = nullptr;
  QPushButton* butMainImagesImport = nullptr;
  QPushButton* butMainImagesChange = nullptr;
  QPushButton* butMainImgsDel = nullptr;
  QLabel* labelDesignImageAlpha = nullptr;
  QSlider* trackDesignImageAlpha = nullptr;
  QLabel* labelDesignImageAlphaValue = nullptr;
  QCheckBox* chbMainHint = nullptr;
  TColourPanel* colours = nullptr;  // "Site Colors" and "ScrollBar Colors"; twin of the Design copy
  TBGMusicPanel* panelBGMusic = nullptr;  // the background music and its two boxes

 signals:
  // The user clicked "Show Image Grids"; the main window switches all of its
  // controls.
  void ImageGridsClicked();
  // "Font Settings..." was clicked; the main window runs its font command.
  void FontSettingsClicked();

 public slots:
  void comboMainImagesChange();
  void butMainImagesImportClick();
  void butMainImagesChangeClick();
  void butMainImgsDelClick();
  void trackDesignImageAlphaChange();

 private:
  // The selected entry's file and opacity, without running the handlers.
  void ShowSelectedSiteImage();
  // The slider and its label, without running the slider's handler.
  void ShowAlpha(int alpha);
  // The entry selected in the list; nullptr without one.
  const trelvo::TSiteImageEntry* SelectedEntry() const;

  const trelvo::TextTables& texts_;
  trelvo::TSiteImageEntries entries_;
};
