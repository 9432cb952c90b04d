/*
 * Builds one copy of the site's colour controls and keeps it and its twin showing the same
 * document values. The showing methods (FillLists, ShowDesign, Clear, ShowSelectedColour,
 * ShowSelectedScrollbarPart) write the widgets under a QSignalBlocker, so no handler runs and
 * nothing is marked modified. The slots copy the user's change into the twin with signals blocked,
 * write the document through the trelvo functions, and then call Edited or emit a refresh.
 * project_ is a callback read at each use, and every path returns early when it yields null.
 * ShowDesign picks its entry from elements_, which only FillLists fills, so FillLists has to run
 * first.
 */
#include "app/design/colourpanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/frmfontsize.h"
#include "core/document/project.h"
#include "core/settings/ini_file.h"
#include "core/settings/text_tables.h"

namespace {

// The width of each group where the two stand side by side.
constexpr int kSideBySideGroupWidth = 190;

// Clear shows this opacity, which is the top of the slider's 0 to 100 range.
constexpr int kInitialAlpha = 100;
// Each swatch button is 30 by 28 pixels (22 + 8, 22 + 6) and its icon is 22 by 18; PaintSwatch
// fills a pixmap of that icon size.
constexpr int kSwatchSize = 22;

// The button has no caption, so the painted icon is all it shows.
QPushButton* NewSwatch(QWidget* parent, const char* name) {
  QPushButton* swatch = NewButton(parent, name, QString());
  swatch->setFixedSize(kSwatchSize + 8, kSwatchSize + 6);
  swatch->setIconSize(QSize(kSwatchSize, kSwatchSize - 4));
  return swatch;
}

// The length cap keeps typed text within trelvo::kColourFieldMaxLength; ReadTypedColour only ever
// sees text of that length or shorter.
QLineEdit* NewColourField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaxLength(trelvo::kColourFieldMaxLength);
  return field;
}

QComboBox* NewList(QWidget* parent, const char* name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  return list;
}

}  // namespace

// Each copy gets its own object names, so the two pages' controls can be told apart by name; this
// copy stacks its groups.
const TColourPanel::Names TColourPanel::kDesignNames = {
    "groupDesignColors",    "comboDesignColorAlphaElements", "editColor",
    "pickimage",            "trackAlpha",                    "labelAlphaValue",
    "groupDesignScrollbar", "comboDesign_Scrollbar",         "editDesignScrollColor",
    "scrollimage",          false};
// The Main Information copy sets sideBySide, so its two groups share one row.
const TColourPanel::Names TColourPanel::kMainInfoNames = {
    "groupMainColors",    "cbxMainColorAlphaElements", "edMainColor",
    "imgMainPickimage",   "trbMainAlpha",              "lblMainAlphaValue",
    "groupMainScrollbar", "cbxMainScrollbar",          "edMainDesignScrollColor",
    "imgMainScrollimage", true};

TColourPanel::TColourPanel(const Names& names, std::function<trelvo::TProject*()> project,
                           const trelvo::TextTables& texts, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), texts_(texts) {
  // sideBySide alone picks the direction: a row for the bottom panel, a column for the Design tab.
  auto* layout = new QBoxLayout(names.sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
  layout->setContentsMargins(0, 0, 0, 0);

  groupColors = new QGroupBox(tr("Site Colors"), this);
  groupColors->setObjectName(QString::fromLatin1(names.colourGroup));
  auto* colours = new QGridLayout(groupColors);
  comboColorElements = NewList(groupColors, names.colourList);
  editColor = NewColourField(groupColors, names.colourField);
  pickimage = NewSwatch(groupColors, names.colourSwatch);
  auto* alphaCaption = new QLabel(tr("Opacity"), groupColors);
  alphaCaption->setObjectName(QStringLiteral("labelAlphaCaption"));
  trackAlpha = new QSlider(Qt::Horizontal, groupColors);
  trackAlpha->setObjectName(QString::fromLatin1(names.alphaSlider));
  trackAlpha->setRange(0, 100);
  trackAlpha->setPageStep(10);
  labelAlphaValue = NewLabel(groupColors, names.alphaLabel, QString());
  // Reserving the width of "100%" stops the label, and with it the slider, from shifting when the
  // value grows from 9% to 100%.
  labelAlphaValue->setMinimumWidth(labelAlphaValue->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
  colours->addWidget(comboColorElements, 0, 0, 1, 3);
  colours->addWidget(editColor, 1, 0, 1, 2);
  colours->addWidget(pickimage, 1, 2);
  colours->addWidget(alphaCaption, 2, 0);
  colours->addWidget(trackAlpha, 2, 1);
  colours->addWidget(labelAlphaValue, 2, 2);
  colours->setColumnStretch(1, 1);
  // Only the side-by-side layout gets a minimum width, so the stacked copy can narrow with its
  // tab.
  if (names.sideBySide) groupColors->setMinimumWidth(kSideBySideGroupWidth);
  layout->addWidget(groupColors);

  groupScrollbar = new QGroupBox(tr("ScrollBar Colors"), this);
  groupScrollbar->setObjectName(QString::fromLatin1(names.scrollGroup));
  auto* scroll = new QGridLayout(groupScrollbar);
  comboScrollbar = NewList(groupScrollbar, names.scrollList);
  editScrollColor = NewColourField(groupScrollbar, names.scrollField);
  scrollimage = NewSwatch(groupScrollbar, names.scrollSwatch);
  scroll->addWidget(comboScrollbar, 0, 0, 1, 2);
  scroll->addWidget(editScrollColor, 1, 0);
  scroll->addWidget(scrollimage, 1, 1);
  scroll->setColumnStretch(0, 1);
  if (names.sideBySide) groupScrollbar->setMinimumWidth(kSideBySideGroupWidth);
  // Side by side, both groups are aligned to the top, so groups of different heights start on one
  // line; the stretch then pushes them to the start.
  layout->addWidget(groupScrollbar, 0, names.sideBySide ? Qt::AlignTop : Qt::Alignment());
  if (names.sideBySide) layout->setAlignment(groupColors, Qt::AlignTop);
  layout->addStretch(1);

  // Clear runs before any handler is connected, so the panel starts with empty lists, white
  // swatches and 100% without touching a project.
  Clear();

  // textEdited fires only on the user's typing, not on setText, so SetFieldText never reaches
  // editColorChange even apart from its blocker.
  connect(comboColorElements, &QComboBox::currentIndexChanged, this, &TColourPanel::comboColorElementsChange);
  connect(editColor, &QLineEdit::textEdited, this, &TColourPanel::editColorChange);
  connect(pickimage, &QPushButton::clicked, this, &TColourPanel::pickimageClick);
  connect(trackAlpha, &QSlider::valueChanged, this, &TColourPanel::trackAlphaChange);
  connect(comboScrollbar, &QComboBox::currentIndexChanged, this, &TColourPanel::comboScrollbarChange);
  connect(editScrollColor, &QLineEdit::textEdited, this, &TColourPanel::editScrollColorChange);
  connect(scrollimage, &QPushButton::clicked, this, &TColourPanel::scrollimageClick);
}

// The link goes both ways and is never undone; a panel that is never linked keeps twin_ null, and
// ForBoth then acts on it alone.
void TColourPanel::LinkTwins(TColourPanel* one, TColourPanel* other) {
  one->twin_ = other;
  other->twin_ = one;
}

// This copy is shown first, then the twin if one is linked.
void TColourPanel::ForBoth(const std::function<void(TColourPanel&)>& show) {
  show(*this);
  if (twin_) show(*twin_);
}

void TColourPanel::SetLanguage(const std::string& language) {
  // A minimum width of 0 leaves the popup at the width Qt gives it.
  comboColorElements->view()->setMinimumWidth(trelvo::WidensColourLists(language) ? trelvo::kWideColourListWidth
                                                                                  : 0);
}

// ---------------------------------------------------------------------------
// Showing: nothing here writes or asks for a refresh.

void TColourPanel::FillLists(const std::filesystem::path& scrollbarNamesFile) {
  // Without a project elements_ becomes empty and the list stays empty; each entry carries the
  // element's Number() as its data.
  trelvo::TProject* project = project_();
  elements_ = project ? trelvo::ColourElements(*project) : trelvo::TColourElements();
  {
    const QSignalBlocker blocker(comboColorElements);
    comboColorElements->clear();
    for (const trelvo::TColourElement& element : elements_)
      comboColorElements->addItem(QStr(element.Name), element.Number());
  }
  // The scrollbar names file is loaded only when a project exists; each entry's data is its
  // position in parts.
  const trelvo::TScrollbarParts parts =
      project ? trelvo::ScrollbarParts(*project, trelvo::IniFile::Load(scrollbarNamesFile)) : trelvo::TScrollbarParts();
  {
    const QSignalBlocker blocker(comboScrollbar);
    comboScrollbar->clear();
    for (std::size_t i = 0; i < parts.size(); ++i)
      comboScrollbar->addItem(QStr(parts[i].Caption), static_cast<int>(i));
    // Part 0 is selected with signals blocked, so comboScrollbarChange does not run; an empty list
    // gets -1.
    comboScrollbar->setCurrentIndex(parts.empty() ? -1 : 0);
  }
  // Parts come only from a project, so a non-empty parts list means project is not null. A view
  // without a swatch leaves the swatch's earlier colour.
  const trelvo::TColourView view = parts.empty() ? trelvo::TColourView() : trelvo::ReadScrollbarPart(*project, 0);
  SetFieldText(editScrollColor, QStr(view.FieldText));
  if (view.Swatch) PaintSwatch(scrollimage, QColorOf(*view.Swatch));
}

void TColourPanel::ShowDesign() {
  // The index is set in both lists with signals blocked; ShowSelectedColour then reads this copy's
  // selection and shows it in both.
  const int index = trelvo::DefaultColourElement(elements_);
  ForBoth([index](TColourPanel& copy) {
    const QSignalBlocker blocker(copy.comboColorElements);
    copy.comboColorElements->setCurrentIndex(index);
  });
  ShowSelectedColour();
}

// Only this copy is cleared, not its twin.
void TColourPanel::Clear() {
  elements_.clear();
  for (QComboBox* list : {comboColorElements, comboScrollbar}) {
    const QSignalBlocker blocker(list);
    list->clear();
  }
  SetFieldText(editColor, QString());
  SetFieldText(editScrollColor, QString());
  PaintSwatch(pickimage, Qt::white);
  PaintSwatch(scrollimage, Qt::white);
  ShowAlpha(kInitialAlpha);
}

// The bounds check turns -1 (empty list) or an index past elements_ into an empty id.
std::string TColourPanel::SelectedColourId() const {
  const int index = comboColorElements->currentIndex();
  if (index < 0 || index >= static_cast<int>(elements_.size())) return {};
  return elements_[static_cast<std::size_t>(index)].Id;
}

void TColourPanel::ShowSelectedColour() {
  trelvo::TProject* project = project_();
  const std::string id = SelectedColourId();
  // Without a project or selection the fields keep what they showed.
  if (!project || id.empty()) return;
  const trelvo::TColourView view = trelvo::ReadColourElement(*project, id);
  ForBoth([&view](TColourPanel& copy) {
    if (view.Swatch) PaintSwatch(copy.pickimage, QColorOf(*view.Swatch));
    SetFieldText(copy.editColor, QStr(view.FieldText));
    copy.ShowAlpha(view.Alpha);
  });
}

void TColourPanel::ShowSelectedScrollbarPart() {
  trelvo::TProject* project = project_();
  const int index = comboScrollbar->currentIndex();
  // The entry's data, not its row, names the part passed to ReadScrollbarPart.
  if (!project || index < 0) return;
  const trelvo::TColourView view = trelvo::ReadScrollbarPart(*project, comboScrollbar->itemData(index).toInt());
  ForBoth([&view](TColourPanel& copy) {
    SetFieldText(copy.editScrollColor, QStr(view.FieldText));
    if (view.Swatch) PaintSwatch(copy.scrollimage, QColorOf(*view.Swatch));
  });
}

// The label takes the slider's value, which QSlider clamps to 0 to 100; ShowAlpha(150) therefore
// shows "100%". The blocker keeps trackAlphaChange from firing.
void TColourPanel::ShowAlpha(int alpha) {
  {
    const QSignalBlocker blocker(trackAlpha);
    trackAlpha->setValue(alpha);
  }
  labelAlphaValue->setText(QString::number(trackAlpha->value()) + QLatin1Char('%'));
}

void TColourPanel::SetFieldText(QLineEdit* field, const QString& text) {
  const QSignalBlocker blocker(field);
  field->setText(text);
}

// The colour is also kept in the "color" property, which the click handlers pass to AskColor as
// the starting colour.
void TColourPanel::PaintSwatch(QPushButton* swatch, const QColor& colour) {
  QPixmap pixmap(swatch->iconSize());
  pixmap.fill(colour);
  swatch->setIcon(QIcon(pixmap));
  swatch->setProperty("color", colour);
}

// ---------------------------------------------------------------------------
// Edits

void TColourPanel::Edited() {
  // Without a project nothing is marked; the immediate refresh is asked only when the project's
  // AutoRefresh is on.
  trelvo::TProject* project = project_();
  if (!project) return;
  project->MarkModified();
  if (project->AutoRefresh) emit RefreshRequested();
}

// An incomplete text returns quietly, so typing a colour character by character raises no message
// until it is wrong. A valid text repaints both swatches before writing, even if there is no
// project or SetColourElementValue returns false.
bool TColourPanel::ApplyColourText(const QString& text) {
  const trelvo::TTypedColour typed = trelvo::ReadTypedColour(StdStr(text));
  if (typed.kind == trelvo::TTypedColour::Kind::Incomplete) return false;
  if (typed.kind == trelvo::TTypedColour::Kind::Invalid) {
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kInvalidColour), {StdStr(text)}), MsgType::Error,
                MsgButtons::Ok);
    return false;
  }
  ForBoth([&typed](TColourPanel& copy) { PaintSwatch(copy.pickimage, QColorOf(typed.Swatch)); });
  trelvo::TProject* project = project_();
  return project && trelvo::SetColourElementValue(*project, SelectedColourId(), typed.DocValue);
}

// The same steps as ApplyColourText, writing to the scrollbar part named by the selected entry's
// data; with no selection (-1) nothing is written.
bool TColourPanel::ApplyScrollColourText(const QString& text) {
  const trelvo::TTypedColour typed = trelvo::ReadTypedColour(StdStr(text));
  if (typed.kind == trelvo::TTypedColour::Kind::Incomplete) return false;
  if (typed.kind == trelvo::TTypedColour::Kind::Invalid) {
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kInvalidColour), {StdStr(text)}), MsgType::Error,
                MsgButtons::Ok);
    return false;
  }
  ForBoth([&typed](TColourPanel& copy) { PaintSwatch(copy.scrollimage, QColorOf(typed.Swatch)); });
  trelvo::TProject* project = project_();
  const int index = comboScrollbar->currentIndex();
  return project && index >= 0 &&
         trelvo::SetScrollbarValue(*project, comboScrollbar->itemData(index).toInt(), typed.DocValue);
}

// The twin's list is set with signals blocked, so its handler does not run and bounce the change
// back; the display then happens once here for both.
void TColourPanel::comboColorElementsChange(int index) {
  if (twin_) {
    const QSignalBlocker blocker(twin_->comboColorElements);
    twin_->comboColorElements->setCurrentIndex(index);
  }
  ShowSelectedColour();
}

// The twin's field shows the same text before it is applied; only a written value counts as an
// edit.
void TColourPanel::editColorChange(const QString& text) {
  if (twin_) SetFieldText(twin_->editColor, text);
  if (ApplyColourText(text)) Edited();
}

// A cancelled dialog returns with no change. The chosen colour goes through the field's text form
// and ApplyColourText, just as typing does.
void TColourPanel::pickimageClick() {
  const std::optional<QColor> chosen = AskColor(window(), pickimage->property("color").value<QColor>());
  if (!chosen) return;
  const QString text = QStr(trelvo::ColorToEditText(ColorValue(*chosen)));
  ForBoth([&text](TColourPanel& copy) { SetFieldText(copy.editColor, text); });
  ApplyColourText(text);
  // The dialog's choice always reaches the preview, whether it wrote or not.
  emit RefreshRequested();
}

// Both sliders and labels move first; when no element is selected or the write fails, the document
// is not marked.
void TColourPanel::trackAlphaChange(int position) {
  ForBoth([position](TColourPanel& copy) { copy.ShowAlpha(position); });
  trelvo::TProject* project = project_();
  if (!project || !trelvo::SetColourElementAlpha(*project, SelectedColourId(), position)) return;
  // Unsaved at once; the preview follows once the slider rests.
  project->MarkModified();
  if (project->AutoRefresh) emit DelayedRefreshRequested();
}

// Mirrors comboColorElementsChange for the scrollbar list.
void TColourPanel::comboScrollbarChange(int index) {
  if (twin_) {
    const QSignalBlocker blocker(twin_->comboScrollbar);
    twin_->comboScrollbar->setCurrentIndex(index);
  }
  ShowSelectedScrollbarPart();
}

// Mirrors editColorChange for the scrollbar field.
void TColourPanel::editScrollColorChange(const QString& text) {
  if (twin_) SetFieldText(twin_->editScrollColor, text);
  if (ApplyScrollColourText(text)) Edited();
}

// Mirrors pickimageClick for the scrollbar swatch, again asking for a refresh whatever
// ApplyScrollColourText returns.
void TColourPanel::scrollimageClick() {
  const std::optional<QColor> chosen = AskColor(window(), scrollimage->property("color").value<QColor>());
  if (!chosen) return;
  const QString text = QStr(trelvo::ColorToEditText(ColorValue(*chosen)));
  ForBoth([&text](TColourPanel& copy) { SetFieldText(copy.editScrollColor, text); });
  ApplyScrollColourText(text);
  emit RefreshRequested();
}
