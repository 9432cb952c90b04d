// The template library scan, the theme list and the template copy, on small
// library trees written by the tests.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/preview/host_page.h"
#include "core/templates/template_library.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Creates templates/<id>/<variant>/index.xml for every variant.
void AddTemplate(const fs::path& library, const std::string& id, const std::vector<std::string>& variants) {
  // An index.xml in a folder is all these tests give a variant.
  for (const std::string& variant : variants) WriteFile(library / id / variant / "index.xml", "<template/>");
}

// Projects entries onto their captions so a whole list, order included, can be compared in one
// check.
std::vector<std::string> Captions(const std::vector<TemplateEntry>& entries) {
  std::vector<std::string> captions;
  for (const TemplateEntry& e : entries) captions.push_back(e.Caption);
  return captions;
}

std::vector<std::string> Ids(const std::vector<TemplateEntry>& entries) {
  std::vector<std::string> ids;
  for (const TemplateEntry& e : entries) ids.push_back(e.TemplateId);
  return ids;
}

// The themelist order (7, 3, 9) differs from id order, the name of id 3 is CDATA with an
// ampersand, and id 9 has no theme element at all.
const char* kThemeXml = R"(<?xml version="1.0" encoding="utf-8"?>
<template>
  <themelist>
    <item id="7">Business</item>
    <item id="3"><![CDATA[Café & Bar]]></item>
    <item id="9">Empty</item>
  </themelist>
  <theme id="3"><templ id="1002"/><templ id="1020"/></theme>
  <theme id="7"><templ id="1001"/></theme>
</template>
)";

// Ids are written as 1002, 1001, 1010 and come back as 1010, 1002, 1001. Each caption is "<id> :
// <variant>".
TEST(TemplateLibrary, HigherIdsFirstWithIdAndVariantCaptions) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  for (const char* id : {"1002", "1001", "1010"}) AddTemplate(lib, id, {"original"});

  const auto entries = ScanTemplateLibrary(lib, TProThemeSetting{}, kAllTemplates);

  EXPECT_EQ(Captions(entries), (std::vector<std::string>{"1010 : original", "1002 : original", "1001 : original"}));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Path, lib / "1010" / "original");
  EXPECT_EQ(entries[0].Variant, "original");
}

// Within one template the variants also come in descending name order, so "original" precedes
// "dark". The template-level zqcontent folder, index.swf and a stray file are not variants.
TEST(TemplateLibrary, EveryVariantIsAnEntryButContentFoldersNever) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  AddTemplate(lib, "1001", {"original", "dark"});
  WriteFile(lib / "1001/zqcontent/shared.jpg", "img");
  WriteFile(lib / "1001/index.swf", "swf");
  // A zqcontent folder at library level is not taken as a template, even when it holds an
  // index.xml.
  WriteFile(lib / "zqcontent/x/index.xml", "<template/>");  // not a template either
  WriteFile(lib / "readme.txt", "a file, not a template");

  const auto entries = ScanTemplateLibrary(lib, TProThemeSetting{}, kAllTemplates);

  EXPECT_EQ(Captions(entries), (std::vector<std::string>{"1001 : original", "1001 : dark"}));
}

// A library folder that does not exist gives an empty list rather than an exception.
TEST(TemplateLibrary, MissingLibraryIsEmpty) {
  TempDir dir;
  EXPECT_TRUE(ScanTemplateLibrary(dir / "nothing", TProThemeSetting{}, kAllTemplates).empty());
}

// Themes keep the themelist order (7 before 3), not id order. A theme without a theme element gets
// no template ids.
TEST(ThemeSetting, ReadsThemesInListOrder) {
  TempDir dir;
  WriteFile(dir / "theme.xml", kThemeXml);
  TProThemeSetting themes;
  ASSERT_TRUE(themes.Load(dir / "theme.xml"));

  ASSERT_EQ(themes.Themes.size(), 3u);
  EXPECT_EQ(themes.Themes[0].Id, 7);
  EXPECT_EQ(themes.Themes[0].Name, "Business");
  EXPECT_EQ(themes.Themes[0].TemplateIds, (std::vector<std::string>{"1001"}));
  EXPECT_EQ(themes.Themes[1].Id, 3);
  EXPECT_EQ(themes.Themes[1].Name, "Café & Bar");
  EXPECT_EQ(themes.Themes[1].TemplateIds, (std::vector<std::string>{"1002", "1020"}));
  EXPECT_EQ(themes.Themes[2].Name, "Empty");
  EXPECT_TRUE(themes.Themes[2].TemplateIds.empty());
}

// Each of the three cases fails: the file is missing, the XML is unterminated, or an id is not a
// number.
TEST(ThemeSetting, MissingOrMalformedFileGivesNoThemes) {
  TempDir dir;
  WriteFile(dir / "broken.xml", "<template><themelist><item id=\"1\">A</item>");
  WriteFile(dir / "badid.xml", "<template><themelist><item id=\"x\">A</item></themelist></template>");
  for (const char* name : {"theme.xml", "broken.xml", "badid.xml"}) {
    SCOPED_TRACE(name);
    TProThemeSetting themes;
    // The stale entry shows that a failed Load also clears themes left from before.
    themes.Themes.push_back(TProTheme{1, "stale", {}});
    EXPECT_FALSE(themes.Load(dir / name));
    EXPECT_TRUE(themes.Themes.empty());
  }
}

// Themes are counted from 1 in list order, so index 1 is Business (1001) and index 2 is Café & Bar
// (1002, 1020).
TEST(TemplateLibrary, ThemeSelection) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  for (const char* id : {"1001", "1002", "1010", "1020"}) AddTemplate(lib, id, {"original"});
  WriteFile(dir / "theme.xml", kThemeXml);
  TProThemeSetting themes;
  ASSERT_TRUE(themes.Load(dir / "theme.xml"));

  // Index 1 puts its theme's template first and lists the rest after it in descending order. Index
  // 2 lists only its own templates, in descending order rather than the theme's order.
  const std::vector<std::pair<int, std::vector<std::string>>> table = {
      {1, {"1001", "1020", "1010", "1002"}},  // first theme, then every other template
      {2, {"1020", "1002"}},                  // only the second theme's templates
      {3, {}},                                // a theme without templates
      {4, {}},                                // past the last theme
      {kAllTemplates, {"1020", "1010", "1002", "1001"}},
      {-1, {"1020", "1010", "1002", "1001"}},  // nothing selected
  };
  for (const auto& [index, expected] : table) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Ids(ScanTemplateLibrary(lib, themes, index)), expected);
  }
}

// Without a theme file Load fails, the caller passes -1, and every template is listed.
TEST(TemplateLibrary, WithoutThemeFileEverythingIsListed) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  for (const char* id : {"1001", "1002"}) AddTemplate(lib, id, {"original"});
  TProThemeSetting themes;
  EXPECT_FALSE(themes.Load(dir / "theme.xml"));
  // With no themes the drop-down selects nothing (-1).
  EXPECT_EQ(Ids(ScanTemplateLibrary(lib, themes, -1)), (std::vector<std::string>{"1002", "1001"}));
}

// There are 125 ids with two variants each, giving 250 entries. At 200 a page that makes page 0
// with 200 entries and page 1 with 50, and page 2 is empty.
TEST(TemplateLibrary, PagesOf200Entries) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  for (int id = 1000; id < 1125; ++id) AddTemplate(lib, std::to_string(id), {"original", "blue"});

  const auto entries = ScanTemplateLibrary(lib, TProThemeSetting{}, kAllTemplates);
  ASSERT_EQ(entries.size(), 250u);
  EXPECT_EQ(PageCount(entries.size()), 2);

  const auto first = PageEntries(entries, 0);
  ASSERT_EQ(first.size(), 200u);
  // The highest id comes first, and its "original" precedes "blue" because variants go in
  // descending name order.
  EXPECT_EQ(first.front().Caption, "1124 : original");
  EXPECT_EQ(first.back().Caption, entries[199].Caption);
  EXPECT_EQ(PageEntries(entries, 1).size(), 50u);
  EXPECT_TRUE(PageEntries(entries, 2).empty());

  // PageCount rounds up: 200 entries make one page, 201 make two.
  EXPECT_EQ(PageCount(0), 0);
  EXPECT_EQ(PageCount(200), 1);
  EXPECT_EQ(PageCount(201), 2);
}

// EntryThumbnail prefers the variant's own thumb.jpg, then the application folder's thumb.jpg, and
// otherwise returns an empty path.
TEST(TemplateLibrary, ThumbnailFallsBackToApplicationFolder) {
  TempDir dir;
  const fs::path lib = dir / "templates/pro";
  AddTemplate(lib, "1001", {"original", "plain"});
  WriteFile(lib / "1001/original/thumb.jpg", "own");
  const auto entries = ScanTemplateLibrary(lib, TProThemeSetting{}, kAllTemplates);
  ASSERT_EQ(Captions(entries), (std::vector<std::string>{"1001 : plain", "1001 : original"}));

  EXPECT_EQ(EntryThumbnail(entries[1], dir.path()), lib / "1001/original/thumb.jpg");
  EXPECT_EQ(EntryThumbnail(entries[0], dir.path()), fs::path());
  WriteFile(dir / "thumb.jpg", "app");
  EXPECT_EQ(EntryThumbnail(entries[0], dir.path()), dir / "thumb.jpg");
}

// The id is upper-cased and a space, an ampersand and a quote are percent-encoded, so "a b&c\""
// becomes "A%20B%26C%22". The seed follows as a number.
TEST(TemplateLibrary, SampleAddress) {
  EXPECT_EQ(TemplateSampleUrl("ab1001", 42), "https://www.trelvo.com/templates/show.php?id=AB1001&seed=42");
  EXPECT_EQ(TemplateSampleUrl("a b&c\"", 0), "https://www.trelvo.com/templates/show.php?id=A%20B%26C%22&seed=0");
}

// ---- template copy ----

class TemplateCopy : public ::testing::Test {
 protected:
  // Template 2001 gets shared content and its own movie, and its variant gets content with a
  // subfolder. A second template and a file outside the library let the tests check where copies
  // may come from.
  void SetUp() override {
    lib_ = dir_ / "app/templates/pro";
    variant_ = lib_ / "2001/original";
    work_ = dir_ / "work";
    fs::create_directories(work_);
    WriteFile(lib_ / "2001/zqcontent/shared.jpg", "shared");
    WriteFile(lib_ / "2001/zqcontent/logo.png", "logo");
    WriteFile(lib_ / "2001/index.swf", "template movie");
    WriteFile(variant_ / "zqcontent/a.jpg", "a");
    WriteFile(variant_ / "zqcontent/sub/deep.jpg", "deep");
    WriteFile(lib_ / "2002/zqcontent/other.jpg", "other template");
    WriteFile(dir_ / "app/secret.txt", "outside the library");
    page_.SampleUrl = TemplateSampleUrl("2001", 5);
    page_.SampleText = "View Online Sample";
  }

  // id -> src of every element with a src, after the copy.
  std::map<std::string, std::string> Sources() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((work_ / "index.xml").c_str()));
    std::map<std::string, std::string> sources;
    for (pugi::xpath_node n : doc.select_nodes("//*[@src]"))
      sources[n.node().attribute("id").value()] = n.node().attribute("src").value();
    return sources;
  }

  TempDir dir_;
  fs::path lib_, variant_, work_;
  DefaultPageInput page_;
};

// Every source is rewritten to "zqcontent/<name>". This covers the template's shared content,
// backslash paths, a path back through the variant's own name, and a missing file, whose src is
// rewritten although nothing is copied.
TEST_F(TemplateCopy, CopiesFilesAndFixesSources) {
  WriteFile(variant_ / "index.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<template id=\"2001\">\n"
            "  <main><img id=\"up\" src=\"../zqcontent/shared.jpg\"/>\n"
            "    <menu><item id=\"back\" src=\"..\\zqcontent\\logo.png\"><text id=\"plain\" src=\"zqcontent\\a.jpg\"/>"
            "</item></menu>\n"
            "    <img id=\"own\" src=\"zqcontent/a.jpg\"/>\n"
            "    <img id=\"self\" src=\"../original/zqcontent/a.jpg\"/>\n"
            "    <img id=\"gone\" src=\"../zqcontent/missing.jpg\"/>\n"
            "  </main>\n"
            "</template>\n");
  // The variant's <id>.tps arrives as size.ini, and the variant's index.swf takes the place of the
  // template's.
  WriteFile(variant_ / "2001.tps", "width=800");
  WriteFile(variant_ / "index.swf", "variant movie");

  const TemplateCopyResult result = CopyTemplate(variant_, work_, page_);

  EXPECT_TRUE(result.DocumentFixed);
  EXPECT_TRUE(result.RefusedSources.empty());
  EXPECT_EQ(Sources(), (std::map<std::string, std::string>{{"up", "zqcontent/shared.jpg"},
                                                           {"back", "zqcontent/logo.png"},
                                                           {"plain", "zqcontent/a.jpg"},
                                                           {"own", "zqcontent/a.jpg"},
                                                           {"self", "zqcontent/a.jpg"},
                                                           {"gone", "zqcontent/missing.jpg"}}));
  EXPECT_EQ(ReadFile(work_ / "zqcontent/shared.jpg"), "shared");
  EXPECT_EQ(ReadFile(work_ / "zqcontent/logo.png"), "logo");
  EXPECT_EQ(ReadFile(work_ / "zqcontent/a.jpg"), "a");
  // deep.jpg, which no source names, is copied neither in its subfolder nor flattened into
  // zqcontent.
  EXPECT_FALSE(fs::exists(work_ / "zqcontent/sub"));
  EXPECT_FALSE(fs::exists(work_ / "zqcontent/deep.jpg"));
  EXPECT_FALSE(fs::exists(work_ / "zqcontent/missing.jpg"));
  EXPECT_EQ(ReadFile(work_ / "size.ini"), "width=800");
  EXPECT_EQ(ReadFile(work_ / "index.swf"), "variant movie");
  // The rewritten document still begins with its XML declaration.
  EXPECT_EQ(ReadFile(work_ / "index.xml").rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  // index.html is exactly the default page built from page_, and so it carries the sample id and
  // seed.
  EXPECT_EQ(ReadFile(work_ / "index.html"), BuildDefaultPage(page_));
  EXPECT_NE(ReadFile(work_ / "index.html").find("show.php?id=2001&seed=5"), std::string::npos);
}

// Each source here would resolve outside template 2001's own folder, whether by climbing, by
// mixing separators, through a symbolic link or by naming a folder. Each is left as written and
// nothing is copied for it.
TEST_F(TemplateCopy, SourcesLeavingTheTemplateFolderAreLeftAlone) {
  fs::create_symlink(dir_ / "app/secret.txt", lib_ / "2001/zqcontent/link.txt");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"sibling", "../../2002/zqcontent/other.jpg"},
      {"siblingBack", "..\\..\\2002\\zqcontent\\other.jpg"},
      {"mixed", "..\\../2002/zqcontent/other.jpg"},
      {"inner", "../zqcontent/../../2002/zqcontent/other.jpg"},
      {"high", "../../../secret.txt"},
      {"root", "../../../../../../../../../../../../../../../../../../../../../../../etc/passwd"},
      {"link", "../zqcontent/link.txt"},
      {"folder", "../"},
  };
  std::string xml = "<template>";
  for (const auto& [id, src] : refused) xml += "<img id=\"" + id + "\" src=\"" + src + "\"/>";
  xml += "<img id=\"fine\" src=\"../zqcontent/shared.jpg\"/></template>";
  WriteFile(variant_ / "index.xml", xml);

  const TemplateCopyResult result = CopyTemplate(variant_, work_, page_);

  auto expected = std::map<std::string, std::string>(refused.begin(), refused.end());
  expected["fine"] = "zqcontent/shared.jpg";
  EXPECT_EQ(Sources(), expected);
  EXPECT_EQ(result.RefusedSources.size(), refused.size());
  // CopiedSources records the src as it stood before the rewrite.
  EXPECT_EQ(result.CopiedSources, (std::vector<std::string>{"../zqcontent/shared.jpg"}));
  // Nothing besides a.jpg and shared.jpg may appear in the copied content folder.
  for (const auto& entry : fs::directory_iterator(work_ / "zqcontent")) {
    EXPECT_TRUE(entry.path().filename() == "a.jpg" || entry.path().filename() == "shared.jpg") << entry.path();
  }
}

// Files of a variant that are symbolic links: copied as the file they lead to
// only when that lies inside the template's own folder.
TEST_F(TemplateCopy, LinksAreFollowedOnlyInsideTheTemplateFolder) {
  // Relative link targets resolve from the link's own folder. From lib/2001/caseN/zqcontent,
  // "../../zqcontent/shared.jpg" stays inside template 2001 and is copied, while
  // "../../../2002/..." reaches another template and is not.
  WriteFile(dir_ / "elsewhere/secret.jpg", "from elsewhere on the disk");
  WriteFile(dir_ / "elsewhere/index.xml", "<template id=\"elsewhere\"/>");
  WriteFile(lib_ / "2001/other/index.xml", "<template id=\"other variant\"/>");
  const fs::path elsewhere = dir_ / "elsewhere";
  const struct {
    const char* what;
    const char* link;    // in the variant folder
    fs::path target;     // where the link leads
    const char* copy;    // the file of the new site it would give
    const char* copied;  // its content, or nullptr when it must not be there
  } cases[] = {
      {"content file elsewhere", "zqcontent/photo.jpg", elsewhere / "secret.jpg", "zqcontent/photo.jpg", nullptr},
      {"content file of another template", "zqcontent/photo.jpg", "../../../2002/zqcontent/other.jpg",
       "zqcontent/photo.jpg", nullptr},
      {"content file of the template", "zqcontent/photo.jpg", "../../zqcontent/shared.jpg", "zqcontent/photo.jpg",
       "shared"},
      {"content file of the variant", "zqcontent/photo.jpg", lib_ / "2001/original/zqcontent/a.jpg",
       "zqcontent/photo.jpg", "a"},
      {"content folder elsewhere", "zqcontent", elsewhere, "zqcontent/secret.jpg", nullptr},
      {"movie elsewhere", "index.swf", elsewhere / "secret.jpg", "index.swf", nullptr},
      {"movie of the template", "index.swf", "../index.swf", "index.swf", "template movie"},
      {"settings elsewhere", "2001.tps", elsewhere / "secret.jpg", "size.ini", nullptr},
      {"document elsewhere", "index.xml", elsewhere / "index.xml", "index.xml", nullptr},
      {"document of another variant", "index.xml", "../other/index.xml", "index.xml",
       "<template id=\"other variant\"/>"},
  };
  // Each case gets its own variant folder and working folder, so that one case's copy cannot
  // satisfy another's check.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "case" + std::to_string(++n);
    const fs::path variant = lib_ / "2001" / name;
    const fs::path work = dir_ / "works" / name;
    fs::create_directories(variant / "zqcontent");
    fs::create_directories(work);
    // A plain document is written unless the case makes the document itself the link.
    if (std::string(c.link) != "index.xml") WriteFile(variant / "index.xml", "<template/>");
    // The content folder made just above is removed so that the link can take its name.
    if (std::string(c.link) == "zqcontent") fs::remove(variant / "zqcontent");
    fs::create_symlink(c.target, variant / c.link);

    CopyTemplate(variant, work, page_);

    if (c.copied) {
      EXPECT_EQ(ReadFile(work / c.copy), c.copied);
    } else {
      EXPECT_FALSE(fs::exists(work / c.copy));
    }
  }
  // Copying never writes through a link: the file outside the library is unchanged after every
  // case.
  EXPECT_EQ(ReadFile(elsewhere / "secret.jpg"), "from elsewhere on the disk");
}

// The library path and the id differ in letter case, and the settings file is still found as
// "<id>.tps". A variant without a movie gets no index.swf, but it still gets an empty zqcontent
// folder and an index.html.
TEST_F(TemplateCopy, VariantWithoutMovieOrSettingsInAnyLetterCase) {
  const fs::path upper = dir_ / "other/Templates/PRO/xy7/original";
  WriteFile(upper / "index.xml", "<template/>");
  WriteFile(upper / "xy7.tps", "size");

  const TemplateCopyResult result = CopyTemplate(upper, work_, page_);

  EXPECT_TRUE(result.DocumentFixed);
  EXPECT_EQ(ReadFile(work_ / "size.ini"), "size");
  EXPECT_FALSE(fs::exists(work_ / "index.swf"));
  EXPECT_TRUE(fs::is_directory(work_ / "zqcontent"));
  EXPECT_TRUE(fs::exists(work_ / "index.html"));
}

// A document that cannot be parsed is copied byte for byte and reported as not fixed, and the
// default page is still written.
TEST_F(TemplateCopy, UnreadableDocumentStillGetsPage) {
  WriteFile(variant_ / "index.xml", "<template><broken>");
  const TemplateCopyResult result = CopyTemplate(variant_, work_, page_);
  EXPECT_FALSE(result.DocumentFixed);
  EXPECT_EQ(ReadFile(work_ / "index.xml"), "<template><broken>");
  EXPECT_EQ(ReadFile(work_ / "index.html"), BuildDefaultPage(page_));
}

}  // namespace
