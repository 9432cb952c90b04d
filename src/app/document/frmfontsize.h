// The dialogs behind the tag tool bar's "Color", "Size" and "Font" buttons: the
// font size dialog, the colour dialog and the font dialog (face, size,
// underline and colour), and the tag pairs each of them yields. Used by the
// content text editor, the site text fields and the shopping cart's text tool
// bar. Every dialog runs through ExecDialog (textbinding.h).
#pragma once

#include <optional>

#include <QColor>
#include <QDialog>
#include <QFont>

#include "core/common/helpers.h"
#include "core/document/text_edit.h"

class QFontDialog;
class QPushButton;
class QSpinBox;

// The system colour dialog (object name "ColorDialog") preset to initial;
// none when it is cancelled.
std::optional<QColor> AskColor(QWidget* parent, const QColor& initial);

// "Font Size": a spin field from 6 to 100, starting at 6. Enter acts as OK,
// Escape as Cancel; after OK the caller takes SizeText().
class TfrmFontSize : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFontSize(QWidget* parent = nullptr);

  // The spin field's text.
  QString SizeText() const;

  QSpinBox* seFontSize = nullptr;
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;
};

// The font dialog: Qt's font chooser (face, size, underline) together with a
// colour, which starts black.
class TFontColorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFontColorDialog(QWidget* parent = nullptr);

  // The font given to SetSelectedFont with what the user changed in the
  // chooser; the chooser's current font when none was given.
  QFont SelectedFont() const;
  void SetSelectedFont(const QFont& font);
  QColor SelectedColor() const { return color_; }
  void SetSelectedColor(const QColor& color);

  QFontDialog* fontChooser = nullptr;
  QPushButton* butColor = nullptr;
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;

 public slots:
  // Opens the colour dialog on the current colour.
  void butColorClick();

 private:
  QColor color_ = Qt::black;
  std::optional<QFont> given_;  // as SetSelectedFont gave it
  QFont shown_;                 // as the chooser showed it then
};

// A colour as the 0x00BBGGRR value of the core.
trelvo::Color ColorValue(const QColor& color);
// The QColor of a 0x00BBGGRR colour value.
QColor QColorOf(trelvo::Color color);

// The tag pairs of the asking buttons; nothing when the dialog was cancelled.
// "Color": <font color="#RRGGBB"> </font>.
std::optional<trelvo::TagPair> AskFontColorTags(QWidget* parent);
// "Size": <font size="N"> </font>.
std::optional<trelvo::TagPair> AskFontSizeTags(QWidget* parent);
// "Font": <font face="FACE" color="#RRGGBB" size="N"> </font>, inside <u> </u>
// when underline was chosen; bold and italic are not used.
std::optional<trelvo::TagPair> AskFontFaceTags(QWidget* parent);
