// The live preview of the open site in the main window's web view: writing the
// host page, reloading the view, auto-refresh with its one-second timer, and
// the preview in the user's own web browser.
#pragma once

#include <filesystem>
#include <memory>

#include <QObject>

#include "core/html_page.h"

class QTimer;
class QWebEngineView;
class QWidget;

namespace trelvo {
struct AppFolders;
struct TAppSettings;
class TextTables;
class TProject;
}  // namespace trelvo

// Makes the view play Flash movies: every page it shows gets the bundled web
// player (from playerDir) injected at document creation. Used by every view
// that shows a site.
void InstallWebPlayer(QWebEngineView* view, const std::filesystem::path& playerDir);

class TPreview : public QObject {
  Q_OBJECT

 public:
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
  // "Preview in Browser".
  void PreviewInBrowser();
  // Navigates the view.
  void ShowBlank();
  void ShowPage(const std::filesystem::path& file);

  QTimer* TimerRefresh = nullptr;

 private:
  QWebEngineView* view_;
  const trelvo::AppFolders& folders_;
  trelvo::TAppSettings& settings_;
  trelvo::TextTables& texts_;
  QWidget* dialogParent_;
  trelvo::TProject* project_ = nullptr;
};
