/*
 * Scans the alpha bytes at indices 3, 7, 11… for anything below 255.
 */
#include "core/images/image.h"

namespace trelvo {

bool Image::HasTransparency() const {
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 255) return true;
  return false;
}

}  // namespace trelvo
