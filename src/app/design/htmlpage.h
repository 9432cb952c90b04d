// The top page "HTML": the settings of the HTML page that hosts the movie
// (title, META description and keywords, the text under the movie, the page's
// background colour and image, the movie's display size). The controls show
// and change the page fields that the preview writes the page from and that
// the document's "htmldata" is built from at every save; every change lands in
// those fields at once.
#pragma once

#include <array>

#include "app/design/sitepage.h"
#include "core/design/html_page.h"

class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace trelvo {
class TextTables;
}

class THtmlPage : public TSitePage {
  Q_OBJECT

 public:
  // texts: the message table the page reports from.
  THtmlPage(const trelvo::TextTables& texts, QWidget* parent);

  // The page fields the controls edit (the preview's); set before any project.
  void AttachFields(trelvo::THtmlPageFields* fields) { fields_ = fields; }
  // Shows the fields as loaded with the document.
  void ShowProject() override;
  // Back to the defaults, quietly.
  void ClearProject() override;

  QLineEdit* editTitle = nullptr;
  QPlainTextEdit* memoDescription = nullptr;
  std::array<QLineEdit*, trelvo::kKeywordCount> editKeys{};  // editKey1 .. editKey15
  QPlainTextEdit* MemoHTMLText = nullptr;
  QLineEdit* edHTMLBGColor = nullptr;
  QToolButton* imgHTMLBGColor = nullptr;  // the swatch; a click opens the colour dialog
  QLineEdit* edHTMLBGImage = nullptr;
  QPushButton* btnHTMLBGImageLoad = nullptr;
  QPushButton* btnHTMLBGImageDel = nullptr;
  QPushButton* btnHTMLBGImageChange = nullptr;
  QRadioButton* radioBestFit = nullptr;
  QRadioButton* radioFix = nullptr;
  QLineEdit* editWidth = nullptr;
  QLineEdit* editHeight = nullptr;
  QCheckBox* chbVertInPage = nullptr;

 public slots:
  void imgHTMLBGColorClick();
  void edHTMLBGColorChange();
  void btnHTMLBGImageLoadClick();
  void btnHTMLBGImageDelClick();
  void btnHTMLBGImageChangeClick();
  void radioBestFitClick();
  void radioFixClick();
  void editWidthChange();
  void editHeightChange();
  void chbVertInPageClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Every control from the fields, without running a handler.
  void ShowFields();
  void PaintSwatch(std::uint32_t color);
  void SetBGImage(const std::string& src);
  void SizeFieldEntered();
  void PendingFieldLeft();
  // A change by the user: unsaved at once.
  void Edited();

  const trelvo::TextTables& texts_;
  trelvo::THtmlPageFields* fields_ = nullptr;
  // A change of a text or size field not yet in the preview.
  bool pending_ = false;
  bool showing_ = false;
};
