// Writes the published host page index.html for a site folder, the way the
// program writes it with "Play Flash with the built-in web player" on: the HTML
// page settings are loaded from the site document's "htmldata" element as the
// program loads them, and the page gets the player's lines after the movie's
// object, which load "ruffle/ruffle.js" beside the page.
//
//   trelvo_site_page <site folder>
//   trelvo_site_page --draft <site folder>
// The second form writes the page of a saved project (not for publishing, no
// player lines), as it is stored in project archives.
#include <cstdio>
#include <exception>
#include <string>

#include "core/preview/host_page.h"
#include "core/design/html_page.h"
#include "core/document/project.h"

int main(int argc, char** argv) {
  const bool draft = argc == 3 && std::string(argv[1]) == "--draft";
  if (argc != 2 && !draft) {
    std::fprintf(stderr, "usage: %s [--draft] <site folder>\n", argv[0]);
    return 2;
  }
  try {
    const trelvo::fs::path folder = trelvo::fs::u8path(argv[argc - 1]);
    trelvo::TProject project;
    trelvo::THtmlPageFields fields;
    project.Hooks.LoadHtmlData = [&](pugi::xml_node htmldata) { trelvo::LoadHtmlData(fields, project, htmldata); };
    project.DocPath = folder / "index.xml";
    if (!project.Load()) {
      std::fprintf(stderr, "Error in opening XML file %s\n", project.DocPath.string().c_str());
      return 1;
    }
    const trelvo::HostPageInput in = fields.ToHostPageInput(project, /*publish=*/!draft, /*webPlayer=*/true);
    trelvo::WriteHostPage(folder, in, {});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
