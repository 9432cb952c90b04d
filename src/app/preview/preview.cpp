#include "app/preview/preview.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "app/preview/frmsecurereminder.h"
#include "app/common/qtstrings.h"
#include "core/settings/app_settings.h"
#include "core/common/folders.h"
#include "core/common/helpers.h"
#include "core/common/text_error.h"
#include "core/preview/host_page.h"
#include "core/document/project.h"
#include "core/preview/site_server.h"
#include "core/settings/text_tables.h"
#include "core/preview/web_player.h"

namespace fs = std::filesystem;

namespace {

const char* const kPlayerScriptName = "trelvo-web-player";
const char* const kBridgeScriptName = "trelvo-preview-bridge";

// The movie in the view: "bridge" when it answers the preview, "plain" when
// it plays without answering, "wait" while the player starts, "none" without
// a player.
const char* const kMovieProbe =
    "(function () { var p = document.querySelector(\"ruffle-embed, ruffle-object, ruffle-player\");"
    " if (!p) return \"none\"; if (typeof p.trelvoState === \"function\") return \"bridge\";"
    " return p.metadata ? \"plain\" : \"wait\"; })()";
// How many probes a quarter of a second apart find a movie that does not
// answer (or no movie) before the previous picture gives way: the movie's
// callbacks exist only once its first frame runs.
constexpr int kPlainProbes = 8;

// The preview's page: hands the movie's reports, which the page passes on as
// console lines, to the preview.
class TPreviewPage : public QWebEnginePage {
 public:
  TPreviewPage(QObject* parent, std::function<void(const QString&)> onReport)
      : QWebEnginePage(parent), onReport_(std::move(onReport)) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    const QLatin1String prefix(trelvo::kPreviewReportPrefix);
    if (message.startsWith(prefix)) {
      onReport_(message.mid(prefix.size()));
      return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
  }

 private:
  std::function<void(const QString&)> onReport_;
};

// Runs the bridge script (with the page to open with) in every page the view
// loads from now on.
void InstallBridge(QWebEngineView* view, int startMain, int startSub) {
  QWebEngineScriptCollection& scripts = view->page()->scripts();
  for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kBridgeScriptName))) scripts.remove(old);
  QWebEngineScript script;
  script.setName(QString::fromLatin1(kBridgeScriptName));
  script.setSourceCode(QStr(trelvo::PreviewBridgeScript(startMain, startSub)));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  scripts.insert(script);
}

// The folder of path's target relative to root ("." for root itself); empty
// when it is not inside root.
fs::path RelativeInside(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(path, ec);
  if (ec) return {};
  const fs::path b = fs::weakly_canonical(root, ec);
  if (ec) return {};
  const fs::path relative = a.lexically_relative(b);
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative;
}

}  // namespace

void InstallWebPlayer(QWebEngineView* view, const fs::path& playerDir) {
  QWebEnginePage* page = view->page();
  QWebEngineSettings* settings = page->settings();
  // Local pages load the player's script and WebAssembly core and the movie
  // from file:// addresses. Access from local pages to web addresses stays at
  // its default (off): the player needs none, and a local preview does not
  // follow links to other sites.
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  // The movie and its music start without a click, as they did in the plug-in.
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

  QString playerUrl = QUrl::fromLocalFile(QPathStr(playerDir)).toString(QUrl::FullyEncoded);
  if (!playerUrl.endsWith(QLatin1Char('/'))) playerUrl += QLatin1Char('/');

  QWebEngineScriptCollection& scripts = page->scripts();
  for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kPlayerScriptName))) scripts.remove(old);
  QWebEngineScript script;
  script.setName(QString::fromLatin1(kPlayerScriptName));
  script.setSourceCode(QStr(trelvo::WebPlayerInjectionScript(StdStr(playerUrl))));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The page's own world: the player reads its configuration from the page's
  // window object. Frames of a page may hold movies too.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  scripts.insert(script);
}

TPreview::TPreview(QWebEngineView* view, const trelvo::AppFolders& folders, trelvo::TAppSettings& settings,
                   trelvo::TextTables& texts, QWidget* dialogParent)
    : QObject(dialogParent),
      OpenUrl([](const std::string& url) { trelvo::OpenInShell(url); }),
      view_(view),
      folders_(folders),
      settings_(settings),
      texts_(texts),
      dialogParent_(dialogParent) {
  TimerRefresh = new QTimer(this);
  TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
  TimerRefresh->setInterval(1000);
  TimerRefresh->setSingleShot(true);
  connect(TimerRefresh, &QTimer::timeout, this, &TPreview::TimerRefreshTimer);
  plainCheck_ = new QTimer(this);
  plainCheck_->setInterval(250);
  connect(plainCheck_, &QTimer::timeout, this, &TPreview::CheckPlainMovie);
  if (!view_) return;
  QPointer<TPreview> self(this);
  view_->setPage(new TPreviewPage(view_, [self](const QString& json) {
    if (self) self->Report(json);
  }));
  InstallWebPlayer(view_, PlayerDir());
  InstallBridge(view_, 0, 0);
  connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (picture_ && picture_->isVisible()) {
      plainSeen_ = 0;
      plainCheck_->start();
    }
    // A load that was stopped for the next one ends without success.
    if (!reloading_ || !ok) return;
    reloading_ = false;
    emit Refreshed(false);
  });
}

TPreview::~TPreview() = default;

fs::path TPreview::PlayerDir() const { return folders_.appDir / trelvo::kWebPlayerFolder; }

void TPreview::AttachProject(trelvo::TProject* project) {
  project_ = project;
  if (!project_) return;
  // The setting is read at every write, so that a change applies to the next
  // publication.
  project_->Hooks.WriteHostPage = [this, project](const fs::path& folder, bool publish) {
    trelvo::WriteHostPage(folder, HtmlPage.ToHostPageInput(*project, publish, settings_.PlayWithWebPlayer),
                          folders_.workDir);
  };
}

void TPreview::RefreshPreview(bool explicitRequest) {
  if (!project_) return;
  project_->MarkModified();
  if (!explicitRequest && !project_->AutoRefresh) return;
  project_->SaveIfOpen(false);
  // The movie reads the document again; a new host page or movie needs the
  // page loaded again, and so does a page that is still loading.
  if (!OnWorkingPage() || reloading_ ||
      trelvo::StampPreviewPage(project_->DocPath.parent_path()) != loadedStamp_) {
    Reload();
    return;
  }
  const int token = ++refreshCount_;
  refreshToken_ = token;
  QPointer<TPreview> self(this);
  view_->page()->runJavaScript(QStr(trelvo::PreviewRefreshCall(std::to_string(token))),
                               [self, token](const QVariant& answer) {
                                 if (!self || self->refreshToken_ != token) return;
                                 // A movie without the callback, or one still starting.
                                 if (answer.toString() != QLatin1String("ok")) self->Reload();
                               });
}

void TPreview::ShowItem(int mainId, int subId) {
  if (mainId <= 0 || !project_ || !OnWorkingPage()) return;
  // A reload on its way opens there too.
  shownMain_ = mainId;
  shownSub_ = subId;
  view_->page()->runJavaScript(QStr(trelvo::PreviewShowCall(mainId, subId)));
}

bool TPreview::OnWorkingPage() const {
  if (!project_ || project_->DocPath.empty()) return false;
  const QUrl page = QUrl::fromLocalFile(QPathStr(project_->DocPath.parent_path() / trelvo::kHostPageName));
  return view_->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == page;
}

void TPreview::Reload() {
  refreshToken_ = 0;
  // Stopping first avoids a reload on top of a load in progress.
  view_->stop();
  if (OnWorkingPage()) HoldPicture();
  reloading_ = true;
  Navigate(project_->DocPath.parent_path() / trelvo::kHostPageName, shownMain_, shownSub_);
}

void TPreview::Navigate(const fs::path& file, int startMain, int startSub) {
  InstallBridge(view_, startMain, startSub);
  loadedStamp_ = trelvo::StampPreviewPage(file.parent_path());
  view_->setUrl(QUrl::fromLocalFile(QPathStr(file)));
}

void TPreview::Report(const QString& json) {
  emit MovieReported(json);
  // Until the new page has loaded, a report can only come from the page that
  // goes.
  if (reloading_) return;
  const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
  const QString event = report.value(QStringLiteral("event")).toString();
  // The movie draws the site: the previous picture gives way.
  ReleasePicture();
  const QString token = report.value(QStringLiteral("refresh")).toString();
  const bool ours = refreshToken_ != 0 && token == QString::number(refreshToken_);
  if (event == QLatin1String("refresh-error")) {
    if (ours) Reload();
    return;
  }
  if (!report.value(QStringLiteral("loaded")).toBool()) return;
  const QJsonObject page = report.value(QStringLiteral("page")).toObject();
  shownMain_ = page.value(QStringLiteral("main")).toInt();
  shownSub_ = page.value(QStringLiteral("sub")).toInt();
  if (ours) {
    refreshToken_ = 0;
    emit Refreshed(true);
  }
  if (event == QLatin1String("navigate")) emit PageOpened(shownMain_, shownSub_);
}

void TPreview::HoldPicture() {
  const QPixmap shot = view_->grab();
  if (!picture_) {
    picture_ = new QLabel(view_);
    picture_->setObjectName(QStringLiteral("PreviewPicture"));
    picture_->setScaledContents(true);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  picture_->setPixmap(shot);
  picture_->setGeometry(view_->rect());
  picture_->show();
  picture_->raise();
  plainCheck_->stop();
}

void TPreview::ReleasePicture() {
  plainCheck_->stop();
  if (picture_) picture_->hide();
}

bool TPreview::HoldingPicture() const { return picture_ && picture_->isVisible(); }

void TPreview::CheckPlainMovie() {
  QPointer<TPreview> self(this);
  view_->page()->runJavaScript(QString::fromLatin1(kMovieProbe), [self](const QVariant& answer) {
    if (!self || !self->HoldingPicture()) return;
    const QString state = answer.toString();
    if (state == QLatin1String("bridge") || state == QLatin1String("wait"))
      self->plainSeen_ = 0;
    else if (++self->plainSeen_ >= kPlainProbes)
      self->ReleasePicture();
  });
}

void TPreview::RestartRefreshTimer() {
  TimerRefresh->stop();
  TimerRefresh->start();
}

void TPreview::TimerRefreshTimer() {
  TimerRefresh->stop();
  RefreshPreview(false);
}

void TPreview::PreviewInBrowser() {
  if (!project_ || project_->DocPath.empty()) return;
  if (settings_.ShowSecureReminder) {
    TfrmSecureReminder reminder(dialogParent_);
    reminder.exec();
    if (reminder.DoNotShowAgain()) settings_.ShowSecureReminder = false;
  }
  project_->SaveIfOpen(false);

  // The server shows the working folder; a project elsewhere gets its own
  // folder served instead.
  const fs::path pageDir = project_->DocPath.parent_path();
  fs::path root = folders_.workDir;
  fs::path relative = RelativeInside(pageDir, root);
  if (relative.empty()) {
    root = pageDir;
    relative = ".";
  }
  if (!server_ || server_->SiteDir() != root) {
    server_.reset();
    auto server = std::make_unique<trelvo::SiteServer>(root, PlayerDir());
    if (!server->Start()) throw trelvo::TextError(trelvo::msg::kPreviewServerNotStarted);
    server_ = std::move(server);
  }
  const fs::path page = relative == "." ? fs::path(trelvo::kHostPageName) : relative / trelvo::kHostPageName;
  OpenUrl(server_->UrlFor(page.generic_string()));
}

void TPreview::ShowBlank() {
  ReleasePicture();
  reloading_ = false;
  shownMain_ = shownSub_ = 0;
  view_->setUrl(QUrl(QStringLiteral("about:blank")));
}

void TPreview::ShowPage(const fs::path& file) {
  ReleasePicture();
  reloading_ = false;
  shownMain_ = shownSub_ = 0;
  Navigate(file, 0, 0);
}
