// The main window: menus, tool bars, the menu tree, the preview and the bottom
// editor pages. It owns the open project, the application settings and the
// text tables for the whole run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>

#include "app/templates/frmwizard.h"
#include "app/preview/preview.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"
#include "core/document/project.h"
#include "core/modules/modules.h"
#include "core/publish/publish_folder.h"
#include "core/design/site_texts.h"
#include "core/settings/secret_store.h"
#include "core/document/text_edit.h"
#include "core/templates/template_library.h"
#include "core/settings/text_tables.h"
#include "core/settings/localization.h"

class QAction;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;
class TContentImagePanel;
class TDesignPage;
class TfrmProgressBar;
class THtmlPage;
class TMainInfoPage;
class TSitePage;
class TWindowTranslator;
class QActionGroup;

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // The product title: the caption without a project and the caption suffix
  // with one.
  static constexpr const char* kProductTitle = "Trelvo Flash Website Builder";

  // folders: the program's folders (the data folders exist already);
  // secrets: where the FTP password of the settings is kept.
  TfrmMain(trelvo::AppFolders folders, std::unique_ptr<trelvo::SecretStore> secrets, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // ---- state shared with the editing parts of the window ----
  std::unique_ptr<trelvo::TProject> Project;  // one always exists
  QTreeWidgetItem* EditedNode = nullptr;      // node whose text is in the text editor
  bool BuildingTree = false;                  // the menu tree is being rebuilt
  bool RefreshPending = false;                // an item edit is not yet in the preview
  QWidget* TagTarget = nullptr;               // the field the tag buttons act on
  int MainItemCount = 0;                      // main menu items of the document
  trelvo::TAppSettings Settings;              // its DefaultFonts are the default font set
  trelvo::TextTables Texts;                   // messages, captions and filters
  trelvo::TProThemeSetting Themes;            // the template themes of "theme.xml"
  const trelvo::AppFolders Folders;
  std::unique_ptr<trelvo::SecretStore> Secrets;
  std::unique_ptr<TPreview> Preview;          // the preview in WB
  trelvo::TdsLocalization Localization;       // the language files
  std::unique_ptr<TWindowTranslator> Translator;  // translates every window shown

  // ---- project state ----
  // Switches every control that needs an open project on or off. The
  // commands not yet built stay off either way.
  void SetProjectControlsEnabled(bool enabled);
  // The menu entries and buttons whose feature is not built yet: they stay
  // disabled, with or without a project. A feature takes its entries out of
  // the list when it lands.
  QList<QObject*> CommandsNotYetBuilt() const;
  // Caption "<project file> - <product title>" (the product title alone when
  // the project has no file yet).
  void SetProjectCaption();
  // Caption = the product title.
  void SetProductCaption();
  // A fresh site document object set up from the settings.
  std::unique_ptr<trelvo::TProject> CreateProjectObject() const;

  // ---- project files ----
  // Empties the working folder (keeping it, creating it when missing) and
  // resets the caption.
  void ClearWorkingFolder();
  // Replaces Project by a fresh one and hands it to the preview.
  void ResetProject();
  // Loads the site just copied from a template into folder as a new, unsaved
  // project without a project file. An unreadable document is reported and
  // leaves the site open with an empty tree. True when the document loaded.
  bool OpenSiteFromWorkingFolder(const std::filesystem::path& folder);
  // Opens the archive named by Project->ProjectFile into the working folder.
  // When its document cannot be loaded the project is closed again; false then.
  bool OpenProject();
  // Save without the command's bookkeeping: clean-up, document, archive (Save
  // As for a site without a file or a sample project). True when the archive
  // was written.
  bool SaveProject();
  // Asks for a file name and saves there; false when cancelled or failed.
  bool SaveProjectAs();
  // Puts path at the top of the recent projects (never a sample project).
  void AddRecentProject(const std::string& path);
  // Deletes the content files the site no longer refers to.
  void CleanUnusedFiles();
  // The HTML page's background image: the one of the page settings the
  // document still holds, else the HTML page field's.
  std::string PageBackgroundImage() const;
  // The archive operations with the progress window; a failure is reported
  // ("Cannot save project!" / "Wrong file project!") and gives false.
  bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
  bool UnpackArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);
  // Fills treeMenu from the document; each node keeps its item id in
  // kNodeDataRole ("Main Info" -1).
  void BuildMenuTree();
  static constexpr int kNodeDataRole = Qt::UserRole;

  // The pages that edit the site as a whole, each given the project object.
  QList<TSitePage*> SitePages() const;

  // ---- image grids ----
  // Sets the three "Show Image Grids" controls from the document without
  // running their handlers.
  void SyncImageGrids();
  // A new site starts without image grids: switched off as by a click when
  // the template has them on.
  void ClearImageGrids();

  // Tab indices of the left page control.
  static constexpr int kPageEdit = 0;
  static constexpr int kPageDesign = 1;
  static constexpr int kPageHtml = 2;

  // Tab indices of the bottom page control.
  static constexpr int kPageMainInfo = 0;
  static constexpr int kPageText = 1;
  static constexpr int kPageLink = 2;
  static constexpr int kPageFile = 3;
  static constexpr int kPageMenuHeader = 4;

  // ---- contact form ----
  // Reads the contact form's settings from the document into the project's
  // record and, when the form is switched on, writes its pages into the
  // working folder's zqcontent/zqcontact: for the published site
  // (publishMode) or for the preview. A failure is reported.
  void GenerateContactPages(bool publishMode);
  // The contact form is switched on: publishing takes its pages along.
  bool ContactFormSwitchedOn() const;
  // ---- publishing ----
  // What a publish of the open site into target needs from this window
  // (frmmain_publish.cpp); every destination is written from it.
  trelvo::PublishRequest PublishRequestFor(const std::filesystem::path& target) const;

  // ---- menu tree and item editor ----
  // The selection-change procedure: stores the edited text, loads the
  // selected item into the editor and writes the document file.
  void ShowSelectedItem();
  // Puts every edit the document does not hold yet into it: the tree's open
  // in-place editor and the content editor's text. Every command that saves
  // or discards the project runs it first.
  void StorePendingEdits();
  // Enables the four tool buttons (and the pop-up entries) for the selected node.
  void UpdateMenuToolButtons();
  // The item a tree node stands for ("Main Info" for the first node or none).
  static trelvo::ItemRef NodeRef(const QTreeWidgetItem* node);
  // Selects the tree node of a menu item whose page the user opened in the
  // preview's movie.
  void SelectPageNode(int mainId, int subId);

  // ---- content text editor ----
  // The text of memoText as it stands.
  QString MemoText() const;
  // The tag tool bar: all twelve buttons (the text page), the seven of the
  // site text fields on the bottom button panel, or none.
  void ShowFullTagButtons();
  void ShowReducedTagButtons();
  void HideTagButtons();

  // Creates a wizard, pre-selects option (if any), shows it modally and
  // destroys it when it closes.
  void RunWizard(std::optional<TfrmWizard::StartOption> option);
  // A replacement for showing the wizard, used by automated tests: while set,
  // RunWizard and the start-up wizard hand the prepared wizard to the hook
  // instead of showing it. Returns the previous hook.
  using WizardHook = std::function<void(TfrmWizard& wizard, std::optional<TfrmWizard::StartOption> option)>;
  static WizardHook SetWizardHook(WizardHook hook);

  // ---- settings ----
  // Reads the settings file; a missing or unreadable one makes the working
  // folder empty and the settings file written anew.
  void ReadSettings();
  // Writes the settings file; throws when it cannot be written.
  void WriteSettings();
  void BuildRecentProjectsMenu();
  // The auto-refresh menu entry and button show state.
  void ShowAutoRefreshState(bool state);
  // Flips the auto-refresh switch of the settings and the project.
  void SetAutoRefresh();
  // Fills Options > Language from the languages folder and clicks the
  // stored language (frmmain_language.cpp).
  void BuildLanguageMenu();
  // A click on the language's menu entry: loads its file, translates this
  // window and the tables, and remembers the choice. False when the language
  // or its file is missing (nothing changes) or the file cannot be read (the
  // user is told; the language in use stays checked and in use).
  bool LanguageClick(const QString& id);
  // The texts this window keeps from the tables, shown again.
  void ApplyOwnTranslatedTexts();
  // Wider controls for the languages with longer texts.
  void ApplyLayoutRules();
  // The file in the data folder that keeps the chosen language.
  std::filesystem::path StoredLanguageFile() const;

  // ---- controls (object names are the names the translations address) ----
  QMenuBar* menuMain = nullptr;
  QMenu* menuMain_FileMenu = nullptr;
  QAction* menuMain_File_New = nullptr;
  QAction* menuMain_File_Open = nullptr;
  QMenu* menuMain_File_RecentProjects = nullptr;
  QAction* menuMain_File_Save = nullptr;
  QAction* menuMain_File_SaveAs = nullptr;
  QAction* menuMain_File_CloseProject = nullptr;
  QAction* menuMain_File_InstallTemplate = nullptr;
  QAction* menuMain_File_UpdateTemplateInProject = nullptr;
  QAction* menuMain_File_Publish = nullptr;
  QAction* menuMain_File_PublishFTP = nullptr;
  QAction* menuMain_File_Exit = nullptr;
  QMenu* menuMain_ViewMenu = nullptr;
  QAction* menuMain_View_ShowImageGrids = nullptr;
  QAction* menuMain_View_AutoRefresh = nullptr;
  QAction* menuMain_View_Refresh = nullptr;
  QAction* menuMain_View_Preview = nullptr;
  QMenu* menuMain_EditMenu = nullptr;
  QAction* menuMain_Edit_SiteTitle = nullptr;
  QAction* menuMain_Edit_Description1 = nullptr;
  QAction* menuMain_Edit_Description2 = nullptr;
  QAction* menuMain_Edit_Footer = nullptr;
  QAction* menuMain_Edit_FontSettings = nullptr;
  QAction* menuMain_Edit_ImageManager = nullptr;
  QAction* menuMain_Edit_ContactForm = nullptr;
  QAction* menuMain_Edit_ProGallery = nullptr;
  QAction* menuMain_Edit_ProVideo = nullptr;
  QAction* menuMain_Edit_ProMusic = nullptr;
  QAction* menuMain_Edit_ProShopCart = nullptr;
  QMenu* menuMain_OptionsMenu = nullptr;
  QAction* menuMain_Options_WebPlayer = nullptr;
  QAction* menuMain_Edit_FTPSettings = nullptr;
  QMenu* miViewLanguage = nullptr;
  QActionGroup* languageGroup = nullptr;  // one checkable entry per language
  QMenu* menuMain_HelpMenu = nullptr;
  QAction* menuMain_Help_UserGuide = nullptr;
  QAction* menuMain_Help_ContactSupport = nullptr;
  QAction* menuMain_Help_HomePage = nullptr;
  QAction* menuMain_Help_About = nullptr;

  QWidget* panelToolbar = nullptr;
  QToolBar* ToolBar = nullptr;
  QToolButton* tbNew = nullptr;
  QToolButton* tbOpen = nullptr;
  QToolButton* tbSave = nullptr;
  QToolButton* tbClose = nullptr;
  QToolButton* tbRefresh = nullptr;
  QToolButton* tbPreview = nullptr;
  QToolButton* tbPublish = nullptr;
  QToolButton* tbPublishFtp = nullptr;
  QToolButton* tbFontStyle = nullptr;
  QToolButton* spbtnImageManager = nullptr;
  QToolButton* spbtnContactForm = nullptr;
  QToolButton* spbtnAutoRefresh = nullptr;
  QToolBar* ToolBar2 = nullptr;
  QToolButton* sbProGallery = nullptr;
  QToolButton* sbProVideo = nullptr;
  QToolButton* sbProMusic = nullptr;
  QToolButton* sbProShopCart = nullptr;

  QSplitter* dfsSplitter1 = nullptr;  // upper area above the bottom panel
  QSplitter* dfsSplitter2 = nullptr;  // left page control beside the preview
  QTabWidget* pagecontrolTop = nullptr;
  QWidget* pageEdit = nullptr;
  TDesignPage* pageDesign = nullptr;
  THtmlPage* tabHTMLMeta = nullptr;
  QWidget* pnlMenuTools = nullptr;
  QToolButton* sbAddSubMenu = nullptr;
  QToolButton* sbDelSubMenu = nullptr;
  QToolButton* sbMoveUp = nullptr;
  QToolButton* sbMoveDown = nullptr;
  QTreeWidget* treeMenu = nullptr;
  QMenu* popupLeftMenu = nullptr;
  QAction* popupLeftMenu_AddItem = nullptr;
  QAction* popupLeftMenu_DeleteItem = nullptr;
  QGroupBox* groupEditItem = nullptr;
  QLineEdit* editMenuItemName = nullptr;
  QRadioButton* radioItemTypeText = nullptr;
  QRadioButton* radioItemTypeExternalLink = nullptr;
  QRadioButton* radioItemTypeExternalFile = nullptr;
  QRadioButton* radioItemTypeMenuHeader = nullptr;
  QRadioButton* radioItemTypeNotUsed = nullptr;
  QWidget* panelWB = nullptr;
  QWebEngineView* WB = nullptr;

  QWidget* panelBottom = nullptr;
  QTabWidget* pagecontrolBottom = nullptr;
  TMainInfoPage* pageMainInfo = nullptr;
  QWidget* pageText = nullptr;
  QWidget* pageLink = nullptr;
  QWidget* pageFile = nullptr;
  QWidget* pageMenuHeader = nullptr;
  QLabel* lblMenuHeaderNoContent = nullptr;
  // "Text"
  QWidget* panelTabBut = nullptr;
  QPushButton* butTabCopy = nullptr;
  QPushButton* butTabCut = nullptr;
  QPushButton* butTabPaste = nullptr;
  QPushButton* butTabLoadText = nullptr;
  QPushButton* btnEdit = nullptr;
  QWidget* pnlContentText = nullptr;
  QWidget* pnlContentTextToolBar = nullptr;
  QPlainTextEdit* memoText = nullptr;
  TContentImagePanel* pnlContentImage = nullptr;  // the page's content image
  // "Link"
  QLabel* lblLinkSrc = nullptr;
  QLineEdit* editLinkSrc = nullptr;
  QLabel* lblLinkTarget = nullptr;
  QLineEdit* editLinkTarget = nullptr;
  QToolButton* btnLinkTarget = nullptr;
  QMenu* pmLinkTarget = nullptr;
  QAction* miLinkTargetBlank = nullptr;
  QAction* miLinkTargetTop = nullptr;
  QAction* miLinkTargetParent = nullptr;
  QAction* miLinkTargetSelf = nullptr;
  QAction* miLinkTargetCustom = nullptr;
  QPushButton* butAdvanceLink = nullptr;
  QPushButton* butContactLink = nullptr;
  QPushButton* butTestLink = nullptr;
  // "Image/Flash"
  QRadioButton* rbImageFlashExternal = nullptr;
  QRadioButton* rbImageFlashBuiltInGallery = nullptr;
  QRadioButton* rbImageFlashBuiltInVideo = nullptr;
  QRadioButton* rbImageFlashBuiltInShopCart = nullptr;
  QRadioButton* rbImageFlashBuiltInMusic = nullptr;
  QPushButton* bbBuiltInGallerySetting = nullptr;
  QPushButton* bbBuiltInVideoSetting = nullptr;
  QPushButton* bbBuiltInShopCartSetting = nullptr;
  QPushButton* bbBuiltInMusicSetting = nullptr;
  QLabel* lblFileSrc = nullptr;
  QLineEdit* editFileSrc = nullptr;
  QPushButton* butFileBrowse = nullptr;

  QWidget* panelBottomParent = nullptr;
  QToolBar* tbTagButtons = nullptr;
  QToolButton* sbBold = nullptr;
  QToolButton* sbItalic = nullptr;
  QToolButton* sbUnderline = nullptr;
  QToolButton* sbColor = nullptr;
  QToolButton* sbSize = nullptr;
  QToolButton* sbFont = nullptr;
  QToolButton* sbClearTag = nullptr;
  QToolButton* sbBR = nullptr;
  QToolButton* sbUL = nullptr;
  QToolButton* sbLink = nullptr;
  QToolButton* sbP = nullptr;
  QToolButton* sbContactLink = nullptr;
  QMenu* pmPAlign = nullptr;
  QPushButton* butRefresh = nullptr;
  QPushButton* butBrowse = nullptr;
  QPushButton* butPublish = nullptr;
  QPushButton* butFtp = nullptr;

 public slots:
  // ---- File ----
  void menuMain_File_NewClick();
  void menuMain_File_OpenClick();
  void menuMain_File_SaveClick();
  void menuMain_File_SaveAsClick();
  void spbtnClosePrjClick();
  void menuMain_File_InstallTemplateClick();
  void menuMain_File_UpdateTemplateInProjectClick();
  void menuMain_File_PublishClick();
  void menuMain_File_PublishFTPClick();
  void menuMain_File_ExitClick();
  void RecentProjectClick(const QString& projectFile);
  // ---- View ----
  void checkboxHintClick();
  void menuMain_View_AutoRefreshClick();
  void spbtnDsblAutoRefrClick();
  void butRefreshClick();
  void butBrowseClick();
  // ---- Edit ----
  void menuMain_Edit_SiteTitleClick();
  void menuMain_Edit_Description1Click();
  void menuMain_Edit_Description2Click();
  void menuMain_Edit_FooterClick();
  void sbtnFontStyleClick();
  void spbtnImageManagerClick();
  void menuMain_Edit_ImageManagerClick();
  void spbtnContactFormClick();
  void menuMain_Edit_ContactFormClick();
  void sbProGalleryClick();
  void sbProVideoClick();
  void sbProMusicClick();
  void sbProShopCartClick();
  void menuMain_Edit_ProGalleryClick();
  void menuMain_Edit_ProVideoClick();
  void menuMain_Edit_ProMusicClick();
  void menuMain_Edit_ProShopCartClick();
  // ---- Options and Help ----
  void menuMain_Edit_FTPSettingsClick();
  void menuMain_Help_UserGuideClick();
  void menuMain_Help_ContactSupportClick();
  void menuMain_Help_HomePageClick();
  void menuMain_Help_AboutClick();
  // ---- tool bar and bottom buttons ----
  void butWizardClick();
  void butOpenClick();
  void butSaveClick();
  void butPublishClick();
  void spbtnFtpClick();
  // ---- left page control ----
  void pageEditShow();
  void pageDesignShow();
  void tabHTMLMetaShow();
  // ---- menu tree and item editor ----
  void treeMenuChange();
  void treeMenuEdited(QTreeWidgetItem* node);
  void popupLeftMenuPopup(const QPoint& position);
  void popupLeftMenu_AddItemClick();
  void popupLeftMenu_DeleteItemClick();
  void sbMoveUpClick();
  void sbMoveDownClick();
  void editMenuItemNameChange();
  void editMenuItemNameEnter();
  void editMenuItemNameExit();
  void radioItemTypeTextClick();
  void radioItemTypeExternalLinkClick();
  void radioItemTypeExternalFileClick();
  void radioItemTypeMenuHeaderClick();
  void radioItemTypeNotUsedClick();
  void editLinkChange();
  void editLinkSrcExit();
  void btnLinkTargetClick();
  void miLinkTargetClick(QAction* entry);
  void butAdvanceLinkClick();
  void butTestLinkClick();
  void butContactLinkClick();
  void editFileSrcChange();
  void butFileBrowseClick();
  void rbImageFlashExternalClick();
  void rbImageFlashBuiltInGalleryClick();
  void rbImageFlashBuiltInVideoClick();
  void rbImageFlashBuiltInShopCartClick();
  void rbImageFlashBuiltInMusicClick();
  // ---- content text editor ----
  void memoTextEnter();
  void memoTextChange();
  void memoTextExit();
  void pageTextShow();
  void pageTextHide();
  void pagecontrolBottomChange(int index);
  void butTabCopyClick();
  void butTabCutClick();
  void butTabPasteClick();
  void butTabLoadTextClick();
  void btnEditClick();
  void sbBoldClick();
  void sbItalicClick();
  void sbUnderlineClick();
  void sbColorClick();
  void sbSizeClick();
  void sbFontClick();
  void sbClearTagClick();
  void sbBRClick();
  void sbULClick();
  void sbLinkClick();
  void sbPClick();
  void PAlignClick(QAction* entry);
  void sbContactLinkClick();

  // Runs after the window has appeared for the first time: the start-up
  // wizard.
  void ShowStartupWizard();
  // "&Refresh Preview" of the View menu: a refresh as any programmatic caller.
  void menuMain_View_RefreshClick();

 signals:
  // A progress window has been shown for an archive operation; it lives until
  // the operation ends.
  void ProgressWindowShown(TfrmProgressBar* window);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter and exit of the editor's fields.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void CreateToolBars();
  void CreateLeftPages();
  void CreateBottomPanel();
  // The menu tree's tool buttons, pop-up menu and signals (frmmain_items.cpp).
  QWidget* CreateMenuTools(QWidget* parent);
  void ConnectMenuTree();
  void CreateLinkPage();
  void CreateFilePage();
  // The "Text" page and the tag tool bar (frmmain_text.cpp).
  void CreateTextPage();
  void CreateTagButtons();
  // ---- modules (frmmain_modules.cpp) ----
  // Opens the module's settings window modally, then shows the selected item
  // again and refreshes the preview.
  void RunModuleWindow(trelvo::ModuleKind kind);
  // The module's radio button on the "Image/Flash" page has been checked.
  void ChooseModule(trelvo::ModuleKind kind);
  // Empties the item editor's fields quietly (closing a project).
  void ClearItemEditor();
  // An item edit by the user: unsaved, and not yet in the preview.
  void ItemEdited();
  // Shows the item's kind: checks its radio button and runs its handler.
  void ShowItemKind();
  // Brings the bottom page to the front and hides the other item pages.
  void ShowItemPage(int page);
  // The "Menu Header" page's caption in the current language: "Disabled
  // item" for a hidden item, "Menu Header" otherwise.
  void CaptionMenuHeaderPage();
  // Swaps the item K with its neighbour through the temporary id.
  void MoveSelectedItem(int direction);
  // Moves the tag tool bar onto panel (at its top left corner).
  void MoveTagToolBar(QWidget* panel);
  void SetTagButtonsVisible(const QList<QToolButton*>& visible);
  // Wraps the selection of TagTarget.
  void WrapTagTarget(const trelvo::TagPair& tags);
  // The bottom panel's height (the Edit / Preview switch).
  void SetBottomPanelHeight(int height);
  // The selected page's content image (src relative to the project folder).
  void ShowContentImage(const std::string& src);
  // The three "Show Image Grids" controls, quietly.
  void ShowImageGrids(bool on);
  void FormCreate();
  // First showing: language menu, texts, then the deferred start-up wizard.
  void TntFormShow();
  // Close query: false keeps the window open.
  bool FormCloseQuery();
  // Close sequence: working folder, caption, settings file.
  void FormClose();
  void pagecontrolTopChange(int index);
  void SetTopPageWidth(int width);
  void WriteSettingsReported();
  // When the project file is missing but the ".pro" backup of a save that
  // never finished lies beside it, offers to put the backup back under the
  // project's name. False when nothing can be opened under that name.
  bool OfferLeftBackup(const std::filesystem::path& projectFile);
  // Tells the user, once a run, that no secret service keeps the FTP password.
  void ReportSecretStore();
  // Close without the question: empty tree, fields, project, working folder.
  void CloseProject();
  // The question of New, Open, Close and the recent projects; true to go on.
  bool ConfirmDiscardChanges(int messageId);
  // Packs the working folder into file, which keeps the previous archive until
  // the new one replaces it whole, with the main window disabled; reports a
  // failure.
  bool WriteProjectArchive(const std::string& file);
  // Runs work with a progress window that its progress callback feeds.
  void RunWithProgressWindow(const std::function<void(const std::function<void(std::uint64_t, std::uint64_t)>&)>& work);
  // Steps of opening a site that belong to the site design features (fonts,
  // site images, colours, music, site texts). They do nothing until those
  // features fill them.
  void LoadProjectFonts();
  // A new site takes the default font set over the template's fonts when
  // that set is to be applied to all new projects.
  void ApplyDefaultFontsToNewSite();
  void LoadSiteObjectsAndDesignLists();
  void FillSiteTextFields();
  void ShowSiteDesign();
  void UpdateIntroBoxes();
  void UpgradeSiteObjects();
  void ResetMainInfoFields();
  // The published site written into the data folder's upload folder, with
  // the contact pages in publish mode meanwhile (frmmain_ftp.cpp); empty
  // after a failure, which is reported.
  std::filesystem::path StageUpload();
  // The built-in uploader with the account of the settings, sending localRoot.
  void RunFtpUploader(const std::filesystem::path& localRoot);
  // The line of the FTP settings about where the password is kept.
  QString FtpPasswordNote() const;
  // Edit > "Site Title" and the like: the field on "Main Information".
  void FocusSiteText(trelvo::SiteText text);

  bool shownOnce_ = false;
  // The layout rules have been applied (once a run).
  bool layoutRulesApplied_ = false;
  // The user has been told that no secret service keeps the FTP password.
  bool secretStoreReported_ = false;
  // The bottom page shown last, for the Text page's show and hide.
  int bottomPage_ = 0;
  // The Edit / Preview switch is in its enlarged state.
  bool bottomEnlarged_ = false;
  // editMenuItemName's text when it was entered.
  QString itemNameOnEnter_;
  // An item is being shown: the radio buttons of the "Image/Flash" page only
  // set up their controls.
  bool showingItem_ = false;
  // The tool bar's actions of the tag buttons (hiding an action hides its button).
  QList<QPair<QToolButton*, QAction*>> tagButtonActions_;
};
