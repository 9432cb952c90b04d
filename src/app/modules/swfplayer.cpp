/*
 * Shows a Flash movie in a web view that runs the bundled web player. The colour and the FlashVars
 * are only stored until SetMovie writes a new HTML page around an embed of the movie, then loads
 * that page. The pages go into a temporary folder owned by the player, and each call removes the
 * page before it.
 */
#include "app/modules/swfplayer.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/common/qtstrings.h"
#include "app/preview/preview.h"

namespace fs = std::filesystem;

namespace {

// Escapes the URL and the FlashVars so that quotes and ampersands stay inside the attribute
// values.
QString AttributeText(const QString& text) { return text.toHtmlEscaped(); }

// Exactly six characters, each a digit or a letter a to f in either case; "dddddd" passes,
// "#DDDDDD" fails on its length.
bool IsColorText(const QString& text) {
  if (text.size() != 6) return false;
  for (QChar c : text)
    if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
  return true;
}

}  // namespace

TSwfPlayer::TSwfPlayer(const fs::path& playerDir, QWidget* parent)
    : QWebEngineView(parent), pageDir_(std::make_unique<QTemporaryDir>()) {
  InstallWebPlayer(this, playerDir);
  setContextMenuPolicy(Qt::NoContextMenu);
}

TSwfPlayer::~TSwfPlayer() = default;

void TSwfPlayer::SetBGColor(const QString& color) {
  // Text that is not a colour is ignored and the old colour stays.
  if (!IsColorText(color)) return;
  bgColor_ = color.toUpper();
  page()->setBackgroundColor(QColor(QStringLiteral("#") + bgColor_));
}

fs::path TSwfPlayer::PageFile() const {
  // The name follows the page counter, so after the third SetMovie it is movie3.html.
  return PathFromQ(pageDir_->path()) / ("movie" + std::to_string(pageNumber_) + ".html");
}

void TSwfPlayer::SetMovie(const fs::path& movie) {
  movie_ = movie;
  // Every movie gets a page of a new name, so that the view loads it afresh
  // rather than from its cache, and a load under way is replaced.
  ++pageNumber_;
  const QString movieUrl = QUrl::fromLocalFile(QPathStr(movie)).toString(QUrl::FullyEncoded);
  // %1 is the background colour, used both for the page and for the embed.
  const QString html =
      QStringLiteral(
          "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
          "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#%1}</style>\n"
          "<script>window.trelvoModuleReports=[];"
          "function trelvoModuleReport(j){try{window.trelvoModuleReports.push(JSON.parse(j));}catch(e){}}</script>\n"
          "</head><body><embed id=\"movie\" type=\"application/x-shockwave-flash\" src=\"%2\" flashvars=\"%3\" "
          "bgcolor=\"#%1\" width=\"100%\" height=\"100%\" allowScriptAccess=\"always\"></body></html>\n")
          .arg(bgColor_, AttributeText(movieUrl), AttributeText(flashVars_));
  const fs::path file = PageFile();
  QFile out(QPathStr(file));
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(html.toUtf8());
  out.close();
  // The page before is not needed again.
  std::error_code ec;
  // On the first call movie0.html does not exist; the error_code absorbs that.
  fs::remove(PathFromQ(pageDir_->path()) / ("movie" + std::to_string(pageNumber_ - 1) + ".html"), ec);
  load(QUrl::fromLocalFile(QPathStr(file)));
}
