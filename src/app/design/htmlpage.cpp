/*
 * Edits the site's HTML page settings in a scrolling form: title, description, keywords, the text
 * under the movie, background colour and image, and display size. Each editor writes into fields_
 * and then either marks the project modified or emits RefreshRequested. ShowFields loads every
 * widget from fields_, or from defaults when there are none, with showing_ set so the memo
 * handlers ignore the load. The size fields and the HTML text defer their refresh: edits set
 * pending_, and leaving the field through a real focus change emits a single RefreshRequested.
 */
#include "app/design/htmlpage.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/design/imagechange.h"
#include "app/document/frmfontsize.h"
#include "app/document/textbinding.h"
#include "app/images/imageresizer.h"
#include "core/common/helpers.h"
#include "core/design/site_colours.h"
#include "core/document/project.h"
#include "core/settings/text_tables.h"

namespace {

// Character limits for the two memos, applied by Limited after every change.
constexpr int kDescriptionMax = 6000;
constexpr int kHtmlTextMax = 1000;
// The colour field accepts at most seven characters.
constexpr int kColorTextMax = 7;
// Keywords are laid out three per row, so keyword 4 (index 3) goes to row 1, column 0.
constexpr int kKeyColumns = 3;
// The conversion of a typed colour that is no hexadecimal number.

QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
  // Tab moves the focus instead of inserting a tab character.
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setTabChangesFocus(true);
  return memo;
}

QLineEdit* NewEdit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

// Cuts a memo back to its limit (typing or pasting past it).
QString Limited(QPlainTextEdit* memo, int max) {
  QString text = FieldText(memo);
  // For example, a 6010-character paste into the description is cut to 6000. The text is written
  // back with signals blocked, so textChanged does not run again, and the cursor is moved to the
  // end.
  if (text.size() > max) {
    text.truncate(max);
    const QSignalBlocker blocker(memo);
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::End);
  }
  return text;
}

}  // namespace

THtmlPage::THtmlPage(const trelvo::TextTables& texts, QWidget* parent)
    : TSitePage("tabHTMLMeta", parent), texts_(texts) {
  // The settings scroll when the page is low, so that they never hold the
  // window's upper area to their height.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollHTMLMeta"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* meta = new QGridLayout();
  meta->addWidget(NewLabel(content, "lblTitle", tr("Page Title")), 0, 0);
  editTitle = NewEdit(content, QStringLiteral("editTitle"));
  meta->addWidget(editTitle, 0, 1);
  meta->addWidget(NewLabel(content, "lblDescription", tr("Description")), 1, 0, Qt::AlignTop);
  memoDescription = NewMemo(content, "memoDescription");
  memoDescription->setMaximumHeight(60);
  meta->addWidget(memoDescription, 1, 1);
  layout->addLayout(meta);

  auto* groupKeys = new QGroupBox(tr("Keywords"), content);
  groupKeys->setObjectName(QStringLiteral("groupKeywords"));
  auto* keys = new QGridLayout(groupKeys);
  for (int i = 0; i < trelvo::kKeywordCount; ++i) {
    editKeys[i] = NewEdit(groupKeys, QStringLiteral("editKey%1").arg(i + 1));
    keys->addWidget(editKeys[i], i / kKeyColumns, i % kKeyColumns);
    // textEdited fires only for user edits, not for setText in ShowFields, so these handlers need
    // no showing_ check.
    connect(editKeys[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
      if (!fields_) return;
      fields_->Keywords[i] = StdStr(text);
      Edited();
    });
  }
  layout->addWidget(groupKeys);

  layout->addWidget(NewLabel(content, "lblHTMLText", tr("Text under the movie (HTML)")));
  MemoHTMLText = NewMemo(content, "MemoHTMLText");
  MemoHTMLText->setMaximumHeight(60);
  layout->addWidget(MemoHTMLText);

  auto* background = new QGridLayout();
  background->addWidget(NewLabel(content, "lblHTMLBGColor", tr("Background Color")), 0, 0);
  edHTMLBGColor = NewEdit(content, QStringLiteral("edHTMLBGColor"));
  edHTMLBGColor->setMaxLength(kColorTextMax);
  background->addWidget(edHTMLBGColor, 0, 1);
  imgHTMLBGColor = new QToolButton(content);
  imgHTMLBGColor->setObjectName(QStringLiteral("imgHTMLBGColor"));
  imgHTMLBGColor->setFixedSize(40, 20);
  background->addWidget(imgHTMLBGColor, 0, 2);
  background->addWidget(NewLabel(content, "lblHTMLBGImage", tr("Background Image")), 1, 0);
  edHTMLBGImage = NewEdit(content, QStringLiteral("edHTMLBGImage"));
  // The path changes only through the Load, Delete and Change buttons.
  edHTMLBGImage->setReadOnly(true);
  background->addWidget(edHTMLBGImage, 1, 1);
  auto* imageButtons = new QHBoxLayout();
  btnHTMLBGImageLoad = NewButton(content, "btnHTMLBGImageLoad", tr("Load"));
  btnHTMLBGImageDel = NewButton(content, "btnHTMLBGImageDel", tr("Delete"));
  btnHTMLBGImageChange = NewButton(content, "btnHTMLBGImageChange", tr("Ch"));
  for (QPushButton* button : {btnHTMLBGImageLoad, btnHTMLBGImageDel, btnHTMLBGImageChange}) {
    // These buttons never become a default button when focused, so Enter does not press them.
    button->setAutoDefault(false);
    imageButtons->addWidget(button);
  }
  background->addLayout(imageButtons, 1, 2);
  layout->addLayout(background);

  auto* groupSize = new QGroupBox(tr("Display Size"), content);
  groupSize->setObjectName(QStringLiteral("groupDisplaySize"));
  auto* size = new QGridLayout(groupSize);
  radioBestFit = new QRadioButton(tr("Best Fit (Auto Scale)"), groupSize);
  radioBestFit->setObjectName(QStringLiteral("radioBestFit"));
  radioFix = new QRadioButton(tr("Fixed"), groupSize);
  radioFix->setObjectName(QStringLiteral("radioFix"));
  editWidth = NewEdit(groupSize, QStringLiteral("editWidth"));
  editHeight = NewEdit(groupSize, QStringLiteral("editHeight"));
  chbVertInPage = new QCheckBox(tr("Center Vertically in Page"), groupSize);
  chbVertInPage->setObjectName(QStringLiteral("chbVertInPage"));
  size->addWidget(radioBestFit, 0, 0, 1, 4);
  size->addWidget(radioFix, 1, 0);
  size->addWidget(NewLabel(groupSize, "lblWidth", tr("Width")), 1, 1);
  size->addWidget(editWidth, 1, 2);
  size->addWidget(NewLabel(groupSize, "lblHeight", tr("Height")), 1, 3);
  size->addWidget(editHeight, 1, 4);
  size->addWidget(chbVertInPage, 2, 0, 1, 5);
  layout->addWidget(groupSize);
  layout->addStretch(1);

  // The event filter watches these four fields: it blocks Enter in the memos and tracks focus
  // entering and leaving the size fields and the HTML text.
  for (QWidget* field : std::initializer_list<QWidget*>{memoDescription, MemoHTMLText, editWidth, editHeight})
    field->installEventFilter(this);

  connect(editTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!fields_) return;
    fields_->Title = StdStr(text);
    Edited();
  });
  // textChanged also fires for setPlainText, which is why this handler and the next check
  // showing_.
  connect(memoDescription, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_ || !fields_) return;
    fields_->Description = StdStr(Limited(memoDescription, kDescriptionMax));
    Edited();
  });
  connect(MemoHTMLText, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_ || !fields_) return;
    fields_->HTMLText = StdStr(Limited(MemoHTMLText, kHtmlTextMax));
    // Unlike the description, the HTML text defers its refresh; pending_ makes leaving the memo
    // emit RefreshRequested once.
    pending_ = true;
    Edited();
  });
  connect(imgHTMLBGColor, &QToolButton::clicked, this, &THtmlPage::imgHTMLBGColorClick);
  connect(edHTMLBGColor, &QLineEdit::textEdited, this, &THtmlPage::edHTMLBGColorChange);
  // textChanged rather than textEdited, because this read-only field changes only through setText.
  connect(edHTMLBGImage, &QLineEdit::textChanged, this, [this](const QString& path) {
    btnHTMLBGImageDel->setEnabled(!path.isEmpty());
    btnHTMLBGImageChange->setEnabled(!path.isEmpty());
  });
  connect(btnHTMLBGImageLoad, &QPushButton::clicked, this, &THtmlPage::btnHTMLBGImageLoadClick);
  connect(btnHTMLBGImageDel, &QPushButton::clicked, this, &THtmlPage::btnHTMLBGImageDelClick);
  connect(btnHTMLBGImageChange, &QPushButton::clicked, this, &THtmlPage::btnHTMLBGImageChangeClick);
  connect(radioBestFit, &QRadioButton::clicked, this, &THtmlPage::radioBestFitClick);
  connect(radioFix, &QRadioButton::clicked, this, &THtmlPage::radioFixClick);
  connect(editWidth, &QLineEdit::textEdited, this, &THtmlPage::editWidthChange);
  connect(editHeight, &QLineEdit::textEdited, this, &THtmlPage::editHeightChange);
  connect(chbVertInPage, &QCheckBox::clicked, this, &THtmlPage::chbVertInPageClick);

  // With no fields yet, default values are shown.
  ShowFields();
}

// ---------------------------------------------------------------------------
// Showing

void THtmlPage::ShowProject() { ShowFields(); }

void THtmlPage::ClearProject() {
  // Resets the fields the page holds, if any, and drops any deferred refresh before redrawing.
  if (fields_) fields_->ResetToDefaults();
  pending_ = false;
  ShowFields();
}

void THtmlPage::ShowFields() {
  const trelvo::THtmlPageFields defaults;
  const trelvo::THtmlPageFields& f = fields_ ? *fields_ : defaults;
  showing_ = true;
  editTitle->setText(QStr(f.Title));
  memoDescription->setPlainText(QStr(f.Description));
  for (int i = 0; i < trelvo::kKeywordCount; ++i) editKeys[i]->setText(QStr(f.Keywords[i]));
  MemoHTMLText->setPlainText(QStr(f.HTMLText));
  edHTMLBGColor->setText(QStr(f.BGColor));
  // White is the value handed to ParseColorText before the stored text is parsed into it.
  trelvo::Color color = 0xFFFFFF;
  trelvo::ParseColorText(f.BGColor, color);
  PaintSwatch(color);
  edHTMLBGImage->setText(QStr(f.BGImage));
  btnHTMLBGImageDel->setEnabled(!f.BGImage.empty());
  btnHTMLBGImageChange->setEnabled(!f.BGImage.empty());
  radioBestFit->setChecked(!f.Fixed);
  radioFix->setChecked(f.Fixed);
  editWidth->setText(QStr(f.Width));
  editHeight->setText(QStr(f.Height));
  chbVertInPage->setChecked(f.CenterVertically);
  // The vertical-centre box can be changed only when the size is fixed.
  chbVertInPage->setEnabled(f.Fixed);
  showing_ = false;
}

void THtmlPage::PaintSwatch(std::uint32_t color) {
  // The button is painted with the colour's edit text, and the same text is stored in its color
  // property.
  imgHTMLBGColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(QStr(trelvo::ColorToEditText(color))));
  imgHTMLBGColor->setProperty("color", QStr(trelvo::ColorToEditText(color)));
}

void THtmlPage::Edited() {
  // Only marks the project modified; each caller decides whether to refresh.
  if (project_) project_->MarkModified();
}

// ---------------------------------------------------------------------------
// Background

void THtmlPage::imgHTMLBGColorClick() {
  // Opens the picker on the current colour, starting from white as ShowFields does. After a
  // choice, the swatch, the stored text and the field all take the picked colour. setText emits no
  // textEdited, so edHTMLBGColorChange does not run, and the preview is refreshed directly
  // instead.
  if (!fields_) return;
  trelvo::Color current = 0xFFFFFF;
  trelvo::ParseColorText(fields_->BGColor, current);
  const std::optional<QColor> chosen = AskColor(this, QColorOf(current));
  if (!chosen) return;
  const trelvo::Color color = ColorValue(*chosen);
  PaintSwatch(color);
  fields_->BGColor = trelvo::ColorToEditText(color);
  edHTMLBGColor->setText(QStr(fields_->BGColor));
  emit RefreshRequested();
}

void THtmlPage::edHTMLBGColorChange() {
  if (!fields_) return;
  // The field is the setting as typed; the swatch and the preview follow
  // once a whole colour stands there.
  fields_->BGColor = StdStr(edHTMLBGColor->text());
  Edited();
  // Incomplete text, such as a colour still being typed, waits silently. Invalid text shows an
  // error on each edit that leaves it invalid.
  const trelvo::TTypedColour typed = trelvo::ReadTypedColour(fields_->BGColor);
  if (typed.kind == trelvo::TTypedColour::Kind::Incomplete) return;
  if (typed.kind == trelvo::TTypedColour::Kind::Invalid) {
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kNotAnInteger), {fields_->BGColor}), MsgType::Error,
                MsgButtons::Ok);
    return;
  }
  // typed.Swatch is the colour the typed text stands for; only a complete, valid entry repaints
  // the swatch and refreshes.
  PaintSwatch(typed.Swatch);
  emit RefreshRequested();
}

void THtmlPage::SetBGImage(const std::string& src) {
  // The stored source and the read-only field stay in step; the field's textChanged handler then
  // enables or disables Delete and Change.
  if (fields_) fields_->BGImage = src;
  edHTMLBGImage->setText(QStr(src));
}

void THtmlPage::btnHTMLBGImageLoadClick() {
  if (!project_ || !fields_) return;
  // Cancelling the resizer yields no result and changes nothing.
  const std::optional<TResizerResult> result = RunImageResizer(window(), trelvo::PageImageImportRequest(*project_));
  if (!result) return;
  // The stored source is the path PageImageSrc derives from the project and the file the resizer
  // wrote.
  SetBGImage(trelvo::PageImageSrc(*project_, result->File));
  emit RefreshRequested();
}

void THtmlPage::btnHTMLBGImageDelClick() {
  // The empty path also disables Delete and Change through the field's textChanged handler.
  SetBGImage("");
  emit RefreshRequested();
}

void THtmlPage::btnHTMLBGImageChangeClick() {
  if (!project_ || !fields_) return;
  const std::optional<TResizerResult> result =
      RunImageChange(window(), trelvo::PageImageChangeRequest(*project_, fields_->BGImage), texts_);
  if (!result) return;
  // The resizer may have written the picture under another name.
  SetBGImage(trelvo::PageImageSrc(*project_, result->File));
  emit RefreshRequested();
}

// ---------------------------------------------------------------------------
// Display size

void THtmlPage::radioBestFitClick() {
  if (!project_ || !fields_) return;
  fields_->Fixed = false;
  // The flag is set before ApplyDisplaySize so that the recomputation sees the new mode.
  trelvo::ApplyDisplaySize(*fields_, *project_);
  chbVertInPage->setEnabled(false);
  emit RefreshRequested();
}

void THtmlPage::radioFixClick() {
  if (!project_ || !fields_) return;
  fields_->Fixed = true;
  // Also reached from SizeFieldEntered, which calls this by hand because setChecked emits no
  // clicked signal.
  trelvo::ApplyDisplaySize(*fields_, *project_);
  chbVertInPage->setEnabled(true);
  emit RefreshRequested();
}

void THtmlPage::editWidthChange() {
  if (!project_ || !fields_) return;
  fields_->Width = StdStr(editWidth->text());
  // The movie keeps its proportions; a template without a size or a width
  // that is no number leaves the height alone.
  if (const std::optional<std::string> height = trelvo::AspectHeight(
          fields_->Width, project_->SiteObjects.MovieWidth(), project_->SiteObjects.MovieHeight())) {
    fields_->Height = *height;
    // setText emits no textEdited, so editHeightChange does not run in turn.
    editHeight->setText(QStr(*height));
  }
  trelvo::ApplyDisplaySize(*fields_, *project_);
  // The refresh waits until the field loses focus.
  pending_ = true;
  Edited();
}

void THtmlPage::editHeightChange() {
  if (!project_ || !fields_) return;
  fields_->Height = StdStr(editHeight->text());
  if (const std::optional<std::string> width = trelvo::AspectWidth(
          fields_->Height, project_->SiteObjects.MovieWidth(), project_->SiteObjects.MovieHeight())) {
    fields_->Width = *width;
    // setText emits no textEdited, so editWidthChange does not run in turn.
    editWidth->setText(QStr(*width));
  }
  trelvo::ApplyDisplaySize(*fields_, *project_);
  pending_ = true;
  Edited();
}

void THtmlPage::SizeFieldEntered() {
  // Entering a size field drops any pending refresh, so only edits made after entering count.
  pending_ = false;
  // Typing a size means a fixed size.
  if (!radioFix->isChecked()) {
    radioFix->setChecked(true);
    radioFixClick();
  }
}

void THtmlPage::PendingFieldLeft() {
  // Emits at most one refresh per run of edits, then clears the flag.
  if (!pending_) return;
  pending_ = false;
  emit RefreshRequested();
}

void THtmlPage::chbVertInPageClick() {
  if (!fields_) return;
  fields_->CenterVertically = chbVertInPage->isChecked();
  emit RefreshRequested();
}

// ---------------------------------------------------------------------------
// Fields entered and left

bool THtmlPage::eventFilter(QObject* watched, QEvent* event) {
  const bool memo = watched == memoDescription || watched == MemoHTMLText;
  if (memo && event->type() == QEvent::KeyPress) {
    // The texts are single paragraphs: Enter inserts no line break.
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true swallows the key, so neither Return nor keypad Enter reaches the memo.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus changes caused by window activation or by a popup are ignored, so switching windows or
    // opening a menu neither switches to Fixed nor fires a deferred refresh.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      const bool enter = event->type() == QEvent::FocusIn;
      if (watched == editWidth || watched == editHeight) {
        if (enter)
          SizeFieldEntered();
        else
          PendingFieldLeft();
      } else if (watched == MemoHTMLText) {
        // Leaving the text with a change refreshes like the size fields.
        if (enter)
          pending_ = false;
        else
          PendingFieldLeft();
      }
    }
  }
  // All other events, and focus events after the handling above, still pass on to the base class
  // filter.
  return TSitePage::eventFilter(watched, event);
}
