// The image resizer window: a picture or movie chosen in a folder tree and
// imported into the site's zqcontent folder, either unchanged or fitted to the
// size its slot expects, or taken to a resize step for a size, a JPEG
// quality, brightness and contrast. Opened on an existing file, the same
// window edits a picture that is already imported.
//
// The rules that need no window (destination names, file types, auto scale,
// the import decision) are in core/images/import_rules.h; the pictures go
// through core/images/codecs.h, resample.h and adjust.h.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QString>

#include "core/common/folders.h"
#include "core/design/site_images.h"
#include "core/images/adjust.h"
#include "core/images/image.h"
#include "core/settings/text_tables.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTemporaryDir;
class QTimer;
class QToolButton;
class QTreeView;
class QWebEngineView;

class TfrmImgResize : public QDialog {
  Q_OBJECT

 public:
  // request: what the caller asks for (best-fit size, document, legacy flag,
  // resize mode, the file to edit); folders: where "IodSett.ini" and the web
  // player are; texts: the captions, messages and filters shown. An initial
  // file in the request is opened in the resize step at once.
  TfrmImgResize(const trelvo::TResizerRequest& request, const trelvo::AppFolders& folders,
                const trelvo::TextTables& texts, QWidget* parent = nullptr);
  ~TfrmImgResize() override;

  // ---- outputs, valid once the window ended with Accepted ----
  // The absolute path of the written file in the working folder's zqcontent;
  // empty after "Close".
  const std::filesystem::path& ResultPath() const { return resultPath_; }
  // 0 "none", 1 "ratio", 2 "bestfit", 3 "full", as the user left it.
  int ResizeMode() const { return resizeMode_; }

  // ---- state the tests look at ----
  int Step() const { return step_; }
  int Quality() const { return quality_; }
  std::filesystem::path LastFolder() const { return lastFolder_; }
  // The preview page of the choose step ("tmpopen.html" in a private folder
  // below the system's temporary folder); empty before the first choice.
  std::filesystem::path PreviewPagePath() const;
  // The preview picture of the resize step as shown.
  QImage PreviewImage() const;

  // ---- controls (object names are the names the translations address) ----
  QStackedWidget* pages = nullptr;
  // choose step
  QWidget* pnlOpen = nullptr;
  QLabel* lblOImgPth = nullptr;
  QComboBox* cbxFlType = nullptr;
  QTreeView* DirLBXP = nullptr;
  QFileSystemModel* dirModel = nullptr;
  QListWidget* FileLBXP = nullptr;
  QWebEngineView* wbOPrw = nullptr;
  QLabel* lblOImgSize = nullptr;
  QRadioButton* rbBestFit = nullptr;
  QRadioButton* rbOriginalSize = nullptr;
  QComboBox* cbResizeMethodImport = nullptr;
  // resize step
  QWidget* pnlResize = nullptr;
  QLabel* lblRImgPth = nullptr;
  QScrollArea* sbRPrw = nullptr;
  QLabel* imgRPrw = nullptr;
  QLineEdit* edFixWidth = nullptr;
  QLineEdit* edFixHeight = nullptr;
  QLineEdit* edUsrWidth = nullptr;
  QLineEdit* edUsrHeight = nullptr;
  QComboBox* comboQuality = nullptr;
  QCheckBox* chbAScale = nullptr;
  QPushButton* bbtnBestFit = nullptr;
  QPushButton* bbtnApplyCh = nullptr;
  QSlider* tbBright = nullptr;
  QSlider* tbContrast = nullptr;
  QLabel* lblBrightValue = nullptr;
  QLabel* lblContrastValue = nullptr;
  QComboBox* cbResizeMethodResize = nullptr;
  QLabel* lblDstPth = nullptr;
  QToolButton* spbtnChDstPth = nullptr;
  // button row
  QPushButton* bbtnPrev = nullptr;
  QPushButton* bbtnImprt = nullptr;
  QPushButton* bbtnNext = nullptr;
  QPushButton* bbtnExit = nullptr;
  // 700 ms after the last slider move the brightness-and-contrast pass starts.
  QTimer* TimTimer = nullptr;

 signals:
  // A brightness-and-contrast pass over the preview started, or ran to its
  // end (a pass stopped by a newer one does not end).
  void BrightnessPassStarted();
  void BrightnessPassFinished();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildChoosePanel();
  QWidget* BuildResizePanel();
  QString Caption(int id) const;

  // start and settings
  void LoadLastFolder();
  void SaveLastFolder() const;
  void SetBestFitSize(int width, int height);
  void FillFileTypes();
  void FillResizeModes(int mode);
  void SetResizeMode(int mode);

  // choose step
  void FolderChosen(const QString& folder);
  void FillFileList();
  void FileChosen(QListWidgetItem* item);
  void ShowBlankPreview();
  bool EnsurePreviewFolder();
  bool WritePreviewPage(const QString& body);
  void Import();

  // steps
  void NextClicked();
  void Back();
  bool EnterResizeStep();
  void OpenForEditing(const std::filesystem::path& file);

  // resize step
  bool Apply();
  void LoadBestFitSetting();
  void AutoScale(bool fromWidth);
  void SliderMoved();
  void StopPass();
  void StartPass();
  void PassStep();
  void ShowPreview();
  trelvo::ChannelTable CurrentTable() const;
  bool Save();
  void ChooseExtraDestination();
  void SetDestination(const std::filesystem::path& path);

  // helpers
  bool EnsureSource();
  bool RefuseLegacy() const;
  // Asks the replace question for an existing destination; false for Cancel,
  // otherwise the file to write into destination.
  bool ResolveExisting(std::filesystem::path& destination) const;
  std::filesystem::path WorkingFolder() const;

  trelvo::TResizerRequest request_;
  trelvo::AppFolders folders_;
  trelvo::TextTables texts_;

  int bestFitWidth_ = 200;
  int bestFitHeight_ = 200;
  int quality_ = 100;
  int resizeMode_ = 0;
  int step_ = 0;
  bool editing_ = false;
  bool extraDestination_ = false;  // "..." chose the destination path
  std::filesystem::path lastFolder_;
  std::filesystem::path chosen_;   // the file chosen in the list, or being edited
  bool chosenImportable_ = false;  // its preview could be shown: import is possible
  std::filesystem::path destination_;  // what lblDstPth shows
  std::filesystem::path resultPath_;
  QString mask_;

  // The source picture (decoded when first needed) and the file it came from.
  trelvo::Image source_;
  std::filesystem::path sourceFile_;
  // The preview of the resize step: the source stretched to the chosen size
  // (base) and the same after brightness and contrast (preview).
  trelvo::Image base_;
  trelvo::Image preview_;

  // The pending brightness-and-contrast pass: it runs in steps of a few rows
  // from a zero timer, so that a newer slider move can stop it in between.
  QTimer* passStep_ = nullptr;
  bool passRunning_ = false;
  int passRow_ = 0;
  trelvo::ChannelTable passTable_{};

  std::unique_ptr<QTemporaryDir> previewDir_;
  std::vector<QMetaObject::Connection> treeScroll_;  // keep the start folder in view while the tree is read
};
