// What the settings windows of the four built-in modules share: the module
// folder provisioned on opening, the module XML loaded into a document, the
// size fields with the content movie area, the item list whose rows carry the
// indexes of their records, the import of media files, the window's copy of
// the menu tree with the item that holds the module, and the close check that
// writes the XML and links the module to the chosen item. Each window adds
// its records, its fields and its part of the XML.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QDialog>
#include <QStringList>

#include <pugixml.hpp>

#include "core/modules/media_convert.h"
#include "core/modules/modules.h"

namespace trelvo {
class TProject;
class TextTables;
}  // namespace trelvo

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmMediaConvert;

class TfrmProModule : public QDialog {
  Q_OBJECT

 public:
  // What every module window works on: the open project, the text tables,
  // the main window's menu tree (copied at every opening), the working
  // folder and the application folder with the module source folders.
  struct Site {
    trelvo::TProject& project;
    const trelvo::TextTables& texts;
    const QTreeWidget* menuTree;
    std::filesystem::path workDir;
    std::filesystem::path appDir;
  };

  // Opens the window modally (through ExecDialog, so that tests can drive it)
  // after the opening steps; returns when it has closed.
  int Execute();

  const trelvo::TModuleInfo& Module() const { return module_; }
  // W/zqcontent/<module folder> and the folder media files are imported into.
  std::filesystem::path Folder() const;
  std::filesystem::path MediaFolder() const;
  // The module XML could be loaded at opening.
  bool XmlLoaded() const { return xmlLoaded_; }
  // The rows of the item list (each the index of its record).
  const trelvo::TModuleRows& Rows() const { return rows_; }
  // The selected row, -1 for none.
  int SelectedRow() const;

  // ---- controls every module window has ----
  QListWidget* List = nullptr;  // named by the window (listboxProGallery ...)
  QToolButton* bbMoveUp = nullptr;
  QToolButton* bbMoveDown = nullptr;
  QLineEdit* edWidth = nullptr;
  QLineEdit* edHeight = nullptr;
  QLabel* lbMaximumSize = nullptr;
  QLabel* lbTemplateSizeWH = nullptr;
  QTreeWidget* TreeMenu = nullptr;  // named by the window (TreeMenuProGallery ...)
  QLabel* lbMenuSelected = nullptr;
  QPushButton* bbApply = nullptr;

 public slots:
  // The opening steps: provisioning, loading, the first row, the menu tree.
  void TntFormShow();
  void bbApplyClick();
  void bbMoveUpClick();
  void bbMoveDownClick();
  void TreeMenuChange();

 signals:
  // A file is being converted on import in window (tests press its Cancel).
  void MediaConversionStarted(TfrmMediaConvert* window);

 protected:
  // listName and treeName: the object names of the item list and the tree.
  TfrmProModule(trelvo::ModuleKind kind, const Site& site, const char* listName, const char* treeName,
                QWidget* parent);

  // ---- what each window adds ----
  // Reads the loaded XML into records, adding a row for each (AddRow).
  virtual void LoadItems(const pugi::xml_document& doc) = 0;
  // Writes the size texts and the records of the rows, in row order, into doc.
  virtual void WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) = 0;
  // Shows the record of the row in the detail fields; -1: none selected.
  virtual void ShowItem(int row) = 0;
  // Deletes the media file(s) of the row's record from the module folder.
  virtual void DeleteItemFiles(int row) = 0;
  // Forgets every record (the window closes).
  virtual void ClearItems() = 0;
  // Takes into the selected record what a field stores only when it is left
  // (the shop's typed price), before a command shows another record; false
  // keeps the command from running (the field's text was refused).
  virtual bool TakePendingEdits() { return true; }

  // ---- what the windows use ----
  // Appends a row for the record showing text; returns its position.
  int AddRow(int record, const QString& text);
  // Makes the row the selected one, which shows it.
  void SelectRow(int row);
  // The record of the row, -1 for none.
  int RecordOfRow(int row) const { return rows_.Record(row); }
  // Shows text in the row.
  void SetRowText(int row, const QString& text);
  // Deletes the selected row's files and the row, and selects its neighbour.
  void DeleteSelectedRow();
  // Asks for files to import (several at once) with the filter of the filter
  // table; the chosen files in the dialog's order.
  QStringList AskForFiles(const char* dialogName, int filterId);
  // Copies a file into the media folder, asking before an existing file of
  // that name is replaced; the file name used. A file that cannot be copied
  // is reported and gives none.
  std::optional<std::string> ImportFile(const std::filesystem::path& file);
  // Asks for video or sound files: the kinds the movies play and those
  // converted on import first, then the filter table's own filter.
  QStringList AskForMediaFiles(const char* dialogName, int filterId, trelvo::MediaKind kind);
  // Brings a video or sound file into the media folder: a file the movies
  // play is copied as ImportFile does; any other is converted, in a progress
  // window with Cancel, under its stem with the played extension (the same
  // question when that name is taken). The file name used; none when the user
  // cancelled or the file cannot be converted (reported), nothing left then.
  std::optional<std::string> ImportMedia(const std::filesystem::path& file, trelvo::MediaKind kind);
  // The file a record names in the media folder; empty for a name that leads
  // out of it.
  std::filesystem::path MediaFile(const std::string& name) const;

  // The size fields' group: "Width", "Height" and "Maximum Size:" with the area.
  QGroupBox* NewSizeGroup(const QString& title, const QString& widthCaption, const QString& heightCaption);
  // The list's header with its caption and the two move buttons.
  QWidget* NewListHeader(const QString& caption);
  // The caption over the tree, the tree and the chosen item's label.
  QWidget* NewMenuLinkPanel(const QString& caption);

  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  trelvo::TProject& project_;
  const trelvo::TextTables& texts_;

 private:
  // The close check: the size fields, the XML, the menu link; false keeps
  // the window open.
  bool FormCloseQuery();
  void ListClick();
  void UpdateMoveButtons();
  void CopyMenuTree();
  void ShowMenuSelected(const QTreeWidgetItem* node);
  void MoveSelectedRow(int direction);

  const trelvo::TModuleInfo& module_;
  const QTreeWidget* menuTree_;
  std::filesystem::path workDir_;
  std::filesystem::path appDir_;
  pugi::xml_document doc_;
  bool xmlLoaded_ = false;
  trelvo::TModuleArea area_;
  trelvo::TModuleRows rows_;
  // The close check has passed: the window may go.
  bool closed_ = false;
};
