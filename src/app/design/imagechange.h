// Changing a picture that the site already has: the site images and the
// content images open the resizer on their file the same way.
#pragma once

#include <optional>

#include "app/images/imageresizer.h"
#include "core/design/site_images.h"

class QWidget;

namespace trelvo {
class TextTables;
}

// Opens the resizer on the image change names. A movie or a PNG file cannot be
// changed and nothing happens; a file that has gone is reported (message
// "File %s does not exist" with its path). What the resizer wrote after OK,
// none otherwise.
std::optional<TResizerResult> RunImageChange(QWidget* parent, const trelvo::TImageChange& change,
                                             const trelvo::TextTables& texts);
