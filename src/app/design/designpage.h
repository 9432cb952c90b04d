// The left page "Design". It holds the "Show Image Grids" box; the site's
// colour and scrollbar lists take the room above it.
#pragma once

#include "app/design/sitepage.h"
#include "core/settings/text_tables.h"

class QCheckBox;
class TColourPanel;

class TDesignPage : public TSitePage {
  Q_OBJECT

 public:
  TDesignPage(const trelvo::TextTables& texts, QWidget* parent);

  // Selects "Background Color" in the colour lists and shows it.
  void ShowProject() override;
  // Grids off, colour lists empty, quietly.
  void ClearProject() override;
  // Shows the image grids switch without running its handler.
  void ShowImageGrids(bool on);

  QWidget* panelDesignLists = nullptr;  // the colour and scrollbar lists
  QCheckBox* checkboxHint = nullptr;
  TColourPanel* colours = nullptr;  // in panelDesignLists; twin of the Main Information copy

 signals:
  // The user clicked "Show Image Grids"; the main window switches all of its
  // controls.
  void ImageGridsClicked();
};
