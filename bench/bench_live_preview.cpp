// The live preview against a full reload, in one run under the same display:
// the time from an edit of a sub page's text to the movie's report that it
// shows it (the movie reads the document again in place), the time from the
// selection of a menu item to the movie's report that it shows its page, and
// the time from the same edit to that report when the page is loaded again
// (the fallback, opening on the same page without the intro). Each is the
// median of a few runs. Both live times must stay at or under 0.2 times the
// reload.
// Usage: bench_live_preview [runs]   (QT_QPA_PLATFORM=offscreen without a display)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include "app/preview/preview.h"
#include "core/common/folders.h"
#include "core/document/project.h"
#include "core/settings/app_settings.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLimit = 0.2;

// Runs the event loop until done() holds or timeoutMs have passed; the time
// taken in milliseconds, or a negative value on a timeout.
double WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return -1;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return clock.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct LastReport {
  QString event;
  int main = 0;
  int sub = 0;
  QString text;
  QString refresh;
  int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  QTemporaryDir root;
  if (!root.isValid()) return 2;
  const fs::path base(root.path().toStdString());
  trelvo::AppFolders folders = trelvo::AppFolders::Make(TRELVO_APP_DIR, base / "data" / "Trelvo");
  folders.CreateDataFolders();
  const fs::path variant = fs::path(TRELVO_APP_DIR) / "templates" / "pro" / "1001" / "original";
  if (!fs::exists(variant / "index.swf") || !fs::exists(folders.appDir / "ruffle" / "ruffle.js")) {
    std::fprintf(stderr, "the application folder %s lacks the template or the web player\n", TRELVO_APP_DIR);
    return 2;
  }
  fs::copy(variant, folders.workDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  trelvo::TAppSettings settings;
  trelvo::TextTables texts;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* view = new QWebEngineView(&window);
  layout->addWidget(view);
  window.resize(1000, 700);
  window.show();

  TPreview preview(view, folders, settings, texts, &window);
  trelvo::TProject project;
  project.DocPath = folders.workDir / "index.xml";
  if (!project.Load()) return 2;
  project.AutoRefresh = true;
  preview.AttachProject(&project);
  preview.HtmlPage.Title = "Harbour Lights";

  LastReport last;
  QObject::connect(&preview, &TPreview::MovieReported, [&last](const QString& json) {
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject page = report.value(QStringLiteral("page")).toObject();
    last.event = report.value(QStringLiteral("event")).toString();
    last.main = page.value(QStringLiteral("main")).toInt();
    last.sub = page.value(QStringLiteral("sub")).toInt();
    last.text = page.value(QStringLiteral("text")).toString();
    last.refresh = report.value(QStringLiteral("refresh")).toString();
    ++last.count;
  });
  const auto shows = [&last](int main, int sub, const QString& text) {
    return last.main == main && last.sub == sub && (text.isEmpty() || last.text.contains(text));
  };

  std::printf("Live preview against a full reload (%d runs each, median)\n", runs);
  preview.RefreshPreview(true);
  if (WaitFor([&] { return last.main > 0; }, 300000) < 0) {
    std::fprintf(stderr, "the movie did not start\n");
    return 2;
  }

  // Selecting menu items: two sub pages in turn. The first rounds warm up:
  // for a minute after its first start the player runs its core unoptimised
  // while the browser compiles it in the background, and a reload finds it
  // compiled.
  const int warmUp = 4;
  const int pages[2][2] = {{2, 1}, {2, 2}};
  std::vector<double> select;
  for (int i = 0; i < warmUp + runs * 2; ++i) {
    const int main = pages[i % 2][0], sub = pages[i % 2][1];
    const int before = last.count;
    QElapsedTimer clock;
    clock.start();
    preview.ShowItem(main, sub);
    // Any report after the call: the music control also reports.
    if (WaitFor([&] { return last.count > before && shows(main, sub, {}); }, 60000) < 0) {
      std::fprintf(stderr, "the movie did not show page %d/%d (last report: %s %d/%d)\n", main, sub,
                   qPrintable(last.event), last.main, last.sub);
      return 2;
    }
    if (i >= warmUp) select.push_back(clock.nsecsElapsed() / 1e6);
  }

  const trelvo::ItemRef edited = trelvo::ItemRef::SubItem(2, 2);
  int edit = 0;
  const auto editText = [&]() {
    const QString marker = QStringLiteral("Edit number %1").arg(++edit);
    project.SetContentText("<p>" + marker.toStdString() + " of the portraits page.</p>", edited);
    return marker;
  };

  std::vector<double> live;
  for (int i = 0; i < runs; ++i) {
    const QString marker = editText();
    QElapsedTimer clock;
    clock.start();
    preview.RefreshPreview(true);
    if (WaitFor([&] { return shows(2, 2, marker); }, 60000) < 0) {
      std::fprintf(stderr, "the movie did not show the edit in place\n");
      return 2;
    }
    live.push_back(clock.nsecsElapsed() / 1e6);
  }

  // The same edit with the page loaded again: the host page changes with it.
  std::vector<double> reload;
  for (int i = 0; i < runs; ++i) {
    const QString marker = editText();
    preview.HtmlPage.Title = "Harbour Lights " + std::to_string(i);
    QElapsedTimer clock;
    clock.start();
    preview.RefreshPreview(true);
    if (WaitFor([&] { return shows(2, 2, marker); }, 300000) < 0) {
      std::fprintf(stderr, "the reloaded movie did not show the edit\n");
      return 2;
    }
    reload.push_back(clock.nsecsElapsed() / 1e6);
  }

  const double liveMs = Median(live), selectMs = Median(select), reloadMs = Median(reload);
  std::printf("  edit shown in place     %9.1f ms\n", liveMs);
  std::printf("  page selected           %9.1f ms\n", selectMs);
  std::printf("  edit shown by a reload  %9.1f ms\n", reloadMs);
  std::printf("  ratio edit / reload     %9.3f (limit %.1f)\n", liveMs / reloadMs, kLimit);
  std::printf("  ratio select / reload   %9.3f (limit %.1f)\n", selectMs / reloadMs, kLimit);
  const bool ok = liveMs <= kLimit * reloadMs && selectMs <= kLimit * reloadMs;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
