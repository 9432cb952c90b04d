// "Font Settings": the face, size, colour, bold, italic and alignment of the
// ten texts of the site, the style files and the default for new projects.
#pragma once

#include <array>
#include <filesystem>

#include <QColor>
#include <QDialog>
#include <QString>

#include "core/design/fonts.h"
#include "core/design/style_files.h"
#include "core/settings/text_tables.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class TfrmProFonts : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kGroups = trelvo::TFontSettings::kGroupCount;

  TfrmProFonts(const trelvo::TextTables& texts, const std::filesystem::path& stylesDir, QWidget* parent = nullptr);

  // Shows slot 0, the ten groups, the alignments, the apply-to-new flag and
  // the hidden tag-button flag of fonts. The use-default flag is the
  // dialog's own: it starts cleared and only a loaded style sets it.
  void SetFonts(const trelvo::TFontSettings& fonts);
  // What the dialog holds: after OK, every group's font as its preview shows it.
  const trelvo::TFontSettings& Fonts() const { return fonts_; }
  // The colour group g's sample is drawn on (the colour the site shows that
  // text on); the dialog's own colour without one.
  void SetSampleBackground(int group, const QColor& colour);

  // One group: the objects of group g are named with the slot name of its
  // font ("grpFont_title", "lblPreview_title", ... "butAlign_subtitle").
  struct Group {
    QGroupBox* box = nullptr;
    QLabel* lblPreview = nullptr;
    QLabel* lblFont = nullptr;
    QPushButton* butColor = nullptr;
    QPushButton* butChangeFont = nullptr;
    QPushButton* butAlign = nullptr;
    QMenu* menuAlign = nullptr;
  };
  std::array<Group, kGroups> Groups;
  QComboBox* comboStyles = nullptr;
  QPushButton* butSaveStyle = nullptr;
  QPushButton* butDeleteStyle = nullptr;
  QCheckBox* chkApplyNew = nullptr;
  QCheckBox* chkDisplayTags = nullptr;  // carried, never shown
  QPushButton* butOK = nullptr;
  QPushButton* butCancel = nullptr;

 public slots:
  void ChangeFontClick(int group);
  void ColorClick(int group);
  void AlignChosen(int group, int align);
  void comboStylesChange(int index);
  void butSaveStyleClick();
  void butDeleteStyleClick();
  void butOKClick();

 private:
  // What a group's preview shows; OK and saving a style take the fonts from here.
  struct Preview {
    QString face;
    int size = 12;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
  };
  static int SlotOf(int group) { return trelvo::TFontSettings::kFirstGroupSlot + group; }
  int& AlignOf(int group);
  void BuildGroup(int group, class QGridLayout* grid);
  // The preview from the group's font record (Arial 12 black without a face).
  void ShowGroupFont(int group);
  void ShowPreview(int group);
  void ShowAlign(int group);
  void ShowAll();
  void TakeFontsFromPreviews();
  void FillStyles();
  void ResetToArial();
  QString AlignName(int align) const;

  const trelvo::TextTables& texts_;
  trelvo::TStyleFiles styles_;
  trelvo::TFontSettings fonts_;
  std::array<Preview, kGroups> previews_{};
  std::array<QColor, kGroups> sampleBackgrounds_{};  // invalid: the dialog's own
};
