// One copy of the site's colour controls: the group of colour elements (list,
// colour field, swatch, opacity slider) and the group of scrollbar colours
// (list, colour field, swatch). The "Design" and "Main Information" pages each
// hold a copy; the two copies are linked as twins and always show the same
// thing: whatever the user does in one is shown in both, and only the copy
// used asks for the refresh.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QWidget>

#include "core/common/helpers.h"
#include "core/design/site_colours.h"
#include "core/settings/text_tables.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace trelvo {
class TProject;
}

class TColourPanel : public QWidget {
  Q_OBJECT

 public:
  // The object names of one copy's controls.
  struct Names {
    const char* colourGroup;
    const char* colourList;
    const char* colourField;
    const char* colourSwatch;
    const char* alphaSlider;
    const char* alphaLabel;
    const char* scrollGroup;
    const char* scrollList;
    const char* scrollField;
    const char* scrollSwatch;
    // The two groups stand side by side (the low bottom panel) rather than
    // one above the other (the narrow Design tab).
    bool sideBySide;
  };
  static const Names kDesignNames;
  static const Names kMainInfoNames;

  // project: the page's project object at the moment of use.
  TColourPanel(const Names& names, std::function<trelvo::TProject*()> project, const trelvo::TextTables& texts,
               QWidget* parent);

  // From now on each of the two copies shows what is done in the other.
  static void LinkTwins(TColourPanel* one, TColourPanel* other);

  // Rebuilds this copy's lists from the document (the scrollbar element is
  // created when missing) and shows the first scrollbar part.
  void FillLists(const std::filesystem::path& scrollbarNamesFile);
  // Selects "Background Color" (else the first element) and shows its colour
  // and opacity, without writing or refreshing.
  void ShowDesign();
  // Empty lists and fields, opacity 100%.
  void Clear();
  // The user-interface language: for some the colour list opens wider.
  void SetLanguage(const std::string& language);

  QGroupBox* groupColors = nullptr;
  QComboBox* comboColorElements = nullptr;  // entries carry the element's id as a number
  QLineEdit* editColor = nullptr;
  QPushButton* pickimage = nullptr;
  QSlider* trackAlpha = nullptr;
  QLabel* labelAlphaValue = nullptr;
  QGroupBox* groupScrollbar = nullptr;
  QComboBox* comboScrollbar = nullptr;  // entries carry the attribute's position
  QLineEdit* editScrollColor = nullptr;
  QPushButton* scrollimage = nullptr;

 signals:
  void RefreshRequested();
  void DelayedRefreshRequested();

 public slots:
  void comboColorElementsChange(int index);
  void editColorChange(const QString& text);
  void pickimageClick();
  void trackAlphaChange(int position);
  void comboScrollbarChange(int index);
  void editScrollColorChange(const QString& text);
  void scrollimageClick();

 private:
  // Runs show on this copy and on its twin.
  void ForBoth(const std::function<void(TColourPanel&)>& show);
  // The id of the selected colour element; empty without one.
  std::string SelectedColourId() const;
  // Shows the selected colour element in both copies.
  void ShowSelectedColour();
  void ShowSelectedScrollbarPart();
  void ShowAlpha(int alpha);
  static void SetFieldText(QLineEdit* field, const QString& text);
  static void PaintSwatch(QPushButton* swatch, const QColor& colour);
  // Writes a colour field's text once it is complete; false when nothing was
  // written (too short, no element) or the text is no colour (after the message).
  bool ApplyColourText(const QString& text);
  bool ApplyScrollColourText(const QString& text);
  // Every edit is unsaved at once; the preview follows when auto-refresh is on.
  void Edited();

  std::function<trelvo::TProject*()> project_;
  const trelvo::TextTables& texts_;
  TColourPanel* twin_ = nullptr;
  trelvo::TColourElements elements_;
};
