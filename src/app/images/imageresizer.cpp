/*
 * Opens the image resizer for a request, or hands the request to a test hook when one is set. The
 * window's folders and text tables come from the nearest main window found by walking up the
 * parent chain. Without one, the folders are built from the application's directory and the
 * default data folder, and the text tables are default-constructed. A result is returned only when
 * the window was accepted and reports a written file.
 */
#include "app/images/imageresizer.h"

#include <utility>

#include <QCoreApplication>

#include "app/document/textbinding.h"
#include "app/images/frmimgresize.h"
#include "app/mainwindow/frmmain.h"
#include "app/common/qtstrings.h"

namespace {

// A function-local static: it starts empty and stays for the whole run, so SetImageResizerHook and
// RunImageResizer always share the same slot.
ImageResizerHook& HookSlot() {
  static ImageResizerHook hook;
  return hook;
}

// The main window the caller belongs to, for the program's folders and texts.
const TfrmMain* OwningMainWindow(QWidget* parent) {
  for (QWidget* widget = parent; widget; widget = widget->parentWidget())
    if (const auto* main = qobject_cast<const TfrmMain*>(widget)) return main;
  return nullptr;
}

}  // namespace

ImageResizerHook SetImageResizerHook(ImageResizerHook hook) { return std::exchange(HookSlot(), std::move(hook)); }

std::optional<TResizerResult> RunImageResizer(QWidget* parent, const trelvo::TResizerRequest& request) {
  if (HookSlot()) return HookSlot()(request);
  const TfrmMain* main = OwningMainWindow(parent);
  const trelvo::AppFolders folders =
      main ? main->Folders
           : trelvo::AppFolders::Make(PathFromQ(QCoreApplication::applicationDirPath()),
                                      trelvo::AppFolders::DefaultDataDir());
  const trelvo::TextTables texts = main ? main->Texts : trelvo::TextTables();
  TfrmImgResize window(request, folders, texts, parent);
  // Close can end the window as Accepted with an empty path, so both checks are needed before a
  // result is built.
  if (ExecDialog(window) != QDialog::Accepted || window.ResultPath().empty()) return std::nullopt;
  return TResizerResult{window.ResultPath(), window.ResizeMode()};
}
