// The EXIF orientation of a photo and turning decoded pixels upright.
#pragma once

#include <string_view>

#include "core/images/image.h"

namespace trelvo {

// The orientation tag (0x0112 of IFD0, 1 to 8) in the payload of a JPEG APP1
// segment that starts with "Exif\0\0"; 1 when there is none or the data is
// malformed (offsets out of range, a wrong byte order mark, a value outside 1-8).
int ExifOrientation(std::string_view app1);

// The orientation of a JPEG file from its first bytes (the segments before
// the picture data hold it): the orientation of its first "Exif" APP1
// segment; 1 when there is none, or the bytes are no JPEG or end before it.
int JpegOrientation(std::string_view jpegStart);

// True for orientations 5 to 8, which turn the picture by a quarter, so the
// upright picture is as wide as the stored one is high.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Turns and mirrors a picture stored with the given orientation so that it
// shows upright (orientation 1, or an unknown value, leaves it as it is).
void ApplyOrientation(Image& image, int orientation);

}  // namespace trelvo
