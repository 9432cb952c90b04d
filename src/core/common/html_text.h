// Plain text written into the pages the application makes.
#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// Text inside a double-quoted HTML attribute value or an element's content:
// "&", "<", ">" and '"' as entities, everything else (UTF-8 included) as it
// stands. A quote would end the attribute early and a tag would break the page.
std::string HtmlAttributeText(std::string_view text);

}  // namespace trelvo
