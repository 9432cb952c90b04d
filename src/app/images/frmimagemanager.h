// The image manager "Image Manager - Manage site image and content image": every
// picture slot of the open site in one modal window (the site images, the
// content image of every content page and the file of every "external" menu
// item) with the picture or movie it holds, the size the template expects,
// and loading, editing and clearing through the image resizer, the resize
// mode and the link of site images. Changes go into the open document at
// once; the main window refreshes its views when the window closes.
#pragma once

#include <QDialog>

#include "core/design/site_images.h"
#include "core/images/image_slots.h"

namespace trelvo {
class TProject;
class TextTables;
}  // namespace trelvo

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmImageManager : public QDialog {
  Q_OBJECT

 public:
  // menuTree: the main window's menu tree, copied (without "Main Info") at
  // every opening.
  TfrmImageManager(trelvo::TProject& project, const trelvo::TextTables& texts, const QTreeWidget* menuTree,
                   QWidget* parent = nullptr);

  // Starts from a fresh view of the document and runs the window modally
  // (through ExecDialog, so that tests can drive it); returns its result.
  int Execute();

  // The slot shown now.
  const trelvo::TImageSlot& Slot() const { return slot_; }

  QLabel* lblSiteImage = nullptr;
  QListWidget* SiteImageList = nullptr;
  QLabel* lblContentImage = nullptr;
  QTreeWidget* TreeMenu = nullptr;
  QScrollArea* sboxSiteImage = nullptr;
  QLabel* imgSiteImage = nullptr;
  QLabel* labelSiteImageSwfFile = nullptr;
  QLabel* labelSiteImageSwfFileName = nullptr;
  QLabel* lbImageDescription = nullptr;
  QLabel* lbSizeInfo = nullptr;
  QLabel* lbResizeMethod = nullptr;
  QComboBox* cbResizeMethodIM = nullptr;
  QLabel* lbImageUrl = nullptr;
  QLineEdit* edImageUrl = nullptr;
  QComboBox* cbImageTarget = nullptr;
  QPushButton* bbImageUrlApply = nullptr;
  QPushButton* bbLoadImage = nullptr;
  QPushButton* bbEditImage = nullptr;
  QPushButton* bbClearImage = nullptr;
  QPushButton* bbClose = nullptr;

 public slots:
  // Opening: the texts, the lists and an empty view with no slot chosen.
  void TntFormShow();
  void SiteImageListClick();
  void TreeMenuChange();
  void bbLoadImageClick();
  void bbEditImageClick();
  void bbClearImageClick();
  void cbResizeMethodIMChange(int index);
  void bbImageUrlApplyClick();
  void bbCloseClick();

 private:
  void CopyMenuTree();
  void BuildSiteImageList();
  void ShowSiteImage(int position);
  void ShowContentSlot(const QTreeWidgetItem* node);
  // The slot again after a change.
  void ShowSlotAgain();
  // The file of the slot: picture, movie or "No Image", and the buttons.
  void ShowFile();
  void ShowResizeMode();
  // The link controls for a site image that carries one; hidden and empty
  // (target "_blank") otherwise.
  void ShowLink();
  void ClearPicture();
  void SetButtons(bool load, bool edit, bool clear);
  QString Caption(int id) const;

  trelvo::TProject& project_;
  const trelvo::TextTables& texts_;
  const QTreeWidget* menuTree_;
  trelvo::TSiteImageEntries entries_;
  trelvo::TImageSlot slot_;
};
