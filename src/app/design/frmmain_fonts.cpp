// The main window's font settings: the text styles read from each opened
// document, the default set laid over a new site, and the "Font Settings"
// command of the Edit menu and the tool bar.
#include "app/design/frmprofonts.h"
#include "app/document/frmfontsize.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "core/design/project_fonts.h"
#include "core/design/site_colours.h"

void TfrmMain::LoadProjectFonts() { trelvo::ReadProjectFonts(*Project); }

void TfrmMain::ApplyDefaultFontsToNewSite() {
  if (Settings.DefaultFonts.ApplyNew) Project->ProjectFonts.Assign(Settings.DefaultFonts);
}

void TfrmMain::sbtnFontStyleClick() {
  if (!Project->Loaded || Project->LegacyTemplate) return;
  TfrmProFonts dialog(Texts, Folders.stylesDir, this);
  dialog.SetFonts(Project->ProjectFonts);
  for (int group = 0; group < TfrmProFonts::kGroups; ++group) {
    const char* slot = trelvo::TFontSettings::SlotNames()[trelvo::TFontSettings::kFirstGroupSlot + group];
    if (const std::optional<trelvo::Color> colour = trelvo::StyleSampleBackground(*Project, slot))
      dialog.SetSampleBackground(group, QColorOf(*colour));
  }
  if (ExecDialog(dialog) != QDialog::Accepted) return;
  const trelvo::TFontSettings& chosen = dialog.Fonts();
  Project->ProjectFonts.SetFromDialog(chosen);
  if (chosen.ApplyNew)
    Settings.DefaultFonts.SetFromDialog(chosen);
  else
    Settings.DefaultFonts.Clear();
  Preview->RefreshPreview(false);
}
