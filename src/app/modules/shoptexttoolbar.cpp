/*
 * Builds a row of fourteen tool buttons from one table and connects each to its slot. Most slots
 * wrap the selection of the Target field in a tag pair through Wrap; colour, size, font and link
 * first ask a dialog for the tag's values. The list and clear buttons hand Target to their own
 * text operations instead of wrapping. The slots that open a dialog first check that Target is a
 * text field, so no dialog opens when there is nothing to act on.
 */
#include "app/modules/shoptexttoolbar.h"

#include <optional>

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "app/common/qtstrings.h"
#include "app/document/frmaddlink.h"
#include "app/document/frmfontsize.h"
#include "app/document/textbinding.h"
#include "core/document/links.h"

namespace {

// Height in pixels of every tag button.
constexpr int kButtonHeight = 21;

}  // namespace

TShopTextToolBar::TShopTextToolBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panelTextStyle"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  // One row of the table: the member that keeps the button, its object name, caption, tooltip and
  // click slot.
  struct Button {
    QToolButton* TShopTextToolBar::*member;
    const char* name;
    const char* caption;
    const char* hint;
    void (TShopTextToolBar::*handler)();
  };
  // QT_TR_NOOP only marks a caption or tooltip for translation; tr translates it when the button
  // is made. "B", "i", "U", "<BR>" and "<UL>" are not marked.
  const Button buttons[] = {
      {&TShopTextToolBar::sbBold, "sbBold", "B", QT_TR_NOOP("Bold Text"), &TShopTextToolBar::sbBoldClick},
      {&TShopTextToolBar::sbItalic, "sbItalic", "i", QT_TR_NOOP("Italic Text"), &TShopTextToolBar::sbItalicClick},
      {&TShopTextToolBar::sbUnderline, "sbUnderline", "U", QT_TR_NOOP("Underline Text"),
       &TShopTextToolBar::sbUnderlineClick},
      {&TShopTextToolBar::sbColor, "sbColor", QT_TR_NOOP("Color"), QT_TR_NOOP("Change Font Color"),
       &TShopTextToolBar::sbColorClick},
      {&TShopTextToolBar::sbSize, "sbSize", QT_TR_NOOP("Size"), QT_TR_NOOP("Change Font Size"),
       &TShopTextToolBar::sbSizeClick},
      {&TShopTextToolBar::sbFont, "sbFont", QT_TR_NOOP("Font"), QT_TR_NOOP("Set Font Attributes"),
       &TShopTextToolBar::sbFontClick},
      {&TShopTextToolBar::sbBR, "sbBR", "<BR>", QT_TR_NOOP("Add Line Break"), &TShopTextToolBar::sbBRClick},
      {&TShopTextToolBar::sbUL, "sbUL", "<UL>", QT_TR_NOOP("Unordered List"), &TShopTextToolBar::sbULClick},
      {&TShopTextToolBar::sbLink, "sbLink", QT_TR_NOOP("Link"), QT_TR_NOOP("Insert link to file or URL"),
       &TShopTextToolBar::sbLinkClick},
      {&TShopTextToolBar::sbAlignLeft, "sbAlignLeft", QT_TR_NOOP("Left"), QT_TR_NOOP("Left Align"),
       &TShopTextToolBar::sbAlignLeftClick},
      {&TShopTextToolBar::sbAlignCenter, "sbAlignCenter", QT_TR_NOOP("Center"), QT_TR_NOOP("Center Align"),
       &TShopTextToolBar::sbAlignCenterClick},
      {&TShopTextToolBar::sbAlignRight, "sbAlignRight", QT_TR_NOOP("Right"), QT_TR_NOOP("Right Align"),
       &TShopTextToolBar::sbAlignRightClick},
      {&TShopTextToolBar::sbAlignJustify, "sbAlignJustify", QT_TR_NOOP("Justify"), QT_TR_NOOP("Justify"),
       &TShopTextToolBar::sbAlignJustifyClick},
      {&TShopTextToolBar::sbClearTag, "sbClearTag", QT_TR_NOOP("Clear"), QT_TR_NOOP("Remove Formatting"),
       &TShopTextToolBar::sbClearTagClick},
  };
  for (const Button& b : buttons) {
    QToolButton* button = NewTagButton(this, b.name, tr(b.caption), tr(b.hint), kButtonHeight);
    connect(button, &QToolButton::clicked, this, b.handler);
    layout->addWidget(button);
    // The pointer to member stores the new button in its named field, such as sbBold.
    this->*b.member = button;
  }
  layout->addStretch(1);
  // Called after the loop, once the three style buttons exist.
  StyleTagButtonFonts(sbBold, sbItalic, sbUnderline);
}

void TShopTextToolBar::Wrap(const trelvo::TagPair& tags) { WrapFieldSelection(Target, tags); }

void TShopTextToolBar::sbBoldClick() { Wrap(trelvo::BoldTags()); }

void TShopTextToolBar::sbItalicClick() { Wrap(trelvo::ItalicTags()); }

void TShopTextToolBar::sbUnderlineClick() { Wrap(trelvo::UnderlineTags()); }

void TShopTextToolBar::sbColorClick() {
  // Without a text field as Target no dialog is opened.
  if (!IsTextField(Target)) return;
  if (const std::optional<trelvo::TagPair> tags = AskFontColorTags(window())) Wrap(*tags);
}

void TShopTextToolBar::sbSizeClick() {
  if (!IsTextField(Target)) return;
  if (const std::optional<trelvo::TagPair> tags = AskFontSizeTags(window())) Wrap(*tags);
}

void TShopTextToolBar::sbFontClick() {
  if (!IsTextField(Target)) return;
  // The cart's font tag takes the dialog's bold and italic as well.
  TFontColorDialog dialog(window());
  // The dialog starts with black as its colour.
  dialog.SetSelectedColor(Qt::black);
  if (ExecDialog(dialog) != QDialog::Accepted) return;
  const QFont font = dialog.SelectedFont();
  // The whole point size is used when the font has one; otherwise the fractional size is rounded,
  // for example 10.5 becomes 11.
  const int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
  // Unlike the colour and size buttons, the font tag also carries the dialog's bold, italic and
  // underline choices.
  Wrap(trelvo::FontFaceStyleTags(StdStr(font.family()), ColorValue(dialog.SelectedColor()), points, font.bold(),
                                 font.italic(), font.underline()));
}

void TShopTextToolBar::sbBRClick() { Wrap(trelvo::LineBreakTags()); }

void TShopTextToolBar::sbULClick() { MakeFieldList(Target); }

void TShopTextToolBar::sbLinkClick() {
  if (!IsTextField(Target)) return;
  TfrmAddLink dialog(window());
  if (ExecDialog(dialog) != QDialog::Accepted) return;
  // An empty target stands for the same window, "_blank" for a popup window, and the typed name
  // otherwise.
  std::string target;  // "Same Window"
  if (dialog.rbPopupWindow->isChecked())
    target = "_blank";
  else if (dialog.rbOther->isChecked())
    target = StdStr(dialog.edTargetOther->text());
  Wrap(trelvo::AnchorTags(StdStr(dialog.edLink->text()), target, dialog.cbLinkStyle->isChecked()));
}

void TShopTextToolBar::sbAlignLeftClick() { Wrap(trelvo::ParagraphTags(trelvo::ParagraphAlign::Left)); }

void TShopTextToolBar::sbAlignCenterClick() { Wrap(trelvo::ParagraphTags(trelvo::ParagraphAlign::Center)); }

void TShopTextToolBar::sbAlignRightClick() { Wrap(trelvo::ParagraphTags(trelvo::ParagraphAlign::Right)); }

void TShopTextToolBar::sbAlignJustifyClick() { Wrap(trelvo::ParagraphTags(trelvo::ParagraphAlign::Justify)); }

// Instead of wrapping, this removes the tag nearest the selection in Target.
void TShopTextToolBar::sbClearTagClick() { ApplyTextOperation(Target, trelvo::ClearNearestTag); }
