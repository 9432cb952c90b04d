// The template library (templates/pro of the application folder), the theme
// list that groups its templates, and the copy of a template variant into the
// working folder for a new site. The new-site wizard window only calls these.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/preview/host_page.h"
#include "core/projectfiles/project_files.h"  // kContentFolder

namespace trelvo {

namespace fs = std::filesystem;

// One theme of "theme.xml".
struct TProTheme {
  int Id = 0;
  std::string Name;                      // empty when the themelist names none
  std::vector<std::string> TemplateIds;  // in document order
};

// The theme list, read once at start-up from "theme.xml" of the application
// folder:
//   <template>
//     <themelist><item id="1">Business</item>...</themelist>
//     <theme id="1"><templ id="1001"/>...</theme>...
//   </template>
struct TProThemeSetting {
  static constexpr const char* kFileName = "theme.xml";

  std::vector<TProTheme> Themes;  // in the order of the themelist

  // Reads the file; a missing or malformed file (a theme id that is not an
  // integer included) gives an empty list. True when the file was read.
  bool Load(const fs::path& themeFile);
  // True when the template ID belongs to the theme at index (0-based).
  bool ThemeHolds(std::size_t index, const std::string& templateId) const;
};

// The thumbnail of a variant, and the fallback of the application folder.
inline constexpr const char* kThumbnailName = "thumb.jpg";
// Entries shown on one page of the wizard's list.
inline constexpr int kEntriesPerPage = 200;

// One entry of the library: a variant folder of a template.
struct TemplateEntry {
  fs::path Path;           // templates/pro/<ID>/<variant>
  std::string TemplateId;  // the template folder's name
  std::string Variant;     // the variant folder's name
  std::string Caption;     // "<ID> : <variant>"
};

// Theme index of the wizard's drop-down: kAllTemplates (or -1, nothing
// selected) lists every template; k >= 1 the k-th theme, where the first theme
// is followed by every template that is not in it.
inline constexpr int kAllTemplates = 0;

// Scans templatesDir (templates/pro): every folder of it except zqcontent and
// hidden ones (a name beginning with ".") is a template, every such sub-folder
// of a template an entry. Entries
// come in descending order of their path compared byte by byte (higher IDs of
// the same length first); for theme 1 the first theme's templates are sorted
// first and the others appended, sorted the same way. A theme index past the
// last theme lists nothing; a missing folder gives an empty list.
std::vector<TemplateEntry> ScanTemplateLibrary(const fs::path& templatesDir, const TProThemeSetting& themes,
                                               int themeIndex);
// The same over several libraries (the data folder's and the application
// folder's): a template ID found in an earlier library hides the template of
// that ID in the later ones; the entries are ordered as one library's.
std::vector<TemplateEntry> ScanTemplateLibraries(const std::vector<fs::path>& libraries,
                                                 const TProThemeSetting& themes, int themeIndex);

// The thumbnail of an entry: its own thumb.jpg, else thumb.jpg of appDir, else
// an empty path.
fs::path EntryThumbnail(const TemplateEntry& entry, const fs::path& appDir);

// Number of pages of kEntriesPerPage entries (rounded up; 0 for no entries).
int PageCount(std::size_t entryCount);
// The entries of one page (0-based), at most kEntriesPerPage.
std::vector<TemplateEntry> PageEntries(const std::vector<TemplateEntry>& entries, int page);

// The online-sample address of a template: the product's sample page with the
// ID in upper case and the seed (0 to 9999, chosen at random by the caller).
std::string TemplateSampleUrl(const std::string& templateId, int seed);

// What a template copy did.
struct TemplateCopyResult {
  bool DocumentFixed = false;               // index.xml was loaded, fixed up and saved
  std::vector<std::string> CopiedSources;   // the src values whose files were copied
  std::vector<std::string> RefusedSources;  // ".." values that leave the template folder
};

// Copies the variant folder variantDir (templates/pro/<ID>/<variant>) into the
// working folder workDir for a new site:
//  - the files directly inside variantDir/zqcontent go to workDir/zqcontent;
//  - "<ID>.tps" becomes workDir/size.ini; index.xml and index.swf are copied;
//  - in the copied index.xml every "src" attribute that begins with ".." is
//    resolved against variantDir ("\" and "/" both separate), the file is
//    copied into workDir/zqcontent and the value becomes "zqcontent/<name>".
//    Such a value may only reach files inside the template's own folder
//    (templates/pro/<ID>); one that leads outside it is left exactly as it
//    is and nothing is copied for it. Every "\" in the other src values then
//    becomes "/";
//  - the default page (wizard variant of `page`) is written to workDir/index.html.
// A file of the template that is a symbolic link (or lies in a linked folder)
// is copied as the file the link leads to only when that file lies inside
// the template's own folder too; otherwise it is not copied at all.
// Copies that fail are skipped; an index.xml that cannot be read is left as copied.
TemplateCopyResult CopyTemplate(const fs::path& variantDir, const fs::path& workDir, const DefaultPageInput& page);

}  // namespace trelvo
