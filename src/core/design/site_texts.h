// The site texts that the movie shows: the site title, two descriptions and
// the footer, each the CDATA text of one element under "/template/main".
#pragma once

#include <array>
#include <string>

namespace trelvo {

class TProject;

enum class SiteText { Title, Description1, Description2, Footer };

inline constexpr std::array<SiteText, 4> kSiteTexts = {SiteText::Title, SiteText::Description1,
                                                       SiteText::Description2, SiteText::Footer};

// The text of the element; empty when it is missing.
std::string ReadSiteText(const TProject& project, SiteText text);
// Replaces the CDATA text of the element; a missing element is left missing.
// Writes the text as typed, with every "<" the movie would drop written as
// "&lt;" (MovieHtmlText).
void WriteSiteText(TProject& project, SiteText text, const std::string& typed);

}  // namespace trelvo
