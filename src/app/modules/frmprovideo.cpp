/*
 * Sets up the video module's window and keeps its records in videos_, while the list rows, taken
 * from the base class, hold indexes into that array. Selecting a row runs ShowItem, which fills
 * the fields with their signals blocked and restarts the preview player on the chosen video. Edits
 * in the fields then flow back into the selected record through the change slots. Taking a
 * thumbnail grabs the player's picture, writes it as a JPEG into the media folder and sets
 * edThumb, whose change slot stores the name. Before a video's files are deleted, and when the
 * window finishes, the preview is switched to the empty movie so that it lets go of the file.
 */
#include "app/modules/frmprovideo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "app/modules/swfplayer.h"
#include "core/images/codecs.h"
#include "core/images/image.h"
#include "core/preview/web_player.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;
using trelvo::TProVideoItem;

namespace {

// The thumbnail keeps every detail of the frame.
constexpr int kThumbnailQuality = 100;
// Fixed size of the preview player; the thumbnail is grabbed from this widget, so it pictures this
// area.
constexpr int kPlayerWidth = 342;
constexpr int kPlayerHeight = 256;
// Black behind the movie while a video is selected, light grey when none is; SetBGColor takes only
// six hexadecimal digits like these.
constexpr const char* kPlayingBackground = "000000";
constexpr const char* kIdleBackground = "DDDDDD";

QLineEdit* NewField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// The picture as the image pipeline takes it: RGBA, rows without padding.
trelvo::Image ToImage(const QImage& picture) {
  // After the conversion every pixel is four bytes in R, G, B, A order, so a row of the picture is
  // width * 4 bytes.
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  trelvo::Image image(rgba.width(), rgba.height());
  // Copying row by row takes only the pixel bytes of each scan line, whatever stride the QImage
  // uses; for example, a 342-pixel row is 1368 bytes.
  const size_t rowBytes = static_cast<size_t>(rgba.width()) * 4;
  for (int y = 0; y < rgba.height(); ++y) std::copy_n(rgba.constScanLine(y), rowBytes, image.row(y));
  // Every fourth byte from index 3 is alpha; setting it to 255 makes the picture fully opaque.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace

// The base class gets the module kind and the object names for the list and the menu tree it
// creates; List, TreeMenu and bbApply come from it.
TfrmProVideo::TfrmProVideo(const Site& site, QWidget* parent)
    : TfrmProModule(trelvo::ModuleKind::Video, site, "listboxProVideo", "TreeMenuProVideo", parent),
      appDir_(site.appDir) {
  setObjectName(QStringLiteral("frmProVideo"));
  setWindowTitle(tr("Trelvo Video Player Setting"));
  // The public names point at the base class's widgets; no new widgets are made here.
  listboxProVideo = List;
  TreeMenuProVideo = TreeMenu;

  auto* layout = new QHBoxLayout(this);

  // Left: the videos.
  auto* left = new QVBoxLayout();
  left->addWidget(NewListHeader(tr("List of videos")));
  left->addWidget(listboxProVideo, 1);
  bbAddVideo = NewButton(this, "bbAddVideo", tr("Add Video"));
  bbAddVideo->setToolTip(tr("Add video (.flv) to list"));
  bbDelete = NewButton(this, "bbDelete", tr("Delete Video"));
  bbDelete->setToolTip(tr("Delete video from list"));
  left->addLayout(NewButtonRow({bbAddVideo, bbDelete}));
  layout->addLayout(left, 2);

  // Middle: the preview, the thumbnail and the video's fields.
  auto* middle = new QVBoxLayout();
  middle->addWidget(NewLabel(this, "lbVideoPreview", tr("Video Preview")));
  // The player loads the bundled web player from the application folder, so Flash movies can play
  // in the view.
  swfMiniPlayer = new TSwfPlayer(appDir_ / trelvo::kWebPlayerFolder, this);
  swfMiniPlayer->setObjectName(QStringLiteral("swfMiniPlayer"));
  swfMiniPlayer->setFixedSize(kPlayerWidth, kPlayerHeight);
  middle->addWidget(swfMiniPlayer);
  bbCaptureThumb = NewButton(this, "bbCaptureThumb", tr("Set Thumbnail"));
  bbCaptureThumb->setToolTip(tr("Set current frame as the video thumbnail"));
  middle->addLayout(NewButtonRow({bbCaptureThumb}));

  auto* fields = new QGridLayout();
  edDescription = NewField(this, "edDescription");
  QLabel* description = NewLabel(this, "lbDescription", tr("Description"));
  description->setBuddy(edDescription);
  edThumb = NewField(this, "edThumb");
  // The thumbnail name is set only by bbCaptureThumbClick; the field is disabled, but setText
  // still emits textChanged, so the record follows.
  edThumb->setEnabled(false);
  QLabel* thumb = NewLabel(this, "lbThumb", tr("Thumbnail"));
  thumb->setBuddy(edThumb);
  fields->addWidget(description, 0, 0);
  fields->addWidget(edDescription, 0, 1);
  fields->addWidget(thumb, 1, 0);
  fields->addWidget(edThumb, 1, 1);
  middle->addLayout(fields);
  middle->addStretch(1);
  layout->addLayout(middle, 3);

  // Right: the thumbnail, the player settings, the menu item and Close.
  auto* right = new QVBoxLayout();
  right->addWidget(NewLabel(this, "lbThumbPreview", tr("Thumbnail")));
  pnThumbPreview = new QFrame(this);
  pnThumbPreview->setObjectName(QStringLiteral("pnThumbPreview"));
  pnThumbPreview->setFrameShape(QFrame::StyledPanel);
  // The label inside gets 2-pixel margins, and ShowThumbnail scales pictures to the contents minus
  // 4 pixels so they fit.
  pnThumbPreview->setFixedSize(164, 124);
  auto* thumbLayout = new QVBoxLayout(pnThumbPreview);
  thumbLayout->setContentsMargins(2, 2, 2, 2);
  imgPreview = NewLabel(pnThumbPreview, "imgPreview", QString());
  imgPreview->setAlignment(Qt::AlignCenter);
  thumbLayout->addWidget(imgPreview);
  right->addWidget(pnThumbPreview);
  right->addWidget(NewSizeGroup(tr("Video Player Size"), tr("Size"), QStringLiteral("X")));
  right->addWidget(NewLabel(this, "lbDisplayVideoSetting", tr("Display Video Setting:")));
  cbStretchVideo = new QCheckBox(tr("Stretch video to fit the player"), this);
  cbStretchVideo->setObjectName(QStringLiteral("cbStretchVideo"));
  right->addWidget(cbStretchVideo);
  right->addWidget(NewMenuLinkPanel(tr("Link video to menu:")), 1);
  right->addLayout(NewButtonRow({bbApply}));
  layout->addLayout(right, 2);

  connect(bbAddVideo, &QPushButton::clicked, this, &TfrmProVideo::bbAddVideoClick);
  connect(bbDelete, &QPushButton::clicked, this, &TfrmProVideo::bbDeleteClick);
  connect(bbCaptureThumb, &QPushButton::clicked, this, &TfrmProVideo::bbCaptureThumbClick);
  connect(edDescription, &QLineEdit::textChanged, this, &TfrmProVideo::edDescriptionChange);
  connect(edThumb, &QLineEdit::textChanged, this, &TfrmProVideo::edThumbChange);
  // The preview lets go of its video when the window goes.
  connect(this, &QDialog::finished, this, [this] { UnloadPreview(QString::fromLatin1(kIdleBackground)); });

  resize(1040, 600);
}

fs::path TfrmProVideo::MiniPlayerMovie() const { return appDir_ / "MiniPlayer.swf"; }

fs::path TfrmProVideo::BlankMovie() const { return appDir_ / "blank.swf"; }

// RecordOfRow gives a negative record when no row is selected; at() throws if the index lies
// outside videos_.
TProVideoItem* TfrmProVideo::Selected() {
  const int record = RecordOfRow(SelectedRow());
  return record >= 0 ? &videos_.at(static_cast<size_t>(record)) : nullptr;
}

// ---------------------------------------------------------------------------
// Loading and saving

void TfrmProVideo::LoadItems(const pugi::xml_document& doc) {
  trelvo::TProVideoData data = trelvo::ReadVideoPlayer(doc);
  cbStretchVideo->setChecked(data.Stretch);
  // Each loaded record is appended, and its row gets the index of the last element and shows the
  // video's file name.
  for (TProVideoItem& video : data.Items) {
    videos_.push_back(std::move(video));
    AddRow(static_cast<int>(videos_.size()) - 1, QStr(videos_.back().src));
  }
}

void TfrmProVideo::WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) {
  // The records are handed over in the order of the list rows, so the list order decides the
  // written order.
  trelvo::WriteVideoPlayer(doc, width, height, cbStretchVideo->isChecked(), trelvo::InRowOrder(videos_, Rows()));
}

// Only the records are cleared here; the rows belong to the base class.
void TfrmProVideo::ClearItems() { videos_.clear(); }

// ---------------------------------------------------------------------------
// Showing a video

void TfrmProVideo::ShowItem(int row) {
  // A negative row means no selection, and the fields are emptied and disabled.
  const TProVideoItem* video = row >= 0 ? Selected() : nullptr;
  // The blockers keep the change slots from writing the shown texts back into the selected record
  // while the fields are filled.
  const QSignalBlocker description(edDescription);
  const QSignalBlocker thumb(edThumb);
  bbDelete->setEnabled(video != nullptr);
  edDescription->setEnabled(video != nullptr);
  bbCaptureThumb->setEnabled(video != nullptr);
  if (!video) {
    edDescription->clear();
    edThumb->clear();
    ShowThumbnail({});
    UnloadPreview(QString::fromLatin1(kIdleBackground));
    // The FlashVars are cleared after the unload, so the next movie carries no video.
    swfMiniPlayer->SetFlashVars(QString());
    return;
  }
  edDescription->setText(QStr(video->desc));
  edThumb->setText(QStr(video->img));
  ShowThumbnail(video->img);
  // The preview movie restarts on the selected video: through the empty
  // movie, as a new Movie is what makes it start again.
  swfMiniPlayer->SetFlashVars(QStr(trelvo::MiniPlayerFlashVars(MediaFolder(), video->src)));
  // The colour is set before SetMovie because the new page is written with it.
  swfMiniPlayer->SetBGColor(QString::fromLatin1(kPlayingBackground));
  swfMiniPlayer->SetMovie(BlankMovie());
  swfMiniPlayer->SetMovie(MiniPlayerMovie());
}

void TfrmProVideo::ShowThumbnail(const std::string& name) {
  // An empty name gives an empty path, which the next check skips.
  const fs::path file = name.empty() ? fs::path() : MediaFile(name);
  QPixmap picture;
  std::error_code ec;
  // The error_code overload does not throw; a missing file or a failed load leaves the pixmap
  // null.
  if (!file.empty() && fs::is_regular_file(file, ec)) picture.load(QPathStr(file));
  if (picture.isNull()) {
    imgPreview->clear();
    return;
  }
  // KeepAspectRatio fits the whole picture inside the target; for example, a 342x256 grab into a
  // 156x116 target becomes 154x116.
  imgPreview->setPixmap(picture.scaled(pnThumbPreview->contentsRect().size() - QSize(4, 4), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
}

void TfrmProVideo::UnloadPreview(const QString& bgColor) {
  // The colour first: the page of the next movie is made with it.
  swfMiniPlayer->SetBGColor(bgColor);
  swfMiniPlayer->SetMovie(BlankMovie());
}

// ---------------------------------------------------------------------------
// Editing

void TfrmProVideo::edDescriptionChange() {
  // With no selected record the typed text is dropped.
  if (TProVideoItem* video = Selected()) video->desc = StdStr(edDescription->text());
}

void TfrmProVideo::edThumbChange() {
  if (TProVideoItem* video = Selected()) video->img = StdStr(edThumb->text());
}

// ---------------------------------------------------------------------------
// The thumbnail

void TfrmProVideo::bbCaptureThumbClick() {
  // 1. Let the player paint the frame it shows now.
  QCoreApplication::processEvents();
  // 2. Only a video whose file is there has a frame to take; without one the
  //    button does nothing (the record keeps its thumbnail).
  TProVideoItem* video = Selected();
  // A record without a source file name has nothing to capture.
  if (!video || video->src.empty()) return;
  const fs::path file = MediaFile(video->src);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return;
  // 3. The player's picture at its own size, as a JPEG of quality 100 named
  //    after the whole video file name.
  const std::string name = trelvo::ThumbnailName(video->src);
  try {
    // WriteJpegFile can throw, for example on a write failure; the error is reported and the
    // record keeps its old thumbnail name.
    trelvo::WriteJpegFile(ToImage(swfMiniPlayer->grab().toImage()), kThumbnailQuality, MediaFile(name));
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return;
  }
  // 4. The record names it (through the field), and it is shown.
  edThumb->setText(QStr(name));
  ShowThumbnail(name);
}

// ---------------------------------------------------------------------------
// Adding and deleting

void TfrmProVideo::bbAddVideoClick() {
  // Several files can be chosen; each is imported on its own.
  const QStringList files = AskForMediaFiles("odOpenImage", trelvo::filt::kVideo, trelvo::MediaKind::Video);
  for (const QString& file : files) {
    const std::optional<std::string> name = ImportMedia(PathFromQ(file), trelvo::MediaKind::Video);
    // A file ImportMedia gives no name for gets no record and no row.
    if (!name) continue;
    videos_.push_back(trelvo::NewVideoItem(*name));
    // Each new row is selected in turn, so the last imported video ends up selected and shown.
    SelectRow(AddRow(static_cast<int>(videos_.size()) - 1, QStr(*name)));
  }
}

void TfrmProVideo::bbDeleteClick() { DeleteSelectedRow(); }

// The record stays in videos_ even after its row is gone; a negative record means the row has no
// record and nothing is deleted.
void TfrmProVideo::DeleteItemFiles(int row) {
  const int record = RecordOfRow(row);
  if (record < 0) return;
  // The preview lets go of the video before its file goes.
  UnloadPreview(QString::fromLatin1(kIdleBackground));
  const trelvo::TProVideoItem& video = videos_.at(static_cast<size_t>(record));
  // A video (and its thumbnail) another row uses stays for that row.
  if (!trelvo::FileUnshared(videos_, Rows(), record, video.src, &trelvo::TProVideoItem::src)) return;
  trelvo::DeleteVideoFiles(MediaFolder(), video);
}
