// The content image of the page selected in the menu tree, beside its text on
// the bottom page "Text": the path, Load / Change / Delete, and a box that
// shows the picture scaled to fit, "SWF FILE" with the file name for a movie,
// or "Image Not Found".
#pragma once

#include <string>

#include <QPixmap>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace trelvo {
class TextTables;
class TProject;
}  // namespace trelvo

class TContentImagePanel : public QWidget {
  Q_OBJECT

 public:
  // texts: the message table the panel reports from.
  TContentImagePanel(const trelvo::TextTables& texts, QWidget* parent);

  // The project object from now on; its "no content image" calls clear the
  // panel.
  void AttachProject(trelvo::TProject* project);
  // Shows the image a page's src names (relative to the project folder; empty
  // for none).
  void ShowContentImage(const std::string& src);

  QLineEdit* editContentImage = nullptr;
  QPushButton* butContentLoadIm = nullptr;
  QPushButton* butContentChangeIm = nullptr;
  QPushButton* butContentDelIm = nullptr;
  QLabel* imageContent = nullptr;  // the picture box
  QMenu* popupContentImage = nullptr;
  QAction* popupContentImage_ClearImage = nullptr;
  QLabel* lblSwfFile = nullptr;      // "SWF FILE"
  QLabel* lblSwfFileName = nullptr;  // the movie's file name
  QLabel* lblImageNotFound = nullptr;

 signals:
  // The panel has changed the document.
  void RefreshRequested();

 public slots:
  void butContentLoadImClick();
  void butContentChangeImClick();
  void butContentDelImClick();
  // Deletes the file from the project folder, then empties src.
  void ClearImageClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The picture in the box, scaled to fit it.
  void ScalePicture();

  const trelvo::TextTables& texts_;
  trelvo::TProject* project_ = nullptr;
  QPixmap picture_;
};
