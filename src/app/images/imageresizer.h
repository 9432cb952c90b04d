// The one way pictures and movies enter a site: the image resizer window,
// opened for a request of the site images, the content images, the HTML page
// background, the file of an "Image/Flash" item or the image manager.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "core/design/site_images.h"

class QWidget;

// What the resizer wrote when it ended with OK.
struct TResizerResult {
  std::filesystem::path File;  // the absolute path of the written file in the working folder's zqcontent
  int ResizeMode = 0;          // 0 "none", 1 "ratio", 2 "bestfit", 3 "full"
};

// Opens the resizer modally on request; the written file and the resize mode
// when it ended with OK, none when it was closed or cancelled.
std::optional<TResizerResult> RunImageResizer(QWidget* parent, const trelvo::TResizerRequest& request);

// A replacement for the window, used by automated tests: while set,
// RunImageResizer hands the request to the hook instead of showing the window
// and returns its answer. Returns the previous hook.
using ImageResizerHook = std::function<std::optional<TResizerResult>(const trelvo::TResizerRequest& request)>;
ImageResizerHook SetImageResizerHook(ImageResizerHook hook);
