// The HTML version of a site: the converter from the movie's HTML subset, the
// page names and the pages built from small documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/preview/host_page.h"
#include "core/publish/html_version.h"

using namespace trelvo;

namespace {

// Tests the HTML version of a site: the converter from the movie's HTML subset, page slugs and
// file names, site base addresses, the pages built from a small embedded document, and the splice
// of a fallback into the host page's object. The converter cases form a table of name, input and
// expected output; each is run through SafeHtmlFromMovieText under SCOPED_TRACE so a failure names
// its case. BuildHtmlVersion reads a pugixml document and HtmlVersionOptions and returns the
// pages, each with a file name and full HTML, along with a body-only HomeFragment, a sitemap and
// robots text. When the options carry a site address, the pages get canonical links and absolute
// image addresses and the sitemap is filled; without one, the sitemap is empty. WithObjectFallback
// takes a host page and a fragment and is tested on its own, with and without the web player.
struct ConvertCase {
  const char* name;
  std::string in;
  std::string out;
};

// Besides the tags kept, the table shows how the converter repairs and filters its input. Tags are
// lowercased. Only the center alignment becomes a class. A font keeps only a colour matching a hex
// form, lowercased, as a span. Unclosed and misnested tags are closed and reopened. Links keep
// web, mail and relative addresses but drop other schemes, including ones hidden by case, entities
// or leading blanks. Script, style, comment and unknown tags vanish, and bare characters and
// unknown references are escaped.
TEST(HtmlVersionConverter, KeepsTheSubsetAndNothingElse) {
  // The inputs are std::string rather than const char* so that the control-character case can
  // build a string holding bytes 0x01 and 0x7f.
  const std::vector<ConvertCase> cases = {
      {"plain", "Hello", "Hello"},
      {"inline", "<b>b</b><i>i</i><u>u</u>", "<b>b</b><i>i</i><u>u</u>"},
      {"upper case tags", "<B>x</B>", "<b>x</b>"},
      {"paragraph align", "<p align=\"center\">c</p><P ALIGN=left>l</P>",
       "<p class=\"align-center\">c</p><p>l</p>"},
      {"align not allowed", "<p align=\"x\\\" onclick=1\">t</p>", "<p>t</p>"},
      {"font colour only", "<font face=\"Georgia\" size=\"14\" color=\"#1E3A5F\">q</font>",
       "<span style=\"color:#1e3a5f\">q</span>"},
      {"bad colour", "<font color=\"red;background:url(x)\">q</font>", "<span>q</span>"},
      {"br", "a<br>b<BR/>c", "a<br>b<br>c"},
      {"list", "<ul><li>one</li><li>two</li></ul>", "<ul><li>one</li><li>two</li></ul>"},
      {"list items without a list", "<li>one</li><li>two</li>after", "<ul><li>one</li><li>two</li></ul>after"},
      {"unclosed", "<b><i>x", "<b><i>x</i></b>"},
      {"misnested", "<b><i>x</b>y</i>", "<b><i>x</i></b><i>y</i>"},
      {"paragraph inside bold", "<b><p align=\"left\"><font color=\"#FFFFFF\">T</font></p></b>",
       "<p><b><span style=\"color:#ffffff\">T</span></b></p>"},
      {"paragraph inside paragraph", "<p>a<p>b</p></p>", "<p>a</p><p>b</p>"},
      {"textformat dropped", "<textformat leading=\"2\">t</textformat>", "t"},
      {"stray end tags", "</b>x</p>", "x"},
      {"link", "<a href=\"http://example.com/?a=1&amp;b=2\" target=\"_blank\">l</a>",
       "<a href=\"http://example.com/?a=1&amp;b=2\" target=\"_blank\" rel=\"noopener noreferrer\">l</a>"},
      {"link mailto and relative", "<a href=\"mailto:a@b.c\">m</a><a href=\"zqcontent/a b.pdf\" target=\"_self\">r</a>",
       "<a href=\"mailto:a@b.c\">m</a><a>r</a>"},
      {"relative link", "<a href=\"news.html#top\">r</a>", "<a href=\"news.html#top\">r</a>"},
      {"javascript link", "<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"javascript link hidden", "<a href=\"JaVa&#x09;script:alert(1)\">x</a><a href=\" javascript:x\">y</a>",
       "<a>x</a><a>y</a>"},
      {"event scheme", "<a href=\"event:next\">x</a>", "<a>x</a>"},
      {"nested links", "<a href=\"a.html\">a<a href=\"b.html\">b</a></a>", "<a href=\"a.html\">a</a><a href=\"b.html\">b</a>"},
      {"script", "a<script>alert('x')</script>b<SCRIPT src=x></SCRIPT>c", "abc"},
      {"style", "<style>p{}</style>t", "t"},
      {"event attributes", "<b onclick=\"alert(1)\" style=\"x\">t</b><img src=x onerror=alert(1)>",
       "<b>t</b>"},
      {"comment", "a<!-- <script>x</script> -->b", "ab"},
      {"less than and ampersand", "1 < 2 && 3 > 2", "1 &lt; 2 &amp;&amp; 3 &gt; 2"},
      {"references", "&lt;b&gt; &amp; &quot;q&quot; &#233; &#xE9; &bogus;",
       "&lt;b&gt; &amp; &quot;q&quot; é é &amp;bogus;"},
      {"quotes", "He said \"hi\" and 'bye'", "He said &quot;hi&quot; and 'bye'"},
      {"cdata end", "a]]>b", "a]]&gt;b"},
      {"accents and right-to-left", "Café Ünïcode שלום مرحبا", "Café Ünïcode שלום مرحبا"},
      {"control characters", std::string("a\x01") + "b\x7f" + "c", "abc"},
      {"unfinished tag", "a<b", "a"},
      {"not a tag", "a < b and <3", "a &lt; b and &lt;3"},
  };
  for (const ConvertCase& c : cases) {
    // SCOPED_TRACE adds the case name to every failure inside this loop body, since the loop
    // itself reports no index.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SafeHtmlFromMovieText(c.in), c.out);
  }
}

TEST(HtmlVersionNames, SlugsAreReadableAscii) {
  // Slugs are lowercase ASCII with runs of other characters turned into one hyphen and trimmed at
  // the ends. Accented Latin letters are folded, so ß gives "ss" and Æ gives "ae". Scripts with no
  // mapping drop out, so "שלום" gives "" and "Прайс / Price" keeps only "price". Slugs are cut to
  // 60 characters, so 80 x's give 60.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"About Us", "about-us"},      {"  News!! 2026 ", "news-2026"}, {"Über Café", "uber-cafe"},
      {"Straße & Æble", "strasse-aeble"}, {"שלום", ""},              {"Прайс / Price", "price"},
      {"", ""},                      {"a/../b", "a-b"},
      {std::string(80, 'x'), std::string(60, 'x')},
  };
  for (const auto& [caption, slug] : cases) EXPECT_EQ(PageSlug(caption), slug) << caption;
}

TEST(HtmlVersionNames, AreUniqueAndNeverTheHostPage) {
  // Worked through in order: "News" gives news.html. "news" has the same slug, so it gets
  // news-2.html. "News 2" slugs to news-2, which is now taken, so it gets news-2-2.html. An empty
  // slug falls back to page, and the Hebrew caption also slugs to empty, so it gets page-2.html.
  // "Index" never gets index.html, which the host page owns, so it gets index-2.html and "index"
  // gets index-3.html.
  EXPECT_EQ(PageFileNames({"News", "news", "News 2", "", "שלום", "Index", "index"}),
            (std::vector<std::string>{"news.html", "news-2.html", "news-2-2.html", "page.html", "page-2.html",
                                      "index-2.html", "index-3.html"}));
}

TEST(HtmlVersionNames, SiteAddress) {
  // A trailing slash is added, so page names can be appended directly.
  EXPECT_EQ(SiteBaseAddress("https://example.com"), "https://example.com/");
  // Surrounding blanks are trimmed, and an address that already ends in a slash keeps just that
  // one.
  EXPECT_EQ(SiteBaseAddress(" http://example.com/site/ "), "http://example.com/site/");
  // An empty result means the address is not used. That is the case with no scheme, a scheme other
  // than http or https, an empty host, a blank inside the address, or a double quote.
  for (const char* bad : {"", "example.com", "ftp://example.com/", "http:///x", "javascript:alert(1)",
                          "http://exa mple.com/", "http://example.com/\"x"})
    EXPECT_EQ(SiteBaseAddress(bad), "") << bad;
}

// The raw string gives BuildHtmlVersion one case of each kind. The main items are listed out of id
// order. There is a javascript link item, an item of type null with a sub item under it, an
// external movie item, and an external picture whose path contains a space. The CDATA carries
// markup in the site title, a script, and ]]&gt; inside the home text; a literal ]]> would end the
// CDATA section.
constexpr const char* kDocument = R"xml(<?xml version="1.0" encoding="utf-8"?>
<template id="t" version="1">
  <main><title><![CDATA[<b>My & "Site"</b>]]></title><desc id="1"><![CDATA[Fine <things>]]></desc>
    <desc id="2"><![CDATA[Address]]></desc><desc id="3"><![CDATA[© Me]]></desc>
    <img id="1" src="zqcontent/logo.jpg"/></main>
  <mainmenu>
    <item id="2" type="content" src="" target=""><text><![CDATA[News]]></text></item>
    <item id="1" type="content" src="" target=""><text><![CDATA[Home &lt;1&gt;]]></text></item>
    <item id="3" type="link" src="javascript:evil()" target=""><text><![CDATA[Bad link]]></text></item>
    <item id="4" type="link" src="https://example.org/" target="_blank"><text><![CDATA[Elsewhere]]></text></item>
    <item id="5" type="null" src="" target=""><text><![CDATA[Hidden]]></text></item>
    <item id="6" type="external" src="zqcontent/zqprogallery/gallery.swf" target=""><text><![CDATA[Album]]></text></item>
  </mainmenu>
  <submenu>
    <item id="1" pid="2" type="content" src="" target=""><text><![CDATA[News]]></text></item>
    <item id="1" pid="5" type="content" src="" target=""><text><![CDATA[Under hidden]]></text></item>
    <item id="2" pid="2" type="external" src="zqcontent/pic ture.png" target=""><text><![CDATA[Picture]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src="zqcontent/home.jpg"/><text id="1"><![CDATA[<p>Welcome <script>x()</script>]]&gt; שלום</p>]]></text></item>
    <item id="2"><img id="1" src=""/><text id="1"><![CDATA[<p>All news</p>]]></text></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="2"><img id="1" src=""/><text id="1"><![CDATA[<p>Latest</p>]]></text></item>
  </subcontent>
</template>)xml";

TEST(HtmlVersionPages, OnePagePerItemWithContentInMenuOrder) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kDocument));
  HtmlVersionOptions options;
  options.Language = "fr";
  const HtmlVersion version = BuildHtmlVersion(doc, options);

  std::vector<std::string> files;
  for (const HtmlVersionPage& page : version.Pages) files.push_back(page.File);
  // The page with id 1 comes first, although the item with id 2 is written first. Its caption
  // "Home <1>" slugs to home-1. The sub item "News" finds news taken and gets news-2. The external
  // picture gets a page, while the link items, the null item, its sub item and the external movie
  // get none.
  EXPECT_EQ(files, (std::vector<std::string>{"home-1.html", "news.html", "news-2.html", "picture.html"}));

  const std::string& home = version.Pages[0].Html;
  // rfind with position 0 matches only at the start, so this checks that the page begins with the
  // doctype and the language from the options.
  EXPECT_EQ(home.rfind("<!DOCTYPE html>\n<html lang=\"fr\">", 0), 0u);
  // The title joins the page caption and the site title with " - ". The site title loses its
  // markup, and both parts are escaped.
  EXPECT_NE(home.find("<title>Home &lt;1&gt; - My &amp; &quot;Site&quot;</title>"), std::string::npos);
  // The description is the page text with tags removed and the script and its text dropped. The
  // &gt; entity reaches the description re-escaped as &gt;.
  EXPECT_NE(home.find("<meta name=\"description\" content=\"Welcome ]]&gt; שלום\">"), std::string::npos);
  // With no site address, the og:image stays the relative path of the site's image 1.
  EXPECT_NE(home.find("<meta property=\"og:image\" content=\"zqcontent/logo.jpg\">"), std::string::npos);
  EXPECT_NE(home.find("<img src=\"zqcontent/home.jpg\" alt=\"Home &lt;1&gt;\">"), std::string::npos);
  EXPECT_NE(home.find("<p>Welcome ]]&gt; שלום</p>"), std::string::npos);
  EXPECT_EQ(home.find("<script"), std::string::npos);
  EXPECT_EQ(home.find("x()"), std::string::npos);
  EXPECT_EQ(home.find("javascript"), std::string::npos);
  // A canonical link appears only when a site address is given.
  EXPECT_EQ(home.find("canonical"), std::string::npos);
  EXPECT_EQ(home.find("Hidden"), std::string::npos);
  EXPECT_EQ(home.find("Under hidden"), std::string::npos);
  // The menu: links for pages, safe links, plain captions for the rest, sub
  // items nested under their main item.
  EXPECT_NE(home.find("<li><a href=\"home-1.html\" aria-current=\"page\">Home &lt;1&gt;</a></li>"),
            std::string::npos);
  // Sub items sit in a nested list under their main item. The newlines and indentation are part of
  // the expected text, so the builder's layout is fixed by this test.
  EXPECT_NE(home.find("<li><a href=\"news.html\">News</a>\n    <ul>\n      <li><a href=\"news-2.html\">News</a></li>\n"
                      "      <li><a href=\"picture.html\">Picture</a></li>"),
            std::string::npos);
  // A link item whose address the converter would drop becomes a plain span rather than a link
  // without an href.
  EXPECT_NE(home.find("<li><span>Bad link</span></li>"), std::string::npos);
  EXPECT_NE(home.find("<li><a href=\"https://example.org/\" target=\"_blank\" rel=\"noopener noreferrer\">Elsewhere</a>"),
            std::string::npos);
  // The external movie item has no page of its own, so its caption is also a span.
  EXPECT_NE(home.find("<li><span>Album</span></li>"), std::string::npos);
  // Pages[3] is picture.html. The space in the image path is percent-encoded in the src.
  EXPECT_NE(version.Pages[3].Html.find("<img src=\"zqcontent/pic%20ture.png\" alt=\"Picture\">"), std::string::npos);

  // HomeFragment is the home page's main element alone, with no head, so it can be placed inside
  // another page.
  EXPECT_NE(version.HomeFragment.find("<main class=\"site-page\">\n<h1>Home &lt;1&gt;</h1>"), std::string::npos);
  EXPECT_EQ(version.HomeFragment.find("<head>"), std::string::npos);
  // Without a site address there is no sitemap, and robots.txt only allows all paths.
  EXPECT_EQ(version.Sitemap, "");
  EXPECT_EQ(version.Robots, "User-agent: *\nAllow: /\n");
}

TEST(HtmlVersionPages, SiteAddressGivesCanonicalAddressesAndSitemap) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kDocument));
  HtmlVersionOptions options;
  // The quote and the rest of the code are not carried into the lang attribute, leaving "en".
  options.Language = "en\"><script>";
  options.SiteAddress = "https://example.com/site";
  const HtmlVersion version = BuildHtmlVersion(doc, options);
  const std::string& news = version.Pages[1].Html;
  EXPECT_NE(news.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(news.find("<link rel=\"canonical\" href=\"https://example.com/site/news.html\">"), std::string::npos);
  EXPECT_NE(news.find("<meta property=\"og:image\" content=\"https://example.com/site/zqcontent/logo.jpg\">"),
            std::string::npos);
  // The sitemap lists the base address itself first, then each page in page order.
  EXPECT_EQ(version.Sitemap,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
            "  <url><loc>https://example.com/site/</loc></url>\n"
            "  <url><loc>https://example.com/site/home-1.html</loc></url>\n"
            "  <url><loc>https://example.com/site/news.html</loc></url>\n"
            "  <url><loc>https://example.com/site/news-2.html</loc></url>\n"
            "  <url><loc>https://example.com/site/picture.html</loc></url>\n"
            "</urlset>\n");
  EXPECT_EQ(version.Robots, "User-agent: *\nAllow: /\nSitemap: https://example.com/site/sitemap.xml\n");
}

TEST(HtmlVersionPages, HostPageCarriesTheFallbackInsideTheObject) {
  const std::string page = "<head>\r\n</head>\r\n<body>\r\n<object a=\"1\">\r\n  <param name=\"movie\" />\r\n"
                           "  <embed src=\"x\" />\r\n</object>\r\n</body>";
  // With the player, the styles and a CRLF go just before </head>. Any element that follows a
  // player element is hidden, and when scripts are off the embed inside the object is hidden. The
  // fragment and a CRLF go just before </object>, after the embed.
  EXPECT_EQ(WithObjectFallback(page, "<div>F</div>", true),
            "<head>\r\n<style>ruffle-embed ~ *, ruffle-object ~ *, ruffle-player ~ * {display: none;}</style>"
            "<noscript><style>object > embed {display: none;}</style></noscript>\r\n"
            "</head>\r\n<body>\r\n<object a=\"1\">\r\n  <param name=\"movie\" />\r\n  <embed src=\"x\" />\r\n"
            "<div>F</div>\r\n</object>\r\n</body>");
  // Without the player nothing hides it.
  EXPECT_EQ(WithObjectFallback(page, "<div>F</div>", false),
            "<head>\r\n</head>\r\n<body>\r\n<object a=\"1\">\r\n  <param name=\"movie\" />\r\n  <embed src=\"x\" />\r\n"
            "<div>F</div>\r\n</object>\r\n</body>");
  // A page with no head still gets the fragment, and the CRLF after it keeps the layout of the
  // object's lines.
  EXPECT_EQ(WithObjectFallback("<object>\r\n</object>", "F", true), "<object>\r\nF\r\n</object>");
  // Without an object, the page comes back unchanged.
  EXPECT_EQ(WithObjectFallback("<p>no movie</p>", "F", true), "<p>no movie</p>");
}

}  // namespace
