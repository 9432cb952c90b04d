/*
 * Builds and drives the program's main window. CreateControls lays out the menus, two tool bars,
 * the left page control (menu tree and item editor, design, HTML), the web preview and the bottom
 * page control with its buttons. FormCreate then starts the translator, makes the folders, reads
 * the settings, creates an empty project and disables the project commands. The first showing
 * builds the language menu and queues the start-up wizard. Closing may ask to save a modified
 * project, then clears the working folder and writes the settings. The handlers share Project,
 * Settings, Texts, Folders and Preview; a test hook can replace both wizard paths.
 */
#include "app/mainwindow/frmmain.h"

#include <algorithm>
#include <clocale>
#include <numeric>
#include <system_error>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/common/application.h"
#include "app/design/bgmusicpanel.h"
#include "app/design/colourpanel.h"
#include "app/design/designpage.h"
#include "app/design/htmlpage.h"
#include "app/design/maininfopage.h"
#include "app/design/sitepage.h"
#include "app/design/sitetextspanel.h"
#include "app/common/filedialogs.h"
#include "app/projectfiles/frmprogressbar.h"
#include "app/common/icons.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/images/frmimagemanager.h"
#include "app/publish/ftpaccount.h"
#include "app/mainwindow/frmabout.h"
#include "app/settings/localizer.h"
#include "core/projectfiles/archive.h"
#include "core/common/helpers.h"
#include "core/common/web_addresses.h"
#include "core/design/site_images.h"
#include "core/design/project_fonts.h"
#include "core/projectfiles/project_files.h"

using trelvo::TProject;

namespace {

// Starting window size. It also splits the preview area: at start the upper pane gets 700 - 60 -
// 213 = 427 pixels and the preview 949 - 160 = 789.
constexpr int kDesignWidth = 949;
constexpr int kDesignHeight = 700;
// Fixed height of panelToolbar, which stacks ToolBar and ToolBar2.
constexpr int kToolbarPanelHeight = 60;
// Starting height of the bottom pane; 190 below is the least the splitter can shrink it to,
// because it is panelBottom's minimum height.
constexpr int kBottomPanelHeight = 213;
constexpr int kBottomPanelMinHeight = 190;
// Fixed height of the row holding the tag tool bar and the Refresh, Preview, Publish and FTP
// buttons.
constexpr int kBottomButtonPanelHeight = 30;
constexpr int kNarrowTopPageWidth = 160;  // "Menus" and "Design"
constexpr int kWideTopPageWidth = 600;    // "HTML"
// Indentation in pixels of each level of treeMenu.
constexpr int kTreeIndent = 19;

// The action is parented to owner, so Qt deletes it with the owner; the object name lets it be
// found by name.
QAction* NewAction(QObject* owner, const char* name, const QString& caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

QWidget* NewPanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// Function-local static: empty until SetWizardHook stores a hook, and read by both
// ShowStartupWizard and RunWizard.
TfrmMain::WizardHook& WizardHookSlot() {
  static TfrmMain::WizardHook hook;
  return hook;
}

}  // namespace

// FormCreate must follow CreateControls, because it selects pages, sets the preview's URL and
// enables or disables controls that only exist once built.
TfrmMain::TfrmMain(trelvo::AppFolders folders, std::unique_ptr<trelvo::SecretStore> secrets, QWidget* parent)
    : QMainWindow(parent), Folders(std::move(folders)), Secrets(std::move(secrets)) {
  setObjectName(QStringLiteral("frmMain"));
  TApplication::SetTexts(&Texts);
  SetFtpTrustFolder(Folders.dataDir);
  CreateControls();
  FormCreate();
}

// Clears the application's pointer to Texts, because that member is destroyed with this window.
TfrmMain::~TfrmMain() { TApplication::SetTexts(nullptr); }

// ---------------------------------------------------------------------------
// Layout

void TfrmMain::CreateControls() {
  SetProductCaption();
  resize(kDesignWidth, kDesignHeight);
  // The minimum is 800x600, below the 949x700 starting size.
  setMinimumSize(800, 600);

  CreateMenus();

  auto* central = NewPanel(this, "panelMain");
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  setCentralWidget(central);

  CreateToolBars();
  centralLayout->addWidget(panelToolbar);

  // The vertical splitter has the left pages and the preview side by side on top, and the bottom
  // pane below. Non-collapsible children stop either pane from being dragged down to zero.
  dfsSplitter1 = new QSplitter(Qt::Vertical, central);
  dfsSplitter1->setObjectName(QStringLiteral("dfsSplitter1"));
  dfsSplitter1->setChildrenCollapsible(false);
  centralLayout->addWidget(dfsSplitter1, 1);

  dfsSplitter2 = new QSplitter(Qt::Horizontal, dfsSplitter1);
  dfsSplitter2->setObjectName(QStringLiteral("dfsSplitter2"));
  dfsSplitter2->setChildrenCollapsible(false);
  dfsSplitter1->addWidget(dfsSplitter2);

  CreateLeftPages();
  dfsSplitter2->addWidget(pagecontrolTop);

  panelWB = NewPanel(dfsSplitter2, "panelWB");
  auto* wbLayout = new QVBoxLayout(panelWB);
  wbLayout->setContentsMargins(0, 0, 0, 0);
  WB = new QWebEngineView(panelWB);
  WB->setObjectName(QStringLiteral("WB"));
  wbLayout->addWidget(WB);
  // Preview drives WB. When the preview opens a page, PageOpened selects that page's node in the
  // tree.
  Preview = std::make_unique<TPreview>(WB, Folders, Settings, Texts, this);
  connect(Preview.get(), &TPreview::PageOpened, this, &TfrmMain::SelectPageNode);
  dfsSplitter2->addWidget(panelWB);
  // With stretch factors 0 and 1, all extra width goes to the preview, and the left pages keep
  // their width as the window grows.
  dfsSplitter2->setStretchFactor(0, 0);
  dfsSplitter2->setStretchFactor(1, 1);
  dfsSplitter2->setSizes({kNarrowTopPageWidth, kDesignWidth - kNarrowTopPageWidth});

  CreateBottomPanel();
  dfsSplitter1->addWidget(panelBottom);
  dfsSplitter1->setStretchFactor(0, 1);
  dfsSplitter1->setStretchFactor(1, 0);
  // Starting heights: 427 for the upper pane and 213 for the bottom, so the two panes plus the
  // 60-pixel tool bar fill the 700-pixel design height.
  dfsSplitter1->setSizes({kDesignHeight - kToolbarPanelHeight - kBottomPanelHeight, kBottomPanelHeight});
}

void TfrmMain::CreateMenus() {
  menuMain = menuBar();
  menuMain->setObjectName(QStringLiteral("menuMain"));

  // File
  menuMain_FileMenu = menuMain->addMenu(tr("&File"));
  menuMain_FileMenu->setObjectName(QStringLiteral("menuMain_File"));
  menuMain_File_New = NewAction(this, "menuMain_File_New", tr("&New..."));
  menuMain_File_New->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(menuMain_File_New, &QAction::triggered, this, &TfrmMain::menuMain_File_NewClick);
  menuMain_File_Open = NewAction(this, "menuMain_File_Open", tr("&Open..."));
  menuMain_File_Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(menuMain_File_Open, &QAction::triggered, this, &TfrmMain::menuMain_File_OpenClick);
  // Its entries are rebuilt from the settings by BuildRecentProjectsMenu.
  menuMain_File_RecentProjects = new QMenu(tr("&Recent Projects"), menuMain_FileMenu);
  menuMain_File_RecentProjects->setObjectName(QStringLiteral("menuMain_File_RecentProjects"));
  menuMain_File_Save = NewAction(this, "menuMain_File_Save", tr("&Save..."));
  menuMain_File_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(menuMain_File_Save, &QAction::triggered, this, &TfrmMain::menuMain_File_SaveClick);
  menuMain_File_SaveAs = NewAction(this, "menuMain_File_SaveAs", tr("Save &As..."));
  connect(menuMain_File_SaveAs, &QAction::triggered, this, &TfrmMain::menuMain_File_SaveAsClick);
  menuMain_File_CloseProject = NewAction(this, "menuMain_File_CloseProject", tr("&Close"));
  menuMain_File_CloseProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  // Close in the File menu runs the same handler as the tool bar's close button.
  connect(menuMain_File_CloseProject, &QAction::triggered, this, &TfrmMain::spbtnClosePrjClick);
  menuMain_File_InstallTemplate = NewAction(this, "menuMain_File_InstallTemplate", tr("Install Template"));
  connect(menuMain_File_InstallTemplate, &QAction::triggered, this, &TfrmMain::menuMain_File_InstallTemplateClick);
  menuMain_File_UpdateTemplateInProject =
      NewAction(this, "menuMain_File_UpdateTemplateInProject", tr("Update Template in Project"));
  connect(menuMain_File_UpdateTemplateInProject, &QAction::triggered, this,
          &TfrmMain::menuMain_File_UpdateTemplateInProjectClick);
  menuMain_File_Publish = NewAction(this, "menuMain_File_Publish", tr("&Publish..."));
  connect(menuMain_File_Publish, &QAction::triggered, this, &TfrmMain::menuMain_File_PublishClick);
  menuMain_File_PublishFTP = NewAction(this, "menuMain_File_PublishFTP", tr("Publish To &FTP..."));
  connect(menuMain_File_PublishFTP, &QAction::triggered, this, &TfrmMain::menuMain_File_PublishFTPClick);
  menuMain_File_Exit = NewAction(this, "menuMain_File_Exit", tr("E&xit"));
  menuMain_File_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(menuMain_File_Exit, &QAction::triggered, this, &TfrmMain::menuMain_File_ExitClick);

  menuMain_FileMenu->addAction(menuMain_File_New);
  menuMain_FileMenu->addAction(menuMain_File_Open);
  menuMain_FileMenu->addMenu(menuMain_File_RecentProjects);
  menuMain_FileMenu->addSeparator();
  menuMain_FileMenu->addAction(menuMain_File_Save);
  menuMain_FileMenu->addAction(menuMain_File_SaveAs);
  menuMain_FileMenu->addAction(menuMain_File_CloseProject);
  menuMain_FileMenu->addSeparator();
  menuMain_FileMenu->addAction(menuMain_File_InstallTemplate);
  menuMain_FileMenu->addAction(menuMain_File_UpdateTemplateInProject);
  menuMain_FileMenu->addSeparator();
  menuMain_FileMenu->addAction(menuMain_File_Publish);
  menuMain_FileMenu->addAction(menuMain_File_PublishFTP);
  menuMain_FileMenu->addSeparator();
  menuMain_FileMenu->addAction(menuMain_File_Exit);

  // View
  menuMain_ViewMenu = menuMain->addMenu(tr("&View"));
  menuMain_ViewMenu->setObjectName(QStringLiteral("menuMain_View"));
  menuMain_View_ShowImageGrids = NewAction(this, "menuMain_View_ShowImageGrids", tr("Show Image &Grids"));
  // Code sets the check mark through ShowImageGrids with signals blocked, so only a user's click
  // reaches checkboxHintClick.
  menuMain_View_ShowImageGrids->setCheckable(true);
  connect(menuMain_View_ShowImageGrids, &QAction::triggered, this, &TfrmMain::checkboxHintClick);
  // Its caption is also reset from Texts by ShowAutoRefreshState.
  menuMain_View_AutoRefresh = NewAction(this, "menuMain_View_AutoRefresh",
                                        QStr(Texts.Caption(trelvo::cap::kAutoRefreshEnabled)));
  menuMain_View_AutoRefresh->setCheckable(true);
  // triggered flips the check on its own. SetAutoRefresh then flips the setting and sets the check
  // from it again, which keeps the two in step.
  connect(menuMain_View_AutoRefresh, &QAction::triggered, this, &TfrmMain::menuMain_View_AutoRefreshClick);
  menuMain_View_Refresh = NewAction(this, "menuMain_View_Refresh", tr("&Refresh Preview"));
  menuMain_View_Refresh->setShortcut(QKeySequence(Qt::Key_F5));
  connect(menuMain_View_Refresh, &QAction::triggered, this, &TfrmMain::menuMain_View_RefreshClick);
  menuMain_View_Preview = NewAction(this, "menuMain_View_Preview", tr("&Preview in Browser..."));
  menuMain_View_Preview->setShortcut(QKeySequence(Qt::Key_F11));
  connect(menuMain_View_Preview, &QAction::triggered, this, &TfrmMain::butBrowseClick);
  menuMain_ViewMenu->addAction(menuMain_View_ShowImageGrids);
  menuMain_ViewMenu->addAction(menuMain_View_AutoRefresh);
  menuMain_ViewMenu->addSeparator();
  menuMain_ViewMenu->addAction(menuMain_View_Refresh);
  menuMain_ViewMenu->addAction(menuMain_View_Preview);

  // Edit
  menuMain_EditMenu = menuMain->addMenu(tr("&Edit"));
  menuMain_EditMenu->setObjectName(QStringLiteral("menuMain_Edit"));
  menuMain_Edit_SiteTitle = NewAction(this, "menuMain_Edit_SiteTitle", tr("Site &Title"));
  connect(menuMain_Edit_SiteTitle, &QAction::triggered, this, &TfrmMain::menuMain_Edit_SiteTitleClick);
  menuMain_Edit_Description1 = NewAction(this, "menuMain_Edit_Description1", tr("Description &1"));
  connect(menuMain_Edit_Description1, &QAction::triggered, this, &TfrmMain::menuMain_Edit_Description1Click);
  menuMain_Edit_Description2 = NewAction(this, "menuMain_Edit_Description2", tr("Description &2"));
  connect(menuMain_Edit_Description2, &QAction::triggered, this, &TfrmMain::menuMain_Edit_Description2Click);
  menuMain_Edit_Footer = NewAction(this, "menuMain_Edit_Footer", tr("Footer"));
  connect(menuMain_Edit_Footer, &QAction::triggered, this, &TfrmMain::menuMain_Edit_FooterClick);
  menuMain_Edit_FontSettings = NewAction(this, "menuMain_Edit_FontSettings", tr("&Font Settings..."));
  connect(menuMain_Edit_FontSettings, &QAction::triggered, this, &TfrmMain::sbtnFontStyleClick);
  menuMain_Edit_ImageManager = NewAction(this, "menuMain_Edit_ImageManager", tr("&Image Manager"));
  connect(menuMain_Edit_ImageManager, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ImageManagerClick);
  menuMain_Edit_ContactForm = NewAction(this, "menuMain_Edit_ContactForm", tr("Contact Form"));
  connect(menuMain_Edit_ContactForm, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ContactFormClick);
  menuMain_Edit_ProGallery = NewAction(this, "menuMain_Edit_ProGallery", tr("Photo Album Settings"));
  connect(menuMain_Edit_ProGallery, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ProGalleryClick);
  menuMain_Edit_ProVideo = NewAction(this, "menuMain_Edit_ProVideo", tr("Video Player Settings"));
  connect(menuMain_Edit_ProVideo, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ProVideoClick);
  menuMain_Edit_ProMusic = NewAction(this, "menuMain_Edit_ProMusic", tr("Music Player Settings"));
  connect(menuMain_Edit_ProMusic, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ProMusicClick);
  menuMain_Edit_ProShopCart = NewAction(this, "menuMain_Edit_ProShopCart", tr("Shopping Cart Settings"));
  connect(menuMain_Edit_ProShopCart, &QAction::triggered, this, &TfrmMain::menuMain_Edit_ProShopCartClick);
  menuMain_EditMenu->addAction(menuMain_Edit_SiteTitle);
  menuMain_EditMenu->addAction(menuMain_Edit_Description1);
  menuMain_EditMenu->addAction(menuMain_Edit_Description2);
  menuMain_EditMenu->addAction(menuMain_Edit_Footer);
  menuMain_EditMenu->addSeparator();
  menuMain_EditMenu->addAction(menuMain_Edit_FontSettings);
  menuMain_EditMenu->addAction(menuMain_Edit_ImageManager);
  menuMain_EditMenu->addAction(menuMain_Edit_ContactForm);
  menuMain_EditMenu->addSeparator();
  menuMain_EditMenu->addAction(menuMain_Edit_ProGallery);
  menuMain_EditMenu->addAction(menuMain_Edit_ProVideo);
  menuMain_EditMenu->addAction(menuMain_Edit_ProMusic);
  menuMain_EditMenu->addAction(menuMain_Edit_ProShopCart);

  // Options
  menuMain_OptionsMenu = menuMain->addMenu(tr("&Options"));
  menuMain_OptionsMenu->setObjectName(QStringLiteral("menuMain_Options"));
  menuMain_Edit_FTPSettings = NewAction(this, "menuMain_Edit_FTPSettings", tr("&FTP Settings..."));
  connect(menuMain_Edit_FTPSettings, &QAction::triggered, this, &TfrmMain::menuMain_Edit_FTPSettingsClick);
  menuMain_OptionsMenu->addAction(menuMain_Edit_FTPSettings);
  menuMain_Options_WebPlayer =
      NewAction(this, "menuMain_Options_WebPlayer", tr("Play Flash with the built-in web player"));
  menuMain_Options_WebPlayer->setCheckable(true);
  // toggled also fires when ReadSettings sets the check from the settings file; it then writes
  // back the value just read.
  connect(menuMain_Options_WebPlayer, &QAction::toggled, this, [this](bool on) { Settings.PlayWithWebPlayer = on; });
  menuMain_OptionsMenu->addAction(menuMain_Options_WebPlayer);
  // Filled with the available languages by BuildLanguageMenu at the first showing.
  miViewLanguage = new QMenu(tr("&Language"), menuMain_OptionsMenu);
  miViewLanguage->setObjectName(QStringLiteral("miViewLanguage"));
  menuMain_OptionsMenu->addMenu(miViewLanguage);

  // Help
  menuMain_HelpMenu = menuMain->addMenu(tr("&Help"));
  menuMain_HelpMenu->setObjectName(QStringLiteral("menuMain_Help"));
  menuMain_Help_UserGuide = NewAction(this, "menuMain_Help_UserGuide", tr("Online User &Guide"));
  menuMain_Help_UserGuide->setShortcut(QKeySequence(Qt::Key_F1));
  connect(menuMain_Help_UserGuide, &QAction::triggered, this, &TfrmMain::menuMain_Help_UserGuideClick);
  menuMain_Help_ContactSupport = NewAction(this, "menuMain_Help_ContactSupport", tr("Contact &Support"));
  connect(menuMain_Help_ContactSupport, &QAction::triggered, this, &TfrmMain::menuMain_Help_ContactSupportClick);
  menuMain_Help_HomePage = NewAction(this, "menuMain_Help_HomePage", tr("Trelvo &Home Page"));
  connect(menuMain_Help_HomePage, &QAction::triggered, this, &TfrmMain::menuMain_Help_HomePageClick);
  menuMain_Help_About = NewAction(this, "menuMain_Help_About", tr("&About..."));
  connect(menuMain_Help_About, &QAction::triggered, this, &TfrmMain::menuMain_Help_AboutClick);
  menuMain_HelpMenu->addAction(menuMain_Help_UserGuide);
  menuMain_HelpMenu->addAction(menuMain_Help_ContactSupport);
  menuMain_HelpMenu->addAction(menuMain_Help_HomePage);
  menuMain_HelpMenu->addSeparator();
  menuMain_HelpMenu->addAction(menuMain_Help_About);
}

void TfrmMain::CreateToolBars() {
  panelToolbar = NewPanel(this, "panelToolbar");
  panelToolbar->setFixedHeight(kToolbarPanelHeight);
  auto* layout = new QVBoxLayout(panelToolbar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // With an empty caption the button shows only its icon, and the tool tip is the hint. An empty
  // hint falls back to the caption. tbNew, for example, is icon-only with "Create New Project" as
  // its tip; spbtnContactForm shows its caption and uses it as the tip.
  auto addButton = [this](QToolBar* bar, const char* name, const QString& caption, const QString& hint,
                          const QIcon& icon, void (TfrmMain::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setText(caption);
    button->setToolTip(hint.isEmpty() ? caption : hint);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::clicked, this, handler);
    bar->addWidget(button);
    return button;
  };

  ToolBar = new QToolBar(panelToolbar);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  tbNew = addButton(ToolBar, "tbNew", {}, tr("Create New Project"), ThemeIcon("document-new", QStyle::SP_FileIcon),
                    &TfrmMain::butWizardClick);
  tbOpen = addButton(ToolBar, "tbOpen", {}, tr("Open Project"),
                     ThemeIcon("document-open", QStyle::SP_DialogOpenButton), &TfrmMain::butOpenClick);
  tbSave = addButton(ToolBar, "tbSave", {}, tr("Save Project"),
                     ThemeIcon("document-save", QStyle::SP_DialogSaveButton), &TfrmMain::butSaveClick);
  tbClose = addButton(ToolBar, "tbClose", {}, tr("Close Project"),
                      ThemeIcon("document-close", QStyle::SP_DialogCloseButton), &TfrmMain::spbtnClosePrjClick);
  ToolBar->addSeparator();
  tbRefresh = addButton(ToolBar, "tbRefresh", {}, tr("Refresh Preview"),
                        ThemeIcon("view-refresh", QStyle::SP_BrowserReload), &TfrmMain::butRefreshClick);
  tbPreview = addButton(ToolBar, "tbPreview", {}, tr("Preview in Browser"),
                        ThemeIcon("web-browser", QStyle::SP_DesktopIcon), &TfrmMain::butBrowseClick);
  ToolBar->addSeparator();
  tbPublish = addButton(ToolBar, "tbPublish", {}, tr("Publish"), ThemeIcon("document-send", QStyle::SP_DirOpenIcon),
                        &TfrmMain::butPublishClick);
  tbPublishFtp = addButton(ToolBar, "tbPublishFtp", {}, tr("Publish and Upload to FTP"),
                           ThemeIcon("network-server", QStyle::SP_DriveNetIcon), &TfrmMain::spbtnFtpClick);
  ToolBar->addSeparator();
  tbFontStyle = addButton(ToolBar, "tbFontStyle", {}, tr("Font Settings"),
                          ThemeIcon("preferences-desktop-font", QStyle::SP_FileDialogDetailedView),
                          &TfrmMain::sbtnFontStyleClick);
  ToolBar->addSeparator();
  spbtnImageManager = addButton(ToolBar, "spbtnImageManager", tr("Image Manager"),
                                tr("Image Manager for Site and Content Image"),
                                ThemeIcon("image-x-generic", QStyle::SP_FileDialogContentsView),
                                &TfrmMain::spbtnImageManagerClick);
  ToolBar->addSeparator();
  spbtnContactForm = addButton(ToolBar, "spbtnContactForm", tr("Contact Form Settings"), {},
                               ThemeIcon("mail-message-new", QStyle::SP_MessageBoxInformation),
                               &TfrmMain::spbtnContactFormClick);
  spbtnAutoRefresh = addButton(ToolBar, "spbtnAutoRefresh", QStr(Texts.Caption(trelvo::cap::kAutoRefreshEnabled)), {},
                               ThemeIcon("view-refresh", QStyle::SP_BrowserReload), &TfrmMain::spbtnDsblAutoRefrClick);
  // The auto-refresh button is kept but never shown; the View menu switches.
  for (QAction* action : ToolBar->actions())
    if (ToolBar->widgetForAction(action) == spbtnAutoRefresh) action->setVisible(false);
  layout->addWidget(ToolBar);

  ToolBar2 = new QToolBar(panelToolbar);
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  // The second row has the gallery, video, music and shopping-cart settings, each showing its
  // caption beside the icon.
  sbProGallery = addButton(ToolBar2, "sbProGallery", tr("Photo Album Settings"), tr("Trelvo Built-in Gallery Settings"),
                           ThemeIcon("camera-photo", QStyle::SP_FileDialogInfoView), &TfrmMain::sbProGalleryClick);
  sbProVideo = addButton(ToolBar2, "sbProVideo", tr("Video Player Settings"), {},
                         ThemeIcon("video-x-generic", QStyle::SP_MediaPlay), &TfrmMain::sbProVideoClick);
  sbProMusic = addButton(ToolBar2, "sbProMusic", tr("Music Player Settings"), {},
                         ThemeIcon("audio-x-generic", QStyle::SP_MediaVolume), &TfrmMain::sbProMusicClick);
  sbProShopCart = addButton(ToolBar2, "sbProShopCart", tr("Shopping Cart Settings"),
                            tr("Trelvo Built-in Shopping Cart Settings"),
                            ThemeIcon("emblem-money", QStyle::SP_DialogApplyButton), &TfrmMain::sbProShopCartClick);
  layout->addWidget(ToolBar2);
}

void TfrmMain::CreateLeftPages() {
  pagecontrolTop = new QTabWidget(dfsSplitter2);
  pagecontrolTop->setObjectName(QStringLiteral("pagecontrolTop"));
  // The narrow width of the "Menus" and "Design" pages is also their minimum, so the splitter
  // cannot push them narrower.
  pagecontrolTop->setMinimumWidth(kNarrowTopPageWidth);

  // "Menus": the menu tree and the item editor.
  pageEdit = NewPanel(pagecontrolTop, "pageEdit");
  auto* editLayout = new QVBoxLayout(pageEdit);
  editLayout->setContentsMargins(2, 2, 2, 2);
  treeMenu = new QTreeWidget(pageEdit);
  treeMenu->setObjectName(QStringLiteral("treeMenu"));
  treeMenu->setHeaderHidden(true);
  treeMenu->setColumnCount(1);
  treeMenu->setIndentation(kTreeIndent);
  treeMenu->setFont(QFont(QStringLiteral("Arial")));
  {
    // The selection stays visible when the tree loses the focus.
    QPalette palette = treeMenu->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    treeMenu->setPalette(palette);
  }
  editLayout->addWidget(CreateMenuTools(pageEdit));
  editLayout->addWidget(treeMenu, 1);

  groupEditItem = new QGroupBox(tr("Edit Item"), pageEdit);
  groupEditItem->setObjectName(QStringLiteral("groupEditItem"));
  auto* groupLayout = new QVBoxLayout(groupEditItem);
  editMenuItemName = new QLineEdit(groupEditItem);
  editMenuItemName->setObjectName(QStringLiteral("editMenuItemName"));
  groupLayout->addWidget(editMenuItemName);
  auto addRadio = [this, groupLayout](const char* name, const QString& caption) {
    auto* radio = new QRadioButton(caption, groupEditItem);
    radio->setObjectName(QString::fromLatin1(name));
    groupLayout->addWidget(radio);
    return radio;
  };
  // These are the five item types; SetProjectControlsEnabled enables or disables all five
  // together.
  radioItemTypeText = addRadio("radioItemTypeText", tr("Text"));
  radioItemTypeExternalLink = addRadio("radioItemTypeExternalLink", tr("Link"));
  radioItemTypeExternalFile = addRadio("radioItemTypeExternalFile", tr("Image/Flash Album"));
  radioItemTypeMenuHeader = addRadio("radioItemTypeMenuHeader", tr("Menu Header Only"));
  radioItemTypeNotUsed = addRadio("radioItemTypeNotUsed", tr("Not Used (Hidden)"));
  editLayout->addWidget(groupEditItem);
  pagecontrolTop->addTab(pageEdit, tr("Menus"));

  pageDesign = new TDesignPage(Texts, pagecontrolTop);
  pagecontrolTop->addTab(pageDesign, tr("Design"));
  tabHTMLMeta = new THtmlPage(Texts, pagecontrolTop);
  pagecontrolTop->addTab(tabHTMLMeta, tr("HTML"));

  // Connected only after all three tabs exist, so adding the first tab, which makes it current,
  // does not run the page handlers during construction.
  connect(pagecontrolTop, &QTabWidget::currentChanged, this, &TfrmMain::pagecontrolTopChange);
  ConnectMenuTree();
}

void TfrmMain::CreateBottomPanel() {
  panelBottom = NewPanel(dfsSplitter1, "panelBottom");
  panelBottom->setMinimumHeight(kBottomPanelMinHeight);
  auto* layout = new QVBoxLayout(panelBottom);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pagecontrolBottom = new QTabWidget(panelBottom);
  pagecontrolBottom->setObjectName(QStringLiteral("pagecontrolBottom"));
  pageMainInfo = new TMainInfoPage(Texts, pagecontrolBottom);
  // insertTab at the kPage indexes keeps each tab's index equal to its constant, which FormCreate
  // uses to hide tabs and select "Main Information".
  pagecontrolBottom->insertTab(kPageMainInfo, pageMainInfo, tr("Main Information"));
  pageText = NewPanel(pagecontrolBottom, "pageText");
  pagecontrolBottom->insertTab(kPageText, pageText, tr("Text"));
  pageLink = NewPanel(pagecontrolBottom, "pageLink");
  pagecontrolBottom->insertTab(kPageLink, pageLink, tr("Link"));
  pageFile = NewPanel(pagecontrolBottom, "pageFile");
  pagecontrolBottom->insertTab(kPageFile, pageFile, tr("Image/Flash"));
  pageMenuHeader = NewPanel(pagecontrolBottom, "pageMenuHeader");
  auto* headerLayout = new QVBoxLayout(pageMenuHeader);
  lblMenuHeaderNoContent = new QLabel(tr("( This item has no content. )"), pageMenuHeader);
  lblMenuHeaderNoContent->setObjectName(QStringLiteral("lblMenuHeaderNoContent"));
  lblMenuHeaderNoContent->setAlignment(Qt::AlignCenter);
  headerLayout->addWidget(lblMenuHeaderNoContent);
  pagecontrolBottom->insertTab(kPageMenuHeader, pageMenuHeader, QStr(Texts.Caption(trelvo::cap::kMenuHeader)));
  layout->addWidget(pagecontrolBottom, 1);
  // The Text, Link and Image/Flash pages are filled after their tabs exist.
  CreateTextPage();
  CreateLinkPage();
  CreateFilePage();

  panelBottomParent = NewPanel(panelBottom, "panelBottomParent");
  panelBottomParent->setFixedHeight(kBottomButtonPanelHeight);
  auto* buttons = new QHBoxLayout(panelBottomParent);
  buttons->setContentsMargins(4, 1, 2, 0);  // the reduced tag tool bar stands at 4, 1
  tbTagButtons = new QToolBar(panelBottomParent);
  tbTagButtons->setObjectName(QStringLiteral("tbTagButtons"));
  tbTagButtons->setMovable(false);
  tbTagButtons->setFloatable(false);
  buttons->addWidget(tbTagButtons);
  buttons->addStretch(1);
  // Tag buttons go into tbTagButtons, which sits left of the stretch; the four push buttons follow
  // on the right.
  CreateTagButtons();
  auto addButton = [this, buttons](const char* name, const QString& caption, void (TfrmMain::*handler)()) {
    auto* button = new QPushButton(caption, panelBottomParent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handler);
    buttons->addWidget(button);
    return button;
  };
  butRefresh = addButton("butRefresh", tr("Refresh"), &TfrmMain::butRefreshClick);
  butBrowse = addButton("butBrowse", tr("Preview"), &TfrmMain::butBrowseClick);
  butPublish = addButton("butPublish", tr("Publish"), &TfrmMain::butPublishClick);
  butFtp = addButton("butFtp", tr("FTP"), &TfrmMain::spbtnFtpClick);
  layout->addWidget(panelBottomParent);
  // Connected after every tab is inserted, for the same reason as the top page control.
  connect(pagecontrolBottom, &QTabWidget::currentChanged, this, &TfrmMain::pagecontrolBottomChange);
  // Each site page can ask for an immediate refresh or a delayed one. A delayed request restarts
  // the preview's timer, so a run of quick edits leads to one refresh.
  for (TSitePage* page : SitePages()) {
    connect(page, &TSitePage::RefreshRequested, this, [this] { Preview->RefreshPreview(false); });
    connect(page, &TSitePage::DelayedRefreshRequested, this, [this] { Preview->RestartRefreshTimer(); });
  }
  connect(pageMainInfo, &TMainInfoPage::ImageGridsClicked, this, &TfrmMain::checkboxHintClick);
  connect(pageMainInfo, &TMainInfoPage::FontSettingsClicked, this, &TfrmMain::sbtnFontStyleClick);
  connect(pageDesign, &TDesignPage::ImageGridsClicked, this, &TfrmMain::checkboxHintClick);
  TColourPanel::LinkTwins(pageDesign->colours, pageMainInfo->colours);
  // The site text fields share the reduced tag tool bar and the pending refresh.
  TSiteTextsPanel* siteTexts = pageMainInfo->siteTexts;
  // Entering a field makes it the target of the reduced tag buttons and clears the pending flag,
  // so only edits made since entering count.
  connect(siteTexts, &TSiteTextsPanel::FieldEntered, this, [this](QLineEdit* field) {
    TagTarget = field;
    ShowReducedTagButtons();
    RefreshPending = false;
  });
  connect(siteTexts, &TSiteTextsPanel::FieldEdited, this, [this] { RefreshPending = true; });
  // Leaving a field hides the tag buttons. It refreshes only when the field was edited and the
  // project has auto refresh on.
  connect(siteTexts, &TSiteTextsPanel::FieldLeft, this, [this] {
    HideTagButtons();
    if (RefreshPending && Project->AutoRefresh) Preview->RefreshPreview(false);
  });
}

// Used by CreateBottomPanel, so pageDesign and tabHTMLMeta must already exist; CreateLeftPages
// runs before it in CreateControls.
QList<TSitePage*> TfrmMain::SitePages() const { return {pageMainInfo, pageDesign, tabHTMLMeta}; }

// ---------------------------------------------------------------------------
// Creation, first showing and closing

void TfrmMain::FormCreate() {
  // 1. The text tables start in English; every window shown from now on is
  //    translated.
  Texts.ResetToEnglish();
  // The translator is created after the tables are reset, so it starts from English.
  Translator = std::make_unique<TWindowTranslator>(Localization, Texts);
  // 2. Numbers are formatted with "." as the decimal separator.
  std::setlocale(LC_NUMERIC, "C");
  // 3. The default font set is part of the settings record and starts empty.
  // 4. "Menus" in front.
  pagecontrolTop->setCurrentIndex(kPageEdit);
  // 5. An empty preview.
  WB->setUrl(QUrl(QStringLiteral("about:blank")));
  // 6. The working, wizard preview and images folders.
  Folders.CreateWindowFolders();
  // 7. The settings.
  ReadSettings();
  // The theme settings are read from their file in the application folder, after the settings
  // file.
  Themes.Load(Folders.appDir / trelvo::TProThemeSetting::kFileName);
  // 8. The (empty) site document object.
  ResetProject();
  // 9. Only "Main Information" below until an item is selected.
  for (int page : {kPageText, kPageFile, kPageLink, kPageMenuHeader}) pagecontrolBottom->setTabVisible(page, false);
  pagecontrolBottom->setCurrentIndex(kPageMainInfo);
  // 10. The background music list.
  pageMainInfo->panelBGMusic->SetLibrary(trelvo::TMusicLibrary::For(Folders));
  pageMainInfo->panelBGMusic->FillMusicList();
  // 11. No project yet.
  SetProjectControlsEnabled(false);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // shownOnce_ limits TntFormShow to the first show event; later show events only run the base
  // handler.
  if (!shownOnce_) {
    shownOnce_ = true;
    TntFormShow();
  }
}

void TfrmMain::TntFormShow() {
  BuildLanguageMenu();
  ShowAutoRefreshState(Settings.AutoRefresh);
  ReportSecretStore();
  // The wizard comes after the window has been painted.
  QTimer::singleShot(0, this, &TfrmMain::ShowStartupWizard);
}

void TfrmMain::ShowStartupWizard() {
  // The window has been painted; let what is still pending run first.
  QCoreApplication::processEvents();
  // The wizard opens on its start page with "Create New Flash Website"
  // chosen. It is modal to this window and goes when it closes; nothing here
  // waits for it.
  auto* wizard = new TfrmWizard(*this);
  // With WA_DeleteOnClose, the wizard frees itself when it closes after open().
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  if (WizardHookSlot()) {
    // The hook receives the unopened wizard with no start option. The wizard is then deleted here,
    // because it never opens and so never closes to delete itself.
    WizardHookSlot()(*wizard, std::nullopt);
    delete wizard;
    return;
  }
  // open() shows it window-modal and returns at once, so the event loop keeps running.
  wizard->open();
}

void TfrmMain::RunWizard(std::optional<TfrmWizard::StartOption> option) {
  TfrmWizard wizard(*this);
  // The start option is selected before the hook or exec sees the wizard; without one, the wizard
  // keeps its own default.
  if (option) wizard.SelectStartOption(*option);
  if (WizardHookSlot()) {
    WizardHookSlot()(wizard, option);
    return;
  }
  // exec blocks until the wizard closes; the wizard lives on the stack and goes when this returns.
  wizard.exec();
}

// Returns the previous hook, so a test can put it back when done.
TfrmMain::WizardHook TfrmMain::SetWizardHook(WizardHook hook) { return std::exchange(WizardHookSlot(), std::move(hook)); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Stays ignored when the query says no or an error ends the close.
  event->ignore();
  if (!FormCloseQuery()) return;
  // Settings and the working folder are handled before the event is accepted, so an exception from
  // them leaves the close ignored.
  FormClose();
  event->accept();
}

bool TfrmMain::FormCloseQuery() {
  // Pending edits are stored before Modified is read below.
  if (Project) StorePendingEdits();
  // Closes without asking when there is no project, none loaded, or no change.
  if (!Project || !Project->Loaded || !Project->Modified) return true;
  switch (ShowMessage(Texts.Message(trelvo::msg::kSaveChanges), MsgType::Confirmation, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      // Yes saves first and then closes only if IsSaved reports the project saved; otherwise the
      // window stays open.
      menuMain_File_SaveClick();
      return Project->IsSaved();
    case MsgResult::No:
      return true;
    default:
      // Cancel, or dismissing the message, keeps the window open.
      return false;
  }
}

void TfrmMain::FormClose() {
  // The working folder is cleared before the settings are written; a failed write is shown and
  // does not stop the close.
  ClearWorkingFolder();
  WriteSettingsReported();
}

// ---------------------------------------------------------------------------
// Project state

void TfrmMain::SetProjectControlsEnabled(bool enabled) {
  pagecontrolBottom->setEnabled(enabled);
  treeMenu->setEnabled(enabled);
  panelBottomParent->setEnabled(enabled);

  for (QRadioButton* radio : {radioItemTypeText, radioItemTypeExternalLink, radioItemTypeExternalFile,
                              radioItemTypeMenuHeader, radioItemTypeNotUsed})
    radio->setEnabled(enabled);
  {
    // Signals are blocked, so clearing the name does not run its edit handlers as if the user had
    // typed.
    const QSignalBlocker blocker(editMenuItemName);
    editMenuItemName->clear();
  }

  for (QToolButton* button : {tbSave, tbClose, tbRefresh, tbPreview, tbPublish, tbPublishFtp, tbFontStyle,
                              spbtnImageManager, spbtnContactForm, sbProGallery, sbProVideo, sbProMusic, sbProShopCart})
    button->setEnabled(enabled);

  for (QAction* action : {menuMain_File_Save, menuMain_File_SaveAs, menuMain_File_CloseProject, menuMain_File_Publish,
                          menuMain_File_PublishFTP, menuMain_File_UpdateTemplateInProject, menuMain_Edit_FTPSettings})
    action->setEnabled(enabled);
  // Every Edit and View entry follows the state too, including some already set above; separators
  // are skipped.
  for (QAction* action : menuMain_EditMenu->actions())
    if (!action->isSeparator()) action->setEnabled(enabled);
  for (QAction* action : menuMain_ViewMenu->actions())
    if (!action->isSeparator()) action->setEnabled(enabled);

  // "Menus" is selected before and after the tabs change their enabled state, so it ends in front
  // whatever that change does to the current tab.
  pagecontrolTop->setCurrentIndex(kPageEdit);
  for (int page = 0; page < pagecontrolTop->count(); ++page) pagecontrolTop->setTabEnabled(page, enabled);
  pagecontrolTop->setCurrentIndex(kPageEdit);

  for (QPushButton* button : {butRefresh, butBrowse, butPublish, butFtp}) button->setEnabled(enabled);

  // Until its feature is built a command stays off.
  for (QObject* command : CommandsNotYetBuilt()) {
    if (auto* action = qobject_cast<QAction*>(command))
      action->setEnabled(false);
    else if (auto* widget = qobject_cast<QWidget*>(command))
      widget->setEnabled(false);
  }
}

QList<QObject*> TfrmMain::CommandsNotYetBuilt() const {
  return {
      // Help pages without an address yet
      menuMain_Help_UserGuide, menuMain_Help_ContactSupport,
  };
}

void TfrmMain::SetProjectCaption() {
  // Without a project file, only the product title is shown; with one, the title is the file path,
  // " - ", then the product title.
  if (!Project || Project->ProjectFile.empty()) {
    SetProductCaption();
    return;
  }
  setWindowTitle(QStr(Project->ProjectFile) + QStringLiteral(" - ") + QString::fromLatin1(kProductTitle));
}

void TfrmMain::SetProductCaption() { setWindowTitle(QString::fromLatin1(kProductTitle)); }

std::unique_ptr<TProject> TfrmMain::CreateProjectObject() const {
  auto project = std::make_unique<TProject>(Settings.DefaultFonts);
  // ApplyNew decides whether a new project starts with the default fonts or with none.
  if (Settings.DefaultFonts.ApplyNew)
    project->ProjectFonts.Assign(Settings.DefaultFonts);
  else
    project->ProjectFonts.Clear();
  project->AutoRefresh = Settings.AutoRefresh;
  project->TemplatesDir = Folders.templatesDir;
  project->UserTemplatesDir = Folders.userTemplatesDir;
  // The hook captures the raw project pointer. It lives in that same project's Hooks and goes with
  // it.
  project->Hooks.WriteFonts = [site = project.get()] { trelvo::WriteProjectFonts(*site); };
  return project;
}

// The tool bar and bottom refresh buttons pass true; the View menu's Refresh passes false.
void TfrmMain::butRefreshClick() { Preview->RefreshPreview(true); }

void TfrmMain::menuMain_View_RefreshClick() { Preview->RefreshPreview(false); }

void TfrmMain::butBrowseClick() { Preview->PreviewInBrowser(); }

// ---------------------------------------------------------------------------
// Image grids: the View menu entry and the boxes of the "Main Information" and
// "Design" pages show the document's switch.

void TfrmMain::checkboxHintClick() {
  // Without a loaded project the document is not touched; the controls are set back to off,
  // undoing the check the click made.
  if (!Project->Loaded) {
    SyncImageGrids();
    return;
  }
  // Flips the document's switch, then shows the new state in all three controls and refreshes the
  // preview.
  trelvo::ToggleImageGrids(*Project);
  SyncImageGrids();
  Preview->RefreshPreview(false);
}

void TfrmMain::SyncImageGrids() { ShowImageGrids(Project->Loaded && trelvo::ImageGridsOn(*Project)); }

// When grids are on, they are turned off through the toggle, so the document and the preview
// change too; otherwise only the controls are reset.
void TfrmMain::ClearImageGrids() {
  if (Project->Loaded && trelvo::ImageGridsOn(*Project))
    checkboxHintClick();
  else
    SyncImageGrids();
}

void TfrmMain::ShowImageGrids(bool on) {
  {
    // Blocked so that setting the check does not fire triggered and toggle the grids again.
    const QSignalBlocker blocker(menuMain_View_ShowImageGrids);
    menuMain_View_ShowImageGrids->setChecked(on);
  }
  pageMainInfo->ShowImageGrids(on);
  pageDesign->ShowImageGrids(on);
}

// ---------------------------------------------------------------------------
// Settings

void TfrmMain::ReadSettings() {
  // A failed read clears the working folder and writes a new settings file. The menus below are
  // then set from whatever Settings holds.
  if (!Settings.Read(Folders.settingsFile, *Secrets)) {
    // A missing or unreadable file: start clean and write a fresh one.
    ClearWorkingFolder();
    WriteSettingsReported();
  }
  BuildRecentProjectsMenu();
  ShowAutoRefreshState(Settings.AutoRefresh);
  menuMain_Options_WebPlayer->setChecked(Settings.PlayWithWebPlayer);
}

void TfrmMain::ReportSecretStore() {
  // Only a password in the file is at stake; one typed later is kept for the
  // run and the FTP settings say so.
  if (secretStoreReported_ || Secrets->Persistent() || !Settings.FtpPasswordInFile) return;
  // Set before the message, so it is shown at most once for this window.
  secretStoreReported_ = true;
  ShowMessage(Texts.Message(trelvo::msg::kNoSecretService), MsgType::Warning, MsgButtons::Ok);
}

void TfrmMain::WriteSettings() { Settings.Write(Folders.settingsFile, *Secrets); }

// An error from writing is shown, not thrown, so closing and start-up carry on.
void TfrmMain::WriteSettingsReported() {
  try {
    WriteSettings();
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  }
}

void TfrmMain::BuildRecentProjectsMenu() {
  menuMain_File_RecentProjects->clear();
  for (const std::string& path : Settings.RecentProjects) {
    const QString projectFile = QStr(path);
    // The menu text is escaped from the path, while the handler gets the unescaped path.
    QAction* entry = menuMain_File_RecentProjects->addAction(EscapeMnemonics(projectFile));
    // actions().size() is read after the add, so the names are numbered from 1 in list order:
    // miRecentProject_1, miRecentProject_2, and so on.
    entry->setObjectName(QStringLiteral("miRecentProject_%1").arg(menuMain_File_RecentProjects->actions().size()));
    connect(entry, &QAction::triggered, this, [this, projectFile] { RecentProjectClick(projectFile); });
  }
  // The submenu is disabled when the list is empty.
  menuMain_File_RecentProjects->menuAction()->setEnabled(!Settings.RecentProjects.empty());
}

void TfrmMain::ShowAutoRefreshState(bool state) {
  // The menu entry always reads "enabled" and shows the state by its check; the hidden button
  // switches its text and icon instead.
  menuMain_View_AutoRefresh->setText(QStr(Texts.Caption(trelvo::cap::kAutoRefreshEnabled)));
  menuMain_View_AutoRefresh->setChecked(state);
  spbtnAutoRefresh->setText(
      QStr(Texts.Caption(state ? trelvo::cap::kAutoRefreshEnabled : trelvo::cap::kAutoRefreshDisabled)));
  spbtnAutoRefresh->setIcon(state ? ThemeIcon("view-refresh", QStyle::SP_BrowserReload)
                                  : ThemeIcon("process-stop", QStyle::SP_BrowserStop));
}

void TfrmMain::SetAutoRefresh() {
  // The setting and the project's flag change together; the new state becomes the default for
  // later projects made by CreateProjectObject.
  Settings.AutoRefresh = !Settings.AutoRefresh;
  Project->AutoRefresh = Settings.AutoRefresh;
  ShowAutoRefreshState(Settings.AutoRefresh);
}

// ---------------------------------------------------------------------------
// Left page control

void TfrmMain::pagecontrolTopChange(int index) {
  switch (index) {
    case kPageEdit:
      pageEditShow();
      break;
    case kPageDesign:
      pageDesignShow();
      break;
    case kPageHtml:
      tabHTMLMetaShow();
      break;
    default:
      break;
  }
}

void TfrmMain::SetTopPageWidth(int width) {
  // The total keeps room for the requested width plus a narrow preview. With sizes {160, 789} and
  // width 600, the total stays 949 and the result is {600, 349}. With a total of 500, the total
  // becomes max(500, 760) = 760, giving {600, 160}.
  const QList<int> sizes = dfsSplitter2->sizes();
  const int total = std::max(std::accumulate(sizes.begin(), sizes.end(), 0), width + kNarrowTopPageWidth);
  dfsSplitter2->setSizes({width, total - width});
}

void TfrmMain::pageEditShow() { SetTopPageWidth(kNarrowTopPageWidth); }

void TfrmMain::pageDesignShow() {
  SetTopPageWidth(kNarrowTopPageWidth);
  // The colours are only shown when a project is loaded.
  if (Project && Project->Loaded) pageDesign->colours->ShowDesign();
}

void TfrmMain::tabHTMLMetaShow() { SetTopPageWidth(kWideTopPageWidth); }

// ---------------------------------------------------------------------------
// Commands

void TfrmMain::butWizardClick() { menuMain_File_NewClick(); }
// Menu entries and buttons forward to one handler each, so both paths behave the same.
void TfrmMain::butOpenClick() { menuMain_File_OpenClick(); }
void TfrmMain::butSaveClick() { menuMain_File_SaveClick(); }
void TfrmMain::menuMain_File_ExitClick() { close(); }
void TfrmMain::menuMain_File_PublishClick() { butPublishClick(); }
void TfrmMain::menuMain_View_AutoRefreshClick() { SetAutoRefresh(); }
void TfrmMain::spbtnDsblAutoRefrClick() { SetAutoRefresh(); }
void TfrmMain::menuMain_Edit_ImageManagerClick() { spbtnImageManagerClick(); }

// The manager writes into the document as the user works; its pictures reach
// the main window's views and the preview when it closes.
void TfrmMain::spbtnImageManagerClick() {
  // Without a loaded project there is nothing to manage, and nothing is refreshed.
  if (!Project || !Project->Loaded) return;
  {
    // Scoped so the manager window is destroyed before the views and the preview are refreshed
    // from the document.
    TfrmImageManager manager(*Project, Texts, treeMenu, this);
    manager.Execute();
  }
  ShowSiteDesign();
  ShowContentImage(Project->GetContentImage());
  Preview->RefreshPreview(false);
}
void TfrmMain::menuMain_Edit_ContactFormClick() { spbtnContactFormClick(); }
void TfrmMain::menuMain_Edit_ProGalleryClick() { sbProGalleryClick(); }
void TfrmMain::menuMain_Edit_ProVideoClick() { sbProVideoClick(); }
void TfrmMain::menuMain_Edit_ProMusicClick() { sbProMusicClick(); }
void TfrmMain::menuMain_Edit_ProShopCartClick() { sbProShopCartClick(); }

// Help: the About window, and the home page in the user's browser (through
// the preview's opener, which tests replace).
void TfrmMain::menuMain_Help_AboutClick() {
  TfrmAbout about(*this);
  // Shown modally through ExecDialog; the window goes when this returns.
  ExecDialog(about);
}

// Goes through the preview's opener rather than opening the browser directly.
void TfrmMain::menuMain_Help_HomePageClick() { Preview->OpenUrl(std::string(trelvo::web::kProductHome)); }


// The Edit menu's site texts: the field on the "Main Information" page.
void TfrmMain::menuMain_Edit_SiteTitleClick() { FocusSiteText(trelvo::SiteText::Title); }
void TfrmMain::menuMain_Edit_Description1Click() { FocusSiteText(trelvo::SiteText::Description1); }
void TfrmMain::menuMain_Edit_Description2Click() { FocusSiteText(trelvo::SiteText::Description2); }
void TfrmMain::menuMain_Edit_FooterClick() { FocusSiteText(trelvo::SiteText::Footer); }

void TfrmMain::FocusSiteText(trelvo::SiteText text) {
  // The page is brought to the front first, because a field on a hidden tab could not take the
  // focus.
  pagecontrolBottom->setCurrentIndex(kPageMainInfo);
  pageMainInfo->siteTexts->Field(text)->setFocus(Qt::ShortcutFocusReason);
}

// Commands of features still to come (disabled through CommandsNotYetBuilt).
void TfrmMain::menuMain_Help_UserGuideClick() {}
void TfrmMain::menuMain_Help_ContactSupportClick() {}
