/*
 * Maps each site text to one element under /template/main, either the title element or the desc
 * element whose id is 1, 2 or 3, and reads or writes that element through the project's path
 * operations.
 */
#include "core/design/site_texts.h"

#include "core/document/project.h"
#include "core/document/text_edit.h"

namespace trelvo {

namespace {

constexpr const char* kMain = "/template/main";

// The "desc" id of a description; none for the title.
const char* DescId(SiteText text) {
  switch (text) {
    case SiteText::Description1: return "1";
    case SiteText::Description2: return "2";
    case SiteText::Footer: return "3";
    case SiteText::Title: break;
  }
  return nullptr;
}

}  // namespace

std::string ReadSiteText(const TProject& project, SiteText text) {
  const char* id = DescId(text);
  if (!id) return project.GetNodeText(std::string(kMain) + "/title");
  return project.GetNodeText(std::string(kMain) + "/desc[@id=\"" + id + "\"]");
}

void WriteSiteText(TProject& project, SiteText text, const std::string& typed) {
  const std::string value = MovieHtmlText(typed);
  const char* id = DescId(text);
  if (!id) {
    // The title is matched by name alone, so with several title elements only the first one found
    // is written.
    project.SetCDataText(kMain, "title", "", "", value);
  } else {
    project.SetCDataText(kMain, "desc", "id", id, value);
  }
}

}  // namespace trelvo
