// The live preview of the open site in the main window's web view: writing the
// host page, showing edits in the running movie (or reloading the view when
// the movie cannot show them in place), following the menu tree, auto-refresh
// with its one-second timer, and the preview in the user's own web browser.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QPixmap>

#include "core/preview/live_preview.h"

#include "core/design/html_page.h"

class QLabel;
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
  // every programmatic caller. The movie shows the edit in place when it can;
  // otherwise the page loads again on the page the movie showed, with the
  // previous picture kept over the view until the movie shows the new one.
  void RefreshPreview(bool explicitRequest);
  // Shows the page of a menu item in the movie (subId 0 for a main item's own
  // page); a movie that does not answer keeps its page.
  void ShowItem(int mainId, int subId);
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

  // Whether the previous picture covers the view while the page loads again.
  bool HoldingPicture() const;

 signals:
  // The last refresh is shown: the movie has redrawn the site in place
  // (live), or the page has loaded again.
  void Refreshed(bool live);
  // A click on a menu inside the movie opened the page of that item.
  void PageOpened(int mainId, int subId);
  // Every report of the movie (its JSON text).
  void MovieReported(const QString& json);

 private:
  void TimerRefreshTimer();
  void Navigate(const std::filesystem::path& file, int startMain, int startSub);
  void Reload();
  void Report(const QString& json);
  void HoldPicture();
  void ReleasePicture();
  void CheckPlainMovie();
  bool OnWorkingPage() const;

  QWebEngineView* view_;
  const trelvo::AppFolders& folders_;
  trelvo::TAppSettings& settings_;
  trelvo::TextTables& texts_;
  QWidget* dialogParent_;
  trelvo::TProject* project_ = nullptr;
  std::unique_ptr<trelvo::SiteServer> server_;

  // The files the page in the view was loaded with.
  trelvo::PreviewPageStamp loadedStamp_;
  // The page the movie shows (main id 0: not known).
  int shownMain_ = 0;
  int shownSub_ = 0;
  // The refresh the movie is redrawing; 0 for none.
  int refreshToken_ = 0;
  int refreshCount_ = 0;
  // A reload is on its way; its end is signalled.
  bool reloading_ = false;
  QLabel* picture_ = nullptr;
  QTimer* plainCheck_ = nullptr;
  int plainSeen_ = 0;
};
