// The wizard: start a new site from a template, open a project file or a
// sample project, or reopen a recent project.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;
class QWebEngineView;
class QWidget;
class TfrmMain;

namespace trelvo {
struct TemplateEntry;
}  // namespace trelvo

class TfrmWizard : public QDialog {
  Q_OBJECT

 public:
  enum class StartOption { NewSite, OpenProject, OpenSample, RecentProjects };

  // Size of the template thumbnails of the list.
  static constexpr int kThumbWidth = 240;
  static constexpr int kThumbHeight = 180;

  explicit TfrmWizard(TfrmMain& main);
  ~TfrmWizard() override;

  // Pre-selects an option of the start page (every show starts there).
  void SelectStartOption(StartOption option);

  // ---- state ----
  // The library entries of the template page, in display order.
  const std::vector<trelvo::TemplateEntry>& Entries() const { return entries_; }
  // The theme of the drop-down: 0 all templates, k the k-th theme, -1 none.
  int SelectedTheme() const { return themeIndex_; }
  // The page of the entry list shown (0-based) and how many there are.
  int CurrentPage() const { return page_; }
  int PageTotal() const { return pageCount_; }
  // The project file chosen on the open page; empty when none.
  const std::filesystem::path& ChosenProjectFile() const { return chosenProjectFile_; }
  // The folder whose project files the open page lists.
  const std::filesystem::path& ProjectFolder() const { return dlbOPr_; }
  // The online-sample address of the selected template.
  const std::string& SampleUrl() const { return sampleUrl_; }

  // ---- controls (object names are the names the translations address) ----
  QStackedWidget* Ntbk = nullptr;
  // Start page.
  QWidget* ntbOpen = nullptr;
  QLabel* imageBanner = nullptr;
  QRadioButton* radioNewSitePro = nullptr;
  QRadioButton* radioOpen = nullptr;
  QRadioButton* radioOpenSample = nullptr;
  QRadioButton* radioRecentProject = nullptr;
  QLabel* lblNewSitePro = nullptr;
  QLabel* lblOpen = nullptr;
  QLabel* lblOpenSample = nullptr;
  QListWidget* listboxRecentProjects = nullptr;
  QLabel* lblStartRecentError = nullptr;
  QPushButton* butNext = nullptr;
  QPushButton* butClose = nullptr;
  QPushButton* butExit = nullptr;
  // Template page.
  QWidget* ntbSelect = nullptr;
  QComboBox* cbxProThemeList = nullptr;
  QListWidget* lwFiles = nullptr;
  QLabel* lblSelPage = nullptr;
  QPushButton* btnSelBack = nullptr;
  QPushButton* btnSelOpen = nullptr;
  QPushButton* btnSelExit = nullptr;
  // Open page.
  QWidget* ntbOpenPrj = nullptr;
  QLabel* lblOPrSelect = nullptr;
  QTreeView* stvOpenProject = nullptr;
  QFileSystemModel* stvOpenProjectModel = nullptr;
  QListWidget* flbOPr = nullptr;
  QLabel* lblOPrPreview = nullptr;
  QWebEngineView* wbOpr = nullptr;
  QPushButton* btnOPrBack = nullptr;
  QPushButton* btnOPrOpen = nullptr;
  QPushButton* btnOPrExit = nullptr;

 public slots:
  void StartChange();
  void radioRecentProjectClick();
  void listboxRecentProjectsClick();
  void listboxRecentProjectsDblClick();
  void listboxRecentProjectsEnter();
  void butNextClick();
  void butCloseClick();
  void butExitClick();
  void cbxProThemeListChange();
  void lwFilesProChange();
  void btnSelOpenClick();
  void btnSelBackClick();
  void btnSelExitClick();
  void stvOpenProjectChange();
  void flbOPrClick();
  void flbOPrChange();
  void btnOPrOpenClick();
  void NtbkPageChanged(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  QWidget* CreateStartPage();
  QWidget* CreateSelectPage();
  QWidget* CreateOpenPage();
  void FormCreate();
  // Every show: texts, banner, then the start page.
  void TntFormShow();
  // Empties the wizard preview folder, keeping it.
  void FormDestroy();

  void ShowStartPage();
  void NextButtonState();
  void ShowTemplatePage();
  void BuildEntryList();
  void ShowEntryPage(int page);
  // The selected entry of the list (its position in the whole list), or -1.
  int SelectedEntry() const;
  void CreateNewSite();
  void ShowOpenPage(bool samples);
  // Selects folder in the tree (when it exists) and lists its project files.
  void SelectFolder(const std::filesystem::path& folder);
  void ListProjectFiles(const std::filesystem::path& folder);
  void PreviewNothing();
  void OpenProjectFile(const std::filesystem::path& file, bool fromOpenProject);
  void ShowInPreview(const std::filesystem::path& file);
  QString Caption(int id) const;

  TfrmMain& main_;
  std::vector<trelvo::TemplateEntry> entries_;
  QList<QIcon> imLstSel_;  // one thumbnail per entry, by position in entries_
  int themeIndex_ = 0;
  int page_ = 0;
  int pageCount_ = 0;
  std::filesystem::path dlbOPr_;
  std::filesystem::path chosenProjectFile_;
  std::string sampleUrl_;
};
