// The shopping cart's text tool bar (panelTextStyle): the HTML tag buttons of
// the content text editor for the cart's seven text fields. It acts on the
// field that last got the focus (Target) through the same text operations
// and field binding as the content editor; its buttons take no focus, so the
// field keeps its selection while a button acts on it.
#pragma once

#include <QWidget>

#include "core/document/text_edit.h"

class QToolButton;

class TShopTextToolBar : public QWidget {
  Q_OBJECT

 public:
  explicit TShopTextToolBar(QWidget* parent = nullptr);

  // The field the buttons act on; null: the buttons do nothing.
  QWidget* Target = nullptr;

  QToolButton* sbBold = nullptr;
  QToolButton* sbItalic = nullptr;
  QToolButton* sbUnderline = nullptr;
  QToolButton* sbColor = nullptr;
  QToolButton* sbSize = nullptr;
  QToolButton* sbFont = nullptr;
  QToolButton* sbBR = nullptr;
  QToolButton* sbUL = nullptr;
  QToolButton* sbLink = nullptr;
  QToolButton* sbAlignLeft = nullptr;
  QToolButton* sbAlignCenter = nullptr;
  QToolButton* sbAlignRight = nullptr;
  QToolButton* sbAlignJustify = nullptr;
  QToolButton* sbClearTag = nullptr;

 public slots:
  void sbBoldClick();
  void sbItalicClick();
  void sbUnderlineClick();
  void sbColorClick();
  void sbSizeClick();
  void sbFontClick();
  void sbBRClick();
  void sbULClick();
  void sbLinkClick();
  void sbAlignLeftClick();
  void sbAlignCenterClick();
  void sbAlignRightClick();
  void sbAlignJustifyClick();
  void sbClearTagClick();

 private:
  void Wrap(const trelvo::TagPair& tags);
};
