// The main window's content text editor: the "Text" page with its buttons and
// memoText, and the HTML tag tool bar, which also serves the site text fields.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

#include "app/common/controls.h"
#include "app/common/filedialogs.h"
#include "app/design/contentimagepanel.h"
#include "app/document/frmfontsize.h"
#include "app/document/frmlink.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "core/common/text_error.h"

namespace {

// Fixed width, in pixels, of the column that holds the Text page's buttons.
constexpr int kTabButtonPanelWidth = 100;
constexpr int kContentToolPanelHeight = 31;
constexpr int kTagButtonHeight = 21;
// Splitter heights of the bottom pane; btnEditClick switches between the normal and the enlarged
// one.
constexpr int kNormalBottomHeight = 213;
constexpr int kEnlargedBottomHeight = 350;

}  // namespace

// ---------------------------------------------------------------------------
// Controls

void TfrmMain::CreateTextPage() {
  // The page is laid out left to right: the button column, the content panel (tag tool panel above
  // memoText) taking all spare width, then the image panel.
  auto* layout = new QHBoxLayout(pageText);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  panelTabBut = new QWidget(pageText);
  panelTabBut->setObjectName(QStringLiteral("panelTabBut"));
  panelTabBut->setFixedWidth(kTabButtonPanelWidth);
  auto* buttons = new QVBoxLayout(panelTabBut);
  buttons->setContentsMargins(2, 2, 2, 2);
  // Each entry names the field that receives the created button and the slot its click runs, so
  // one loop builds, connects and stores every button.
  struct Button {
    QPushButton* TfrmMain::*member;
    const char* name;
    const char* caption;
    void (TfrmMain::*handler)();
  };
  // QT_TR_NOOP only marks the captions for translation; tr() in the loop translates them when the
  // buttons are made.
  const Button tabButtons[] = {
      {&TfrmMain::butTabCopy, "butTabCopy", QT_TR_NOOP("Copy"), &TfrmMain::butTabCopyClick},
      {&TfrmMain::butTabCut, "butTabCut", QT_TR_NOOP("Cut"), &TfrmMain::butTabCutClick},
      {&TfrmMain::butTabPaste, "butTabPaste", QT_TR_NOOP("Paste"), &TfrmMain::butTabPasteClick},
      {&TfrmMain::butTabLoadText, "butTabLoadText", QT_TR_NOOP("Load Text"), &TfrmMain::butTabLoadTextClick},
      {&TfrmMain::btnEdit, "btnEdit", QT_TR_NOOP("Edit"), &TfrmMain::btnEditClick},
  };
  for (const Button& b : tabButtons) {
    QPushButton* button = NewButton(panelTabBut, b.name, tr(b.caption));
    connect(button, &QPushButton::clicked, this, b.handler);
    buttons->addWidget(button);
    // Stores through the pointer-to-member, so the rest of the window reaches each button through
    // its ordinary field.
    this->*b.member = button;
  }
  buttons->addStretch(1);
  layout->addWidget(panelTabBut);

  pnlContentText = new QWidget(pageText);
  pnlContentText->setObjectName(QStringLiteral("pnlContentText"));
  auto* content = new QVBoxLayout(pnlContentText);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  pnlContentTextToolBar = new QWidget(pnlContentText);
  pnlContentTextToolBar->setObjectName(QStringLiteral("pnlContentTextToolBar"));
  pnlContentTextToolBar->setFixedHeight(kContentToolPanelHeight);
  auto* toolPanel = new QHBoxLayout(pnlContentTextToolBar);
  toolPanel->setContentsMargins(0, 0, 0, 0);
  // The stretch goes in first; MoveTagToolBar inserts the tag tool bar at index 0, which keeps the
  // tool bar on the left with the stretch after it.
  toolPanel->addStretch(1);
  content->addWidget(pnlContentTextToolBar);
  memoText = new QPlainTextEdit(pnlContentText);
  memoText->setObjectName(QStringLiteral("memoText"));
  memoText->setFont(QFont(QStringLiteral("Arial")));
  memoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  content->addWidget(memoText, 1);
  layout->addWidget(pnlContentText, 1);

  pnlContentImage = new TContentImagePanel(Texts, pageText);
  layout->addWidget(pnlContentImage);
  // The image panel's refresh request redraws the preview with RefreshPreview(false).
  connect(pnlContentImage, &TContentImagePanel::RefreshRequested, this, [this] { Preview->RefreshPreview(false); });

  // Every edit, typed or loaded, marks the project modified through memoTextChange.
  connect(memoText, &QPlainTextEdit::textChanged, this, &TfrmMain::memoTextChange);
  // memoText's events also pass through this window's eventFilter.
  memoText->installEventFilter(this);
}

// tbTagButtons must already exist; each tag button is created here and then shown or hidden later
// through its tool bar action.
void TfrmMain::CreateTagButtons() {
  tbTagButtons->setToolButtonStyle(Qt::ToolButtonTextOnly);
  struct Button {
    QToolButton* TfrmMain::*member;
    const char* name;
    const char* caption;
    const char* hint;
    void (TfrmMain::*handler)();
  };
  const Button tagButtons[] = {
      {&TfrmMain::sbBold, "sbBold", "B", QT_TR_NOOP("BOLD TEXT"), &TfrmMain::sbBoldClick},
      {&TfrmMain::sbItalic, "sbItalic", "i", QT_TR_NOOP("Italic Text"), &TfrmMain::sbItalicClick},
      {&TfrmMain::sbUnderline, "sbUnderline", "U", "", &TfrmMain::sbUnderlineClick},
      {&TfrmMain::sbColor, "sbColor", QT_TR_NOOP("Color"), QT_TR_NOOP("Change font color"), &TfrmMain::sbColorClick},
      {&TfrmMain::sbSize, "sbSize", QT_TR_NOOP("Size"), QT_TR_NOOP("Change font size"), &TfrmMain::sbSizeClick},
      {&TfrmMain::sbFont, "sbFont", QT_TR_NOOP("Font"), QT_TR_NOOP("Set Font Attributes"), &TfrmMain::sbFontClick},
      {&TfrmMain::sbClearTag, "sbClearTag", QT_TR_NOOP("Clear Tag"), QT_TR_NOOP("Remove the nearest pair of HTML tags"),
       &TfrmMain::sbClearTagClick},
      {&TfrmMain::sbBR, "sbBR", "<BR>", QT_TR_NOOP("Line Break"), &TfrmMain::sbBRClick},
      {&TfrmMain::sbUL, "sbUL", "<UL>", QT_TR_NOOP("HTML Lists"), &TfrmMain::sbULClick},
      {&TfrmMain::sbLink, "sbLink", QT_TR_NOOP("Link"), QT_TR_NOOP("Insert link to file or URL"),
       &TfrmMain::sbLinkClick},
      {&TfrmMain::sbP, "sbP", "<P>", QT_TR_NOOP("Paragraph Alignment"), &TfrmMain::sbPClick},
      {&TfrmMain::sbContactLink, "sbContactLink", QT_TR_NOOP("Form"), QT_TR_NOOP("Insert Contact Form Link"),
       &TfrmMain::sbContactLinkClick},
  };
  // The underline entry has an empty hint, so it gets a null QString instead of a translation of
  // an empty string.
  for (const Button& b : tagButtons) {
    QToolButton* button =
        NewTagButton(tbTagButtons, b.name, tr(b.caption), *b.hint ? tr(b.hint) : QString(), kTagButtonHeight);
    connect(button, &QToolButton::clicked, this, b.handler);
    QAction* action = tbTagButtons->addWidget(button);
    // A widget added to a QToolBar is shown or hidden through the returned action, so the action
    // is kept rather than the button being hidden directly.
    action->setVisible(false);
    // These button/action pairs are what SetTagButtonsVisible walks.
    tagButtonActions_.append({button, action});
    this->*b.member = button;
  }
  StyleTagButtonFonts(sbBold, sbItalic, sbUnderline);

  pmPAlign = new QMenu(this);
  pmPAlign->setObjectName(QStringLiteral("pmPAlign"));
  const char* const alignments[] = {QT_TR_NOOP("Left"), QT_TR_NOOP("Center"), QT_TR_NOOP("Right"),
                                    QT_TR_NOOP("Justify")};
  const char* const names[] = {"miPAlignLeft", "miPAlignCenter", "miPAlignRight", "miPAlignJustify"};
  // The index stored as each entry's data becomes a ParagraphAlign in PAlignClick, so the order of
  // alignments here decides which alignment each entry produces.
  for (int tag = 0; tag < 4; ++tag) {
    QAction* entry = pmPAlign->addAction(tr(alignments[tag]));
    entry->setObjectName(QString::fromLatin1(names[tag]));
    entry->setData(tag);
  }
  // One triggered connection serves all four entries; PAlignClick tells them apart by their data.
  connect(pmPAlign, &QMenu::triggered, this, &TfrmMain::PAlignClick);
}

// ---------------------------------------------------------------------------
// The tag tool bar's arrangements

void TfrmMain::MoveTagToolBar(QWidget* panel) {
  // Returning early avoids removing the tool bar and inserting it again into the layout it already
  // sits in.
  if (tbTagButtons->parentWidget() == panel) return;
  // Takes the tool bar out of its old layout first, so that layout keeps no item for a widget it
  // no longer owns.
  if (QWidget* old = tbTagButtons->parentWidget(); old && old->layout()) old->layout()->removeWidget(tbTagButtons);
  tbTagButtons->setParent(panel);
  // The tool bar is only laid out when the new panel has a box layout; otherwise it is just
  // reparented.
  if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) box->insertWidget(0, tbTagButtons);
  // setParent hides a widget, so it has to be shown again after every move.
  tbTagButtons->show();
}

void TfrmMain::SetTagButtonsVisible(const QList<QToolButton*>& visible) {
  // Each button missing from the list is hidden, so an empty list hides them all.
  for (const auto& [button, action] : tagButtonActions_) action->setVisible(visible.contains(button));
}

// The full set of twelve buttons sits above memoText.
void TfrmMain::ShowFullTagButtons() {
  MoveTagToolBar(pnlContentTextToolBar);
  SetTagButtonsVisible({sbBold, sbItalic, sbUnderline, sbColor, sbSize, sbFont, sbClearTag, sbBR, sbUL, sbLink, sbP,
                        sbContactLink});
}

// The reduced set drops the line break, list, link, paragraph and form buttons and moves to
// panelBottomParent.
void TfrmMain::ShowReducedTagButtons() {
  MoveTagToolBar(panelBottomParent);
  SetTagButtonsVisible({sbBold, sbItalic, sbUnderline, sbColor, sbSize, sbFont, sbClearTag});
}

void TfrmMain::HideTagButtons() { SetTagButtonsVisible({}); }

void TfrmMain::pagecontrolBottomChange(int index) {
  // Leaving the Text page is detected by comparing against the previous page before bottomPage_ is
  // overwritten.
  if (bottomPage_ == kPageText && index != kPageText) pageTextHide();
  bottomPage_ = index;
  if (index == kPageText) {
    MoveTagToolBar(pnlContentTextToolBar);
    pageTextShow();
  }
}

void TfrmMain::pageTextShow() { ShowFullTagButtons(); }

void TfrmMain::pageTextHide() { HideTagButtons(); }

// ---------------------------------------------------------------------------
// memoText

QString TfrmMain::MemoText() const { return FieldText(memoText); }

// The tag buttons act on whichever field last set TagTarget.
void TfrmMain::memoTextEnter() { TagTarget = memoText; }

void TfrmMain::memoTextChange() {
  // The preview is not redrawn here; only RefreshPending is flagged.
  RefreshPending = true;
  Project->MarkModified();
}

void TfrmMain::memoTextExit() {
  // The text goes into the selected item and the working files; the preview
  // stays as it is.
  if (Project->Modified) Project->SaveIfOpen(false);
}

// ---------------------------------------------------------------------------
// The page's buttons

void TfrmMain::butTabCopyClick() { memoText->copy(); }

void TfrmMain::butTabCutClick() { memoText->cut(); }

void TfrmMain::butTabPasteClick() { memoText->paste(); }

void TfrmMain::butTabLoadTextClick() {
  QFileDialog ODLoadText(this);
  ODLoadText.setObjectName(QStringLiteral("ODLoadText"));
  ODLoadText.setAcceptMode(QFileDialog::AcceptOpen);
  ODLoadText.setFileMode(QFileDialog::ExistingFile);
  ODLoadText.setNameFilter(QtFileFilter(Texts.Filter(trelvo::filt::kText)));
  ODLoadText.setDefaultSuffix(QStringLiteral("txt"));
  const QString chosen = ExecFileDialog(ODLoadText);
  // An empty result means the dialog was cancelled, and memoText is left untouched.
  if (chosen.isEmpty()) return;
  QFile file(chosen);
  // Open and read failures both raise a TextError carrying the file name and Qt's error string.
  if (!file.open(QIODevice::ReadOnly))
    throw trelvo::TextError(trelvo::msg::kCannotReadFileBecause, {StdStr(chosen), StdStr(file.errorString())});
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw trelvo::TextError(trelvo::msg::kCannotReadFileBecause, {StdStr(chosen), StdStr(file.errorString())});
  // The view points into bytes, which stays alive until this function returns.
  const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  ApplyTextOperation(memoText, [content](const trelvo::TextSelection& value) {
    return trelvo::AppendLoadedText(value, content, kFieldLineBreak);
  });
}

void TfrmMain::btnEditClick() {
  // The caption names what the next click does: Preview while enlarged, Edit otherwise.
  bottomEnlarged_ = !bottomEnlarged_;
  btnEdit->setText(QStr(Texts.Caption(bottomEnlarged_ ? trelvo::cap::kPreview : trelvo::cap::kEdit)));
  SetBottomPanelHeight(bottomEnlarged_ ? kEnlargedBottomHeight : kNormalBottomHeight);
  // Changing the pane size is followed by a forced preview refresh (true).
  Preview->RefreshPreview(true);
}

// Keeps the splitter's total size, gives the bottom pane the requested height and the top pane the
// rest. Example: sizes {400, 213} total 613, enlarging gives {263, 350}; a total of 300 gives {0,
// 350}, since the top is clamped at zero.
void TfrmMain::SetBottomPanelHeight(int height) {
  const QList<int> sizes = dfsSplitter1->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  dfsSplitter1->setSizes({std::max(total - height, 0), height});
}

// ---------------------------------------------------------------------------
// Tag buttons

void TfrmMain::WrapTagTarget(const trelvo::TagPair& tags) { WrapFieldSelection(TagTarget, tags); }

void TfrmMain::sbBoldClick() { WrapTagTarget(trelvo::BoldTags()); }

void TfrmMain::sbItalicClick() { WrapTagTarget(trelvo::ItalicTags()); }

void TfrmMain::sbUnderlineClick() { WrapTagTarget(trelvo::UnderlineTags()); }

void TfrmMain::sbColorClick() {
  // Color, size and font each ask in a dialog first; an empty optional means it was cancelled, and
  // nothing is wrapped.
  if (!IsTextField(TagTarget)) return;
  if (const std::optional<trelvo::TagPair> tags = AskFontColorTags(this)) WrapTagTarget(*tags);
}

void TfrmMain::sbSizeClick() {
  if (!IsTextField(TagTarget)) return;
  if (const std::optional<trelvo::TagPair> tags = AskFontSizeTags(this)) WrapTagTarget(*tags);
}

void TfrmMain::sbFontClick() {
  if (!IsTextField(TagTarget)) return;
  if (const std::optional<trelvo::TagPair> tags = AskFontFaceTags(this)) WrapTagTarget(*tags);
}

// The nearest tag pair around the selection is removed through the same selection operation used
// for loading text.
void TfrmMain::sbClearTagClick() { ApplyTextOperation(TagTarget, trelvo::ClearNearestTag); }

void TfrmMain::sbBRClick() { WrapTagTarget(trelvo::LineBreakTags()); }

void TfrmMain::sbULClick() { MakeFieldList(TagTarget); }

void TfrmMain::sbLinkClick() {
  // Links always go into memoText, whatever field held TagTarget before.
  TagTarget = memoText;
  TFM_Link dialog(trelvo::LinkDialogMode::Text, this);
  QString selected = memoText->textCursor().selectedText();
  // QTextCursor::selectedText returns line breaks as U+2029 paragraph separators; they become '\n'
  // for the description field.
  selected.replace(QChar::ParagraphSeparator, u'\n');
  dialog.ed_desc->setText(selected);
  dialog.Target = memoText;
  ExecDialog(dialog);
}

void TfrmMain::sbPClick() {
  if (!IsTextField(TagTarget)) return;
  // Upwards from the button.
  pmPAlign->popup(sbP->mapToGlobal(QPoint(0, -pmPAlign->sizeHint().height())));
}

void TfrmMain::PAlignClick(QAction* entry) {
  // The entry's data is the index given in CreateTagButtons, read back as a ParagraphAlign.
  WrapTagTarget(trelvo::ParagraphTags(static_cast<trelvo::ParagraphAlign>(entry->data().toInt())));
}
