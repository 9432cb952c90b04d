/*
 * Runs the font settings dialog: one box per text style, each with a sample, a font label, a
 * colour swatch, a change-font button and an alignment menu, plus a style-file list and two flags.
 * The working state lives in two places. fonts_ holds the font records and alignments, while
 * previews_ holds what each sample shows. A colour pick changes only the preview, so butOKClick
 * and butSaveStyleClick copy the previews back into fonts_ through TakeFontsFromPreviews before
 * accepting or saving. Group g always maps to font slot kFirstGroupSlot + g.
 */
#include "app/design/frmprofonts.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/design/frmstylesaveas.h"
#include "app/document/frmfontsize.h"
#include "app/document/textbinding.h"

using trelvo::TFontSettings;
using trelvo::TMyFont;

namespace {

// Asked before a saved style file is written over.

// The fixed entries at the top of the style list.
constexpr int kSelectStyleEntry = 0;
// Choosing this entry resets every group through RemoveFontStyles; it is not a style file.
constexpr int kRemoveStylesEntry = 1;
// Saved styles start here, so any index of 2 or more names a style file.
constexpr int kFirstStyleEntry = 2;

// Indexed by group, not by slot. The strings are only marked for translation here; tr() in
// BuildGroup translates them when each box is built.
const char* const kGroupTitles[TfrmProFonts::kGroups] = {
    QT_TRANSLATE_NOOP("TfrmProFonts", "Site Title"),       QT_TRANSLATE_NOOP("TfrmProFonts", "Description 1"),
    QT_TRANSLATE_NOOP("TfrmProFonts", "Description 2"),    QT_TRANSLATE_NOOP("TfrmProFonts", "Footer"),
    QT_TRANSLATE_NOOP("TfrmProFonts", "Main Menu Normal"), QT_TRANSLATE_NOOP("TfrmProFonts", "Main Menu Active"),
    QT_TRANSLATE_NOOP("TfrmProFonts", "Sub Menu Normal"),  QT_TRANSLATE_NOOP("TfrmProFonts", "Sub Menu Active"),
    QT_TRANSLATE_NOOP("TfrmProFonts", "Content"),          QT_TRANSLATE_NOOP("TfrmProFonts", "Sub Title")};

// Joins a prefix and the slot's name with an underscore; for example, prefix "lblFont" and a slot
// named "title" give "lblFont_title".
QByteArray ObjectName(const char* prefix, int slot) {
  return QByteArray(prefix) + '_' + TFontSettings::SlotNames()[static_cast<std::size_t>(slot)];
}

// The colour goes into a style sheet and its name into the tooltip in upper case, so pure red
// shows the tooltip "#FF0000".
void ShowSwatch(QPushButton* swatch, const QColor& color) {
  swatch->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(color.name()));
  swatch->setToolTip(color.name().toUpper());
}

}  // namespace

TfrmProFonts::TfrmProFonts(const trelvo::TextTables& texts, const std::filesystem::path& stylesDir, QWidget* parent)
    : QDialog(parent), texts_(texts), styles_(stylesDir) {
  setObjectName(QStringLiteral("frmProFonts"));
  setWindowTitle(tr("Font Settings"));
  auto* layout = new QVBoxLayout(this);

  auto* styleRow = new QHBoxLayout();
  comboStyles = new QComboBox(this);
  comboStyles->setObjectName(QStringLiteral("comboStyles"));
  comboStyles->setMinimumWidth(200);
  butSaveStyle = NewButton(this, "butSaveStyle", tr("&Save Font Settings"));
  butDeleteStyle = NewButton(this, "butDeleteStyle", tr("&Delete"));
  styleRow->addWidget(NewLabel(this, "lblStyles", tr("Font styles:")));
  styleRow->addWidget(comboStyles, 1);
  styleRow->addWidget(butSaveStyle);
  styleRow->addWidget(butDeleteStyle);
  layout->addLayout(styleRow);

  auto* grid = new QGridLayout();
  for (int group = 0; group < kGroups; ++group) BuildGroup(group, grid);
  layout->addLayout(grid);

  chkApplyNew = new QCheckBox(tr("Apply this setting to ALL new projects"), this);
  chkApplyNew->setObjectName(QStringLiteral("chkApplyNew"));
  layout->addWidget(chkApplyNew);
  chkDisplayTags = new QCheckBox(tr("Display HTML tag buttons during text editing"), this);
  chkDisplayTags->setObjectName(QStringLiteral("chkDisplayTags"));
  // The tag-button box stays hidden, but its checked state is still read and written, so the flag
  // passes through the dialog unchanged.
  chkDisplayTags->setVisible(false);
  layout->addWidget(chkDisplayTags);

  const OkCancelRow buttons = NewOkCancelRow(this);
  butOK = buttons.ok;
  butCancel = buttons.cancel;
  layout->addLayout(buttons.row);

  // Connecting before FillStyles is harmless because FillStyles blocks the combo's signals while
  // it fills the list.
  connect(comboStyles, &QComboBox::currentIndexChanged, this, &TfrmProFonts::comboStylesChange);
  connect(butSaveStyle, &QPushButton::clicked, this, &TfrmProFonts::butSaveStyleClick);
  connect(butDeleteStyle, &QPushButton::clicked, this, &TfrmProFonts::butDeleteStyleClick);
  connect(butOK, &QPushButton::clicked, this, &TfrmProFonts::butOKClick);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);

  // These run last because they touch the combo, the delete button and the group widgets created
  // above.
  FillStyles();
  ShowAll();
}

// Creates one group's box and widgets, names each after the group's slot, and places the box in a
// two-column grid; group 5 lands at row 2, column 1.
void TfrmProFonts::BuildGroup(int group, QGridLayout* grid) {
  const int slot = SlotOf(group);
  Group& g = Groups[static_cast<std::size_t>(group)];
  g.box = new QGroupBox(tr(kGroupTitles[group]), this);
  g.box->setObjectName(QString::fromLatin1(ObjectName("grpFont", slot)));
  auto* box = new QGridLayout(g.box);
  g.lblPreview = NewLabel(g.box, ObjectName("lblPreview", slot).constData(), QStringLiteral("AaBbYyZz"));
  g.lblPreview->setMinimumHeight(40);
  g.lblPreview->setMinimumWidth(180);
  g.lblFont = NewLabel(g.box, ObjectName("lblFont", slot).constData(), QString());
  g.butColor = NewButton(g.box, ObjectName("butColor", slot).constData(), QString());
  g.butColor->setFixedWidth(32);
  g.butChangeFont = NewButton(g.box, ObjectName("butChangeFont", slot).constData(), tr("Change Font"));
  g.butAlign = NewButton(g.box, ObjectName("butAlign", slot).constData(), QString());
  // The button carries the alignment index of its group.
  g.butAlign->setProperty("alignIndex", TFontSettings::GroupAlignIndex(slot));
  g.menuAlign = new QMenu(g.butAlign);
  g.menuAlign->setObjectName(QString::fromLatin1(ObjectName("menuAlign", slot)));
  static constexpr const char* kAlignEntryNames[] = {"miAlignLeft", "miAlignCenter", "miAlignRight"};
  // Index 0 is left, 1 is centre and 2 is right, matching AlignName and ShowAlign. Each action's
  // lambda captures its group and alignment, so AlignChosen serves every entry.
  for (int align = 0; align < 3; ++align) {
    QAction* action = g.menuAlign->addAction(AlignName(align));
    action->setObjectName(QString::fromLatin1(kAlignEntryNames[align]));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, group, align] { AlignChosen(group, align); });
  }
  // The menu opens below the button with the current choice checked.
  connect(g.menuAlign, &QMenu::aboutToShow, this, [this, group] {
    const QList<QAction*> actions = Groups[static_cast<std::size_t>(group)].menuAlign->actions();
    // Only the entry equal to the stored alignment is checked; a stored value outside 0..2 leaves
    // all three unchecked.
    for (int align = 0; align < actions.size(); ++align) actions[align]->setChecked(AlignOf(group) == align);
  });
  g.butAlign->setMenu(g.menuAlign);
  connect(g.butChangeFont, &QPushButton::clicked, this, [this, group] { ChangeFontClick(group); });
  connect(g.butColor, &QPushButton::clicked, this, [this, group] { ColorClick(group); });

  box->addWidget(g.lblPreview, 0, 0, 1, 4);
  box->addWidget(g.lblFont, 1, 0);
  box->addWidget(g.butColor, 1, 1);
  box->addWidget(g.butChangeFont, 1, 2);
  box->addWidget(g.butAlign, 1, 3);
  grid->addWidget(g.box, group / 2, group % 2);
}

// Returns a reference into fonts_.Align, so a write through it changes the value returned by
// Fonts(). The index comes from the group's slot, not from the group number.
int& TfrmProFonts::AlignOf(int group) {
  return fonts_.Align[static_cast<std::size_t>(TFontSettings::GroupAlignIndex(SlotOf(group)))];
}

// The three captions follow kAlignLeft in the caption table, so 1 yields the caption at kAlignLeft
// + 1. Any other value yields an empty string, and the button then shows no text.
QString TfrmProFonts::AlignName(int align) const {
  if (align < 0 || align > 2) return QString();
  return QStr(texts_.Caption(trelvo::cap::kAlignLeft + align));
}

void TfrmProFonts::SetFonts(const TFontSettings& fonts) {
  // Clearing first means every slot other than 0 and the group slots keeps its cleared value
  // rather than the caller's.
  fonts_.Clear();
  fonts_.Fonts[0] = fonts.Fonts[0];
  for (int group = 0; group < kGroups; ++group)
    fonts_.Fonts[static_cast<std::size_t>(SlotOf(group))] = fonts.Fonts[static_cast<std::size_t>(SlotOf(group))];
  fonts_.Align = fonts.Align;
  fonts_.ApplyNew = fonts.ApplyNew;
  fonts_.Displ = fonts.Displ;
  chkApplyNew->setChecked(fonts.ApplyNew);
  chkDisplayTags->setChecked(fonts.Displ);
  ShowAll();
}

void TfrmProFonts::ShowAll() {
  for (int group = 0; group < kGroups; ++group) {
    ShowGroupFont(group);
    ShowAlign(group);
  }
}

// Fills the group's preview from its record. A record with a face gives that face, size, colour
// and styles, and a label formatted from the font-label caption with face and size, for example
// {"Verdana", "10"}. An empty face gives Arial 12, black, not bold or italic, and the default-font
// caption.
void TfrmProFonts::ShowGroupFont(int group) {
  const TMyFont& font = fonts_.Fonts[static_cast<std::size_t>(SlotOf(group))];
  Preview& preview = previews_[static_cast<std::size_t>(group)];
  Group& g = Groups[static_cast<std::size_t>(group)];
  if (!font.Face.empty()) {
    preview = {QStr(font.Face), font.Size, QColorOf(font.Color), font.IsBold, font.IsItalic};
    g.lblFont->setText(
        QStr(trelvo::FormatText(texts_.Caption(trelvo::cap::kFontLabel), {font.Face, std::to_string(font.Size)})));
  } else {
    preview = {QStringLiteral("Arial"), 12, Qt::black, false, false};
    g.lblFont->setText(QStr(texts_.Caption(trelvo::cap::kDefaultFont)));
  }
  // The swatch shows the record's colour, also for a font without a face.
  ShowSwatch(g.butColor, QColorOf(font.Color));
  ShowPreview(group);
}

void TfrmProFonts::ShowPreview(int group) {
  const Preview& preview = previews_[static_cast<std::size_t>(group)];
  QLabel* label = Groups[static_cast<std::size_t>(group)].lblPreview;
  QFont font(preview.face);
  // A size of zero or below keeps QFont's default point size.
  if (preview.size > 0) font.setPointSize(preview.size);
  font.setBold(preview.bold);
  font.setItalic(preview.italic);
  label->setFont(font);
  // Large samples get the room they need; a pale style is drawn on the
  // colour it has on the site, where it can be read.
  label->setMinimumHeight(std::max(40, QFontMetrics(font).height() + 8));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, preview.color);
  const QColor& background = sampleBackgrounds_[static_cast<std::size_t>(group)];
  // Without a valid background the label paints nothing behind itself and the dialog's own colour
  // shows through.
  label->setAutoFillBackground(background.isValid());
  if (background.isValid()) palette.setColor(QPalette::Window, background);
  label->setPalette(palette);
}

// The colour is kept in sampleBackgrounds_, so later redraws by ShowAll or a font change keep
// drawing the sample on it.
void TfrmProFonts::SetSampleBackground(int group, const QColor& colour) {
  sampleBackgrounds_[static_cast<std::size_t>(group)] = colour;
  ShowPreview(group);
}

void TfrmProFonts::ShowAlign(int group) {
  const int align = AlignOf(group);
  Group& g = Groups[static_cast<std::size_t>(group)];
  g.butAlign->setText(AlignName(align));
  // 1 means centre, 2 means right, and anything else falls back to left.
  const Qt::Alignment horizontal = align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
  g.lblPreview->setAlignment(horizontal | Qt::AlignVCenter);
}

// Seeds the font dialog from the preview, not from the record, so a colour picked earlier but not
// yet applied is offered. On accept both the preview and the record change, unlike ColorClick.
void TfrmProFonts::ChangeFontClick(int group) {
  Preview& preview = previews_[static_cast<std::size_t>(group)];
  TFontColorDialog dialog(this);
  QFont font(preview.face);
  if (preview.size > 0) font.setPointSize(preview.size);
  font.setBold(preview.bold);
  font.setItalic(preview.italic);
  dialog.SetSelectedFont(font);
  dialog.SetSelectedColor(preview.color);
  if (ExecDialog(dialog) != QDialog::Accepted) return;
  const QFont chosen = dialog.SelectedFont();
  // QFont::pointSize() is -1 for a font sized in pixels; ShowPreview then skips setPointSize for
  // that value.
  preview = {chosen.family(), chosen.pointSize(), dialog.SelectedColor(), chosen.bold(), chosen.italic()};
  TMyFont& record = fonts_.Fonts[static_cast<std::size_t>(SlotOf(group))];
  record = {StdStr(preview.face), preview.size, ColorValue(preview.color), preview.bold, preview.italic};
  Group& g = Groups[static_cast<std::size_t>(group)];
  g.lblFont->setText(QStr(
      trelvo::FormatText(texts_.Caption(trelvo::cap::kFontLabel), {record.Face, std::to_string(record.Size)})));
  ShowSwatch(g.butColor, preview.color);
  ShowPreview(group);
}

// Only the preview colour changes here; fonts_ picks it up in TakeFontsFromPreviews on OK or save.
// A cancelled picker yields no value and nothing changes.
void TfrmProFonts::ColorClick(int group) {
  Preview& preview = previews_[static_cast<std::size_t>(group)];
  const std::optional<QColor> chosen = AskColor(this, preview.color);
  if (!chosen) return;
  preview.color = *chosen;
  ShowSwatch(Groups[static_cast<std::size_t>(group)].butColor, preview.color);
  ShowPreview(group);
}

void TfrmProFonts::AlignChosen(int group, int align) {
  // The value is written straight into fonts_, then the button text and the sample alignment are
  // redrawn.
  AlignOf(group) = align;
  ShowAlign(group);
}

// Overwrites every group's record from its preview, including groups never touched. A group whose
// record had an empty face is written back as Arial 12 black, because that is what ShowGroupFont
// put in its preview.
void TfrmProFonts::TakeFontsFromPreviews() {
  for (int group = 0; group < kGroups; ++group) {
    const Preview& preview = previews_[static_cast<std::size_t>(group)];
    fonts_.Fonts[static_cast<std::size_t>(SlotOf(group))] = {StdStr(preview.face), preview.size,
                                                             ColorValue(preview.color), preview.bold, preview.italic};
  }
}

// Rebuilds the list from the two fixed entries and the saved style names, then selects the first
// fixed entry. The blocker keeps comboStylesChange from running during the rebuild, so the fonts
// are neither loaded nor reset. The delete button is disabled to match the fixed selection.
void TfrmProFonts::FillStyles() {
  {
    const QSignalBlocker blocker(comboStyles);
    comboStyles->clear();
    comboStyles->addItem(QStr(texts_.Caption(trelvo::cap::kSelectStyle)));
    comboStyles->addItem(QStr(texts_.Caption(trelvo::cap::kRemoveFontStyles)));
    for (const std::string& name : styles_.Names()) comboStyles->addItem(QStr(name));
    comboStyles->setCurrentIndex(kSelectStyleEntry);
  }
  butDeleteStyle->setEnabled(false);
}

void TfrmProFonts::ResetToArial() {
  // RemoveFontStyles changes fonts_ in place, and every group is redrawn from the result.
  trelvo::RemoveFontStyles(fonts_);
  ShowAll();
}

// Index 0 only disables delete. Index 1 resets the fonts. Index 2 or more loads the style named by
// the entry's text and replaces all of fonts_, alignments and flags included, then syncs both
// check boxes. Sample backgrounds are kept in every case.
void TfrmProFonts::comboStylesChange(int index) {
  butDeleteStyle->setEnabled(index >= kFirstStyleEntry);
  if (index == kRemoveStylesEntry) {
    ResetToArial();
  } else if (index >= kFirstStyleEntry) {
    fonts_ = styles_.Load(StdStr(comboStyles->itemText(index)));
    chkApplyNew->setChecked(fonts_.ApplyNew);
    chkDisplayTags->setChecked(fonts_.Displ);
    ShowAll();
  }
}

void TfrmProFonts::butSaveStyleClick() {
  const int index = comboStyles->currentIndex();
  // The selected style's name is offered only when a saved style is selected; otherwise the name
  // field starts empty.
  const QString current = index >= kFirstStyleEntry ? comboStyles->itemText(index) : QString();
  const std::optional<QString> name = TfrmStyleSaveAs::AskStyleName(current, this);
  if (!name) return;
  const std::string styleName = StdStr(*name);
  // The name becomes a file name: nothing is written outside the styles folder.
  if (!trelvo::TStyleFiles::IsUsableName(styleName)) {
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kBadStyleName), {styleName}), MsgType::Warning);
    return;
  }
  // A style saved before is the user's work too: it is replaced only when
  // the user says so.
  const std::vector<std::string> names = styles_.Names();
  if (std::find(names.begin(), names.end(), styleName) != names.end() &&
      ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kReplaceStyle), {styleName}), MsgType::Confirmation,
                  MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // The previews are copied into fonts_ only after every check has passed, so a cancelled or
  // refused save leaves fonts_ as it was.
  TakeFontsFromPreviews();
  fonts_.ApplyNew = chkApplyNew->isChecked();
  fonts_.Displ = chkDisplayTags->isChecked();
  // A failed write shows the error and returns before the list is rebuilt, so the combo keeps its
  // current selection.
  try {
    styles_.Save(styleName, fonts_);
  } catch (const std::exception& error) {
    ShowMessage(ErrorText(error), MsgType::Error);
    return;
  }
  // Rebuilding moves the selection back to the first entry. The saved name is then found by exact
  // text and selected with signals blocked, so the fonts just saved are not loaded again from
  // disk.
  FillStyles();
  const int saved = comboStyles->findText(*name, Qt::MatchExactly);
  // A result below kFirstStyleEntry means the name was not found among the saved styles, and the
  // list stays on the first entry.
  if (saved >= kFirstStyleEntry) {
    const QSignalBlocker blocker(comboStyles);
    comboStyles->setCurrentIndex(saved);
    butDeleteStyle->setEnabled(true);
  }
}

void TfrmProFonts::butDeleteStyleClick() {
  const int index = comboStyles->currentIndex();
  // An index below 2 means no saved style is selected, so there is nothing to delete.
  if (index < kFirstStyleEntry) return;
  const std::string name = StdStr(comboStyles->itemText(index));
  if (ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kDeleteStyle), {name}), MsgType::Confirmation,
                  MsgButtons::YesNo) != MsgResult::Yes)
    return;
  styles_.Remove(name);
  // After removal the list is rebuilt and the fonts are reset, just as if the remove-styles entry
  // had been chosen.
  FillStyles();
  ResetToArial();
}

void TfrmProFonts::butOKClick() {
  // The flags and the previews go into fonts_ before accept, so Fonts() holds the final values
  // once the dialog closes as accepted.
  fonts_.ApplyNew = chkApplyNew->isChecked();
  fonts_.Displ = chkDisplayTags->isChecked();
  TakeFontsFromPreviews();
  accept();
}
