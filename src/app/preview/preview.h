// The live preview of the open site in the main window's web view: writing the
// host page, reloading the view, auto-refresh with its one-second timer, and
// the preview in the user's own web browser.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "core/design/html_page.h"

class QTimer;
class QWebEngineView;
class QWidget;

namespace trelvo {
struct AppFolders;
struct TAppSettings;
class SiteServer;
class TextTables;
class TProject;
}  // namespace trelvo

// Makes the view play Flash movies: every local page it shows gets the bundled
// web player (from playerDir) injected at document creation; the files on disk
// stay as they are. Also lets local pages read local files (the player's core
// and the movie) and lets media play without a click. Used by every view that
// shows a site; a second call for the same view replaces the first.
void InstallWebPlayer(QWebEngineView* view, const std::filesystem::path& playerDir);

class TPreview : public QObject {
  Q_OBJECT

 public:
  // Installs the web player (folders.appDir/"ruffle") into view.
  TPreview(QWebEngineView* view, const trelvo::AppFolders& folders, trelvo::TAppSettings& settings,
           trelvo::TextTables& texts, QWidget* dialogParent);
  ~TPreview() override;

  // The HTML page settings of the open project.
  trelvo::THtmlPageFields HtmlPage;

  // Makes project the one the preview works on and gives it the page writer
  // for its saves. nullptr detaches.
  void AttachProject(trelvo::TProject* project);

  // The refresh routine: explicitRequest for the Refresh button, false for
  // every programmatic caller.
  void RefreshPreview(bool explicitRequest);
  // Refreshes once, one second after the last call.
  void RestartRefreshTimer();
  // "Preview in Browser": the working page through the local web server
  // (started at the first use, stopped with the preview), in the user's own
  // browser.
  void PreviewInBrowser();
  // Navigates the view.
  void ShowBlank();
  void ShowPage(const std::filesystem::path& file);

  QTimer* TimerRefresh = nullptr;

  // Opens a web address in the user's browser; trelvo::OpenInShell unless
  // replaced (tests replace it).
  std::function<void(const std::string& url)> OpenUrl;

  // The local web server of "Preview in Browser"; nullptr before its first use.
  const trelvo::SiteServer* Server() const { return server_.get(); }
  // The web player's folder next to the executable.
  std::filesystem::path PlayerDir() const;

 private:
  void TimerRefreshTimer();

  QWebEngineView* view_;
  const trelvo::AppFolders& folders_;
  trelvo::TAppSettings& settings_;
  trelvo::TextTables& texts_;
  QWidget* dialogParent_;
  trelvo::TProject* project_ = nullptr;
  std::unique_ptr<trelvo::SiteServer> server_;
};
