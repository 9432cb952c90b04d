/*
 * Turns the tag tool bar's three dialogs into tag pairs. AskFontColorTags runs the colour dialog,
 * AskFontSizeTags runs the size spin box and AskFontFaceTags runs the font-with-colour dialog.
 * Each runs its dialog through ExecDialog and returns nothing on cancel; otherwise it returns the
 * pair the core builds from the chosen values. Colours reach the core through ColorValue, which
 * packs red into the low byte, then green, then blue, and QColorOf unpacks the same layout.
 * TFontColorDialog keeps both the font it was given and the font its chooser showed, so
 * SelectedFont can report only what the user changed.
 */
#include "app/document/frmfontsize.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"

namespace {

// Bounds of the size spin box. The lower bound is also its starting value, so an untouched dialog
// yields size 6.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 100;

}  // namespace

// The colour dialog with every colour on offer; its choice is remembered for
// its next opening.
std::optional<QColor> AskColor(QWidget* parent, const QColor& initial) {
  // The dialog starts on initial, so accepting it without a change returns initial again.
  QColorDialog dialog(initial, parent);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  // Anything but Accepted counts as cancel, such as Escape or closing the window.
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.currentColor();
}

// ---------------------------------------------------------------------------
// Font size

TfrmFontSize::TfrmFontSize(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFontSize"));
  setWindowTitle(tr("Font Size"));
  auto* layout = new QVBoxLayout(this);
  seFontSize = new QSpinBox(this);
  seFontSize->setObjectName(QStringLiteral("seFontSize"));
  // Values outside 6..100 cannot be entered, so a numeric SizeText stays within that range.
  seFontSize->setRange(kMinFontSize, kMaxFontSize);
  seFontSize->setValue(kMinFontSize);
  layout->addWidget(seFontSize);
  const OkCancelRow buttons = NewOkCancelRow(this);
  butOK = buttons.ok;
  butCancel = buttons.cancel;
  layout->addLayout(buttons.row);
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The spin box takes the focus so the size can be typed at once.
  seFontSize->setFocus();
}

// cleanText drops any prefix, suffix and surrounding spaces, leaving the number that
// AskFontSizeTags parses.
QString TfrmFontSize::SizeText() const { return seFontSize->cleanText(); }

// ---------------------------------------------------------------------------
// Font with colour

TFontColorDialog::TFontColorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FontDialog"));
  setWindowTitle(tr("Font"));
  auto* layout = new QVBoxLayout(this);
  fontChooser = new QFontDialog(this);
  fontChooser->setObjectName(QStringLiteral("fontChooser"));
  // NoButtons hides the chooser's own OK and Cancel because this dialog's row supplies them. The
  // non-native widget is needed so the chooser can be embedded as a child.
  fontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  // Qt::Widget turns the chooser into a plain child widget, so it lays out inside this window
  // instead of opening its own.
  fontChooser->setWindowFlags(Qt::Widget);
  fontChooser->setSizeGripEnabled(false);
  layout->addWidget(fontChooser, 1);

  auto* row = new QHBoxLayout();
  auto* colorLabel = NewLabel(this, "lblColor", tr("Color:"));
  butColor = NewButton(this, "butColor", QString());
  butColor->setMinimumWidth(60);
  colorLabel->setBuddy(butColor);
  connect(butColor, &QPushButton::clicked, this, &TFontColorDialog::butColorClick);
  row->addWidget(colorLabel);
  row->addWidget(butColor);
  row->addStretch(1);
  butOK = NewButton(this, "butOK", tr("OK"));
  // Enter presses OK.
  butOK->setDefault(true);
  butCancel = NewButton(this, "butCancel", tr("Cancel"));
  row->addWidget(butOK);
  row->addWidget(butCancel);
  layout->addLayout(row);
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The button's text and colours start on black before any caller picks another colour.
  SetSelectedColor(Qt::black);
}

// Qt's chooser shows a face that is not installed here as the nearest one it
// has, and may show its style without the bold: OK must not store that
// stand-in. What the user left as it was shown stays as it was given.
QFont TFontColorDialog::SelectedFont() const {
  const QFont current = fontChooser->currentFont();
  // Without a prior SetSelectedFont there is nothing to preserve, so the chooser's font is
  // returned as it is.
  if (!given_) return current;
  QFont result = *given_;
  // Each property comes from the chooser only if it differs from what the chooser showed right
  // after SetSelectedFont. For example, if family X was given and shown as Y, an untouched family
  // keeps X, but picking Z yields Z.
  if (current.family() != shown_.family()) result.setFamily(current.family());
  if (current.pointSize() != shown_.pointSize()) result.setPointSize(current.pointSize());
  if (current.weight() != shown_.weight()) result.setWeight(current.weight());
  if (current.italic() != shown_.italic()) result.setItalic(current.italic());
  if (current.underline() != shown_.underline()) result.setUnderline(current.underline());
  if (current.strikeOut() != shown_.strikeOut()) result.setStrikeOut(current.strikeOut());
  return result;
}

void TFontColorDialog::SetSelectedFont(const QFont& font) {
  // The chooser may substitute a face or style, so shown_ is read back after setting instead of
  // being copied from font.
  fontChooser->setCurrentFont(font);
  given_ = font;
  shown_ = fontChooser->currentFont();
}

void TFontColorDialog::SetSelectedColor(const QColor& color) {
  color_ = color;
  // The button's text is the colour in the core's edit format, taken from the packed value.
  butColor->setText(QStr(trelvo::ColorToEditText(ColorValue(color))));
  // The text colour contrasts with the background: lightness below 128 (for example black, at 0)
  // gets white text, and anything lighter gets black.
  butColor->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                              .arg(color.name(), color.lightness() < 128 ? QStringLiteral("white")
                                                                         : QStringLiteral("black")));
}

void TFontColorDialog::butColorClick() {
  // Cancelling leaves color_ and the button unchanged.
  if (const std::optional<QColor> chosen = AskColor(this, color_)) SetSelectedColor(*chosen);
}

// ---------------------------------------------------------------------------
// Tags

trelvo::Color ColorValue(const QColor& color) {
  // toRgb first converts colours held in other specs. For example, red 0x12, green 0x34 and blue
  // 0x56 pack to 0x563412.
  const QColor rgb = color.toRgb();
  return static_cast<trelvo::Color>(rgb.red()) | (static_cast<trelvo::Color>(rgb.green()) << 8) |
         (static_cast<trelvo::Color>(rgb.blue()) << 16);
}

QColor QColorOf(trelvo::Color color) {
  // This is the inverse of ColorValue: 0x563412 gives red 0x12, green 0x34 and blue 0x56. The top
  // byte is ignored.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

std::optional<trelvo::TagPair> AskFontColorTags(QWidget* parent) {
  // Being static, the last accepted colour is preset at the next call for the life of the program.
  // Cancelling keeps the old value.
  static QColor last = Qt::black;
  const std::optional<QColor> chosen = AskColor(parent, last);
  if (!chosen) return std::nullopt;
  last = *chosen;
  return trelvo::FontColorTags(ColorValue(*chosen));
}

std::optional<trelvo::TagPair> AskFontSizeTags(QWidget* parent) {
  TfrmFontSize dialog(parent);
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  bool ok = false;
  // If the text does not parse as an integer, the spin box's numeric value is used instead.
  const int size = dialog.SizeText().toInt(&ok);
  return trelvo::FontSizeTags(ok ? size : dialog.seFontSize->value());
}

std::optional<trelvo::TagPair> AskFontFaceTags(QWidget* parent) {
  TFontColorDialog dialog(parent);
  // The colour starts black at every opening.
  dialog.SetSelectedColor(Qt::black);
  if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QFont font = dialog.SelectedFont();
  // A non-positive pointSize falls back to rounding pointSizeF, so for example 10.6 becomes 11.
  const int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
  // Only family, colour, size and underline reach the tags; bold, italic and strike-out set in the
  // chooser are dropped.
  return trelvo::FontFaceTags(StdStr(font.family()), ColorValue(dialog.SelectedColor()), points, font.underline());
}
