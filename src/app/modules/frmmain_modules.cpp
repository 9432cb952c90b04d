// The main window's part of the built-in modules: the commands that open a
// module's settings window (tool button, Edit menu, the button on the
// "Image/Flash" page) and the choice of a module for an "Image/Flash Album"
// item.
#include <filesystem>
#include <memory>

#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>

#include "app/mainwindow/frmmain.h"
#include "app/modules/frmprogallery.h"
#include "app/modules/frmproshopcart.h"
#include "app/modules/frmpromusic.h"
#include "app/modules/frmprovideo.h"
#include "core/modules/modules.h"

namespace fs = std::filesystem;
using trelvo::ModuleKind;

namespace {

// A module's radio button and settings button on the "Image/Flash" page.
struct ModuleControls {
  ModuleKind kind;
  QRadioButton* TfrmMain::*radio;
  QPushButton* TfrmMain::*settings;
};
const ModuleControls kModuleControls[] = {
    {ModuleKind::Gallery, &TfrmMain::rbImageFlashBuiltInGallery, &TfrmMain::bbBuiltInGallerySetting},
    {ModuleKind::Video, &TfrmMain::rbImageFlashBuiltInVideo, &TfrmMain::bbBuiltInVideoSetting},
    {ModuleKind::ShopCart, &TfrmMain::rbImageFlashBuiltInShopCart, &TfrmMain::bbBuiltInShopCartSetting},
    {ModuleKind::Music, &TfrmMain::rbImageFlashBuiltInMusic, &TfrmMain::bbBuiltInMusicSetting},
};

// The settings window of a module; null while the module has none yet.
std::unique_ptr<TfrmProModule> NewModuleWindow(ModuleKind kind, const TfrmProModule::Site& site, QWidget* parent) {
  switch (kind) {
    case ModuleKind::Gallery:
      return std::make_unique<TfrmProGallery>(site, parent);
    case ModuleKind::Video:
      return std::make_unique<TfrmProVideo>(site, parent);
    case ModuleKind::Music:
      return std::make_unique<TfrmProMusic>(site, parent);
    case ModuleKind::ShopCart:
      return std::make_unique<TfrmProShopCart>(site, parent);
  }
  return nullptr;
}

}  // namespace

void TfrmMain::sbProGalleryClick() { RunModuleWindow(ModuleKind::Gallery); }
void TfrmMain::sbProVideoClick() { RunModuleWindow(ModuleKind::Video); }
void TfrmMain::sbProMusicClick() { RunModuleWindow(ModuleKind::Music); }
void TfrmMain::sbProShopCartClick() { RunModuleWindow(ModuleKind::ShopCart); }

void TfrmMain::rbImageFlashBuiltInGalleryClick() { ChooseModule(ModuleKind::Gallery); }
void TfrmMain::rbImageFlashBuiltInVideoClick() { ChooseModule(ModuleKind::Video); }
void TfrmMain::rbImageFlashBuiltInShopCartClick() { ChooseModule(ModuleKind::ShopCart); }
void TfrmMain::rbImageFlashBuiltInMusicClick() { ChooseModule(ModuleKind::Music); }

void TfrmMain::RunModuleWindow(ModuleKind kind) {
  if (!Project || !Project->Loaded) return;
  // The window writes the document: it takes every edit along.
  StorePendingEdits();
  const TfrmProModule::Site site{*Project, Texts, treeMenu, Project->DocPath.parent_path(), Folders.appDir};
  {
    const std::unique_ptr<TfrmProModule> window = NewModuleWindow(kind, site, this);
    if (!window) return;
    window->Execute();
  }
  // The module's file and perhaps the items' links have changed: the project
  // has to be saved to keep them.
  Project->MarkModified();
  // A change of the item's type or src appears in the editor.
  ShowSelectedItem();
  Preview->RefreshPreview(false);
}

void TfrmMain::ChooseModule(ModuleKind kind) {
  const ModuleControls* chosen = nullptr;
  for (const ModuleControls& controls : kModuleControls)
    if (controls.kind == kind) chosen = &controls;
  if (!(this->*chosen->radio)->isChecked()) return;
  editFileSrc->setEnabled(false);
  butFileBrowse->setEnabled(false);
  const QList<QObject*> notYetBuilt = CommandsNotYetBuilt();
  for (const ModuleControls& controls : kModuleControls) {
    QPushButton* button = this->*controls.settings;
    button->setEnabled(controls.kind == kind && !notYetBuilt.contains(button));
  }
  // While an item is being shown it already holds the module: nothing is
  // written, and no window opens.
  if (showingItem_) return;
  const trelvo::TModuleInfo& module = trelvo::ModuleInfo(kind);
  Project->SetItemFile(module.MoviePath);
  ItemEdited();
  // A project without the module's folder gets it from the window at once.
  std::error_code ec;
  if (!fs::is_directory(trelvo::ModuleFolder(Project->DocPath.parent_path(), module), ec)) RunModuleWindow(kind);
  Preview->RefreshPreview(false);
}
