#include "app/preview/preview.h"

#include <stdexcept>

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
  if (view_) InstallWebPlayer(view_, PlayerDir());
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
  // Stopping first avoids a reload on top of a load in progress.
  view_->stop();
  project_->SaveIfOpen(false);
  if (view_->url().toString().contains(QLatin1String(trelvo::kHostPageName))) {
    view_->reload();
  } else {
    ShowPage(project_->DocPath.parent_path() / trelvo::kHostPageName);
  }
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

void TPreview::ShowBlank() { view_->setUrl(QUrl(QStringLiteral("about:blank"))); }

void TPreview::ShowPage(const fs::path& file) { view_->setUrl(QUrl::fromLocalFile(QPathStr(file))); }
