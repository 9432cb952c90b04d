// "Publish": the folder the open site is written into, chosen in a tree of
// the file system's folders, with an optional autorun.inf for a CD-ROM. The
// writing itself is the core's PublishSite; the dialog refuses the working
// folder, asks before a folder with other files, and lists the files that
// could not be written instead of reporting success.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QMetaObject>

#include "core/settings/text_tables.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TfrmMain;

class TfrmPublish : public QDialog {
  Q_OBJECT

 public:
  // The target starts as the settings' last publish folder when it still
  // exists and can take the site, else as the project's own folder below
  // "~/Trelvo Sites", made for it; the tree shows it selected.
  explicit TfrmPublish(TfrmMain& main);
  // Removes the folders made for the start that stayed empty.
  ~TfrmPublish() override;

  // Loads the dialog's texts and runs it modally (through ExecDialog, so
  // that tests can drive it); returns its result.
  int Execute();

  // The folder the site is written into; empty until an existing folder has
  // been chosen.
  const std::filesystem::path& Target() const { return target_; }
  // The program's text tables.
  const trelvo::TextTables& Texts() const;
  // Selects the folder in the tree (which makes it the target); false when
  // the tree has no such folder.
  bool SelectFolder(const std::filesystem::path& folder);

  QLabel* lblSelect = nullptr;
  QLineEdit* txtPath = nullptr;
  QTreeView* stvLocation = nullptr;
  QFileSystemModel* stvLocationModel = nullptr;
  QCheckBox* cbAutorun = nullptr;
  QPushButton* btnNewFolder = nullptr;
  QPushButton* btnPublish = nullptr;
  QPushButton* btnCancel = nullptr;

 public slots:
  // The texts of code: the final question and the path suffix text.
  void TntFormShow();
  void stvLocationChange();
  void btnNewFolderClick();
  void btnPublishClick();
  void btnCancelClick();

 private:
  void TntFormCreate();
  // Keeps the selected folder in view while the tree reads its folders, until
  // the user works in the tree.
  void KeepSelectionInView();
  void StopKeepingInView();
  // Makes the folder and the missing ones above it, remembering each; true
  // when the folder is there.
  bool MakeOwnFolder(const std::filesystem::path& folder);

  TfrmMain& main_;
  std::filesystem::path target_;
  QString publishedText_;      // "Project published in [%s], ..."
  QString cannotPublishText_;  // "%s (Cannot Publish)"
  std::vector<QMetaObject::Connection> keepInView_;
  std::vector<std::filesystem::path> madeFolders_;  // top first
};
