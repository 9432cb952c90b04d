// The HTML version of a published site: one plain HTML5 page per menu item
// that has a page of its own, generated from the site document, so that a
// search engine, a screen reader, a shared link and a browser without the web
// player get the site's text and links. The host page carries the home page's
// version inside the movie's object (WithObjectFallback), hidden where the
// player plays the movie.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

namespace fs = std::filesystem;

class SiteCopier;

// The stylesheet the pages share, beside them.
inline constexpr const char* kHtmlVersionStyleSheet = "site.css";
inline constexpr const char* kSitemapFile = "sitemap.xml";
inline constexpr const char* kRobotsFile = "robots.txt";

// Text in the movie's HTML subset (the text editor's b, i, u, font, a, br, p,
// ul/li, textformat ...) as HTML5 that is safe to put into a page: every text
// escaped, only an allow-list of elements kept (b, i, u, br, p, ul, li, a,
// font colour as a validated style) with checked attributes, links only to
// http, https, mailto and relative addresses, script and style contents left
// out, elements closed and nested validly (a paragraph or list never inside an
// inline element, text never directly in a list).
std::string SafeHtmlFromMovieText(std::string_view html);

// A caption as an ASCII file name stem: Latin letters without their accents,
// lower case, digits, every other run of characters one "-", none at either
// end, at most 60 characters; empty when nothing is left.
std::string PageSlug(std::string_view caption);

// The file names of pages with these captions, in this order: PageSlug plus
// ".html", "page" for an empty slug, "-2", "-3" ... added on a clash with an
// earlier name; "index.html" is never given (it is the host page).
std::vector<std::string> PageFileNames(const std::vector<std::string>& captions);

// An address of the site as the pages may use it: http(s) with a host, ending
// with "/"; empty when the text is no such address.
std::string SiteBaseAddress(std::string_view address);

struct HtmlVersionOptions {
  std::string Language = "en";  // the pages' lang; anything but a language tag reads as "en"
  std::string SiteAddress;      // where the site is published; empty when unknown
};

// One page of the HTML version.
struct HtmlVersionPage {
  std::string File;     // relative to the site folder
  std::string Caption;  // the menu item's caption
  std::string Html;     // the whole page
};

struct HtmlVersion {
  std::vector<HtmlVersionPage> Pages;  // in menu order, main items before their sub items
  // The home page's header, menu and content as a fragment for the host
  // page; empty when the site has no page.
  std::string HomeFragment;
  std::string StyleSheet;
  std::string Sitemap;  // empty when the site's address is unknown
  std::string Robots;
};

// The HTML version of the document. A menu item gets a page when it shows
// content: "content" items (their page text and content picture) and
// "external" items that show a picture. Hidden items ("null") and their sub
// items are left out; "link" items with a safe address are links in the menu.
HtmlVersion BuildHtmlVersion(const pugi::xml_document& doc, const HtmlVersionOptions& options);

// Writes the pages, the stylesheet, robots.txt and (when there is one) the
// sitemap into the copier's target; what cannot be written goes to its
// NotWritten.
void WriteHtmlVersion(SiteCopier& copier, const HtmlVersion& version);

}  // namespace trelvo
