// The ten text styles of the site document: the elements under
// "/template/style/font", each holding one CDATA text made of the HTML tags
// the movie opens its text with (bold, italic, paragraph, font).
#pragma once

#include <string>
#include <string_view>

#include "core/design/fonts.h"

namespace trelvo {

class TProject;

// The element of a group slot (6 to 15), relative to "/template/style/font".
std::string FontElementPath(int slot);

// The document text of one font: "<b>", "<i>", the paragraph tag of the
// alignment (none for a code other than 0, 1 and 2) and the font tag with
// size, colour ("#RRGGBB") and face.
std::string FontToDocText(const TMyFont& font, int align);
// Reads a document text into font and align. False when the size is not a
// number; font and align are then left as they were.
bool FontFromDocText(std::string_view text, TMyFont& font, int& align);

// Fills slots 6 to 15 of the project's font set and their alignments from the
// document. A size that is not a number ends the reading: that slot and the
// ones after it keep their values.
void ReadProjectFonts(TProject& project);
// Replaces the text of the CDATA sections of the ten elements with the
// document form of the project's fonts. Elements without a CDATA section are
// left as they are, missing ones are not created.
void WriteProjectFonts(TProject& project);

}  // namespace trelvo
