/*
 * Turns the movie template's XML (template/main, mainmenu, submenu, maincontent and subcontent)
 * into a plain HTML version of the site, with one page for each menu item that has a page, plus a
 * stylesheet, robots.txt and, when a site address is given, a sitemap. The movie's rich text goes
 * through Converter, which writes only b, i, u, coloured spans, links with allowed addresses,
 * aligned paragraphs, lists and line breaks, and escapes every piece of text. BuildHtmlVersion
 * builds the menu tree, names the pages with PageFileNames in menu order, then assembles each page
 * from PageBody and a head of meta tags. The first page's body also becomes HomeFragment.
 * WriteHtmlVersion then writes the results below the SiteCopier's target, noting each file it
 * cannot write instead of stopping.
 */
#include "core/publish/html_version.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>

#include "core/common/helpers.h"
#include "core/common/html_text.h"
#include "core/document/project.h"
#include "core/publish/site_copy.h"

namespace trelvo {

namespace {

// The cast to unsigned char keeps bytes above 0x7f from reaching tolower as negative values, which
// the C library does not accept.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && LowerAscii(text.substr(0, prefix.size())) == prefix;
}

// ---- the converter -------------------------------------------------------

// Elements whose content is left out with them: nothing of a script or style
// becomes text of the page.
const std::set<std::string> kDroppedWithContent = {"script", "style", "iframe", "object", "embed", "noscript",
                                                   "template", "textarea", "select", "svg", "math", "title", "head"};

struct Tag {
  std::string Name;  // lower case
  bool End = false;
  // ParseTag keeps the first occurrence of a name, so a repeated attribute cannot replace an
  // earlier one.
  std::map<std::string, std::string> Attributes;  // names lower case, values with references decoded
};

// Character references decoded; one that names nothing stays as written.
std::string DecodeReferences(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      const std::uint32_t code =
          end != std::string_view::npos && end - i <= 10 ? HtmlReferencedCharacter(text.substr(i + 1, end - i - 1)) : 0;
      if (code != 0) {
        AppendUtf8(out, code);
        i = end + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// Text for an element's content: escaped, control characters but tab and
// line ends left out (no page may hold them).
std::string ContentText(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7f) continue;
    kept += c;
  }
  return HtmlAttributeText(kept);
}

// Parses the tag that starts at html[i] ("<"); returns the index after it,
// or npos when html[i] starts no tag.
std::size_t ParseTag(std::string_view html, std::size_t i, Tag& tag) {
  std::size_t k = i + 1;
  tag = Tag();
  if (k < html.size() && html[k] == '/') {
    tag.End = true;
    ++k;
  }
  // "<" followed by something other than a letter, as in "< 3" or "<1", is no tag; Run then keeps
  // the "<" as text.
  if (k >= html.size() || !std::isalpha(static_cast<unsigned char>(html[k]))) return std::string_view::npos;
  while (k < html.size() && (std::isalnum(static_cast<unsigned char>(html[k])) || html[k] == '-' || html[k] == ':'))
    tag.Name += Lower(html[k++]);
  while (k < html.size()) {
    while (k < html.size() && (std::isspace(static_cast<unsigned char>(html[k])) || html[k] == '/')) ++k;
    if (k >= html.size()) break;
    if (html[k] == '>') return k + 1;
    std::string name;
    while (k < html.size() && !std::isspace(static_cast<unsigned char>(html[k])) && html[k] != '=' &&
           html[k] != '>' && html[k] != '/')
      name += Lower(html[k++]);
    while (k < html.size() && std::isspace(static_cast<unsigned char>(html[k]))) ++k;
    std::string value;
    if (k < html.size() && html[k] == '=') {
      ++k;
      while (k < html.size() && std::isspace(static_cast<unsigned char>(html[k]))) ++k;
      if (k < html.size() && (html[k] == '"' || html[k] == '\'')) {
        const char quote = html[k++];
        const std::size_t end = html.find(quote, k);
        // A quote that is never closed leaves the loop for the unfinished-tag ending below.
        if (end == std::string_view::npos) break;
        value = html.substr(k, end - k);
        k = end + 1;
      } else {
        // An unquoted value runs to a blank or ">", so "<a href=x/>" gives href "x/".
        while (k < html.size() && !std::isspace(static_cast<unsigned char>(html[k])) && html[k] != '>')
          value += html[k++];
      }
    }
    // A value with no name, as in "=x", is dropped.
    if (!name.empty() && !tag.Attributes.count(name)) tag.Attributes[name] = DecodeReferences(value);
  }
  // An unfinished tag ends the text: nothing of it is shown.
  tag.Name.clear();
  return html.size();
}

// An address a link of the page may have: http, https, mailto or relative
// (no scheme at all). Blanks and control characters inside an address are
// refused rather than interpreted, as browsers strip some of them.
bool SafeLinkAddress(std::string_view address) {
  if (address.empty()) return false;
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
  const std::size_t colon = address.find(':');
  const std::size_t stop = address.find_first_of("/?#");
  if (colon == std::string_view::npos || (stop != std::string_view::npos && stop < colon)) return true;
  const std::string scheme = LowerAscii(address.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// Only "#" and exactly six hex digits pass; "#fff" or "red" give a span without a style.
bool HexColour(std::string_view colour) {
  return colour.size() == 7 && colour[0] == '#' &&
         std::all_of(colour.begin() + 1, colour.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// open_ is a stack of the elements written to out_ but not yet closed, innermost last. Each
// entry's Start is already in out_, so Close can either erase it or write the matching end tag.
class Converter {
 public:
  std::string Run(std::string_view html) {
    for (std::size_t i = 0; i < html.size();) {
      if (html[i] == '<') {
        // A comment is skipped to its "-->", or to the end of the text when it has none.
        if (html.compare(i, 4, "<!--") == 0) {
          const std::size_t end = html.find("-->", i + 4);
          i = end == std::string_view::npos ? html.size() : end + 3;
          continue;
        }
        // Declarations and processing instructions such as "<!DOCTYPE" or "<?xml" are skipped to
        // the next ">".
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
          const std::size_t end = html.find('>', i);
          i = end == std::string_view::npos ? html.size() : end + 1;
          continue;
        }
        Tag tag;
        const std::size_t next = ParseTag(html, i, tag);
        if (next != std::string_view::npos) {
          if (tag.Name.empty()) {
            i = next;
          } else if (!tag.End && kDroppedWithContent.count(tag.Name)) {
            i = SkipElement(html, next, tag.Name);
          } else {
            Element(tag);
            i = next;
          }
          continue;
        }
      }
      // The search starts at i + 1, so a "<" that began no tag is kept as text.
      std::size_t end = html.find('<', i + 1);
      if (end == std::string_view::npos) end = html.size();
      Text(DecodeReferences(html.substr(i, end - i)));
      i = end;
    }
    while (!open_.empty()) Close();
    return out_;
  }

 private:
  struct Open {
    std::string Name;   // the element written
    // Kept exactly as written, so that Close can recognise an empty element and Reopen can repeat
    // the attributes.
    std::string Start;  // its start tag, to open it again in a new block
    bool Inline = true;
  };

  // Looks for the first "</name" in any letter case after the start tag and resumes after its ">".
  // Nested elements of the same name are not counted. With no end tag the rest of the text is
  // dropped, so "<script>a</SCRIPT>b" resumes at "b".
  static std::size_t SkipElement(std::string_view html, std::size_t from, const std::string& name) {
    const std::string lower = LowerAscii(html.substr(from));
    const std::size_t end = lower.find("</" + name);
    if (end == std::string::npos) return html.size();
    const std::size_t close = html.find('>', from + end);
    return close == std::string_view::npos ? html.size() : close + 1;
  }

  // Only a ul that is innermost counts; inside an li this is false, so text there stays in the
  // item.
  bool InList() const { return !open_.empty() && open_.back().Name == "ul"; }
  bool Has(const std::string& name) const {
    return std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.Name == name; });
  }

  // An element closed right after its start tag is left out.
  void Close() {
    const std::string& start = open_.back().Start;
    if (out_.size() >= start.size() && out_.compare(out_.size() - start.size(), start.size(), start) == 0)
      out_.resize(out_.size() - start.size());
    else
      out_ += "</" + open_.back().Name + ">";
    open_.pop_back();
  }

  // Closes the open inline elements and returns them, outermost first, so
  // that they can be opened again inside the block that follows.
  std::vector<Open> CloseInline() {
    std::vector<Open> closed;
    while (!open_.empty() && open_.back().Inline) {
      closed.insert(closed.begin(), open_.back());
      Close();
    }
    return closed;
  }
  void Reopen(const std::vector<Open>& inline_) {
    for (const Open& o : inline_) {
      // A link is never reopened inside another open link, so links never nest.
      if (o.Name == "a" && Has("a")) continue;
      out_ += o.Start;
      open_.push_back(o);
    }
  }

  void Push(const std::string& name, const std::string& start, bool inline_) {
    out_ += start;
    open_.push_back({name, start, inline_});
  }

  // Before flow content: text directly in a list ends the list.
  void LeaveList() {
    while (InList()) Close();
  }

  // Whitespace between list items is dropped. Other text directly in a ul closes the list first,
  // since a ul can hold only items.
  void Text(const std::string& text) {
    if (text.empty()) return;
    if (InList()) {
      if (std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return;
      LeaveList();
    }
    out_ += ContentText(text);
  }

  void Element(const Tag& tag) {
    const std::string& n = tag.Name;
    if (n == "br") {
      // An end tag "</br>" is ignored.
      if (tag.End) return;
      if (InList()) LeaveList();
      out_ += "<br>";
      return;
    }
    if (tag.End) {
      // font was written as span, so its end tag closes a span. textformat is never written, and
      // End ignores the empty name.
      End(n == "font" ? "span" : n == "textformat" ? "" : n);
      return;
    }
    // Inline formatting open when a paragraph starts is closed and carried into the new paragraph.
    // Paragraphs do not nest, so an enclosing p or ul is closed first.
    if (n == "p") {
      const std::vector<Open> inline_ = CloseInline();
      while (!open_.empty() && (open_.back().Name == "p" || open_.back().Name == "ul")) {
        Close();
        CloseInline();
      }
      std::string start = "<p";
      const auto align = tag.Attributes.find("align");
      if (align != tag.Attributes.end()) {
        const std::string a = LowerAscii(align->second);
        // Only center, right and justify become classes; "left" or any other value gives a plain
        // p.
        if (a == "center" || a == "right" || a == "justify") start += " class=\"align-" + a + "\"";
      }
      Push("p", start + ">", false);
      Reopen(inline_);
      return;
    }
    if (n == "ul" || n == "li") {
      const std::vector<Open> inline_ = CloseInline();
      if (n == "li") {
        // A list item ends the open item; one outside a list gets a list.
        while (!open_.empty() && open_.back().Name != "ul" && !(open_.back().Name == "li")) {
          if (open_.back().Name == "p" && !Has("ul")) break;
          Close();
          CloseInline();
        }
        if (!open_.empty() && open_.back().Name == "li") Close();
        CloseInline();
        if (!InList()) {
          while (!open_.empty() && open_.back().Name == "p") {
            Close();
            CloseInline();
          }
          Push("ul", "<ul>", false);
        }
        Push("li", "<li>", false);
      } else {
        while (!open_.empty() && open_.back().Name == "p") {
          Close();
          CloseInline();
        }
        // A ul directly inside a ul gets an li of its own to hold it.
        if (InList()) {
          Push("li", "<li>", false);
        }
        Push("ul", "<ul>", false);
      }
      Reopen(inline_);
      return;
    }
    // Any other start tag directly in a list closes the list first.
    if (InList()) LeaveList();
    if (n == "b" || n == "i" || n == "u" || n == "strong" || n == "em") {
      const std::string name = n == "strong" ? "b" : n == "em" ? "i" : n;
      Push(name, "<" + name + ">", true);
    } else if (n == "font") {
      const auto color = tag.Attributes.find("color");
      std::string start = "<span>";
      // The colour is lower-cased, so "#AABBCC" is written as "#aabbcc".
      if (color != tag.Attributes.end() && HexColour(color->second))
        start = "<span style=\"color:" + LowerAscii(color->second) + "\">";
      Push("span", start, true);
    } else if (n == "a") {
      while (Has("a")) End("a");
      std::string start = "<a";
      const auto href = tag.Attributes.find("href");
      // A refused href still writes an "<a>", only without an address, so the end tag still has
      // something to match.
      if (href != tag.Attributes.end() && SafeLinkAddress(href->second)) {
        start += " href=\"" + HtmlAttributeText(href->second) + "\"";
        const auto target = tag.Attributes.find("target");
        if (target != tag.Attributes.end() && LowerAscii(target->second) == "_blank")
          start += " target=\"_blank\" rel=\"noopener noreferrer\"";
      }
      Push("a", start + ">", true);
    }
    // Every other element (textformat, span, img, unknown ones) is left out;
    // its content stays.
  }

  // Closes the innermost open element of that name and those inside it; the
  // inline ones inside are opened again after it.
  void End(const std::string& name) {
    if (name.empty() || !Has(name)) return;
    std::vector<Open> reopen;
    while (open_.back().Name != name) {
      if (open_.back().Inline) reopen.insert(reopen.begin(), open_.back());
      else reopen.clear();
      Close();
    }
    Close();
    // After a block ends, any inline elements now innermost are closed too, so their formatting
    // does not run on into what follows.
    if (name == "p" || name == "ul" || name == "li") CloseInline();
    Reopen(reopen);
  }

  std::string out_;
  std::vector<Open> open_;
};

// ---- page names ----------------------------------------------------------

// The ASCII letters of the Latin-1 letters U+00C0 to U+00FF ("" for the
// multiplication and division signs).
const char* const kLatin1Letters[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "y"};

// ---- pages ---------------------------------------------------------------

struct MenuEntry {
  std::string Caption;
  // "content" takes its picture and text from the content item, "external" its picture from Src,
  // "link" becomes a menu link, and "null" items are dropped.
  std::string Type;
  std::string Src;
  std::string Target;
  std::string File;    // the page; empty when the item has none
  std::string Image;   // the picture the page shows
  std::string Text;    // the page text, in the movie's subset
  std::vector<MenuEntry> Subs;
};

// A missing or non-numeric id reads as 0.
int IdOf(const pugi::xml_node item) { return std::atoi(item.attribute("id").value()); }

// Case-insensitive, and at least one character must come before the extension, so ".png" alone is
// no picture.
bool IsPicture(std::string_view src) {
  const std::string lower = LowerAscii(src);
  for (const char* ext : {".jpg", ".jpeg", ".png", ".gif", ".webp"})
    if (lower.size() > std::string_view(ext).size() && lower.ends_with(ext)) return true;
  return false;
}

// A picture of the site as the page refers to it: only a file of the site
// folder, which the publish copies (never one outside it).
std::string SitePicture(std::string_view src) {
  if (!IsPicture(src)) return {};
  return FileInFolder(fs::path(), ToSlashes(src)).generic_string();
}

std::string ChildText(pugi::xml_node node) { return node.text().get(); }

// The sorted items of one menu element with the given pid (main items: no pid).
std::vector<pugi::xml_node> Items(const pugi::xml_node root, const char* menu, const char* pid) {
  std::vector<pugi::xml_node> items;
  for (const pugi::xml_node block : root.children(menu))
    for (const pugi::xml_node item : block.children("item")) {
      if (!item.child("text")) continue;
      if (pid && std::string_view(item.attribute("pid").value()) != pid) continue;
      items.push_back(item);
    }
  std::stable_sort(items.begin(), items.end(), [](pugi::xml_node a, pugi::xml_node b) { return IdOf(a) < IdOf(b); });
  return items;
}

// Returns the first matching item, or a null node whose children and attributes read as empty, so
// Entry then finds no picture or text.
pugi::xml_node ContentItem(const pugi::xml_node root, const char* content, const std::string& id, const char* pid) {
  for (const pugi::xml_node block : root.children(content))
    for (const pugi::xml_node item : block.children("item"))
      if (std::string_view(item.attribute("id").value()) == id &&
          (!pid || std::string_view(item.attribute("pid").value()) == pid))
        return item;
  return {};
}

MenuEntry Entry(const pugi::xml_node item, const pugi::xml_node content) {
  MenuEntry e;
  e.Caption = DecodeCaption(ChildText(item.child("text")));
  e.Type = item.attribute("type").value();
  e.Src = item.attribute("src").value();
  e.Target = item.attribute("target").value();
  if (e.Type == "content") {
    e.Image = SitePicture(content.child("img").attribute("src").value());
    // Only the first text child with id "1" becomes the page text.
    for (const pugi::xml_node text : content.children("text"))
      if (std::string_view(text.attribute("id").value()) == "1") {
        e.Text = ChildText(text);
        break;
      }
  } else if (e.Type == "external") {
    e.Image = SitePicture(e.Src);
  }
  return e;
}

// An external item gets a page of its own only when its Src is a picture.
bool HasPage(const MenuEntry& e) { return e.Type == "content" || (e.Type == "external" && !e.Image.empty()); }

// Falls back to "en" when the tag is empty, longer than 35 characters, or holds anything but
// letters, digits and "-": "de-CH" stays, "en_US" becomes "en".
std::string LanguageTag(std::string_view language) {
  if (language.empty() || language.size() > 35) return "en";
  for (const char c : language)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return "en";
  return std::string(language);
}

// Indents two spaces per depth level; submenus are built at depth + 2. File names come from
// PageFileNames (letters, digits, "-" and ".html"), so they are written without escaping.
std::string MenuHtml(const std::vector<MenuEntry>& entries, const std::string& current, int depth) {
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string out = indent + "<ul>\n";
  for (const MenuEntry& e : entries) {
    const std::string caption = ContentText(e.Caption);
    out += indent + "  <li>";
    if (!e.File.empty()) {
      // The page being built is marked with aria-current, which the stylesheet shows in bold.
      out += "<a href=\"" + e.File + "\"" + (e.File == current ? " aria-current=\"page\"" : "") + ">" + caption + "</a>";
    } else if (e.Type == "link" && SafeLinkAddress(e.Src)) {
      out += "<a href=\"" + HtmlAttributeText(e.Src) + "\"" +
             (LowerAscii(e.Target) == "_blank" ? " target=\"_blank\" rel=\"noopener noreferrer\"" : "") + ">" +
             caption + "</a>";
    } else {
      out += "<span>" + caption + "</span>";
    }
    // The trailing indent lines the closing tag up with its "<li>".
    if (!e.Subs.empty()) out += "\n" + MenuHtml(e.Subs, current, depth + 2) + indent + "  ";
    out += "</li>\n";
  }
  return out + indent + "</ul>\n";
}

// Header, menu, content and footer of one page.
std::string PageBody(const MenuEntry& page, const std::vector<MenuEntry>& menu, const std::string& title,
                     const std::string& description, const std::string& footer1, const std::string& footer2) {
  // The site title always links to index.html.
  std::string out = "<header class=\"site-header\">\n<p class=\"site-title\"><a href=\"index.html\">" +
                    ContentText(title) + "</a></p>\n";
  if (!description.empty()) out += "<p class=\"site-description\">" + ContentText(description) + "</p>\n";
  out += "</header>\n<nav class=\"site-menu\" aria-label=\"Menu\">\n" + MenuHtml(menu, page.File, 0) + "</nav>\n";
  out += "<main class=\"site-page\">\n<h1>" + ContentText(page.Caption) + "</h1>\n";
  if (!page.Image.empty())
    out += "<p class=\"picture\"><img src=\"" + HtmlAttributeText(FileReferenceAddress(page.Image)) + "\" alt=\"" +
           ContentText(page.Caption) + "\"></p>\n";
  if (!page.Text.empty()) out += "<div class=\"text\">" + SafeHtmlFromMovieText(page.Text) + "</div>\n";
  out += "</main>\n";
  // The footer is written only when at least one of its two lines has text.
  if (!footer1.empty() || !footer2.empty()) {
    out += "<footer class=\"site-footer\">\n";
    if (!footer1.empty()) out += "<p>" + ContentText(footer1) + "</p>\n";
    if (!footer2.empty()) out += "<p>" + ContentText(footer2) + "</p>\n";
    out += "</footer>\n";
  }
  return out;
}

// Written as kHtmlVersionStyleSheet by WriteHtmlVersion and linked from every page's head. The
// small-screen rules stack the menu and stop justifying text.
constexpr const char* kStyleSheet = R"(*, *::before, *::after { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0 auto; max-width: 60rem; padding: 1rem; font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif; color: #1f2328; background: #fff; overflow-wrap: break-word; }
a { color: #0b5cad; }
.site-header { border-bottom: 1px solid #d0d7de; margin-bottom: 1rem; }
.site-title { font-size: 1.5rem; font-weight: bold; margin: 0 0 .25rem; }
.site-title a { color: inherit; text-decoration: none; }
.site-description { margin: 0 0 .75rem; color: #57606a; }
.site-menu ul { list-style: none; margin: 0; padding: 0; }
.site-menu > ul { display: flex; flex-wrap: wrap; gap: .25rem 1rem; margin-bottom: 1rem; }
.site-menu ul ul { padding-left: 1rem; font-size: .95em; }
.site-menu a, .site-menu span { display: inline-block; padding: .4rem 0; min-height: 44px; line-height: 1.75rem; }
.site-menu a[aria-current="page"] { font-weight: bold; }
.site-page img { max-width: 100%; height: auto; }
.site-page h1 { font-size: 1.6rem; line-height: 1.25; }
.align-center { text-align: center; }
.align-right { text-align: right; }
.align-justify { text-align: justify; }
.site-footer { border-top: 1px solid #d0d7de; margin-top: 2rem; color: #57606a; font-size: .9rem; }
@media (max-width: 40rem) {
  body { padding: .75rem; }
  .site-menu > ul { display: block; }
  .align-justify { text-align: left; }
}
)";

// The sitemap's text uses the same escaping as HTML attributes.
std::string XmlText(std::string_view text) { return HtmlAttributeText(text); }

}  // namespace

// A fresh Converter per call, since it holds the output and the open-element stack.
std::string SafeHtmlFromMovieText(std::string_view html) { return Converter().Run(html); }

// Lower-case ASCII letters and digits; each run of anything else becomes one "-". A dash is added
// only before a new piece and never at the start, so "Hello, World 2" gives "hello-world-2" and
// "--Top--" gives "top".
std::string PageSlug(std::string_view caption) {
  std::string slug;
  bool dash = false;
  auto add = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (dash && !slug.empty()) slug += '-';
    dash = false;
    slug += piece;
  };
  for (std::size_t i = 0; i < caption.size();) {
    const auto b = static_cast<unsigned char>(caption[i]);
    if (b < 0x80) {
      if (std::isalnum(b)) {
        add(std::string(1, Lower(caption[i])));
      } else {
        dash = true;
      }
      ++i;
      continue;
    }
    // A letter of Latin-1 (two bytes, C3 80 to C3 BF) loses its accent; every
    // other character separates words.
    if (b == 0xC3 && i + 1 < caption.size()) {
      const auto c = static_cast<unsigned char>(caption[i + 1]);
      if (c >= 0x80 && c <= 0xBF) {
        // c - 0x80 is always between 0 and 63, inside the table.
        const char* letters = kLatin1Letters[c - 0x80];
        // An empty table entry separates words like punctuation.
        if (*letters)
          add(letters);
        else
          dash = true;
        i += 2;
        continue;
      }
    }
    // Any other non-ASCII character skips its lead byte and its continuation bytes (10xxxxxx) and
    // counts as one separator.
    dash = true;
    ++i;
    while (i < caption.size() && (static_cast<unsigned char>(caption[i]) & 0xC0) == 0x80) ++i;
  }
  // Cut at 60 bytes; the slug is ASCII by now, so no character is split. Dashes left at the end
  // are removed.
  if (slug.size() > 60) {
    slug.resize(60);
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
  }
  return slug;
}

// "index" is reserved, so no page takes index.html. An empty slug becomes "page", and repeated
// names are numbered from 2: three "News" captions give news.html, news-2.html and news-3.html.
std::vector<std::string> PageFileNames(const std::vector<std::string>& captions) {
  std::set<std::string> used = {"index"};
  std::vector<std::string> names;
  for (const std::string& caption : captions) {
    std::string base = PageSlug(caption);
    if (base.empty()) base = "page";
    std::string name = base;
    for (int n = 2; used.count(name); ++n) name = base + "-" + std::to_string(n);
    used.insert(name);
    names.push_back(name + ".html");
  }
  return names;
}

std::string SiteBaseAddress(std::string_view address) {
  std::string a(address);
  while (!a.empty() && std::isspace(static_cast<unsigned char>(a.back()))) a.pop_back();
  while (!a.empty() && std::isspace(static_cast<unsigned char>(a.front()))) a.erase(a.begin());
  std::size_t hostStart = 0;
  if (StartsWithNoCase(a, "https://"))
    hostStart = 8;
  else if (StartsWithNoCase(a, "http://"))
    hostStart = 7;
  else
    return {};
  if (a.size() <= hostStart || a[hostStart] == '/') return {};
  for (const char c : a)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' ||
        c == '?' || c == '#')
      return {};
  if (a.back() != '/') a += '/';
  return a;
}

HtmlVersion BuildHtmlVersion(const pugi::xml_document& doc, const HtmlVersionOptions& options) {
  const pugi::xml_node root = doc.child("template");
  const pugi::xml_node main = root.child("main");
  const std::string title = HtmlPlainText(ChildText(main.child("title")));
  std::string descriptions[3];
  // The first desc with each id from 1 to 3 wins. Id 1 is the site description and ids 2 and 3 are
  // the footer lines.
  for (const pugi::xml_node desc : main.children("desc")) {
    const int id = IdOf(desc);
    if (id >= 1 && id <= 3 && descriptions[id - 1].empty()) descriptions[id - 1] = HtmlPlainText(ChildText(desc));
  }

  // The menu tree, then the page names in menu order.
  std::vector<MenuEntry> menu;
  for (const pugi::xml_node item : Items(root, "mainmenu", nullptr)) {
    const std::string id = item.attribute("id").value();
    MenuEntry e = Entry(item, ContentItem(root, "maincontent", id, nullptr));
    // A null main item is dropped together with its submenu.
    if (e.Type == "null") continue;
    for (const pugi::xml_node sub : Items(root, "submenu", id.c_str())) {
      // A submenu item's content is found by its own id, with the main item's id as pid.
      MenuEntry s = Entry(sub, ContentItem(root, "subcontent", sub.attribute("id").value(), id.c_str()));
      if (s.Type != "null") e.Subs.push_back(std::move(s));
    }
    menu.push_back(std::move(e));
  }
  // Main items come before their own subitems, so names and Pages follow the menu's order. The
  // pointers stay valid because menu does not change after this.
  std::vector<MenuEntry*> paged;
  for (MenuEntry& e : menu) {
    if (HasPage(e)) paged.push_back(&e);
    for (MenuEntry& s : e.Subs)
      if (HasPage(s)) paged.push_back(&s);
  }
  std::vector<std::string> captions;
  for (const MenuEntry* e : paged) captions.push_back(e->Caption);
  const std::vector<std::string> names = PageFileNames(captions);
  for (std::size_t i = 0; i < paged.size(); ++i) paged[i]->File = names[i];

  const std::string base = SiteBaseAddress(options.SiteAddress);
  const std::string lang = LanguageTag(options.Language);
  std::string siteImage;
  // The first main picture is used as og:image for every page; without one, each page's own
  // picture is used.
  for (const pugi::xml_node img : main.children("img")) {
    siteImage = SitePicture(img.attribute("src").value());
    if (!siteImage.empty()) break;
  }

  HtmlVersion version;
  version.StyleSheet = kStyleSheet;
  for (const MenuEntry* e : paged) {
    // "Caption - Site title", or just the caption when the site has no title.
    const std::string pageTitle = title.empty() ? e->Caption : e->Caption + " - " + title;
    const std::string image = !siteImage.empty() ? siteImage : e->Image;
    std::string html = "<!DOCTYPE html>\n<html lang=\"" + lang + "\">\n<head>\n<meta charset=\"utf-8\">\n" +
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                       ContentText(pageTitle) + "</title>\n";
    // Longer texts are cut to 157 bytes plus "...", at most 160 bytes. When byte 157 is a UTF-8
    // continuation byte, the cut moves back to the character's lead byte so no character is split.
    std::string pageDescription = HtmlPlainText(SafeHtmlFromMovieText(e->Text));
    if (pageDescription.size() > 160) {
      std::size_t cut = 157;
      while (cut > 0 && (static_cast<unsigned char>(pageDescription[cut]) & 0xC0) == 0x80) --cut;
      pageDescription = pageDescription.substr(0, cut) + "...";
    }
    // A page without text takes the site description.
    if (pageDescription.empty()) pageDescription = descriptions[0];
    if (!pageDescription.empty())
      html += "<meta name=\"description\" content=\"" + ContentText(pageDescription) + "\">\n";
    if (!base.empty()) html += "<link rel=\"canonical\" href=\"" + HtmlAttributeText(base + e->File) + "\">\n";
    html += "<meta property=\"og:type\" content=\"website\">\n";
    html += "<meta property=\"og:title\" content=\"" + ContentText(pageTitle) + "\">\n";
    if (!pageDescription.empty())
      html += "<meta property=\"og:description\" content=\"" + ContentText(pageDescription) + "\">\n";
    if (!image.empty()) {
      const std::string address = FileReferenceAddress(image);
      // An address already holding "://" is kept; otherwise it is made absolute with the base when
      // there is one.
      html += "<meta property=\"og:image\" content=\"" +
              HtmlAttributeText(base.empty() || address.find("://") != std::string::npos ? address : base + address) +
              "\">\n";
    }
    if (!base.empty()) html += "<meta property=\"og:url\" content=\"" + HtmlAttributeText(base + e->File) + "\">\n";
    html += std::string("<link rel=\"stylesheet\" href=\"") + kHtmlVersionStyleSheet + "\">\n</head>\n<body>\n";
    const std::string body = PageBody(*e, menu, title, descriptions[0], descriptions[1], descriptions[2]);
    html += body + "</body>\n</html>\n";
    // The host page has none of the stylesheet and its own colours: the
    // fragment brings what keeps it readable.
    if (version.Pages.empty()) version.HomeFragment =
          "<div class=\"html-version\" style=\"background:#fff;color:#1f2328;text-align:left;padding:1em\">\n" +
          body + "</div>";
    // Pushed after the fragment check, so only the first page fills HomeFragment.
    version.Pages.push_back({e->File, e->Caption, std::move(html)});
  }

  version.Robots = "User-agent: *\nAllow: /\n";
  // Without a valid base there is no sitemap, and robots.txt does not name one.
  if (!base.empty()) {
    version.Robots += "Sitemap: " + base + kSitemapFile + "\n";
    std::string sitemap =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    // The base itself is listed first, then each page in menu order.
    sitemap += "  <url><loc>" + XmlText(base) + "</loc></url>\n";
    for (const HtmlVersionPage& page : version.Pages)
      sitemap += "  <url><loc>" + XmlText(base + page.File) + "</loc></url>\n";
    version.Sitemap = sitemap + "</urlset>\n";
  }
  return version;
}

void WriteHtmlVersion(SiteCopier& copier, const HtmlVersion& version) {
  // Each file is written on its own; one that fails is noted on the copier and the rest are still
  // written.
  auto write = [&copier](const std::string& relative, const std::string& text) {
    try {
      // A link left in an earlier publish is replaced, never written through.
      std::error_code ec;
      if (fs::is_symlink(copier.Target() / relative, ec)) fs::remove(copier.Target() / relative, ec);
      ReplaceFileContents(copier.Target() / relative, text);
    } catch (const std::exception&) {
      copier.NoteNotWritten(relative);
    }
  };
  for (const HtmlVersionPage& page : version.Pages) write(page.File, page.Html);
  write(kHtmlVersionStyleSheet, version.StyleSheet);
  write(kRobotsFile, version.Robots);
  // The sitemap exists only when a base address was valid.
  if (!version.Sitemap.empty()) write(kSitemapFile, version.Sitemap);
}

}  // namespace trelvo
