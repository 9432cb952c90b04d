// The main window's project files: the working folder, opening a site or an
// archive, saving, closing, the recent projects and the File commands that
// drive them.
#include "app/mainwindow/frmmain.h"

#include <QFileDialog>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWebEngineView>

#include "app/common/filedialogs.h"
#include "app/common/application.h"
#include "app/common/messagebox.h"
#include "app/design/bgmusicpanel.h"
#include "app/design/colourpanel.h"
#include "app/design/contentimagepanel.h"
#include "app/design/designpage.h"
#include "app/design/htmlpage.h"
#include "app/design/maininfopage.h"
#include "app/design/sitetextspanel.h"
#include "app/design/sitepage.h"
#include "app/common/qtstrings.h"
#include "app/projectfiles/frmprogressbar.h"
#include "core/common/helpers.h"
#include "core/design/html_page.h"
#include "core/design/site_objects.h"
#include "core/projectfiles/archive.h"
#include "core/projectfiles/project_files.h"
#include "core/settings/text_tables.h"

using trelvo::TProject;
namespace fs = std::filesystem;

namespace {

// Disables a window for the lifetime of the guard; enables and focuses it
// again at the end, also when an error ends the work.
class DisabledWindow {
 public:
  explicit DisabledWindow(QWidget* window) : window_(window) { window_->setEnabled(false); }
  ~DisabledWindow() {
    window_->setEnabled(true);
    window_->activateWindow();
    window_->setFocus();
  }
  DisabledWindow(const DisabledWindow&) = delete;
  DisabledWindow& operator=(const DisabledWindow&) = delete;

 private:
  QWidget* window_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Working folder and project

void TfrmMain::ClearWorkingFolder() {
  trelvo::EmptyFolder(Folders.workDir, false);
  std::error_code error;
  std::filesystem::create_directories(Folders.workDir, error);
  SetProductCaption();
}

void TfrmMain::ResetProject() {
  Project = CreateProjectObject();
  Project->Hooks.EditorText = [this]() -> std::optional<trelvo::EditedText> {
    if (!EditedNode) return std::nullopt;
    return trelvo::EditedText{NodeRef(EditedNode), StdStr(MemoText())};
  };
  Preview->AttachProject(Project.get());
  for (TSitePage* page : SitePages()) page->AttachProject(Project.get());
  pnlContentImage->AttachProject(Project.get());
  // The HTML page settings leave the document when it is loaded and are
  // built anew from the page fields at every save.
  trelvo::TProject* project = Project.get();
  Project->Hooks.LoadHtmlData = [this, project](pugi::xml_node htmldata) {
    trelvo::LoadHtmlData(Preview->HtmlPage, *project, htmldata);
  };
  Project->Hooks.BuildHtmlData = [this, project](pugi::xml_node root) {
    trelvo::BuildHtmlData(Preview->HtmlPage, *project, root);
  };
  tabHTMLMeta->AttachFields(&Preview->HtmlPage);
  pageMainInfo->siteTexts->AttachProject(Project.get());
}

bool TfrmMain::OpenSiteFromWorkingFolder(const std::filesystem::path& folder) {
  // 1. The HTML page settings start from their defaults; the template's own
  //    "htmldata" replaces them while the document loads.
  Preview->HtmlPage.ResetToDefaults();
  // 2.
  EditedNode = nullptr;
  // 3. A fresh project object. The template folder was given to the one the
  //    wizard prepared; it belongs to this site as well.
  const std::string templatePath = Project ? Project->TemplatePath : std::string();
  ResetProject();
  Project->TemplatePath = templatePath;
  // 4. The document; a template without a readable one still opens, empty.
  Project->DocPath = folder / "index.xml";
  if (!Project->Load()) {
    ShowMessage(Texts.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
  } else if (!Project->LoadTemplateOriginal()) {
    ShowMessage(Texts.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
  }
  // Loading the page settings took the path the template's document names;
  // the folder the site was just copied from is the one that counts.
  Project->TemplatePath = templatePath;
  // 5. and 6.
  LoadProjectFonts();
  ApplyDefaultFontsToNewSite();
  LoadSiteObjectsAndDesignLists();
  // 7.
  BuildMenuTree();
  // 8. A new site counts as unsaved.
  Project->MarkModified();
  // 9. "Main Info".
  if (treeMenu->topLevelItemCount() > 0) treeMenu->setCurrentItem(treeMenu->topLevelItem(0));
  // 10. to 12.
  FillSiteTextFields();
  ShowSiteDesign();
  UpdateIntroBoxes();
  return Project->Loaded;
}

bool TfrmMain::OpenProject() {
  // 1. to 3.
  EditedNode = nullptr;
  Preview->ShowBlank();
  const fs::path projectFile = trelvo::fs::u8path(Project->ProjectFile);
  const bool present = OfferLeftBackup(projectFile);
  bool unpacked = false;
  if (present) {
    DisabledWindow disabled(this);
    unpacked = UnpackArchive(projectFile, Folders.workDir);
  }
  if (!unpacked) {
    // Half an archive is no project: it ends as a document that cannot be
    // loaded, and nothing of it stays open to be saved over the archive.
    if (present) ShowMessage(Texts.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
    CloseProject();
    return false;
  }
  // 4.
  Project->DocPath = Folders.workDir / "index.xml";
  if (!Project->Load()) {
    ShowMessage(Texts.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
    // 5. Nothing to show: back to no project.
    CloseProject();
    return false;
  }
  if (!Project->LoadTemplateOriginal())
    ShowMessage(Texts.Message(trelvo::msg::kErrorOpeningXml), MsgType::Information, MsgButtons::Ok);
  // 6. Templates made before the root carried a version are legacy ones.
  Project->LegacyTemplate = !Project->Doc.document_element().attribute("version");
  // 7.
  LoadProjectFonts();
  LoadSiteObjectsAndDesignLists();
  // 8.
  BuildMenuTree();
  if (treeMenu->topLevelItemCount() > 0) treeMenu->setCurrentItem(treeMenu->topLevelItem(0));
  // 9.
  FillSiteTextFields();
  ShowSiteDesign();
  // 10.
  Preview->ShowPage(Folders.workDir / "index.html");
  // 11.
  UpgradeSiteObjects();
  // 12. to 15.
  Project->ClearModified();
  AddRecentProject(Project->ProjectFile);
  SetProjectCaption();
  SetProjectControlsEnabled(true);
  UpdateIntroBoxes();
  return true;
}

void TfrmMain::BuildMenuTree() {
  BuildingTree = true;
  // The nodes go; none of them can stay the edited one.
  EditedNode = nullptr;
  {
    const QSignalBlocker blocker(treeMenu);
    treeMenu->clear();
    const trelvo::MenuTree tree = Project->BuildMenuTree(Texts.Caption(trelvo::cap::kMainInfo));
    MainItemCount = tree.MainItemCount;
    for (const trelvo::MenuNode& node : tree.Nodes) {
      auto* item = new QTreeWidgetItem(treeMenu, QStringList{QStr(node.Caption)});
      item->setData(0, kNodeDataRole, node.Data);
      // Captions are edited in place; "Main Info" keeps its own.
      if (node.Data != -1) item->setFlags(item->flags() | Qt::ItemIsEditable);
      for (const trelvo::MenuNode& child : node.Children) {
        auto* sub = new QTreeWidgetItem(item, QStringList{QStr(child.Caption)});
        sub->setData(0, kNodeDataRole, child.Data);
        sub->setFlags(sub->flags() | Qt::ItemIsEditable);
      }
    }
    treeMenu->expandAll();
    treeMenu->setCurrentItem(nullptr);
  }
  BuildingTree = false;
}

bool TfrmMain::ConfirmDiscardChanges(int messageId) {
  StorePendingEdits();
  if (!Project->Modified) return true;
  return ShowMessage(Texts.Message(messageId), MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::Yes;
}

std::string TfrmMain::PageBackgroundImage() const {
  // While the document still holds the HTML page settings it came with, their
  // background image is the page's.
  return Project->HeldPageBackgroundImage().value_or(Preview->HtmlPage.BGImage);
}

void TfrmMain::CleanUnusedFiles() {
  if (!Project->Loaded) return;
  trelvo::CleanUnusedFiles(Folders.workDir, trelvo::CollectReferencedPaths(Project->Doc, PageBackgroundImage()));
}

void TfrmMain::RunWithProgressWindow(
    const std::function<void(const std::function<void(std::uint64_t, std::uint64_t)>&)>& work) {
  TfrmProgressBar progress(this);
  progress.ShowWorking();
  emit ProgressWindowShown(&progress);
  work([&progress](std::uint64_t done, std::uint64_t total) { progress.SetProgress(done, total); });
}

bool TfrmMain::PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive) {
  bool packed = false;
  RunWithProgressWindow([&](const trelvo::ArchiveProgress& progress) {
    packed = trelvo::PackFolder(folder, archive, progress);
  });
  if (!packed) ShowMessage(Texts.Message(trelvo::msg::kCannotSaveProject), MsgType::Information, MsgButtons::Ok);
  return packed;
}

bool TfrmMain::OfferLeftBackup(const fs::path& projectFile) {
  std::error_code error;
  if (fs::exists(projectFile, error)) return true;
  const fs::path backup = trelvo::LeftBackupFor(projectFile);
  if (backup.empty()) return true;  // the unpack reports the missing file
  const std::string question =
      trelvo::FormatText(Texts.Message(trelvo::msg::kRestoreBackup), {projectFile.string(), backup.string()});
  if (ShowMessage(question, MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes) return false;
  std::string why;
  if (trelvo::RestoreBackup(backup, projectFile, &why)) return true;
  ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kCannotRestoreBackup), {why}), MsgType::Error,
              MsgButtons::Ok);
  return false;
}

bool TfrmMain::UnpackArchive(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  trelvo::UnpackResult result = trelvo::UnpackResult::Unreadable;
  RunWithProgressWindow([&](const trelvo::ArchiveProgress& progress) {
    result = trelvo::UnpackArchive(archive, folder, progress);
  });
  // An archive with entries that would leave the folder is as wrong as an
  // unreadable one; nothing of it was written.
  if (result != trelvo::UnpackResult::Ok)
    ShowMessage(Texts.Message(trelvo::msg::kWrongFileProject), MsgType::Information, MsgButtons::Ok);
  return result == trelvo::UnpackResult::Ok;
}

bool TfrmMain::WriteProjectArchive(const std::string& file) {
  trelvo::SaveArchiveResult result = trelvo::SaveArchiveResult::Failed;
  {
    DisabledWindow disabled(this);
    RunWithProgressWindow([&](const trelvo::ArchiveProgress& progress) {
      // The previous archive keeps its name until the complete new one
      // replaces it; a failed pack leaves it as it was.
      result = trelvo::SaveProjectArchive(Folders.workDir, trelvo::fs::u8path(file), progress);
    });
  }
  if (result == trelvo::SaveArchiveResult::Saved) return true;
  ShowMessage(Texts.Message(trelvo::msg::kCannotSaveProject), MsgType::Information, MsgButtons::Ok);
  return false;
}

bool TfrmMain::SaveProject() {
  StorePendingEdits();
  CleanUnusedFiles();
  if (Project->DocPath.empty()) return false;
  if (trelvo::SaveNeedsNewName(Project->ProjectFile, Folders.sampleProjectDir)) return SaveProjectAs();
  Project->Save(false);
  const bool saved = WriteProjectArchive(Project->ProjectFile);
  if (saved) Project->ClearModified();
  SetProjectCaption();
  return saved;
}

bool TfrmMain::SaveProjectAs() {
  StorePendingEdits();
  QFileDialog sdPrjFile(this);
  sdPrjFile.setObjectName(QStringLiteral("sdPrjFile"));
  sdPrjFile.setAcceptMode(QFileDialog::AcceptSave);
  sdPrjFile.setFileMode(QFileDialog::AnyFile);
  // The overwrite question comes after the extension has been added.
  sdPrjFile.setOption(QFileDialog::DontConfirmOverwrite);
  sdPrjFile.setNameFilter(QtFileFilter(Texts.Filter(trelvo::filt::kProjects)));
  sdPrjFile.setDirectory(QStr(Settings.LastOpenFolder));
  const QString chosen = ExecFileDialog(sdPrjFile);
  if (chosen.isEmpty()) return false;

  const std::string file = trelvo::ProjectFileNameFor(StdStr(chosen));
  std::error_code error;
  if (std::filesystem::exists(trelvo::fs::u8path(file), error) &&
      ShowMessage(Texts.Message(trelvo::msg::kOverwriteProject), MsgType::Confirmation, MsgButtons::YesNo) !=
          MsgResult::Yes)
    return false;

  Settings.LastOpenFolder = trelvo::fs::u8path(file).parent_path().string();
  Project->ProjectFile = file;
  Project->Save(false);
  const bool saved = WriteProjectArchive(file);
  AddRecentProject(file);
  SetProjectCaption();
  if (saved) Project->ClearModified();
  return saved;
}

void TfrmMain::AddRecentProject(const std::string& path) {
  // Sample projects are never offered again as the user's own.
  if (path.empty() || trelvo::IsInSampleFolder(trelvo::fs::u8path(path), Folders.sampleProjectDir)) return;
  Settings.AddRecent(path);
  BuildRecentProjectsMenu();
}

void TfrmMain::CloseProject() {
  // 1.
  Preview->ShowBlank();
  pagecontrolTop->setCurrentIndex(kPageEdit);
  pagecontrolBottom->setCurrentIndex(kPageMainInfo);
  // 2.
  BuildingTree = true;
  {
    const QSignalBlocker blocker(treeMenu);
    treeMenu->clear();
  }
  BuildingTree = false;
  EditedNode = nullptr;
  MainItemCount = 0;
  ClearItemEditor();
  // 3.
  ResetMainInfoFields();
  // 4. (SetProjectControlsEnabled empties the item name quietly.)
  ResetProject();
  SetProjectControlsEnabled(false);
  for (int page : {kPageText, kPageLink, kPageFile, kPageMenuHeader}) pagecontrolBottom->setTabVisible(page, false);
  // 5.
  SetProductCaption();
  ClearWorkingFolder();
}

// Steps owned by the site design features; those not built yet do nothing.
void TfrmMain::LoadSiteObjectsAndDesignLists() {
  trelvo::ReadSiteObjects(*Project);
  pageMainInfo->FillSiteImageList();
  pageMainInfo->colours->FillLists(Folders.appDir / trelvo::kScrollbarNamesFile);
  pageDesign->colours->FillLists(Folders.appDir / trelvo::kScrollbarNamesFile);
}
void TfrmMain::FillSiteTextFields() { pageMainInfo->siteTexts->ShowTexts(); }
void TfrmMain::ShowSiteDesign() {
  for (TSitePage* page : SitePages()) page->ShowProject();
  SyncImageGrids();
}
void TfrmMain::UpdateIntroBoxes() {
  pageMainInfo->panelBGMusic->ShowIntroBoxes(Project->SiteObjects.NewStyleTemplate());
}
void TfrmMain::UpgradeSiteObjects() {
  // The slots read at opening stay as they are; only the document and the
  // movie are renewed.
  try {
    trelvo::UpgradeSiteObjects(*Project);
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  }
}
void TfrmMain::ResetMainInfoFields() {
  for (TSitePage* page : SitePages()) page->ClearProject();
  ShowImageGrids(false);
}

// ---------------------------------------------------------------------------
// Project commands

void TfrmMain::menuMain_File_NewClick() {
  if (!ConfirmDiscardChanges(trelvo::msg::kNotSavedCreateNew)) return;
  RunWizard(TfrmWizard::StartOption::NewSite);
}

void TfrmMain::menuMain_File_OpenClick() {
  if (!ConfirmDiscardChanges(trelvo::msg::kNotSavedOpenNew)) return;
  RunWizard(TfrmWizard::StartOption::RecentProjects);
}

void TfrmMain::menuMain_File_SaveClick() {
  const bool saved = SaveProject();
  if (saved) {
    AddRecentProject(Project->ProjectFile);
    Project->ClearModified();
  } else if (Project->ProjectFile.empty()) {
    // The file dialog of a new site was cancelled.
    Project->MarkModified();
  }
}

void TfrmMain::menuMain_File_SaveAsClick() { SaveProjectAs(); }

void TfrmMain::spbtnClosePrjClick() {
  if (!ConfirmDiscardChanges(trelvo::msg::kNotSavedClose)) return;
  CloseProject();
}

void TfrmMain::RecentProjectClick(const QString& projectFile) {
  if (!ConfirmDiscardChanges(trelvo::msg::kNotSavedOpenNew)) return;
  ClearWorkingFolder();
  ResetProject();
  Project->ProjectFile = StdStr(projectFile);
  SetProjectCaption();
  OpenProject();
}

