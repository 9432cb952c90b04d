// Resampling a picture to another size with a Lanczos filter, for imported
// pictures and the pictures the resizer saves.
#pragma once

#include "core/images/image.h"

namespace trelvo {

// The picture resampled to exactly width x height (the aspect ratio is not
// kept) with a Lanczos-3 filter, widened by the scale factor when a dimension
// shrinks. Colours are filtered premultiplied by their alpha, so transparent
// pixels do not bleed into their neighbours; an opaque picture stays opaque.
// The same size returns a copy. Throws ImageError for a width or height below
// 1, a result of more than kMaxImagePixels, or an empty source.
Image ResizeLanczos(const Image& source, int width, int height);

}  // namespace trelvo
