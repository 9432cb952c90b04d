#include "app/images/imageresizer.h"

#include <utility>

namespace {

ImageResizerHook& HookSlot() {
  static ImageResizerHook hook;
  return hook;
}

}  // namespace

ImageResizerHook SetImageResizerHook(ImageResizerHook hook) { return std::exchange(HookSlot(), std::move(hook)); }

std::optional<TResizerResult> RunImageResizer(QWidget* parent, const trelvo::TResizerRequest& request) {
  if (HookSlot()) return HookSlot()(request);
  // The resizer window takes over here.
  (void)parent;
  return std::nullopt;
}
