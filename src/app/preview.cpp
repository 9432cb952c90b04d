/*
 * Keeps references to the view, folders, settings, text tables and dialog parent, and creates the
 * refresh timer with a one-second interval.
 */
#include "app/preview.h"

#include <QTimer>
#include <QWebEngineView>

#include "core/app_settings.h"
#include "core/folders.h"
#include "core/project.h"
#include "core/text_tables.h"

void InstallWebPlayer(QWebEngineView*, const std::filesystem::path&) {}

TPreview::TPreview(QWebEngineView* view, const trelvo::AppFolders& folders, trelvo::TAppSettings& settings,
                   trelvo::TextTables& texts, QWidget* dialogParent)
    : QObject(dialogParent),
      view_(view),
      folders_(folders),
      settings_(settings),
      texts_(texts),
      dialogParent_(dialogParent) {
  // The timer is a child of this object, so it is deleted with the preview; it is not started
  // here.
  TimerRefresh = new QTimer(this);
  TimerRefresh->setInterval(1000);
}

TPreview::~TPreview() = default;

// Only stores the pointer; nullptr is stored as well.
void TPreview::AttachProject(trelvo::TProject* project) { project_ = project; }
void TPreview::RefreshPreview(bool) {}
void TPreview::RestartRefreshTimer() {}
void TPreview::PreviewInBrowser() {}
void TPreview::ShowBlank() {}
void TPreview::ShowPage(const std::filesystem::path&) {}
