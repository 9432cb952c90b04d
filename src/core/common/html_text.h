// Plain text written into the pages the application makes.
#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// Text inside a double-quoted HTML attribute value or an element's content:
// "&", "<", ">" and '"' as entities, everything else (UTF-8 included) as it
// stands. A quote would end the attribute early and a tag would break the page.
std::string HtmlAttributeText(std::string_view text);

// The words of a text in the movie's HTML subset, as a browser's title bar
// shows them: tags left out (a line break or paragraph end becomes a blank),
// character references decoded (an unknown one stays as written), runs of
// white space made one blank, no blank at either end.
std::string HtmlPlainText(std::string_view html);

}  // namespace trelvo
