/*
 * Runs the two-step image resizer. In the choose step the user browses folders, sees the chosen
 * file on a browser page and can import it at once. In the resize step the picture is scaled,
 * brightness and contrast are set, and it is saved. request_ supplies the best-fit size, the start
 * mode, whether SWF files and resize modes are offered, the document path that fixes the working
 * folder, and an optional file to edit, which opens straight in the resize step. step_ is 0 or 1
 * and decides which commands act. The preview is stretched from source_ into base_ and then mapped
 * through a channel table into preview_, while saving resamples from source_. On success
 * resultPath_ holds the written file.
 */
#include "app/common/controls.h"
#include "app/images/frmimgresize.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/common/application.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/preview/preview.h"
#include "core/common/helpers.h"
#include "core/images/codecs.h"
#include "core/images/import_rules.h"
#include "core/images/resample.h"
#include "core/preview/web_player.h"
#include "core/settings/ini_file.h"

namespace fs = std::filesystem;

namespace {

// Ids in the text tables.
constexpr int kMsgApplyChanges = 3;
constexpr int kCapOriginalSize = 1;
constexpr int kCapImportImage = 2;
constexpr int kCapImportSwf = 3;
constexpr int kCapResizeImage = 4;
constexpr int kCapSave = 5;
constexpr int kCapSaveAndImport = 6;
constexpr int kCapQualityHigh = 7;
constexpr int kCapResizeModeNone = 39;
constexpr int kFilterSaveJpeg = 7;

// comboQuality index i gives kQualities[i] as the JPEG quality; its captions run in the same order
// from kCapQualityHigh.
constexpr int kQualities[] = {100, 75, 50};
// The wait after the last slider move before the brightness-and-contrast pass starts.
constexpr int kPassDelayMs = 700;
// Pixels a step of the brightness-and-contrast pass handles before it gives
// the event loop a turn.
constexpr long long kPassStepPixels = 256 * 1024;

// Section and key names as they are stored in the resizer settings file.
constexpr const char* kIniFileSection = "Path";
constexpr const char* kIniLastFolder = "MostResentFolder";

// The file-type names of the text tables; types without one keep their English name.
int FileTypeFilterId(const std::string& name) {
  // An exact, case-sensitive match on the English name; 0 means no entry, and the caller then
  // shows the name itself.
  static const std::pair<const char*, int> ids[] = {{"Supported Image Formats", 2}, {"JPG files", 3},
                                                    {"BMP files", 4},               {"GIF files", 5},
                                                    {"SWF files", 6},               {"PNG files", 11}};
  for (const auto& [english, id] : ids)
    if (name == english) return id;
  return 0;
}

// Lower-cased so that ".JPG" and ".jpg" are compared alike.
std::string LowerExtension(const fs::path& file) { return trelvo::LowerAscii(file.extension().string()); }

// Pictures that can be resized in the resize step; ".png" and ".swf" are
// only imported unchanged.
bool IsResizablePicture(const std::string& ext) {
  return ext == ".bmp" || ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".webp" || ext == ".heic" ||
         ext == ".heif" || ext == ".avif";
}

// Pictures the embedded browser cannot show itself; the preview shows a
// decoded copy instead.
bool BrowserCannotShow(const std::string& ext) { return ext == ".heic" || ext == ".heif"; }

// A file address for an attribute of the preview page: percent-encoded, then
// HTML-escaped, so that no name can end the attribute.
QString FileUrlAttribute(const fs::path& file) {
  return QUrl::fromLocalFile(QPathStr(file)).toString(QUrl::FullyEncoded).toHtmlEscaped();
}

// The picture's pixels as a QImage, without a copy: read-only for a const
// picture, painted into the picture itself otherwise.
QImage ImageView(const trelvo::Image& image) {
  // Rows are width * 4 bytes of 8-bit RGBA. The QImage borrows the pixel buffer, so the picture
  // must outlive it and must not be resized while it is in use.
  return QImage(image.pixels.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
}
QImage ImageView(trelvo::Image& image) {
  return QImage(image.pixels.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
}

// A whole number in a size field, as the user typed it.
bool ReadWholeNumber(const QLineEdit* field, int& value) {
  bool ok = false;
  // toInt fails on empty text, non-digits and values beyond int; value is then 0 and false is
  // returned.
  value = field->text().trimmed().toInt(&ok);
  return ok;
}

}  // namespace

TfrmImgResize::TfrmImgResize(const trelvo::TResizerRequest& request, const trelvo::AppFolders& folders,
                             const trelvo::TextTables& texts, QWidget* parent)
    : QDialog(parent), request_(request), folders_(folders), texts_(texts) {
  setObjectName(QStringLiteral("frmImgResize"));
  setWindowTitle(tr("Images Resizer"));
  BuildControls();

  TimTimer = new QTimer(this);
  TimTimer->setObjectName(QStringLiteral("TimTimer"));
  // Single shot and restarted by each slider move, so a run of quick moves ends in one pass.
  TimTimer->setSingleShot(true);
  TimTimer->setInterval(kPassDelayMs);
  connect(TimTimer, &QTimer::timeout, this, &TfrmImgResize::StartPass);
  passStep_ = new QTimer(this);
  // An interval of 0 runs the next slice as soon as the event loop has handled pending events.
  passStep_->setInterval(0);
  connect(passStep_, &QTimer::timeout, this, &TfrmImgResize::PassStep);

  InstallWebPlayer(wbOPrw, folders_.appDir / trelvo::kWebPlayerFolder);

  // Start: the choose step with nothing chosen.
  FillFileTypes();
  FillResizeModes(request_.ResizeMode);
  // Enables or disables the best-fit controls and checks the matching radio button.
  SetBestFitSize(request_.Width, request_.Height);
  // Both step buttons stay off until a file is chosen in the list.
  pages->setCurrentWidget(pnlOpen);
  bbtnPrev->setEnabled(false);
  bbtnNext->setEnabled(false);
  bbtnImprt->setEnabled(false);
  // Runs after FillFileTypes, because FolderChosen lists files through the mask_ that it sets.
  LoadLastFolder();

  // With a file to edit, the choose step is skipped.
  if (!request_.ImageFile.empty()) OpenForEditing(request_.ImageFile);
}

TfrmImgResize::~TfrmImgResize() {
  // The pass timer is stopped before the dialog's members go, and the folder last used is saved.
  StopPass();
  SaveLastFolder();
  // previewDir_ removes the preview page with its folder.
}

void TfrmImgResize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Scrolling waits until the dialog is shown, because before that the view has no size to centre
  // in.
  DirLBXP->scrollTo(DirLBXP->currentIndex(), QAbstractItemView::PositionAtCenter);
}

QString TfrmImgResize::Caption(int id) const { return QStr(texts_.Caption(id)); }

// ---- controls ----

void TfrmImgResize::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("pages"));
  pages->addWidget(BuildChoosePanel());
  pages->addWidget(BuildResizePanel());
  layout->addWidget(pages, 1);

  auto* buttons = new QHBoxLayout();
  bbtnPrev = NewButton(this, "bbtnPrev", tr("<< &Prev"));
  bbtnImprt = NewButton(this, "bbtnImprt", Caption(kCapImportImage));
  bbtnNext = NewButton(this, "bbtnNext", Caption(kCapResizeImage));
  bbtnExit = NewButton(this, "bbtnExit", tr("Close"));
  buttons->addWidget(bbtnPrev);
  buttons->addStretch(1);
  buttons->addWidget(bbtnImprt);
  buttons->addWidget(bbtnNext);
  buttons->addWidget(bbtnExit);
  layout->addLayout(buttons);

  connect(bbtnPrev, &QPushButton::clicked, this, &TfrmImgResize::Back);
  connect(bbtnImprt, &QPushButton::clicked, this, &TfrmImgResize::Import);
  connect(bbtnNext, &QPushButton::clicked, this, &TfrmImgResize::NextClicked);
  connect(bbtnExit, &QPushButton::clicked, this, &TfrmImgResize::reject);
  resize(900, 640);
}

QWidget* TfrmImgResize::BuildChoosePanel() {
  pnlOpen = new QWidget(this);
  pnlOpen->setObjectName(QStringLiteral("pnlOpen"));
  auto* grid = new QGridLayout(pnlOpen);

  auto* pathRow = new QHBoxLayout();
  pathRow->addWidget(NewLabel(pnlOpen, "lblOpenImage", tr("Image:")));
  lblOImgPth = NewLabel(pnlOpen, "lblOImgPth", QString());
  lblOImgPth->setTextFormat(Qt::PlainText);
  pathRow->addWidget(lblOImgPth, 1);
  grid->addLayout(pathRow, 0, 0, 1, 2);

  auto* left = new QVBoxLayout();
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(NewLabel(pnlOpen, "lblFileType", tr("File Type")));
  cbxFlType = new QComboBox(pnlOpen);
  cbxFlType->setObjectName(QStringLiteral("cbxFlType"));
  typeRow->addWidget(cbxFlType, 1);
  left->addLayout(typeRow);

  dirModel = new QFileSystemModel(this);
  dirModel->setObjectName(QStringLiteral("dirModel"));
  // Folders and drives only; files are listed in FileLBXP.
  dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // Setting the root path starts the model reading the file system.
  dirModel->setRootPath(QDir::rootPath());
  DirLBXP = new QTreeView(pnlOpen);
  DirLBXP->setObjectName(QStringLiteral("DirLBXP"));
  DirLBXP->setModel(dirModel);
  // Only the name column stays.
  for (int column = 1; column < dirModel->columnCount(); ++column) DirLBXP->hideColumn(column);
  DirLBXP->header()->hide();
  left->addWidget(DirLBXP, 1);

  FileLBXP = new QListWidget(pnlOpen);
  FileLBXP->setObjectName(QStringLiteral("FileLBXP"));
  left->addWidget(FileLBXP, 1);
  grid->addLayout(left, 1, 0);

  auto* right = new QVBoxLayout();
  wbOPrw = new QWebEngineView(pnlOpen);
  wbOPrw->setObjectName(QStringLiteral("wbOPrw"));
  wbOPrw->setMinimumSize(320, 240);
  wbOPrw->setContextMenuPolicy(Qt::NoContextMenu);
  right->addWidget(wbOPrw, 1);
  lblOImgSize = NewLabel(pnlOpen, "lblOImgSize", QString());
  right->addWidget(lblOImgSize);
  rbBestFit = new QRadioButton(tr("Best Fit"), pnlOpen);
  rbBestFit->setObjectName(QStringLiteral("rbBestFit"));
  rbOriginalSize = new QRadioButton(tr("Original Image Size"), pnlOpen);
  rbOriginalSize->setObjectName(QStringLiteral("rbOriginalSize"));
  auto* radios = new QHBoxLayout();
  radios->addWidget(rbBestFit);
  radios->addWidget(rbOriginalSize);
  radios->addStretch(1);
  right->addLayout(radios);
  auto* modeRow = new QHBoxLayout();
  modeRow->addWidget(NewLabel(pnlOpen, "lblOpenDisplayMethod", tr("Display Method")));
  cbResizeMethodImport = new QComboBox(pnlOpen);
  cbResizeMethodImport->setObjectName(QStringLiteral("cbResizeMethodImport"));
  modeRow->addWidget(cbResizeMethodImport);
  modeRow->addStretch(1);
  right->addLayout(modeRow);
  grid->addLayout(right, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 2);

  connect(DirLBXP->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FolderChosen(dirModel->filePath(current)); });
  connect(FileLBXP, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* current) { FileChosen(current); });
  // Clicking the current item fires no currentItemChanged, so this takes it again when chosen_ no
  // longer matches it, for example after FileChosen(nullptr). The comparison keeps a click on the
  // file already chosen from building its preview twice.
  connect(FileLBXP, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (PathFromQ(item->data(Qt::UserRole).toString()) != chosen_) FileChosen(item);
  });
  connect(cbxFlType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    // The mask is kept in the item's data, while the item's text is the shown name.
    mask_ = cbxFlType->itemData(index).toString();
    FillFileList();
  });
  // Both combos call SetResizeMode, which keeps the two of them the same.
  connect(cbResizeMethodImport, &QComboBox::currentIndexChanged, this, &TfrmImgResize::SetResizeMode);
  return pnlOpen;
}

QWidget* TfrmImgResize::BuildResizePanel() {
  pnlResize = new QWidget(this);
  pnlResize->setObjectName(QStringLiteral("pnlResize"));
  auto* layout = new QVBoxLayout(pnlResize);

  auto* pathRow = new QHBoxLayout();
  pathRow->addWidget(NewLabel(pnlResize, "lblResizeImage", tr("Image:")));
  lblRImgPth = NewLabel(pnlResize, "lblRImgPth", QString());
  lblRImgPth->setTextFormat(Qt::PlainText);
  pathRow->addWidget(lblRImgPth, 1);
  layout->addLayout(pathRow);

  sbRPrw = new QScrollArea(pnlResize);
  sbRPrw->setObjectName(QStringLiteral("sbRPrw"));
  sbRPrw->setAlignment(Qt::AlignCenter);
  imgRPrw = NewLabel(sbRPrw, "imgRPrw", QString());
  sbRPrw->setWidget(imgRPrw);
  layout->addWidget(sbRPrw, 1);

  auto* sizes = new QGridLayout();
  auto newSizeField = [this](const char* name, bool readOnly) {
    auto* field = new QLineEdit(pnlResize);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(readOnly);
    field->setMaximumWidth(80);
    return field;
  };
  edFixWidth = newSizeField("edFixWidth", true);
  edFixHeight = newSizeField("edFixHeight", true);
  edUsrWidth = newSizeField("edUsrWidth", false);
  edUsrHeight = newSizeField("edUsrHeight", false);
  sizes->addWidget(NewLabel(pnlResize, "lblRealSize", tr("Real Image Size (px) :")), 0, 0);
  sizes->addWidget(edFixWidth, 0, 1);
  sizes->addWidget(new QLabel(QStringLiteral("x"), pnlResize), 0, 2);
  sizes->addWidget(edFixHeight, 0, 3);
  sizes->addWidget(NewLabel(pnlResize, "lblUserSize", tr("User Image Size (px) :")), 1, 0);
  sizes->addWidget(edUsrWidth, 1, 1);
  sizes->addWidget(new QLabel(QStringLiteral("x"), pnlResize), 1, 2);
  sizes->addWidget(edUsrHeight, 1, 3);
  sizes->addWidget(NewLabel(pnlResize, "lblQuality", tr("quality")), 1, 4);
  comboQuality = new QComboBox(pnlResize);
  comboQuality->setObjectName(QStringLiteral("comboQuality"));
  // Three captions in a row from kCapQualityHigh, in the order of kQualities.
  for (int i = 0; i < 3; ++i) comboQuality->addItem(Caption(kCapQualityHigh + i));
  sizes->addWidget(comboQuality, 1, 5);
  chbAScale = new QCheckBox(tr("auto scale"), pnlResize);
  chbAScale->setObjectName(QStringLiteral("chbAScale"));
  sizes->addWidget(chbAScale, 1, 6);
  bbtnBestFit = NewButton(pnlResize, "bbtnBestFit", tr("Load best fit setting"));
  bbtnApplyCh = NewButton(pnlResize, "bbtnApplyCh", tr("Apply"));
  sizes->addWidget(bbtnBestFit, 1, 7);
  sizes->addWidget(bbtnApplyCh, 1, 8);
  sizes->setColumnStretch(9, 1);
  layout->addLayout(sizes);

  auto* sliders = new QGridLayout();
  auto newSlider = [this](const char* name, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal, pnlResize);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(0, maximum);
    // Each slider starts in its middle: brightness 100 of 200, contrast 50 of 100.
    slider->setValue(maximum / 2);
    return slider;
  };
  tbBright = newSlider("tbBright", 200);
  tbContrast = newSlider("tbContrast", 100);
  // The brightness label shows half the slider value, so its range is 0 to 100.
  lblBrightValue = NewLabel(pnlResize, "lblBrightValue", QString::number(tbBright->value() / 2));
  lblContrastValue = NewLabel(pnlResize, "lblContrastValue", QString::number(tbContrast->value()));
  sliders->addWidget(NewLabel(pnlResize, "lblBrightness", tr("Brightness")), 0, 0);
  sliders->addWidget(new QLabel(QStringLiteral("-"), pnlResize), 0, 1);
  sliders->addWidget(tbBright, 0, 2);
  sliders->addWidget(new QLabel(QStringLiteral("+"), pnlResize), 0, 3);
  sliders->addWidget(lblBrightValue, 0, 4);
  sliders->addWidget(NewLabel(pnlResize, "lblContrast", tr("Contrast")), 1, 0);
  sliders->addWidget(new QLabel(QStringLiteral("-"), pnlResize), 1, 1);
  sliders->addWidget(tbContrast, 1, 2);
  sliders->addWidget(new QLabel(QStringLiteral("+"), pnlResize), 1, 3);
  sliders->addWidget(lblContrastValue, 1, 4);
  sliders->addWidget(NewLabel(pnlResize, "lblDisplayMethod", tr("Display Method")), 0, 5);
  cbResizeMethodResize = new QComboBox(pnlResize);
  cbResizeMethodResize->setObjectName(QStringLiteral("cbResizeMethodResize"));
  sliders->addWidget(cbResizeMethodResize, 0, 6);
  auto* pngNote = NewLabel(pnlResize, "lblPngNote", tr("* Edit PNG Image will lost the transparent properties."));
  pngNote->setStyleSheet(QStringLiteral("color: red"));
  sliders->addWidget(pngNote, 1, 5, 1, 2);
  layout->addLayout(sliders);

  auto* destination = new QGroupBox(tr("Destination File Properties"), pnlResize);
  destination->setObjectName(QStringLiteral("gbDestination"));
  auto* destinationRow = new QHBoxLayout(destination);
  destinationRow->addWidget(NewLabel(destination, "lblDstPath", tr("Path:")));
  lblDstPth = NewLabel(destination, "lblDstPth", QString());
  lblDstPth->setTextFormat(Qt::PlainText);
  destinationRow->addWidget(lblDstPth, 1);
  spbtnChDstPth = new QToolButton(destination);
  spbtnChDstPth->setObjectName(QStringLiteral("spbtnChDstPth"));
  spbtnChDstPth->setText(QStringLiteral("..."));
  destinationRow->addWidget(spbtnChDstPth);
  layout->addWidget(destination);

  for (QLineEdit* field : {edUsrWidth, edUsrHeight}) {
    const bool isWidth = field == edUsrWidth;
    // textEdited fires only for typing, and AutoScale sets the other field with setText, which
    // does not emit textEdited, so the two fields never call each other without end.
    connect(field, &QLineEdit::textEdited, this, [this, isWidth] { AutoScale(isWidth); });
    connect(field, &QLineEdit::editingFinished, this, [this, isWidth] { AutoScale(isWidth); });
    // Any change of a size field, including one made by code, clears editing_, so Save asks before
    // saving an edited file only while its sizes are untouched.
    connect(field, &QLineEdit::textChanged, this, [this] { editing_ = false; });
    // Enter in a size field redraws the preview at the typed size.
    connect(field, &QLineEdit::returnPressed, this, &TfrmImgResize::Apply);
  }
  connect(bbtnApplyCh, &QPushButton::clicked, this, &TfrmImgResize::Apply);
  connect(bbtnBestFit, &QPushButton::clicked, this, &TfrmImgResize::LoadBestFitSetting);
  connect(comboQuality, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index < 3) quality_ = kQualities[index];
  });
  connect(tbBright, &QSlider::valueChanged, this, &TfrmImgResize::SliderMoved);
  connect(tbContrast, &QSlider::valueChanged, this, &TfrmImgResize::SliderMoved);
  connect(spbtnChDstPth, &QToolButton::clicked, this, &TfrmImgResize::ChooseExtraDestination);
  connect(cbResizeMethodResize, &QComboBox::currentIndexChanged, this, &TfrmImgResize::SetResizeMode);
  return pnlResize;
}

// ---- start and settings ----

void TfrmImgResize::LoadLastFolder() {
  const trelvo::IniFile ini = trelvo::IniFile::Load(folders_.resizerSettingsFile);
  // With no stored folder, the application folder is used.
  std::string folder = ini.Value(kIniFileSection, kIniLastFolder, folders_.appDir.string());
  // A trailing '/' is dropped from longer paths only, so "/home/a/" becomes "/home/a" while a
  // short root such as "C:/" keeps it.
  if (folder.size() > 3 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  fs::path path(folder);
  // The stored folder is tried first, then the application folder, then the home folder.
  if (!fs::is_directory(path, ec)) path = folders_.appDir;
  if (!fs::is_directory(path, ec)) path = QDir::homePath().toStdString();
  const QModelIndex index = dirModel->index(QPathStr(path));
  DirLBXP->setCurrentIndex(index);
  // Each parent is expanded, so the chosen folder is visible in the tree.
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) DirLBXP->expand(above);
  // The tree reads and sorts its folders in the background: the chosen
  // folder is kept in view as they come in, until the user works in the tree.
  for (const QMetaObject::Connection& c : treeScroll_) disconnect(c);
  treeScroll_.clear();
  auto keepInView = [this] {
    // The scroll waits one turn of the event loop so the view can finish its layout first. The
    // empty check skips it once the user has pressed in the tree.
    QTimer::singleShot(0, this, [this] {
      if (!treeScroll_.empty()) DirLBXP->scrollTo(DirLBXP->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
  };
  treeScroll_.push_back(connect(dirModel, &QFileSystemModel::directoryLoaded, this, keepInView));
  treeScroll_.push_back(connect(dirModel, &QFileSystemModel::layoutChanged, this, keepInView));
  treeScroll_.push_back(connect(dirModel, &QFileSystemModel::rowsInserted, this, keepInView));
  // A press in the tree drops every keep-in-view connection, this one included.
  treeScroll_.push_back(connect(DirLBXP, &QTreeView::pressed, this, [this] {
    for (const QMetaObject::Connection& c : treeScroll_) disconnect(c);
    treeScroll_.clear();
  }));
  DirLBXP->scrollTo(index);
  // The tree reports the choice only when it changes; the first folder is
  // taken here either way.
  if (lastFolder_ != path) FolderChosen(QPathStr(path));
}

void TfrmImgResize::SaveLastFolder() const {
  // With no folder taken, the settings file is left untouched.
  if (lastFolder_.empty()) return;
  try {
    trelvo::IniFile ini = trelvo::IniFile::Load(folders_.resizerSettingsFile);
    // The file is written only when SetValue returns true.
    if (ini.SetValue(kIniFileSection, kIniLastFolder, lastFolder_.string())) ini.Save(folders_.resizerSettingsFile);
  } catch (const std::exception&) {
    // The last folder is a convenience; a settings file that cannot be
    // written costs only that.
  }
}

void TfrmImgResize::SetBestFitSize(int width, int height) {
  bestFitWidth_ = width;
  bestFitHeight_ = height;
  const bool has = trelvo::HasBestFitSize(width, height);
  // The list type is spelled out because the four controls are of different classes.
  for (QWidget* control : std::initializer_list<QWidget*>{bbtnBestFit, chbAScale, rbBestFit, rbOriginalSize})
    control->setEnabled(has);
  chbAScale->setChecked(has);
  (has ? rbBestFit : rbOriginalSize)->setChecked(true);
}

void TfrmImgResize::FillFileTypes() {
  cbxFlType->clear();
  for (const trelvo::ImageFileType& type : trelvo::ResizerFileTypes(request_.OfferSwf)) {
    const int id = FileTypeFilterId(type.name);
    // The shown name comes from the text tables where there is an id for it; the item data holds
    // the mask.
    cbxFlType->addItem(id ? QStr(texts_.Filter(id)) : QStr(type.name), QStr(type.mask));
  }
  cbxFlType->setCurrentIndex(0);
  mask_ = cbxFlType->itemData(0).toString();
}

void TfrmImgResize::FillResizeModes(int mode) {
  for (QComboBox* combo : {cbResizeMethodImport, cbResizeMethodResize}) {
    combo->clear();
    // Four captions in a row from kCapResizeModeNone, so a combo index is a mode number.
    for (int i = 0; i < 4; ++i) combo->addItem(Caption(kCapResizeModeNone + i));
    combo->setEnabled(request_.OfferResizeMode);
  }
  // An out-of-range start mode is clamped; for example 7 becomes 3 and -1 becomes 0.
  SetResizeMode(std::clamp(mode, 0, 3));
}

void TfrmImgResize::SetResizeMode(int mode) {
  // Index -1 from a combo being cleared is ignored.
  if (mode < 0 || mode > 3) return;
  resizeMode_ = mode;
  // Changing the other combo calls SetResizeMode again; that call finds both combos already at
  // mode and stops.
  for (QComboBox* combo : {cbResizeMethodImport, cbResizeMethodResize})
    if (combo->currentIndex() != mode) combo->setCurrentIndex(mode);
}

// ---- choose step ----

void TfrmImgResize::FolderChosen(const QString& folder) {
  std::error_code ec;
  const fs::path path = PathFromQ(folder);
  // An empty or non-folder path leaves lastFolder_ and the list as they were.
  if (folder.isEmpty() || !fs::is_directory(path, ec)) return;
  lastFolder_ = path;
  FillFileList();
}

void TfrmImgResize::FillFileList() {
  bool chosenListed = false;
  {
    // The blocker keeps clearing and reselecting from calling FileChosen for each item.
    const QSignalBlocker blocker(FileLBXP);
    FileLBXP->clear();
    // With no folder the list stays empty, and the early return also ends the blocker.
    if (lastFolder_.empty()) return;
    const std::string mask = StdStr(mask_);
    const QFileInfoList files =
        QDir(QPathStr(lastFolder_)).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
      // Only the file name is matched against the mask.
      if (!trelvo::MatchesFileMask(PathFromQ(info.fileName()), mask)) continue;
      auto* item = new QListWidgetItem(info.fileName(), FileLBXP);
      const QString path = info.absoluteFilePath();
      item->setData(Qt::UserRole, path);
      // The file already chosen is selected again without a signal, so its preview is not rebuilt.
      if (!chosen_.empty() && PathFromQ(path) == chosen_) {
        FileLBXP->setCurrentItem(item);
        chosenListed = true;
      }
    }
  }
  // A file that the list no longer shows is no longer chosen.
  if (step_ == 0 && !chosen_.empty() && !chosenListed) FileChosen(nullptr);
}

void TfrmImgResize::ShowBlankPreview() { wbOPrw->setUrl(QUrl(QStringLiteral("about:blank"))); }

bool TfrmImgResize::EnsurePreviewFolder() {
  // The folder is made once and removed along with previewDir_.
  if (previewDir_) return true;
  // A folder of its own below the temporary folder: nobody else can put a
  // file or a link under the page's name there.
  previewDir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/trelvo-resizer-XXXXXX"));
  // On failure the pointer is reset, so the next call tries again.
  if (previewDir_->isValid()) return true;
  previewDir_.reset();
  return false;
}

bool TfrmImgResize::WritePreviewPage(const QString& body) {
  if (!EnsurePreviewFolder()) return false;
  // The body is centred in a full-page table cell, and selection and the context menu are turned
  // off on the page.
  const QString page =
      QStringLiteral(
          "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
          "html,body{margin:0;padding:0;width:100%;height:100%;background:#fff;"
          "-webkit-user-select:none;user-select:none}</style></head>\n"
          "<body oncontextmenu=\"return false\" onselectstart=\"return false\">\n"
          "<table width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"
          "<tr><td align=\"center\" valign=\"middle\">\n") +
      body + QStringLiteral("\n</td></tr></table>\n</body></html>\n");
  try {
    // A failed write returns false, and FileChosen then shows a blank page.
    trelvo::ReplaceFileContents(PreviewPagePath(), page.toStdString());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

fs::path TfrmImgResize::PreviewPagePath() const {
  // An empty path when no preview folder exists.
  return previewDir_ ? PathFromQ(previewDir_->filePath(QStringLiteral("tmpopen.html"))) : fs::path();
}

void TfrmImgResize::FileChosen(QListWidgetItem* item) {
  // A null item gives an empty path, which resets the view to nothing chosen.
  const fs::path file = item ? PathFromQ(item->data(Qt::UserRole).toString()) : fs::path();
  chosen_ = file;
  lblOImgPth->setText(QPathStr(file));
  // Hidden until a picture that can be resized has been shown.
  rbBestFit->hide();
  rbOriginalSize->hide();
  lblOImgSize->hide();
  bbtnImprt->setText(Caption(kCapImportImage));
  bbtnNext->setText(Caption(kCapResizeImage));
  bbtnNext->setEnabled(false);

  const std::string ext = LowerExtension(file);
  QString body;
  bool resizable = false;
  // A PNG is shown on the page but is never resizable, so it can only be imported.
  if (!file.empty() && (IsResizablePicture(ext) || ext == ".png")) {
    trelvo::ImageSize size;
    try {
      size = trelvo::ReadImageSize(file);
    } catch (const trelvo::ImageError& error) {
      ShowMessage(ErrorText(error), MsgType::Error);
      // A file whose size can't be read gets no preview.
      size = {};
    }
    if (size.width > 0 && size.height > 0) {
      fs::path shown = file;
      if (BrowserCannotShow(ext)) {
        // A small decoded copy next to the page stands in for the photo.
        shown.clear();
        try {
          if (EnsureSource()) {
            // The copy is scaled to at most 1024 pixels on its longer side and never enlarged. For
            // example, 4000x3000 gives a scale of 0.256 and a size of 1024x768. max(1, ...) keeps
            // at least one pixel, so 5000x3 gives 1024x1.
            const double scale = std::min(1.0, 1024.0 / std::max(source_.width, source_.height));
            const trelvo::Image small =
                trelvo::ResizeLanczos(source_, std::max(1, static_cast<int>(source_.width * scale)),
                                      std::max(1, static_cast<int>(source_.height * scale)));
            if (EnsurePreviewFolder()) {
              shown = PathFromQ(previewDir_->filePath(QStringLiteral("tmpopen.png")));
              trelvo::WritePngFile(small, shown);
            }
          }
        } catch (const trelvo::ImageError& error) {
          ShowMessage(ErrorText(error), MsgType::Error);
          shown.clear();
        }
      }
      if (!shown.empty()) {
        // One arg() for all three: the address holds "%" escapes of its own.
        body = QStringLiteral("<img src=\"%1\" width=%2 height=%3>")
                   .arg(FileUrlAttribute(shown), QString::number(size.width), QString::number(size.height));
        // PNG files get no size line and stay not resizable.
        if (ext != ".png") {
          lblOImgSize->setText(QStr(trelvo::FormatText(
              texts_.Caption(kCapOriginalSize), {std::to_string(size.width), std::to_string(size.height)})));
          lblOImgSize->show();
          resizable = true;
        }
      }
    }
  } else if (!file.empty() && ext == ".swf") {
    const QString url = FileUrlAttribute(file);
    // The same address is used for both the param value and the embed src.
    body = QStringLiteral(
               "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=\"100%\" height=\"100%\">"
               "<param name=\"movie\" value=\"%1\"><param name=\"quality\" value=\"high\">"
               "<embed src=\"%1\" quality=\"high\" type=\"application/x-shockwave-flash\" "
               "width=\"100%\" height=\"100%\"></embed></object>")
               .arg(url);
    // An SWF file is imported as it is, under its own button caption.
    bbtnImprt->setText(Caption(kCapImportSwf));
  }

  std::error_code ec;
  // The buttons are enabled only once the page has been written and exists on disk.
  if (!body.isEmpty() && WritePreviewPage(body) && fs::exists(PreviewPagePath(), ec)) {
    wbOPrw->load(QUrl::fromLocalFile(QPathStr(PreviewPagePath())));
    // chosenImportable_ lets Back restore the Import button after the resize step.
    chosenImportable_ = true;
    bbtnImprt->setEnabled(true);
    bbtnNext->setEnabled(resizable);
    rbBestFit->setVisible(resizable);
    rbOriginalSize->setVisible(resizable);
  } else {
    ShowBlankPreview();
    chosenImportable_ = false;
    bbtnImprt->setEnabled(false);
    bbtnNext->setEnabled(false);
  }
}

void TfrmImgResize::Import() {
  // Import acts only in the choose step, with a file chosen and a template that isn't legacy.
  if (step_ != 0 || chosen_.empty() || RefuseLegacy()) return;
  const fs::path file = chosen_;
  // Best fit counts only while its button is enabled, which means the request has a best-fit size.
  const bool bestFit = rbBestFit->isEnabled() && rbBestFit->isChecked();
  const trelvo::ImportAction action = trelvo::ChooseImportAction(file, bestFit);
  if (action == trelvo::ImportAction::None) return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  trelvo::Image picture;
  bool writesPng = false;
  if (action != trelvo::ImportAction::Copy) {
    try {
      // A photo that is fitted to a smaller slot need not be decoded whole.
      picture = bestFit ? trelvo::DecodeImageFile(file, bestFitWidth_, bestFitHeight_)
                        : trelvo::DecodeImageFile(file);
      // A reduced decode need not land on the exact size, so the picture is resampled to it.
      if (bestFit && (picture.width != bestFitWidth_ || picture.height != bestFitHeight_))
        picture = trelvo::ResizeLanczos(picture, bestFitWidth_, bestFitHeight_);
    } catch (const trelvo::ImageError& error) {
      QApplication::restoreOverrideCursor();
      ShowMessage(ErrorText(error), MsgType::Error);
      return;
    }
    // ConvertsToPng picks PNG or JPEG output from the action and from whether the picture has
    // transparency.
    writesPng = trelvo::ConvertsToPng(action, picture.HasTransparency());
  }
  // The wait cursor is removed before ResolveExisting may ask the user a question.
  QApplication::restoreOverrideCursor();

  fs::path destination = trelvo::ImportDestination(WorkingFolder(), file, request_.LegacyTemplate, writesPng);
  // Cancel at the replace question stops the import with nothing written.
  if (!ResolveExisting(destination)) return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The destination's folders are created before the file is written.
    fs::create_directories(destination.parent_path());
    if (action == trelvo::ImportAction::Copy)
      trelvo::CopyFileAtomically(file, destination);
    else if (writesPng)
      trelvo::WritePngFile(picture, destination);
    else
      trelvo::WriteJpegFile(picture, quality_, destination);
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    ShowMessage(ErrorText(error), MsgType::Error);
    return;
  }
  QApplication::restoreOverrideCursor();
  // The absolute path goes back to the caller through resultPath_.
  resultPath_ = fs::absolute(destination);
  accept();
}

// ---- steps ----

void TfrmImgResize::NextClicked() {
  // In step 0 Next enters the resize step; in step 1 it saves and accepts.
  if (step_ == 0) {
    // If the source can't be decoded, the dialog stays in the choose step.
    if (!EnterResizeStep()) return;
    pages->setCurrentWidget(pnlResize);
    bbtnPrev->setEnabled(true);
    bbtnImprt->setEnabled(false);
    step_ = 1;
  } else if (Save()) {
    accept();
  }
}

void TfrmImgResize::Back() {
  // Back acts only in step 1 with Prev enabled; OpenForEditing leaves Prev disabled.
  if (step_ != 1 || !bbtnPrev->isEnabled()) return;
  StopPass();
  pages->setCurrentWidget(pnlOpen);
  bbtnNext->setText(Caption(kCapResizeImage));
  bbtnPrev->setEnabled(false);
  bbtnImprt->setEnabled(chosenImportable_);
  // A path chosen with "..." is forgotten when going back.
  extraDestination_ = false;
  step_ = 0;
}

bool TfrmImgResize::EnterResizeStep() {
  if (!EnsureSource()) return false;
  lblRImgPth->setText(QPathStr(chosen_));
  edFixWidth->setText(QString::number(source_.width));
  edFixHeight->setText(QString::number(source_.height));
  edUsrWidth->setText(QString::number(source_.width));
  edUsrHeight->setText(QString::number(source_.height));
  // Auto scale is checked again whenever a best-fit size exists.
  if (trelvo::HasBestFitSize(bestFitWidth_, bestFitHeight_)) chbAScale->setChecked(true);
  {
    // Both sliders to their middle, without a pass of their own: Apply runs one.
    const QSignalBlocker brightBlocker(tbBright), contrastBlocker(tbContrast);
    tbBright->setValue(100);
    tbContrast->setValue(50);
    lblBrightValue->setText(QString::number(tbBright->value() / 2));
    lblContrastValue->setText(QString::number(tbContrast->value()));
  }
  Apply();
  // The best-fit size only fills the user fields; the preview keeps the source size until the next
  // Apply, and Save asks about the difference.
  if (rbBestFit->isEnabled() && rbBestFit->isChecked()) LoadBestFitSetting();
  extraDestination_ = false;
  // The default destination is derived from the working folder and the chosen file.
  SetDestination(trelvo::DestinationName(WorkingFolder(), chosen_, request_.LegacyTemplate));
  bbtnNext->setText(Caption(kCapSaveAndImport));
  return true;
}

void TfrmImgResize::OpenForEditing(const fs::path& file) {
  chosen_ = file;
  // If the file can't be decoded, chosen_ is cleared and the choose step stays.
  if (!EnterResizeStep()) {
    chosen_.clear();
    return;
  }
  pages->setCurrentWidget(pnlResize);
  bbtnPrev->setEnabled(false);
  bbtnImprt->setEnabled(false);
  // When editing, the file is saved over itself, so no other path can be chosen.
  spbtnChDstPth->setEnabled(false);
  SetDestination(file);
  bbtnNext->setText(Caption(kCapSave));
  bbtnNext->setEnabled(true);
  // editing_ is set after EnterResizeStep, whose setText calls on the size fields would clear it.
  editing_ = true;
  step_ = 1;
}

// ---- resize step ----

bool TfrmImgResize::Apply() {
  int width = 0, height = 0;
  // Text that isn't a number returns false without a message.
  if (!ReadWholeNumber(edUsrWidth, width) || !ReadWholeNumber(edUsrHeight, height)) return false;
  if (source_.empty()) return false;
  if (width < 1 || height < 1) {
    ShowMessage(texts_.Message(trelvo::msg::kSizeBelowOnePixel), MsgType::Error);
    return false;
  }
  // The product is taken in 64 bits; for example 50000 x 50000 is 2.5e9, which an int cannot hold.
  if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > trelvo::kMaxImagePixels) {
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kPictureTooLarge),
                                   {std::to_string(width), std::to_string(height)}),
                MsgType::Error);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Any running pass is stopped, because base_ is replaced next.
  StopPass();
  base_ = trelvo::Image(width, height);
  {
    QImage canvas = ImageView(base_);
    // Transparent areas show the dialog's window colour.
    canvas.fill(palette().color(QPalette::Window));
    QPainter painter(&canvas);
    // A plain stretch: the preview is for the eye only, the saved picture is
    // resampled from the source.
    painter.drawImage(QRect(0, 0, width, height), ImageView(std::as_const(source_)));
  }
  preview_ = base_;
  // The first full-table application runs at once on all rows; later changes go through the sliced
  // pass.
  trelvo::ApplyTableRows(base_, preview_, CurrentTable(), 0, base_.height);
  ShowPreview();
  // Centred when smaller than the box (the alignment), else from the top left
  // scrolled to the middle.
  sbRPrw->horizontalScrollBar()->setValue(sbRPrw->horizontalScrollBar()->maximum() / 2);
  sbRPrw->verticalScrollBar()->setValue(sbRPrw->verticalScrollBar()->maximum() / 2);
  QApplication::restoreOverrideCursor();
  return true;
}

void TfrmImgResize::LoadBestFitSetting() {
  if (!trelvo::HasBestFitSize(bestFitWidth_, bestFitHeight_)) return;
  chbAScale->setChecked(false);
  edUsrWidth->setText(QString::number(bestFitWidth_));
  edUsrHeight->setText(QString::number(bestFitHeight_));
}

void TfrmImgResize::AutoScale(bool fromWidth) {
  // Auto scale acts only while it is checked and a best-fit size exists.
  if (!chbAScale->isChecked() || !trelvo::HasBestFitSize(bestFitWidth_, bestFitHeight_)) return;
  int typed = 0;
  if (!ReadWholeNumber(fromWidth ? edUsrWidth : edUsrHeight, typed)) return;
  const std::optional<int> other = fromWidth ? trelvo::AutoScaleHeight(typed, bestFitWidth_, bestFitHeight_)
                                             : trelvo::AutoScaleWidth(typed, bestFitWidth_, bestFitHeight_);
  if (!other) return;
  QLineEdit* target = fromWidth ? edUsrHeight : edUsrWidth;
  const QString text = QString::number(*other);
  // The text is set only when it differs, which avoids a needless textChanged and its reset of
  // editing_.
  if (target->text() != text) target->setText(text);
}

trelvo::ChannelTable TfrmImgResize::CurrentTable() const {
  // The sliders are centred on zero: brightness runs from -100 to 100 and contrast from -50 to 50.
  return trelvo::BrightnessContrastTable(tbBright->value() - 100, tbContrast->value() - 50);
}

void TfrmImgResize::SliderMoved() {
  lblBrightValue->setText(QString::number(tbBright->value() / 2));
  lblContrastValue->setText(QString::number(tbContrast->value()));
  // Each move restarts the delay; for example, three moves within 700 ms lead to a single pass.
  StopPass();
  TimTimer->start();
}

void TfrmImgResize::StopPass() {
  passRunning_ = false;
  passStep_->stop();
}

void TfrmImgResize::StartPass() {
  StopPass();
  // Before the first Apply there is no base_ to work on.
  if (base_.empty()) return;
  // The table is fixed when the pass starts; a later slider move stops this pass and starts a new
  // one later.
  passTable_ = CurrentTable();
  passRow_ = 0;
  passRunning_ = true;
  emit BrightnessPassStarted();
  passStep_->start();
}

void TfrmImgResize::PassStep() {
  if (!passRunning_) return;
  // Rows per slice come from the pixel budget. A width of 1024 gives 256 rows; a width above
  // 262144 gives 0, and max raises it to 1.
  const int rows = static_cast<int>(std::max<long long>(1, kPassStepPixels / std::max(1, base_.width)));
  const int end = std::min(base_.height, passRow_ + rows);
  trelvo::ApplyTableRows(base_, preview_, passTable_, passRow_, end);
  passRow_ = end;
  // Rows are left over, so the timer runs the next slice.
  if (passRow_ < base_.height) return;
  StopPass();
  // The preview is shown only once every row is done.
  ShowPreview();
  emit BrightnessPassFinished();
}

void TfrmImgResize::ShowPreview() {
  imgRPrw->setPixmap(QPixmap::fromImage(ImageView(std::as_const(preview_))));
  // The label is sized to the image, so the scroll area can scroll over it.
  imgRPrw->resize(preview_.width, preview_.height);
}

// The image as it is shown, read back from the label.
QImage TfrmImgResize::PreviewImage() const { return imgRPrw->pixmap().toImage(); }

bool TfrmImgResize::Save() {
  if (RefuseLegacy()) return false;
  int width = 0, height = 0;
  for (QLineEdit* field : {edUsrWidth, edUsrHeight}) {
    // The reference passed on is width for the first field and height for the second.
    if (!ReadWholeNumber(field, field == edUsrWidth ? width : height)) {
      ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kNotWholeNumber), {StdStr(field->text())}),
                  MsgType::Error);
      return false;
    }
  }
  // The question comes while editing, or when the typed size differs from the preview's.
  if (editing_ || width != base_.width || height != base_.height) {
    switch (ShowMessage(texts_.Message(kMsgApplyChanges), MsgType::Confirmation, MsgButtons::YesNoCancel)) {
      case MsgResult::Cancel:
        return false;
      case MsgResult::Yes:
        // Yes applies the typed size first. No keeps the preview's size, since the saved size is
        // always base_'s.
        if (!Apply()) return false;
        break;
      default:
        break;
    }
  }
  // With no preview yet there is nothing to save.
  if (base_.empty() || !EnsureSource()) return false;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopPass();
  trelvo::Image picture;
  try {
    // The picture is resampled from the source at base_'s size, not taken from the stretched
    // preview.
    picture = trelvo::ResizeLanczos(source_, base_.width, base_.height);
  } catch (const trelvo::ImageError& error) {
    QApplication::restoreOverrideCursor();
    ShowMessage(ErrorText(error), MsgType::Error);
    return false;
  }
  // The table comes from the sliders as they are now, even when a pass has not finished.
  trelvo::ApplyTable(picture, CurrentTable());
  QApplication::restoreOverrideCursor();
  // The output is PNG only when the shown source path ends in ".png"; anything else is saved as
  // JPEG.
  const bool png = lblRImgPth->text().endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);

  // destination_ goes through DestinationName, which places the file in the working folder.
  fs::path destination = trelvo::DestinationName(WorkingFolder(), destination_, request_.LegacyTemplate);
  if (!ResolveExisting(destination)) return false;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    auto write = [&](const fs::path& file) {
      if (png)
        trelvo::WritePngFile(picture, file);
      else
        trelvo::WriteJpegFile(picture, quality_, file);
    };
    // A path chosen with "..." gets its own copy.
    if (extraDestination_ && destination_ != destination) write(destination_);
    fs::create_directories(destination.parent_path());
    write(destination);
  } catch (const std::exception& error) {
    QApplication::restoreOverrideCursor();
    ShowMessage(ErrorText(error), MsgType::Error);
    return false;
  }
  QApplication::restoreOverrideCursor();
  resultPath_ = fs::absolute(destination);
  return true;
}

void TfrmImgResize::ChooseExtraDestination() {
  // The dialog opens in the folder of the current destination.
  QFileDialog dialog(this, QString(), QPathStr(destination_.parent_path()));
  dialog.setObjectName(QStringLiteral("dlgDestination"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QtFileFilter(texts_.Filter(kFilterSaveJpeg)));
  if (!destination_.empty()) dialog.selectFile(QPathStr(destination_.filename()));
  const QString chosen = ExecFileDialog(dialog);
  if (chosen.isEmpty()) return;
  fs::path path = PathFromQ(chosen);
  // The extra copy is always a JPEG, so the extension is forced.
  path.replace_extension(".jpg");
  // The dialog asked about the name as typed; the copy is written as a JPEG
  // under another name, which may be taken by a file of its own.
  std::error_code ec;
  // symlink_status counts a link as taken even when it points nowhere.
  if (path != PathFromQ(chosen) && fs::exists(fs::symlink_status(path, ec))) {
    const std::string question =
        trelvo::FormatText(texts_.Message(trelvo::msg::kAlreadyExistOverwrite), {path.filename().string()});
    switch (ShowMessage(question, MsgType::Confirmation, MsgButtons::YesNoCancel)) {
      case MsgResult::Yes: break;
      // No picks a free name, and Cancel leaves the destination as it was.
      case MsgResult::No: path = trelvo::UniqueName(path); break;
      default: return;
    }
  }
  extraDestination_ = true;
  SetDestination(path);
}

void TfrmImgResize::SetDestination(const fs::path& path) {
  destination_ = path;
  lblDstPth->setText(QPathStr(path));
}

void TfrmImgResize::reject() {
  // The result is cleared and the pass stopped before the dialog closes.
  resultPath_.clear();
  StopPass();
  QDialog::reject();
}

// ---- helpers ----

bool TfrmImgResize::EnsureSource() {
  // The decoded source is cached for the chosen file and decoded again only when the choice
  // changes.
  if (!source_.empty() && sourceFile_ == chosen_) return true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    source_ = trelvo::DecodeImageFile(chosen_);
    sourceFile_ = chosen_;
  } catch (const trelvo::ImageError& error) {
    // On failure the cache is emptied, so the next call decodes again.
    source_ = {};
    sourceFile_.clear();
    QApplication::restoreOverrideCursor();
    ShowMessage(ErrorText(error), MsgType::Error);
    return false;
  }
  QApplication::restoreOverrideCursor();
  return true;
}

bool TfrmImgResize::RefuseLegacy() const {
  // For a legacy template this warns and returns true, which blocks import and save.
  if (!request_.LegacyTemplate) return false;
  ShowMessage(texts_.Message(trelvo::msg::kLegacyTemplate), MsgType::Warning);
  return true;
}

bool TfrmImgResize::ResolveExisting(fs::path& destination) const {
  std::error_code ec;
  // symlink_status counts a dangling link as an existing file.
  if (!fs::exists(fs::symlink_status(destination, ec))) return true;
  // The free name is worked out before the question, so the question can name it.
  const fs::path keepBoth = trelvo::UniqueName(destination);
  const std::string question =
      trelvo::ReplaceImportedQuestion(texts_, request_.Project, request_.Place, destination, keepBoth);
  switch (ShowMessage(question, MsgType::Confirmation, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      return true;
    case MsgResult::No:
      destination = keepBoth;
      return true;
    default:
      return false;
  }
}

// Files are imported into the folder of the project document.
fs::path TfrmImgResize::WorkingFolder() const { return request_.DocPath.parent_path(); }
