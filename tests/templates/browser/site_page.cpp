// Writes the published host page index.html for a site folder, the way the
// program writes it with "Play Flash with the built-in web player" on: the HTML
// page settings are read from the site document's "htmldata" element, and the
// page gets the player's lines after the movie's object, which load
// "ruffle/ruffle.js" beside the page.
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

namespace {

std::string Text(pugi::xml_node node) { return node.text().get(); }

// The HTML page settings of the document, as the program loads them.
trelvo::THtmlPageFields ReadPageFields(pugi::xml_node htmldata) {
  trelvo::THtmlPageFields f;
  if (!htmldata) return f;
  const std::string width = htmldata.child("Width").attribute("value").value();
  const std::string height = htmldata.child("Height").attribute("value").value();
  f.Width = width.empty() ? "760" : width;
  f.Height = height.empty() ? "420" : height;
  const std::string bestFit = htmldata.child("BestFit").attribute("value").value();
  f.Fixed = bestFit.empty() || std::stoi(bestFit) == 0;
  const std::string vert = htmldata.child("VertInPage").attribute("value").value();
  if (!vert.empty()) f.CenterVertically = std::stoi(vert) != 0;
  f.Title = Text(htmldata.child("Title"));
  f.Description = Text(htmldata.child("Description"));
  std::string keywords;
  for (int i = 1; i <= 15; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "KeyWord%02d", i);
    const std::string k = Text(htmldata.child(name));
    if (k.empty()) continue;
    if (!keywords.empty()) keywords += ", ";
    keywords += k;
  }
  f.Keywords = keywords;
  f.HTMLText = Text(htmldata.child("HTMLText"));
  const std::string color = htmldata.child("HTMLBGColor").attribute("value").value();
  f.BGColor = "#" + (color.size() > 2 ? color.substr(2) : std::string());
  if (f.BGColor == "#") f.BGColor = "#FFFFFF";
  f.BGImage = htmldata.child("HTMLBGImage").attribute("src").value();
  return f;
}

}  // namespace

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
    project.Hooks.LoadHtmlData = [&](pugi::xml_node htmldata) { fields = ReadPageFields(htmldata); };
    project.DocPath = folder / "index.xml";
    if (!project.Load()) {
      std::fprintf(stderr, "Error in opening XML file %s\n", project.DocPath.string().c_str());
      return 1;
    }
    if (fields.Title.empty()) fields.Title = project.GetNodeText("/template/main/title");
    project.PageWidth = fields.Fixed ? fields.Width : "100%";
    project.PageHeight = fields.Fixed ? fields.Height : "100%";
    const trelvo::HostPageInput in = fields.ToHostPageInput(project, /*publish=*/!draft, /*webPlayer=*/true);
    trelvo::WriteHostPage(folder, in, {});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
