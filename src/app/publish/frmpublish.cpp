/*
 * Lets the user pick the folder the site is written into and then writes it there. The constructor
 * builds a folder-only tree over a QFileSystemModel, and TntFormCreate picks the starting target,
 * creating the project's own folder if needed. Every change of the tree's current node goes
 * through stvLocationChange, which keeps target_, the path field and the buttons in step. Execute
 * loads the message texts through TntFormShow before running the dialog. btnPublishClick checks
 * the target, calls PublishSite and reports the result. The destructor removes the folders made
 * for the start that stayed empty.
 */
#include "app/publish/frmpublish.h"

#include <exception>
#include <system_error>

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/publish/frmnewfolder.h"
#include "core/publish/publish_folder.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

TfrmPublish::TfrmPublish(TfrmMain& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("frmPublish"));
  setWindowTitle(tr("Publish"));

  auto* layout = new QVBoxLayout(this);
  lblSelect = NewLabel(this, "lblSelect", tr("Select a folder to publish:"));
  layout->addWidget(lblSelect);

  txtPath = new QLineEdit(this);
  txtPath->setObjectName(QStringLiteral("txtPath"));
  txtPath->setReadOnly(true);
  txtPath->setFrame(false);
  layout->addWidget(txtPath);

  // The file system's folders, from its root down.
  stvLocationModel = new QFileSystemModel(this);
  stvLocationModel->setObjectName(QStringLiteral("stvLocationModel"));
  // Only folders and drives are listed, without the "." and ".." entries.
  stvLocationModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  stvLocationModel->setReadOnly(true);
  // The model reads folders lazily, starting from the file system root, and fills the tree as they
  // load.
  stvLocationModel->setRootPath(QDir::rootPath());
  stvLocation = new QTreeView(this);
  stvLocation->setObjectName(QStringLiteral("stvLocation"));
  stvLocation->setModel(stvLocationModel);
  // Column 0 holds the name; the size, type and date columns after it are hidden.
  for (int column = 1; column < stvLocationModel->columnCount(); ++column) stvLocation->hideColumn(column);
  stvLocation->header()->hide();
  stvLocation->setSelectionMode(QAbstractItemView::SingleSelection);
  // A right click selects as a left click does.
  stvLocation->setContextMenuPolicy(Qt::PreventContextMenu);
  layout->addWidget(stvLocation, 1);

  cbAutorun = new QCheckBox(tr("Create autorun.inf file for CD-ROM autorun"), this);
  cbAutorun->setObjectName(QStringLiteral("cbAutorun"));
  cbAutorun->setChecked(false);
  layout->addWidget(cbAutorun);

  btnNewFolder = NewButton(this, "btnNewFolder", tr("&Make New Folder"));
  btnPublish = NewButton(this, "btnPublish", tr("&Publish"));
  // Publish is the default button, so Enter in the dialog publishes to the selected folder.
  btnPublish->setAutoDefault(true);
  btnPublish->setDefault(true);
  btnCancel = NewButton(this, "btnCancel", tr("&Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnNewFolder);
  buttons->addStretch(1);
  buttons->addWidget(btnPublish);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // Each change of the current node, whether by the user or by setCurrentIndex, runs
  // stvLocationChange.
  connect(stvLocation->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmPublish::stvLocationChange);
  connect(btnNewFolder, &QPushButton::clicked, this, &TfrmPublish::btnNewFolderClick);
  connect(btnPublish, &QPushButton::clicked, this, &TfrmPublish::btnPublishClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmPublish::btnCancelClick);

  resize(420, 460);
  // This runs after resize, so the minimum size taken in TntFormCreate is 420 by 460.
  TntFormCreate();
}

const trelvo::TextTables& TfrmPublish::Texts() const { return main_.Texts; }

void TfrmPublish::TntFormCreate() {
  setMinimumSize(size());
  // The target starts as the last publish folder while it can take the site
  // as it is; otherwise as a folder of the project's own, made for it. The
  // home folder itself, where one Enter would scatter the site among the
  // user's files, is never the start.
  const fs::path home = PathFromQ(QDir::homePath());
  // An empty result means there is no usable last folder, so the project's own folder is tried
  // next.
  target_ = trelvo::PublishDialogStart(main_.Settings.LastPublishFolder, home, main_.Folders.workDir);
  if (target_.empty()) {
    // Without a project, an empty project file name is passed on.
    const fs::path own = trelvo::OwnPublishFolder(home, main_.Project ? main_.Project->ProjectFile : std::string(),
                                                  main_.Texts.Caption(trelvo::cap::kNewSite));
    // The own folder becomes the target only once it really exists on disk.
    if (MakeOwnFolder(own)) target_ = own;
  }
  // If no folder could be settled on, the tree shows the home folder.
  SelectFolder(target_.empty() ? home : target_);
  // The direct call keeps the path field and the buttons right even when setCurrentIndex emitted
  // no change.
  stvLocationChange();
}

bool TfrmPublish::MakeOwnFolder(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> missing;
  // The loop walks upward and collects each folder that does not exist, stopping at the first one
  // that does. For "/h/Trelvo Sites/S" with only "/h" present, it collects "/h/Trelvo Sites/S" and
  // then "/h/Trelvo Sites".
  for (fs::path above = folder; !above.empty() && !fs::exists(above, ec); above = above.parent_path()) {
    missing.push_back(above);
    // The root is its own parent, so the loop stops there instead of running forever.
    if (above == above.parent_path()) break;
  }
  // Folders are created from the top down, because each one needs its parent to exist.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // A failed create ends the loop. The folders made so far stay listed for the destructor, and
    // the result depends only on whether the wanted folder now exists.
    if (!fs::create_directory(*it, ec)) return fs::is_directory(folder, ec);
    madeFolders_.push_back(*it);
  }
  return fs::is_directory(folder, ec);
}

TfrmPublish::~TfrmPublish() {
  // A folder made for the dialog and left empty goes again; removing a
  // folder that is not empty fails and keeps it.
  std::error_code ec;
  // Folders are removed deepest first, so a parent becomes empty once its child is gone and can
  // then be removed too.
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) fs::remove(*it, ec);
}

int TfrmPublish::Execute() {
  // The texts are loaded before the dialog runs, so the path field is rebuilt with them.
  TntFormShow();
  return ExecDialog(*this);
}

void TfrmPublish::TntFormShow() {
  publishedText_ = QStr(main_.Texts.Message(trelvo::msg::kPublished));
  cannotPublishText_ = QStr(main_.Texts.Message(trelvo::msg::kCannotPublish));
  stvLocationChange();
}

bool TfrmPublish::SelectFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  // The path is made absolute and cleaned so it matches the form the model uses for its own paths.
  // A folder the model does not know gives an invalid index.
  const QModelIndex index = stvLocationModel->index(QDir::cleanPath(QPathStr(fs::absolute(folder, ec))));
  if (!index.isValid()) return false;
  // Every ancestor is expanded so the selected node can be seen in the tree.
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) stvLocation->expand(above);
  // Setting the current index emits currentChanged, so stvLocationChange stores the folder as
  // target_.
  stvLocation->setCurrentIndex(index);
  KeepSelectionInView();
  return true;
}

void TfrmPublish::KeepSelectionInView() {
  // Connections made by an earlier call are dropped first, so they do not pile up.
  StopKeepingInView();
  auto keepInView = [this] {
    // The scroll is queued until the view has handled the model change. A queued scroll whose
    // connections were dropped in the meantime does nothing.
    QTimer::singleShot(0, this, [this] {
      if (!keepInView_.empty()) stvLocation->scrollTo(stvLocation->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
  };
  // The model loads folders after the fact, and new rows can push the selected node out of view.
  keepInView_.push_back(connect(stvLocationModel, &QFileSystemModel::directoryLoaded, this, keepInView));
  keepInView_.push_back(connect(stvLocationModel, &QFileSystemModel::layoutChanged, this, keepInView));
  keepInView_.push_back(connect(stvLocationModel, &QFileSystemModel::rowsInserted, this, keepInView));
  // Once the user presses in the tree, the view stops following the selection.
  keepInView_.push_back(connect(stvLocation, &QTreeView::pressed, this, [this] { StopKeepingInView(); }));
  stvLocation->scrollTo(stvLocation->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TfrmPublish::StopKeepingInView() {
  for (const QMetaObject::Connection& c : keepInView_) disconnect(c);
  keepInView_.clear();
}

void TfrmPublish::stvLocationChange() {
  // 1. Nodes without a folder on disk (none selected) give an empty path.
  const QModelIndex current = stvLocation->currentIndex();
  // filePath gives the node's path on disk.
  const QString path = current.isValid() ? stvLocationModel->filePath(current) : QString();
  // 2.
  std::error_code ec;
  // The path is checked again on disk; the error code keeps a failed check from throwing.
  const bool folder = !path.isEmpty() && fs::is_directory(PathFromQ(path), ec);
  btnPublish->setEnabled(folder);
  btnNewFolder->setEnabled(folder);
  // 3.
  if (folder) {
    // Only an existing folder replaces the target.
    target_ = PathFromQ(path);
    txtPath->setText(path);
  } else {
    // The path is filled into the cannot-publish text, and target_ keeps the last good folder.
    txtPath->setText(QStr(trelvo::FormatText(StdStr(cannotPublishText_), {StdStr(path)})));
  }
}

void TfrmPublish::btnNewFolderClick() {
  {
    // The inner scope destroys the new-folder dialog before the tree is scrolled.
    TfrmNewFolder newFolder(*this);
    ExecDialog(newFolder);
  }
  const QModelIndex current = stvLocation->currentIndex();
  // A newly made folder is scrolled to the top, which leaves room below it for its contents.
  if (current.isValid()) stvLocation->scrollTo(current, QAbstractItemView::PositionAtTop);
}

void TfrmPublish::btnPublishClick() {
  // Publishing stays blocked until a folder has been chosen.
  if (target_.empty()) return;
  const std::string target = target_.string();
  switch (trelvo::CheckPublishTarget(target_, main_.Folders.workDir)) {
    case trelvo::PublishTarget::WorkingFolder:
      // The site would overwrite or nest into the files the editor works on.
      ShowMessage(trelvo::FormatText(main_.Texts.Message(trelvo::msg::kPublishIntoWorkingFolder), {target}),
                  MsgType::Warning, MsgButtons::Ok);
      return;
    case trelvo::PublishTarget::ForeignFiles:
      // Any answer other than Yes cancels, and the dialog stays open.
      if (ShowMessage(trelvo::FormatText(main_.Texts.Message(trelvo::msg::kPublishIntoForeignFolder), {target}),
                      MsgType::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return;
      break;
    case trelvo::PublishTarget::Usable:
      break;
  }
  trelvo::PublishRequest request = main_.PublishRequestFor(target_);
  // Only the autorun choice comes from this dialog; the rest of the request comes from the main
  // window.
  request.Autorun = cbAutorun->isChecked();
  trelvo::PublishResult result;
  try {
    result = trelvo::PublishSite(*main_.Project, main_.Settings, request);
  } catch (const std::exception& error) {
    // The document or autorun.inf could not be written: the dialog stays
    // open for another folder.
    ShowErrorReport(error);
    return;
  }
  if (!result.NotWritten.empty()) {
    // Never reported as published: the folder holds an incomplete site, and
    // the dialog stays open to publish again or elsewhere.
    ShowMessage(trelvo::NotWrittenMessage(main_.Texts, target_, result.NotWritten), MsgType::Warning,
                MsgButtons::Ok);
    return;
  }
  // A missing launcher is only a warning; the site has still been published.
  if (result.LauncherMissing)
    ShowMessage(trelvo::FormatText(main_.Texts.Message(trelvo::msg::kAutorunLauncherMissing), {target}),
                MsgType::Warning, MsgButtons::Ok);
  if (ShowMessage(trelvo::FormatText(StdStr(publishedText_), {target}), MsgType::Confirmation, MsgButtons::YesNo) ==
      MsgResult::Yes) {
    // The preview lets go of the site before the user's browser shows it.
    const fs::path blank = main_.Folders.appDir / trelvo::kBlankPage;
    std::error_code ec;
    // The blank page from the program folder is shown if it exists, otherwise the preview's own
    // blank page.
    if (fs::is_regular_file(blank, ec))
      main_.Preview->ShowPage(blank);
    else
      main_.Preview->ShowBlank();
    // The page PublishSite reports as the site's entry is opened.
    main_.Preview->OpenUrl(result.Page.string());
  }
  // The dialog closes after a complete publish, whatever the user answers.
  accept();
}

void TfrmPublish::btnCancelClick() { reject(); }
