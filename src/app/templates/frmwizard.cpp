/*
 * Runs the start wizard as a dialog over the main window, with three pages in one stacked widget:
 * a start page of options and recent projects, a template page of thumbnails from both template
 * libraries in pages, and an open page with a folder tree, that folder's project files and a web
 * preview of the chosen one. "&Next" picks a page by the checked option, and each page ends by
 * resetting the main window's project, loading a project or template through the main window, and
 * accepting. entries_ and imLstSel_ are rebuilt together so one index serves both, and page_ turns
 * a list row into that index. chosenProjectFile_ is set only while an unpacked project is
 * previewed, and the preview folder is emptied before each unpack and when the wizard is
 * destroyed. Handlers that change lists or selections themselves do so under signal blockers and
 * then call the matching handler once.
 */
#include "app/common/controls.h"
#include "app/templates/frmwizard.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <system_error>

#include <QComboBox>
#include <QFileSystemModel>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/mainwindow/frmmain.h"
#include "app/common/messagebox.h"
#include "app/preview/preview.h"
#include "app/common/productart.h"
#include "app/common/qtstrings.h"
#include "core/common/helpers.h"
#include "core/preview/host_page.h"
#include "core/templates/template_library.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

namespace {

// Caption and message ids of the texts the wizard shows.
constexpr int kCaptionPageOf = 29;
constexpr int kCaptionStartPage = 30;
constexpr int kCaptionSelectPage = 31;
constexpr int kCaptionOpenPage = 32;
constexpr int kCaptionOnlineSample = 38;
constexpr int kCaptionAllTemplates = 43;

// The page the open page shows when a folder holds no project.
constexpr const char* kEmptyPreviewPage = "empty.html";

// A row of buttons at the right-hand end of a page.
// A thumbnail of the list, stretched to the list's size; a blank one when the
// picture is missing or unreadable, so that the thumbnails of the following
// entries keep their positions.
QIcon Thumbnail(const fs::path& file) {
  // The picture is loaded only for a non-empty path; a failed load also leaves the image null, and
  // either way a white placeholder takes its place.
  QImage image;
  if (!file.empty()) image.load(QPathStr(file));
  if (image.isNull()) {
    image = QImage(TfrmWizard::kThumbWidth, TfrmWizard::kThumbHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
  }
  // IgnoreAspectRatio stretches every picture to exactly kThumbWidth by kThumbHeight, so a 400 by
  // 300 picture and a tall one give icons of one size, which the list's uniform item sizes rely
  // on.
  return QIcon(QPixmap::fromImage(
      image.scaled(TfrmWizard::kThumbWidth, TfrmWizard::kThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

bool IsProjectFileName(const fs::path& file) {
  // The extension is lowercased first, so "Site.ZQP" matches as well as "site.zqp"; a name without
  // an extension gives an empty string and does not match.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".zqp";
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception;
  // an empty path is rejected without asking the file system.
  return !path.empty() && fs::is_directory(path, error);
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace

TfrmWizard::TfrmWizard(TfrmMain& main)
    : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("frmWizard"));
  setWindowTitle(QStringLiteral("Trelvo Wizard"));
  // The controls must exist before FormCreate runs, since it selects a folder in the open page's
  // tree.
  CreateControls();
  FormCreate();
}

// Destroying the wizard empties the preview folder, whichever way the dialog was closed.
TfrmWizard::~TfrmWizard() { FormDestroy(); }

// ---------------------------------------------------------------------------
// Controls

void TfrmWizard::CreateControls() {
  resize(900, 620);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Ntbk = new QStackedWidget(this);
  Ntbk->setObjectName(QStringLiteral("Ntbk"));
  layout->addWidget(Ntbk);
  // NtbkPageChanged tells the pages apart by these widget pointers, not by their positions in the
  // stack.
  ntbOpen = CreateStartPage();
  ntbSelect = CreateSelectPage();
  ntbOpenPrj = CreateOpenPage();
  Ntbk->addWidget(ntbOpen);
  Ntbk->addWidget(ntbSelect);
  Ntbk->addWidget(ntbOpenPrj);
  connect(Ntbk, &QStackedWidget::currentChanged, this, &TfrmWizard::NtbkPageChanged);
}

QWidget* TfrmWizard::CreateStartPage() {
  auto* page = new QWidget(Ntbk);
  page->setObjectName(QStringLiteral("ntbOpen"));
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);

  // The text is left empty: the label shows only the banner picture.
  imageBanner = NewLabel(page, "imageBanner", {});
  // The chosen language may bring its own banner (its picture 2).
  imageBanner->setPixmap(
      PictureOr(main_.Localization.PicturePath(trelvo::pic::kBanner, {}), DrawProductBanner(160, 620)));
  imageBanner->setFixedWidth(160);
  imageBanner->setScaledContents(true);
  outer->addWidget(imageBanner);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(24, 20, 20, 16);
  outer->addLayout(right, 1);

  // Each option is a bold radio button, optionally followed by a word-wrapped description indented
  // by 24 so that it sits under the button's text; when labelName is null, label is never touched,
  // so it may be null too.
  auto addOption = [this, page, right](const char* radioName, const QString& text, const char* labelName,
                                       const QString& description, QLabel** label) {
    auto* radio = new QRadioButton(text, page);
    radio->setObjectName(QString::fromLatin1(radioName));
    QFont bold = radio->font();
    bold.setBold(true);
    radio->setFont(bold);
    right->addWidget(radio);
    if (labelName) {
      *label = NewLabel(page, labelName, description);
      (*label)->setWordWrap(true);
      (*label)->setContentsMargins(24, 0, 0, 10);
      right->addWidget(*label);
    }
    return radio;
  };
  radioNewSitePro = addOption("radioNewSitePro", tr("Create New Flash Website"), "lblNewSitePro",
                              tr("Choose this option to create a whole new Flash website with sub-menus and all "
                                 "features"),
                              &lblNewSitePro);
  radioOpen = addOption("radioOpen", tr("Open Project"), "lblOpen",
                        tr("Choose this option to open an existing project created with Trelvo"), &lblOpen);
  radioOpenSample = addOption("radioOpenSample", tr("Open a sample project with Special Theme"), "lblOpenSample",
                              tr("Choose this option to open sample projects created with Trelvo"), &lblOpenSample);
  radioRecentProject = addOption("radioRecentProject", tr("Recent Projects"), nullptr, {}, nullptr);
  radioNewSitePro->setChecked(true);

  listboxRecentProjects = new QListWidget(page);
  listboxRecentProjects->setObjectName(QStringLiteral("listboxRecentProjects"));
  listboxRecentProjects->setSelectionMode(QAbstractItemView::SingleSelection);
  right->addWidget(listboxRecentProjects, 1);
  // Hidden until NextButtonState finds that the current recent project is not an existing file.
  lblStartRecentError = NewLabel(page, "lblStartRecentError", tr("The selected project file no longer exists in this location."));
  lblStartRecentError->setStyleSheet(QStringLiteral("color: #C00000;"));
  lblStartRecentError->hide();
  right->addWidget(lblStartRecentError);

  butNext = NewButton(page, "butNext", tr("&Next"));
  // As the default button, "&Next" is the one Enter presses on the start page.
  butNext->setDefault(true);
  butClose = NewButton(page, "butClose", tr("&Close"));
  butExit = NewButton(page, "butExit", tr("&Exit"));
  right->addLayout(NewButtonRow({butNext, butClose, butExit}));

  for (QRadioButton* radio : {radioNewSitePro, radioOpen, radioOpenSample})
    connect(radio, &QRadioButton::clicked, this, &TfrmWizard::StartChange);
  connect(radioRecentProject, &QRadioButton::clicked, this, &TfrmWizard::radioRecentProjectClick);
  // A click, and a selection moved with the keyboard, count as a click. The
  // current row alone does not: the list makes its first row current when the
  // focus arrives (Tab), which is no choice of the user's.
  connect(listboxRecentProjects, &QListWidget::itemClicked, this, &TfrmWizard::listboxRecentProjectsClick);
  // itemSelectionChanged also fires for selections made in code, so every such change elsewhere is
  // made under a QSignalBlocker, which keeps it from checking the radio button by itself.
  connect(listboxRecentProjects, &QListWidget::itemSelectionChanged, this, &TfrmWizard::listboxRecentProjectsClick);
  connect(listboxRecentProjects, &QListWidget::itemDoubleClicked, this, &TfrmWizard::listboxRecentProjectsDblClick);
  connect(butNext, &QPushButton::clicked, this, &TfrmWizard::butNextClick);
  connect(butClose, &QPushButton::clicked, this, &TfrmWizard::butCloseClick);
  connect(butExit, &QPushButton::clicked, this, &TfrmWizard::butExitClick);
  return page;
}

QWidget* TfrmWizard::CreateSelectPage() {
  auto* page = new QWidget(Ntbk);
  page->setObjectName(QStringLiteral("ntbSelect"));
  auto* layout = new QVBoxLayout(page);

  auto* top = new QHBoxLayout;
  cbxProThemeList = new QComboBox(page);
  cbxProThemeList->setObjectName(QStringLiteral("cbxProThemeList"));
  cbxProThemeList->setMinimumWidth(240);
  top->addWidget(cbxProThemeList);
  top->addStretch(1);
  lblSelPage = NewLabel(page, "lblSelPage", {});
  top->addWidget(lblSelPage);
  layout->addLayout(top);

  lwFiles = new QListWidget(page);
  lwFiles->setObjectName(QStringLiteral("lwFiles"));
  lwFiles->setViewMode(QListView::IconMode);
  // The icon size equals the thumbnail size, so the prepared icons are drawn without being scaled
  // again.
  lwFiles->setIconSize(QSize(kThumbWidth, kThumbHeight));
  lwFiles->setResizeMode(QListView::Adjust);
  lwFiles->setMovement(QListView::Static);
  lwFiles->setWrapping(true);
  lwFiles->setUniformItemSizes(true);
  lwFiles->setSpacing(8);
  lwFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(lwFiles, 1);

  btnSelBack = NewButton(page, "btnSelBack", tr("&Back"));
  btnSelOpen = NewButton(page, "btnSelOpen", tr("&Open"));
  btnSelExit = NewButton(page, "btnSelExit", tr("&Cancel"));
  layout->addLayout(NewButtonRow({btnSelBack, btnSelOpen, btnSelExit}));

  // activated fires only for a choice the user makes; ShowStartPage sets the index in code and
  // calls cbxProThemeListChange itself.
  connect(cbxProThemeList, qOverload<int>(&QComboBox::activated), this, &TfrmWizard::cbxProThemeListChange);
  connect(lwFiles, &QListWidget::itemSelectionChanged, this, &TfrmWizard::lwFilesProChange);
  connect(btnSelBack, &QPushButton::clicked, this, &TfrmWizard::btnSelBackClick);
  connect(btnSelOpen, &QPushButton::clicked, this, &TfrmWizard::btnSelOpenClick);
  connect(btnSelExit, &QPushButton::clicked, this, &TfrmWizard::btnSelExitClick);
  return page;
}

QWidget* TfrmWizard::CreateOpenPage() {
  auto* page = new QWidget(Ntbk);
  page->setObjectName(QStringLiteral("ntbOpenPrj"));
  auto* layout = new QVBoxLayout(page);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns, 1);

  auto* left = new QVBoxLayout;
  columns->addLayout(left, 2);
  lblOPrSelect = NewLabel(page, "lblOPrSelect", {});
  QFont bold = lblOPrSelect->font();
  bold.setBold(true);
  lblOPrSelect->setFont(bold);
  left->addWidget(lblOPrSelect);

  stvOpenProjectModel = new QFileSystemModel(this);
  stvOpenProjectModel->setObjectName(QStringLiteral("stvOpenProjectModel"));
  // Only folders and drives are shown in the tree; the project files of the current folder go into
  // flbOPr.
  stvOpenProjectModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  stvOpenProjectModel->setReadOnly(true);
  // Rooting the model at the file system's root lets SelectFolder find any absolute folder.
  stvOpenProjectModel->setRootPath(QDir::rootPath());
  stvOpenProject = new QTreeView(page);
  stvOpenProject->setObjectName(QStringLiteral("stvOpenProject"));
  stvOpenProject->setModel(stvOpenProjectModel);
  // Every column except the name (such as size, type and date) is hidden.
  for (int column = 1; column < stvOpenProjectModel->columnCount(); ++column) stvOpenProject->hideColumn(column);
  stvOpenProject->header()->hide();
  stvOpenProject->setSelectionMode(QAbstractItemView::SingleSelection);
  left->addWidget(stvOpenProject, 3);

  flbOPr = new QListWidget(page);
  flbOPr->setObjectName(QStringLiteral("flbOPr"));
  flbOPr->setSelectionMode(QAbstractItemView::SingleSelection);
  left->addWidget(flbOPr, 2);

  auto* right = new QVBoxLayout;
  columns->addLayout(right, 3);
  lblOPrPreview = NewLabel(page, "lblOPrPreview", tr("Project Preview"));
  lblOPrPreview->setFont(bold);
  right->addWidget(lblOPrPreview);
  wbOpr = new QWebEngineView(page);
  wbOpr->setObjectName(QStringLiteral("wbOpr"));
  // The preview pages play their content through the web player installed from the application
  // folder's "ruffle" folder.
  InstallWebPlayer(wbOpr, main_.Folders.appDir / "ruffle");
  right->addWidget(wbOpr, 1);

  btnOPrBack = NewButton(page, "btnOPrBack", tr("&Back"));
  btnOPrOpen = NewButton(page, "btnOPrOpen", tr("&Open"));
  btnOPrExit = NewButton(page, "btnOPrExit", tr("&Cancel"));
  layout->addLayout(NewButtonRow({btnOPrBack, btnOPrOpen, btnOPrExit}));

  // The selection model's currentChanged follows keyboard moves as well as clicks, so both list
  // the new folder's files.
  connect(stvOpenProject->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmWizard::stvOpenProjectChange);
  // A click, and a selection moved with the keyboard, preview the project.
  connect(flbOPr, &QListWidget::currentRowChanged, this, &TfrmWizard::flbOPrClick);
  // Back and Cancel do the same on this page as on the template page, so they share its handlers.
  connect(btnOPrBack, &QPushButton::clicked, this, &TfrmWizard::btnSelBackClick);
  connect(btnOPrOpen, &QPushButton::clicked, this, &TfrmWizard::btnOPrOpenClick);
  connect(btnOPrExit, &QPushButton::clicked, this, &TfrmWizard::btnSelExitClick);
  return page;
}

// ---------------------------------------------------------------------------
// Creation, showing, destruction

void TfrmWizard::FormCreate() {
  entries_.clear();
  imLstSel_.clear();
  const fs::path lastFolder = PathFromQ(QStr(main_.Settings.LastOpenFolder));
  // The last folder is preselected here so the open page already lists it; a folder that no longer
  // exists leaves the tree as it is.
  if (IsFolder(lastFolder)) SelectFolder(lastFolder);
}

void TfrmWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; only a show made by the program resets the wizard to its start page.
  if (!event->spontaneous()) TntFormShow();
}

void TfrmWizard::TntFormShow() {
  // The texts of code are read from the text tables when they are used; the
  // banner is drawn at creation.
  ShowStartPage();
}

void TfrmWizard::FormDestroy() {
  // The preview folder is only the open page's; nothing of it outlives the wizard.
  trelvo::EmptyFolder(main_.Folders.previewDir, false);
}

QString TfrmWizard::Caption(int id) const { return QStr(main_.Texts.Caption(id)); }

// setChecked emits no clicked signal, so each case calls the handler a click on that button would
// have called.
void TfrmWizard::SelectStartOption(StartOption option) {
  switch (option) {
    case StartOption::NewSite:
      radioNewSitePro->setChecked(true);
      StartChange();
      break;
    case StartOption::OpenProject:
      radioOpen->setChecked(true);
      StartChange();
      break;
    case StartOption::OpenSample:
      radioOpenSample->setChecked(true);
      StartChange();
      break;
    case StartOption::RecentProjects:
      radioRecentProject->setChecked(true);
      radioRecentProjectClick();
      break;
  }
}

// ---------------------------------------------------------------------------
// Start page

void TfrmWizard::ShowStartPage() {
  // Every showing of the start page refills the recent list and the theme list, so they follow any
  // change to the settings or themes.
  Ntbk->setCurrentWidget(ntbOpen);
  setWindowTitle(Caption(kCaptionStartPage));
  {
    const QSignalBlocker blocker(listboxRecentProjects);
    listboxRecentProjects->clear();
    const auto& recent = main_.Settings.RecentProjects;
    // At most kMaxRecent entries are listed, even when the settings hold more.
    for (std::size_t i = 0; i < recent.size() && i < trelvo::TAppSettings::kMaxRecent; ++i)
      listboxRecentProjects->addItem(QStr(recent[i]));
  }
  themeIndex_ = 0;
  {
    const QSignalBlocker blocker(cbxProThemeList);
    cbxProThemeList->clear();
    cbxProThemeList->addItem(Caption(kCaptionAllTemplates));
    for (const trelvo::TProTheme& theme : main_.Themes.Themes) cbxProThemeList->addItem(QStr(theme.Name));
    // The first theme when there is one; without themes nothing is selected.
    cbxProThemeList->setCurrentIndex(cbxProThemeList->count() > 1 ? 1 : -1);
  }
  // Called directly because the index was changed under a blocker, and activated never fires for a
  // change made in code.
  cbxProThemeListChange();
  // The refilled list has no selection: "Recent Projects" picks the first again.
  if (radioRecentProject->isChecked())
    radioRecentProjectClick();
  else
    NextButtonState();
}

// "&Next" is enabled for every option except Recent Projects, where it is disabled when no row is
// current or when the row's path is not an existing regular file; only the second case shows the
// error label.
void TfrmWizard::NextButtonState() {
  butNext->setEnabled(true);
  lblStartRecentError->hide();
  if (!radioRecentProject->isChecked()) return;
  QListWidgetItem* item = listboxRecentProjects->currentItem();
  if (!item) {
    butNext->setEnabled(false);
    return;
  }
  if (!IsFile(PathFromQ(item->text()))) {
    lblStartRecentError->show();
    butNext->setEnabled(false);
  }
}

void TfrmWizard::StartChange() { NextButtonState(); }

void TfrmWizard::radioRecentProjectClick() {
  // The project "&Next" opens is the selected one: the current row (which the
  // focus may have made current without selecting it), else the first.
  if (radioRecentProject->isChecked() && listboxRecentProjects->selectedItems().isEmpty() &&
      listboxRecentProjects->count() > 0) {
    const QSignalBlocker blocker(listboxRecentProjects);
    // Blocked so that listboxRecentProjectsClick does not run; std::max turns a current row of -1
    // into 0, so a row the focus made current (say row 2) is selected, and otherwise row 0.
    listboxRecentProjects->setCurrentRow(std::max(listboxRecentProjects->currentRow(), 0));
  }
  NextButtonState();
}

void TfrmWizard::listboxRecentProjectsClick() {
  // Choosing a row in the list checks Recent Projects even when another option was checked.
  radioRecentProject->setChecked(true);
  NextButtonState();
  QListWidgetItem* item = listboxRecentProjects->currentItem();
  // The tooltip shows the full path of the current row, which the list may be too narrow to show.
  listboxRecentProjects->setToolTip(item ? item->text() : QString());
}

void TfrmWizard::listboxRecentProjectsDblClick() {
  NextButtonState();
  // A double click opens the project straight away only when NextButtonState accepted the file.
  if (butNext->isEnabled()) butNextClick();
}

void TfrmWizard::listboxRecentProjectsEnter() {}

void TfrmWizard::butNextClick() {
  if (radioNewSitePro->isChecked()) {
    ShowTemplatePage();
  } else if (radioOpen->isChecked()) {
    ShowOpenPage(false);
  } else if (radioOpenSample->isChecked()) {
    ShowOpenPage(true);
  } else if (radioRecentProject->isChecked()) {
    // A recent project is opened without remembering its folder as the last open folder.
    if (QListWidgetItem* item = listboxRecentProjects->currentItem()) OpenProjectFile(PathFromQ(item->text()), false);
  }
}

void TfrmWizard::butCloseClick() { reject(); }

void TfrmWizard::butExitClick() {
  // Exit asks first; any answer but OK leaves the wizard open.
  if (ShowMessage(main_.Texts.Message(trelvo::msg::kExitTrelvo), MsgType::Confirmation, MsgButtons::OkCancel) !=
      MsgResult::Ok)
    return;
  reject();
  // The main window's own close ends the program, once the wizard is gone.
  QTimer::singleShot(0, &main_, &QWidget::close);
}

// ---------------------------------------------------------------------------
// Template page

void TfrmWizard::ShowTemplatePage() {
  Ntbk->setCurrentWidget(ntbSelect);
  setWindowTitle(Caption(kCaptionSelectPage));
  // Open stays disabled until an entry is selected; BuildEntryList starts again at the first page.
  btnSelOpen->setEnabled(false);
  BuildEntryList();
}

void TfrmWizard::cbxProThemeListChange() {
  // The combo box's index is handed on as it is: 0 for all templates, a theme's position plus one,
  // or -1.
  themeIndex_ = cbxProThemeList->currentIndex();
  BuildEntryList();
}

void TfrmWizard::BuildEntryList() {
  // The templates installed into the data folder, then the application's.
  entries_ = trelvo::ScanTemplateLibraries({main_.Folders.userTemplatesDir, main_.Folders.templatesDir}, main_.Themes,
                                           themeIndex_);
  imLstSel_.clear();
  for (const trelvo::TemplateEntry& entry : entries_)
    imLstSel_.append(Thumbnail(trelvo::EntryThumbnail(entry, main_.Folders.appDir)));
  pageCount_ = trelvo::PageCount(entries_.size());
  ShowEntryPage(0);
}

void TfrmWizard::ShowEntryPage(int page) {
  page_ = page;
  // Blocked so that clearing the list does not run lwFilesProChange; the refilled list has no
  // selection, so Open is disabled again below.
  const QSignalBlocker blocker(lwFiles);
  lwFiles->clear();
  const std::vector<trelvo::TemplateEntry> shown = trelvo::PageEntries(entries_, page_);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    auto* item = new QListWidgetItem(QStr(shown[i].Caption), lwFiles);
    // Row i on page p is entry i + p times kEntriesPerPage, the same mapping SelectedEntry
    // reverses; an entry beyond the icons gets no icon.
    const qsizetype position = static_cast<qsizetype>(i) + static_cast<qsizetype>(page_) * trelvo::kEntriesPerPage;
    if (position < imLstSel_.size()) item->setIcon(imLstSel_[position]);
  }
  // The page number is shown one-based: page_ 0 of 3 pages reads as 1 and 3; with no pages the
  // label is empty.
  lblSelPage->setText(pageCount_ > 0 ? trelvo::FormatText(main_.Texts.Caption(kCaptionPageOf),
                                                          {std::to_string(page_ + 1), std::to_string(pageCount_)})
                                           .c_str()
                                     : QString());
  btnSelOpen->setEnabled(false);
}

// Turns the selected row back into an index of entries_, or -1 when nothing is selected or the
// position lies past the entries.
int TfrmWizard::SelectedEntry() const {
  const QList<QListWidgetItem*> selected = lwFiles->selectedItems();
  if (selected.isEmpty()) return -1;
  const int position = lwFiles->row(selected.first()) + page_ * trelvo::kEntriesPerPage;
  return position < static_cast<int>(entries_.size()) ? position : -1;
}

void TfrmWizard::lwFilesProChange() {
  const int entry = SelectedEntry();
  btnSelOpen->setEnabled(entry >= 0);
  if (entry < 0) return;
  // Each new selection draws a seed from 0 to 9999 for the template's online sample URL, which is
  // kept for CreateNewSite.
  const int seed = static_cast<int>(QRandomGenerator::global()->bounded(10000));
  sampleUrl_ = trelvo::TemplateSampleUrl(entries_[entry].TemplateId, seed);
}

void TfrmWizard::btnSelOpenClick() { CreateNewSite(); }

void TfrmWizard::CreateNewSite() {
  // The working folder and the project are reset before the selection is checked, so a call with
  // no entry selected still leaves the main window with an empty project.
  main_.ClearWorkingFolder();
  main_.ResetProject();
  const int entry = SelectedEntry();
  if (entry < 0) return;
  const fs::path variant = entries_[entry].Path;
  const fs::path work = main_.Folders.workDir;
  // The template path is recorded before copying, and LegacyTemplate is read from the project just
  // reset.
  main_.Project->TemplatePath = variant.string();

  trelvo::DefaultPageInput page;
  page.Variant = trelvo::DefaultPageVariant::Wizard;
  page.LegacyTemplate = main_.Project->LegacyTemplate;
  page.SampleUrl = sampleUrl_;
  page.SampleText = main_.Texts.Caption(kCaptionOnlineSample);
  // The template is copied into the working folder together with a host page carrying the sample
  // URL and caption; that page is then shown, the site loaded from the folder, the preview
  // refreshed and the project controls enabled before the wizard is accepted.
  trelvo::CopyTemplate(variant, work, page);
  main_.Preview->ShowPage(work / trelvo::kHostPageName);

  main_.OpenSiteFromWorkingFolder(work);
  main_.Preview->RefreshPreview(false);
  main_.SetProjectControlsEnabled(true);
  main_.ClearImageGrids();
  accept();
}

void TfrmWizard::btnSelBackClick() { ShowStartPage(); }

void TfrmWizard::btnSelExitClick() {
  // Clearing the chosen file keeps a cancelled open page from leaving a project behind.
  chosenProjectFile_.clear();
  reject();
}

// ---------------------------------------------------------------------------
// Open page

void TfrmWizard::ShowOpenPage(bool samples) {
  // The preview starts blank and Open disabled until a project has been unpacked and checked.
  wbOpr->setUrl(QUrl(QStringLiteral("about:blank")));
  btnOPrOpen->setEnabled(false);
  stvOpenProject->hide();
  Ntbk->setCurrentWidget(ntbOpenPrj);
  setWindowTitle(Caption(kCaptionOpenPage));
  if (samples) {
    // The sample folder is selected in the hidden tree so that stvOpenProjectChange lists its
    // projects; the first one is made current under a blocker and then previewed once by the
    // direct call.
    SelectFolder(main_.Folders.sampleProjectDir);
    lblOPrSelect->setText(Caption(trelvo::cap::kSelectSampleProject));
    if (flbOPr->count() > 0) {
      const QSignalBlocker blocker(flbOPr);
      flbOPr->setCurrentRow(0);
    }
    flbOPrClick();
  } else {
    // Own projects start from the last open folder; if it is gone, the tree keeps its current
    // folder.
    const fs::path lastFolder = PathFromQ(QStr(main_.Settings.LastOpenFolder));
    if (IsFolder(lastFolder)) SelectFolder(lastFolder);
    stvOpenProject->show();
    lblOPrSelect->setText(Caption(trelvo::cap::kSelectYourProject));
  }
}

void TfrmWizard::SelectFolder(const fs::path& folder) {
  if (!IsFolder(folder)) return;
  // The model is searched by the absolute, normalized path, so a relative or "a/../b" form finds
  // the same node; an invalid index means the model has no such folder.
  const QModelIndex index = stvOpenProjectModel->index(QPathStr(fs::absolute(folder).lexically_normal()));
  if (!index.isValid()) return;
  {
    // Blocked so that stvOpenProjectChange runs once, through the explicit call below.
    const QSignalBlocker blocker(stvOpenProject->selectionModel());
    stvOpenProject->setCurrentIndex(index);
  }
  stvOpenProjectChange();
}

void TfrmWizard::stvOpenProjectChange() {
  const QModelIndex current = stvOpenProject->currentIndex();
  if (!current.isValid()) return;
  fs::path folder = PathFromQ(stvOpenProjectModel->filePath(current));
  if (!IsFolder(folder)) return;
  wbOpr->setUrl(QUrl(QStringLiteral("about:blank")));
  chosenProjectFile_.clear();
  btnOPrOpen->setEnabled(false);
  // The folder shown is recorded so that opening from the Open Project option can store it as the
  // last open folder.
  dlbOPr_ = folder;
  ListProjectFiles(folder);
  // An empty folder shows the empty page; otherwise the preview stays blank until a project is
  // chosen.
  if (flbOPr->count() == 0) ShowInPreview(main_.Folders.appDir / kEmptyPreviewPage);
}

void TfrmWizard::ListProjectFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // The loop stops at the first error and keeps the files found so far; an entry whose type cannot
  // be read counts as no file.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && IsProjectFileName(it->path())) files.push_back(it->path());
  }
  // Names are compared byte by byte, so "Zoo.zqp" sorts before "apple.zqp".
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  const QSignalBlocker blocker(flbOPr);
  flbOPr->clear();
  for (const fs::path& file : files) {
    auto* item = new QListWidgetItem(QPathStr(file.filename()), flbOPr);
    // The list shows only the file name; the full path is kept in the item's UserRole data.
    item->setData(Qt::UserRole, QPathStr(file));
  }
  flbOPrChange();
}

void TfrmWizard::flbOPrChange() {}

void TfrmWizard::PreviewNothing() {
  ShowInPreview(main_.Folders.appDir / kEmptyPreviewPage);
  chosenProjectFile_.clear();
  btnOPrOpen->setEnabled(false);
}

void TfrmWizard::flbOPrClick() {
  QListWidgetItem* item = flbOPr->currentItem();
  if (flbOPr->count() == 0 || !item) {
    PreviewNothing();
    return;
  }
  const fs::path file = PathFromQ(item->data(Qt::UserRole).toString());
  const fs::path preview = main_.Folders.previewDir;
  // The preview folder is emptied first, so files of the previously previewed project cannot
  // remain.
  trelvo::EmptyFolder(preview, false);
  // The wizard is disabled while the archive unpacks so no input reaches it meanwhile, and
  // activated again afterwards to regain the focus.
  setEnabled(false);
  const bool unpacked = main_.UnpackArchive(file, preview);
  setEnabled(true);
  activateWindow();
  // Half of a damaged archive is neither shown nor offered for opening.
  if (!unpacked) trelvo::EmptyFolder(preview, false);
  // A project is offered only when the unpack succeeded and both index.xml and the host page exist
  // in the preview folder.
  if (unpacked && IsFile(preview / "index.xml") && IsFile(preview / trelvo::kHostPageName)) {
    ShowInPreview(preview / trelvo::kHostPageName);
    chosenProjectFile_ = file;
    btnOPrOpen->setEnabled(true);
  } else {
    PreviewNothing();
  }
}

void TfrmWizard::btnOPrOpenClick() {
  if (chosenProjectFile_.empty()) return;
  // Only the Open Project option stores its folder; opening a sample leaves the last open folder
  // unchanged.
  OpenProjectFile(chosenProjectFile_, radioOpen->isChecked());
}

void TfrmWizard::OpenProjectFile(const fs::path& file, bool fromOpenProject) {
  main_.ClearWorkingFolder();
  main_.ResetProject();
  main_.Project->ProjectFile = file.string();
  // The main window opens the file from the project's ProjectFile, which must be set before this
  // call.
  main_.OpenProject();
  if (fromOpenProject) main_.Settings.LastOpenFolder = dlbOPr_.string();
  accept();
}

void TfrmWizard::ShowInPreview(const fs::path& file) { wbOpr->setUrl(QUrl::fromLocalFile(QPathStr(file))); }

void TfrmWizard::NtbkPageChanged(int index) {
  if (Ntbk->widget(index) != ntbOpenPrj) return;
  const QModelIndex current = stvOpenProject->currentIndex();
  // Brings the current folder to the top of the tree whenever the open page appears, including a
  // folder selected while the tree was hidden.
  if (current.isValid()) stvOpenProject->scrollTo(current, QAbstractItemView::PositionAtTop);
}
