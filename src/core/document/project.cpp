#include "core/document/project.h"

#include "core/common/helpers.h"
#include "core/document/text_edit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo {

namespace {

// Loading keeps the file as written: declaration, comments, whitespace-only
// text (also around the root element, hence the fragment mode) and CDATA
// sections all survive, and line ends are left alone.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype | pugi::parse_ws_pcdata | pugi::parse_fragment;
// Saving writes the nodes as they are; the declaration is the document's own.
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  std::string::size_type pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// The integer value of an identifier; 0 when it is empty or not a number.
int IdValue(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return 0;
  try {
    std::size_t used = 0;
    const int v = std::stoi(t, &used);
    return used == t.size() ? v : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// A decimal integer as an XPath string literal.
std::string Lit(int value) { return "\"" + std::to_string(value) + "\""; }

void CollectText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      CollectText(child, out);
  }
}

// Makes `text` the whole text of the element, held in one CDATA section.
// Reading concatenates every text child, so all of them have to go: a text
// containing "]]>" was saved as two adjacent sections (the writer has to split
// it), and writing the new text into each would double it; an element from a
// template with plain text or no text at all would otherwise read back its old
// text. The section takes the place of the first text child; child elements
// and comments stay.
void WriteCDataText(pugi::xml_node element, const std::string& text) {
  if (!element || element.type() != pugi::node_element) return;
  std::vector<pugi::xml_node> texts;
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) texts.push_back(child);
  pugi::xml_node section = texts.empty() ? element.append_child(pugi::node_cdata)
                                         : element.insert_child_before(pugi::node_cdata, texts.front());
  section.set_value(text.c_str());
  for (pugi::xml_node old : texts) element.remove_child(old);
}

bool IsBlankText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata && TrimBlanks(node.value()).empty();
}

// Removes every element `name` under the root together with the indentation
// that stood before it, so that repeated load/save cycles do not pile up blank
// lines.
void RemoveRootElements(pugi::xml_document& doc, const char* name) {
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  while (pugi::xml_node element = root.child(name)) {
    pugi::xml_node before = element.previous_sibling();
    if (before && IsBlankText(before)) root.remove_child(before);
    root.remove_child(element);
  }
}

// Fragment mode accepts more than a document: insist on one root element and
// nothing but blanks as text around it.
bool IsWellFormedDocument(const pugi::xml_document& doc) {
  int elements = 0;
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_element) ++elements;
    else if (node.type() == pugi::node_cdata || (node.type() == pugi::node_pcdata && !IsBlankText(node)))
      return false;
  }
  return elements == 1;
}

bool HasUtf8Bom(const std::string& data) { return data.rfind("\xEF\xBB\xBF", 0) == 0; }

bool ReadWholeFile(const fs::path& file, std::string& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The encoding named by the XML declaration at the very start of the bytes;
// empty when there is none or the name is not a valid encoding name.
std::string DeclaredEncoding(const std::string& data) {
  if (data.rfind("<?xml", 0) != 0 || data.size() < 6 || !IsXmlBlank(data[5])) return {};
  const std::size_t close = data.find("?>");
  if (close == std::string::npos) return {};
  const std::string declaration = data.substr(0, close);
  std::size_t pos = declaration.find("encoding");
  if (pos == std::string::npos) return {};
  pos = declaration.find_first_not_of(" \t\r\n", pos + 8);
  if (pos == std::string::npos || declaration[pos] != '=') return {};
  pos = declaration.find_first_not_of(" \t\r\n", pos + 1);
  if (pos == std::string::npos || (declaration[pos] != '"' && declaration[pos] != '\'')) return {};
  const std::size_t end = declaration.find(declaration[pos], pos + 1);
  if (end == std::string::npos) return {};
  const std::string name = declaration.substr(pos + 1, end - pos - 1);
  const bool valid = !name.empty() && IsAsciiLetter(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
  return valid ? name : std::string();
}

// Converts bytes in the named encoding to UTF-8; false when the C library
// does not know the encoding or the bytes do not fit it.
bool ConvertToUtf8(const std::string& data, const std::string& encoding, std::string& out) {
  const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* in = const_cast<char*>(data.data());
  std::size_t inLeft = data.size();
  char buffer[4096];
  bool ok = true;
  for (bool flushing = false;;) {
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    // The last call, without input, ends a stateful encoding's shift state.
    const std::size_t r = flushing ? ::iconv(cd, nullptr, nullptr, &o, &oLeft) : ::iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    if (r == static_cast<std::size_t>(-1) && errno == E2BIG) continue;
    if (r == static_cast<std::size_t>(-1)) {
      ok = false;
      break;
    }
    if (flushing) break;
    flushing = true;
  }
  ::iconv_close(cd);
  return ok;
}

// The movie reads the document as UTF-8 whatever it declares, and the program
// writes it as UTF-8: a declaration naming another encoding would make the
// next load decode the UTF-8 bytes as that encoding ("Café" read back as
// "CafÃ©", worse at every further save).
void DeclareUtf8(pugi::xml_document& doc) {
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_element) break;
    if (node.type() != pugi::node_declaration) continue;
    pugi::xml_attribute encoding = node.attribute("encoding");
    if (encoding && LowerAscii(encoding.value()) != "utf-8") encoding.set_value("UTF-8");
  }
}

struct StringWriter : pugi::xml_writer {
  std::string data;
  void write(const void* bytes, size_t size) override { data.append(static_cast<const char*>(bytes), size); }
};

}  // namespace

std::string EncodeCaption(const std::string& caption) {
  return ReplaceAll(ReplaceAll(caption, "<", "&lt;"), ">", "&gt;");
}

std::string DecodeCaption(const std::string& stored) {
  return ReplaceAll(ReplaceAll(stored, "&lt;", "<"), "&gt;", ">");
}

TProject::TProject(const TFontSettings& defaultFonts) {
  if (defaultFonts.ApplyNew) ProjectFonts.Assign(defaultFonts);
  else ProjectFonts.Clear();
}

// ---------------------------------------------------------------------------
// Path-addressed operations

pugi::xpath_node_set TProject::Select(const std::string& path) const {
  if (!Loaded || path.empty()) return {};
  return Doc.select_nodes(path.c_str());
}

pugi::xml_node TProject::SelectNode(const std::string& path) const {
  const pugi::xpath_node_set set = Select(path);
  return set.empty() ? pugi::xml_node() : set.first().node();
}

std::string TProject::GetAttribute(const std::string& path, const std::string& name) const {
  return SelectNode(path).attribute(name.c_str()).value();
}

void TProject::SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
  AddAttribute(SelectNode(path), name, value);
}

void TProject::AddAttribute(pugi::xml_node node, const std::string& name, const std::string& value) {
  if (!node || node.type() != pugi::node_element) return;
  pugi::xml_attribute attr = node.attribute(name.c_str());
  if (!attr) attr = node.append_attribute(name.c_str());
  attr.set_value(value.c_str());
}

void TProject::AddAttribute(const std::string& path, const std::string& name, const std::string& value) {
  AddAttribute(SelectNode(path), name, value);
}

std::string TProject::GetNodeText(const std::string& path) const {
  const pugi::xpath_node_set set = Select(path);
  if (set.empty()) return {};
  const pugi::xpath_node first = set.first();
  if (first.attribute()) return first.attribute().value();
  const pugi::xml_node node = first.node();
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string text;
  CollectText(node, text);
  return text;
}

int TProject::CountNodes(const std::string& path) const { return static_cast<int>(Select(path).size()); }

void TProject::AddElement(const std::string& parentPath, const std::string& name) {
  if (pugi::xml_node parent = SelectNode(parentPath)) parent.append_child(name.c_str());
}

void TProject::AddIndent(const std::string& parentPath, int level, bool lineBreak) {
  pugi::xml_node parent = SelectNode(parentPath);
  if (!parent) return;
  std::string indent = lineBreak ? "\r\n" : "";
  indent.append(static_cast<std::size_t>(std::max(level, 0)) * 4, ' ');
  parent.append_child(pugi::node_pcdata).set_value(indent.c_str());
}

void TProject::RemoveChild(const std::string& parentPath, const std::string& childPath) {
  pugi::xml_node parent = SelectNode(parentPath);
  if (!parent || childPath.empty()) return;
  const pugi::xml_node child = parent.select_node(childPath.c_str()).node();
  if (child && child.parent() == parent) parent.remove_child(child);
}

void TProject::SetCDataText(const std::string& parentPath, const std::string& name, const std::string& attr,
                            const std::string& attrValue, const std::string& text) {
  if (!Loaded || parentPath.empty()) return;
  std::string path = parentPath + "/" + name;
  pugi::xpath_variable_set vars;
  if (!attr.empty()) {
    path += "[@" + attr + "=$value]";
    vars.set("value", attrValue.c_str());
  }
  const pugi::xpath_query query(path.c_str(), &vars);
  WriteCDataText(Doc.select_node(query).node(), text);
}

void TProject::AppendCData(const std::string& path, const std::string& text) {
  if (pugi::xml_node node = SelectNode(path)) node.append_child(pugi::node_cdata).set_value(text.c_str());
}

void TProject::ReplaceCDataChild(pugi::xml_node node, const std::string& name, const std::string& id,
                                 const std::string& text) {
  if (!node) return;
  if (pugi::xml_node old = node.child(name.c_str())) node.remove_child(old);
  pugi::xml_node element = node.append_child(name.c_str());
  if (!id.empty()) element.append_attribute("id").set_value(id.c_str());
  element.append_child(pugi::node_cdata).set_value(text.c_str());
}

pugi::xml_node TProject::AddChildElement(pugi::xml_node node, const std::string& name, const std::string& id,
                                         const std::string& src) {
  if (!node) return {};
  pugi::xml_node element = node.append_child(name.c_str());
  if (!id.empty()) element.append_attribute("id").set_value(id.c_str());
  if (!src.empty()) element.append_attribute("src").set_value(src.c_str());
  return element;
}

// ---------------------------------------------------------------------------
// Items

std::string TProject::MenuItemPath(const ItemRef& item) {
  switch (item.level) {
    case ItemRef::Level::Main:
      return "/template/mainmenu/item[@id=" + Lit(item.id) + "]";
    case ItemRef::Level::Sub:
      return "/template/submenu/item[@id=" + Lit(item.id) + " and @pid=" + Lit(item.pid) + "]";
    case ItemRef::Level::MainInfo:
      break;
  }
  return {};
}

std::string TProject::ContentItemPath(const ItemRef& item) {
  switch (item.level) {
    case ItemRef::Level::Main:
      return "/template/maincontent/item[@id=" + Lit(item.id) + "]";
    case ItemRef::Level::Sub:
      return "/template/subcontent/item[@id=" + Lit(item.id) + " and @pid=" + Lit(item.pid) + "]";
    case ItemRef::Level::MainInfo:
      break;
  }
  return {};
}

namespace {
// Appends a step to an item path; stays empty when there is no item.
std::string Below(const std::string& itemPath, const std::string& step) {
  return itemPath.empty() ? std::string() : itemPath + "/" + step;
}
}  // namespace

std::string TProject::GetItemType() const {
  return Selected ? GetAttribute(MenuItemPath(*Selected), "type") : std::string();
}

void TProject::SetItemType(const std::string& kind) {
  if (Selected) SetAttribute(MenuItemPath(*Selected), "type", kind);
}

void TProject::GetItemLink(std::string& src, std::string& target) const {
  const std::string path = Selected ? MenuItemPath(*Selected) : std::string();
  src = GetAttribute(path, "src");
  target = GetAttribute(path, "target");
}

void TProject::SetItemLink(const TSMItem& item) {
  if (!Selected) return;
  const std::string path = MenuItemPath(*Selected);
  SetAttribute(path, "src", item.src);
  SetAttribute(path, "target", item.target);
}

std::string TProject::GetItemFile() const {
  return Selected ? GetAttribute(MenuItemPath(*Selected), "src") : std::string();
}

void TProject::SetItemFile(const std::string& src) {
  if (Selected) SetAttribute(MenuItemPath(*Selected), "src", src);
}

void TProject::SetItemCaption(const ItemRef& node, const std::string& caption) {
  SetCDataText(MenuItemPath(node), "text", "", "", EncodeCaption(caption));
}

std::string TProject::GetItemCaption(const ItemRef& node) const {
  return DecodeCaption(GetNodeText(Below(MenuItemPath(node), "text")));
}

std::string TProject::GetContentText() const {
  return Selected ? GetContentText(*Selected) : std::string();
}

std::string TProject::GetContentText(const ItemRef& node) const {
  return GetNodeText(Below(ContentItemPath(node), "text"));
}

// The page text is stored as typed, with every "<" the movie would drop
// written as "&lt;".
void TProject::SetContentText(const std::string& typed, const std::optional<ItemRef>& node) {
  if (!Loaded || !node || node->level == ItemRef::Level::MainInfo) return;
  const std::string text = MovieHtmlText(typed);
  const std::string itemPath = ContentItemPath(*node);
  if (CountNodes(Below(itemPath, "text[@id=\"1\"]")) > 0) {
    SetCDataText(itemPath, "text", "id", "1", text);
    return;
  }
  if (node->level != ItemRef::Level::Main) return;
  if (pugi::xml_node item = SelectNode(itemPath)) {
    // The content item exists but has no page text yet: give it one rather
    // than appending a second item with the same id.
    pugi::xml_node element = item.append_child("text");
    element.append_attribute("id").set_value("1");
    element.append_child(pugi::node_cdata).set_value(text.c_str());
  } else {
    AddMainContentItem(std::to_string(node->id), text);
  }
}

std::string TProject::GetContentImage() const {
  return Selected ? GetAttribute(Below(ContentItemPath(*Selected), "img"), "src") : std::string();
}

void TProject::SetContentImage(const std::string& src) {
  if (Selected) SetAttribute(Below(ContentItemPath(*Selected), "img"), "src", src);
}

void TProject::ClearContentImage() {
  if (Selected) ClearContentImage(*Selected);
}

namespace {

// The page background image of the page settings as they would be saved.
std::string PageBackgroundImage(const TProject& project) {
  if (project.Hooks.BuildHtmlData) {
    pugi::xml_document scratch;
    project.Hooks.BuildHtmlData(scratch.append_child("template"));
    return scratch.document_element().child("htmldata").child("HTMLBGImage").attribute("src").value();
  }
  return project.HeldPageBackgroundImage().value_or("");
}

}  // namespace

// Two pages may show one picture, the music may be a page's movie: every
// "src" counts, whatever element holds it.
TProject::FileReferences TProject::ReferencesTo(const fs::path& file) const {
  FileReferences references;
  const fs::path folder = DocPath.parent_path();
  const std::string wanted = LowerAscii(file.lexically_normal().string());
  // As the clean-up reads them: blanks around a src do not count, and a
  // document written on Windows may separate with "\\".
  auto names = [&](std::string_view src) {
    const fs::path other = FileInFolder(folder, ToSlashes(Trim(src)));
    return !other.empty() && LowerAscii(other.lexically_normal().string()) == wanted;
  };
  for (const pugi::xpath_node& attribute : Doc.select_nodes("//@src"))
    if (names(attribute.attribute().value())) references.Srcs.push_back(attribute);
  references.PageBackground = names(PageBackgroundImage(*this));
  return references;
}

void TProject::ClearContentImage(const ItemRef& node) {
  pugi::xml_node img = SelectNode(Below(ContentItemPath(node), "img"));
  if (!img) return;
  const std::string src = img.attribute("src").value();
  AddAttribute(img, "src", "");
  // The file goes with the picture unless another part of the site shows it.
  if (!src.empty()) {
    const fs::path file = FileInFolder(DocPath.parent_path(), src);
    std::error_code ec;
    if (!file.empty() && !fs::is_directory(fs::symlink_status(file, ec)) && ReferencesTo(file).Empty())
      fs::remove(file, ec);
  }
  if (Hooks.ShowNoContentImage) Hooks.ShowNoContentImage();
}

void TProject::AddSubMenuItem(const TSMItem& item) {
  pugi::xml_node parent = SelectNode("/template/submenu");
  if (!parent) return;
  pugi::xml_node element = parent.append_child("item");
  element.append_attribute("id").set_value(item.id.c_str());
  element.append_attribute("pid").set_value(item.pid.c_str());
  element.append_attribute("type").set_value(item.type.c_str());
  element.append_attribute("src").set_value(item.src.c_str());
  element.append_attribute("target").set_value(item.target.c_str());
  ReplaceCDataChild(element, "text", "", EncodeCaption(item.caption));
}

void TProject::AddSubContentItem(const TSMCItem& item) {
  pugi::xml_node parent = SelectNode("/template/subcontent");
  if (!parent) return;
  pugi::xml_node element = parent.append_child("item");
  element.append_attribute("id").set_value(item.id.c_str());
  element.append_attribute("pid").set_value(item.pid.c_str());
  AddChildElement(element, "img", item.imgId, item.imgSrc);
  ReplaceCDataChild(element, "text", item.textId, item.text);
}

void TProject::AddMainContentItem(const std::string& id, const std::string& text) {
  pugi::xml_node parent = SelectNode("/template/maincontent");
  if (!parent) return;
  pugi::xml_node element = parent.append_child("item");
  element.append_attribute("id").set_value(id.c_str());
  pugi::xml_node img = element.append_child("img");
  img.append_attribute("id").set_value("1");
  img.append_attribute("src").set_value("");
  ReplaceCDataChild(element, "text", "1", text);
}

void TProject::DeleteSubItem(MenuTree& tree, const ItemRef& node) {
  if (!Loaded || node.level != ItemRef::Level::Sub) return;
  for (const std::string& path : {MenuItemPath(node), ContentItemPath(node)})
    if (pugi::xml_node element = SelectNode(path)) element.parent().remove_child(element);

  // The selection pointed at the deleted item; after renumbering the same
  // identifiers would name its former next sibling.
  if (Selected == node) Selected.reset();

  auto parent = std::find_if(tree.Nodes.begin(), tree.Nodes.end(),
                             [&](const MenuNode& n) { return n.Data == node.pid && n.Data >= 0; });
  if (parent == tree.Nodes.end()) return;
  auto& children = parent->Children;
  auto it = std::find_if(children.begin(), children.end(), [&](const MenuNode& n) { return n.Data == node.id; });
  if (it == children.end()) return;
  for (auto next = it + 1; next != children.end(); ++next) {
    const int k = next->Data;
    next->Data = k - 1;
    RenumberSubItem(node.pid, k, k - 1);
  }
  children.erase(it);
}

void TProject::RenumberMainItem(int from, int to) {
  if (!Loaded) return;
  const std::string newId = std::to_string(to);
  // Collect first: the new id may already be in use by the nodes being moved.
  const ItemRef ref = ItemRef::MainItem(from);
  std::vector<pugi::xml_node> ids;
  for (const std::string& path : {MenuItemPath(ref), ContentItemPath(ref)})
    if (pugi::xml_node n = SelectNode(path)) ids.push_back(n);
  std::vector<pugi::xml_node> pids;
  for (const char* list : {"/template/submenu/item", "/template/subcontent/item"})
    for (const pugi::xpath_node& n : Select(std::string(list) + "[@pid=" + Lit(from) + "]"))
      pids.push_back(n.node());
  for (pugi::xml_node n : ids) AddAttribute(n, "id", newId);
  for (pugi::xml_node n : pids) AddAttribute(n, "pid", newId);
}

void TProject::RenumberSubItem(int pid, int from, int to) {
  if (!Loaded) return;
  const ItemRef ref = ItemRef::SubItem(pid, from);
  std::vector<pugi::xml_node> nodes;
  for (const std::string& path : {MenuItemPath(ref), ContentItemPath(ref)})
    if (pugi::xml_node n = SelectNode(path)) nodes.push_back(n);
  for (pugi::xml_node n : nodes) AddAttribute(n, "id", std::to_string(to));
}

MenuTree TProject::BuildMenuTree(const std::string& mainInfoCaption) const {
  MenuTree tree;
  tree.Nodes.push_back({mainInfoCaption, -1, {}});
  if (!Loaded) return tree;
  const pugi::xpath_node_set mains = Select("/template/mainmenu/item");
  const pugi::xpath_node_set subs = Select("/template/submenu/item");
  tree.MainItemCount = static_cast<int>(mains.size());
  auto caption = [](pugi::xml_node item) {
    std::string text;
    CollectText(item.child("text"), text);
    return DecodeCaption(text);
  };
  auto byData = [](const MenuNode& a, const MenuNode& b) { return a.Data < b.Data; };
  for (const pugi::xpath_node& m : mains) {
    const pugi::xml_node item = m.node();
    if (!item.child("text")) continue;
    const std::string id = item.attribute("id").value();
    MenuNode node{caption(item), IdValue(id), {}};
    for (const pugi::xpath_node& s : subs) {
      const pugi::xml_node sub = s.node();
      if (id == sub.attribute("pid").value() && sub.child("text"))
        node.Children.push_back({caption(sub), IdValue(sub.attribute("id").value()), {}});
    }
    std::stable_sort(node.Children.begin(), node.Children.end(), byData);
    tree.Nodes.push_back(std::move(node));
  }
  std::stable_sort(tree.Nodes.begin(), tree.Nodes.end(), byData);
  return tree;
}

int TProject::SubItemCount(int pid) const { return CountNodes("/template/submenu/item[@pid=" + Lit(pid) + "]"); }

// ---------------------------------------------------------------------------
// Document

bool TProject::Load() {
  Doc.reset();
  HeldHtmlData_.reset();
  HeldHtmlDataIndent_.clear();
  HasBom_ = false;
  std::string data;
  Loaded = ReadWholeFile(DocPath, data);
  if (Loaded) {
    // A byte order mark decides the encoding (pugixml reads the UTF-16 and
    // UTF-32 ones); without one the declaration does. pugixml itself would
    // read only a Latin-1 declaration, so 8-bit encodings are converted here.
    // UTF-8 and ASCII need nothing, and a wide encoding declared in a file
    // whose bytes begin as ASCII cannot be true. A name the C library does
    // not know, or bytes that do not fit it, are read as Latin-1, which
    // accepts any byte.
    pugi::xml_encoding encoding = pugi::encoding_auto;
    const std::string declared = LowerAscii(DeclaredEncoding(data));
    const bool asUtf8 = declared.empty() || declared == "utf-8" || declared == "utf8" || declared == "us-ascii" ||
                        declared == "ascii" || declared.rfind("utf-", 0) == 0 || declared.rfind("ucs-", 0) == 0;
    if (!asUtf8) {
      std::string converted;
      if (ConvertToUtf8(data, declared, converted)) {
        data = std::move(converted);
        encoding = pugi::encoding_utf8;
      } else {
        encoding = pugi::encoding_latin1;
      }
    }
    const pugi::xml_parse_result result = Doc.load_buffer(data.data(), data.size(), kParseOptions, encoding);
    Loaded = static_cast<bool>(result) && IsWellFormedDocument(Doc);
  }
  if (!Loaded) {
    Doc.reset();
    return false;
  }
  HasBom_ = HasUtf8Bom(data);
  DeclareUtf8(Doc);

  struct AutoRefreshOff {
    bool& flag;
    bool saved;
    explicit AutoRefreshOff(bool& f) : flag(f), saved(f) { flag = false; }
    ~AutoRefreshOff() { flag = saved; }
  };
  const pugi::xml_node htmldata = Doc.document_element().child("htmldata");
  if (Hooks.LoadHtmlData) {
    AutoRefreshOff off(AutoRefresh);
    Hooks.LoadHtmlData(htmldata);
  } else if (htmldata) {
    // Nothing owns the page settings: keep them for Save, which would
    // otherwise drop the template's title, size, colours and background image.
    HeldHtmlData_.append_copy(htmldata);
    const pugi::xml_node before = htmldata.previous_sibling();
    if (before && IsBlankText(before)) HeldHtmlDataIndent_ = before.value();
  }
  RemoveRootElements(Doc, "htmldata");
  return true;
}

pugi::xml_node TProject::HeldHtmlData() const { return HeldHtmlData_.first_child(); }

std::optional<std::string> TProject::HeldPageBackgroundImage() const {
  const pugi::xml_node htmldata = HeldHtmlData();
  if (!htmldata) return std::nullopt;
  return std::string(htmldata.child("HTMLBGImage").attribute("src").value());
}

fs::path TProject::InstalledTemplateFolder(const std::string& id) const {
  std::error_code ec;
  if (!UserTemplatesDir.empty() && !id.empty() && fs::is_directory(UserTemplatesDir / fs::u8path(id), ec))
    return UserTemplatesDir / fs::u8path(id);
  return TemplatesDir / fs::u8path(id);
}

bool TProject::LoadTemplateOriginal() {
  SiteObjects.OriginalHasSiteImages = false;
  if (!Loaded) return false;
  const std::string id = TrimBlanks(Doc.document_element().attribute("id").value());
  pugi::xml_document original;
  const fs::path file = InstalledTemplateFolder(id) / "original" / "index.xml";
  if (!original.load_file(file.c_str())) return false;
  const bool originalHas = static_cast<bool>(original.select_node("/template/siteobject/siteimages"));
  const bool projectHas = CountNodes("/template/siteobject/siteimages") > 0;
  SiteObjects.OriginalHasSiteImages = originalHas;
  SiteObjects.HasSiteImages = projectHas;
  if (Hooks.SiteImagesFlags) Hooks.SiteImagesFlags(originalHas, projectHas);
  return true;
}

void TProject::Save(bool publish) {
  if (!Loaded) return;
  StoreEditorText();

  RemoveRootElements(Doc, "fonts");
  if (Hooks.WriteFonts) Hooks.WriteFonts();

  RemoveRootElements(Doc, "htmldata");
  if (Hooks.BuildHtmlData) {
    Hooks.BuildHtmlData(Doc.document_element());
  } else if (const pugi::xml_node held = HeldHtmlData()) {
    // Back as the last element, before the line break that ends the root's
    // content, with its own indentation: an unedited file stays as it was.
    pugi::xml_node root = Doc.document_element();
    pugi::xml_node last = root.last_child();
    if (!last || !IsBlankText(last)) last = {};
    if (!HeldHtmlDataIndent_.empty()) {
      pugi::xml_node indent = last ? root.insert_child_before(pugi::node_pcdata, last)
                                   : root.append_child(pugi::node_pcdata);
      indent.set_value(HeldHtmlDataIndent_.c_str());
    }
    if (last) root.insert_copy_before(held, last);
    else root.append_copy(held);
  }

  if (publish) SetAttribute("/template/showhint", "value", "off");

  DeclareUtf8(Doc);
  StringWriter writer;
  Doc.save(writer, "", kSaveOptions | (HasBom_ ? pugi::format_write_bom : 0u), pugi::encoding_utf8);
  ReplaceFileContents(DocPath, writer.data);

  if (!LegacyTemplate && Hooks.WriteHostPage) Hooks.WriteHostPage(DocPath.parent_path(), publish);
}

void TProject::SaveIfOpen(bool publish) {
  if (!DocPath.empty()) Save(publish);
}

void TProject::StoreEditorText() {
  if (!Hooks.EditorText) return;
  if (const std::optional<EditedText> edited = Hooks.EditorText()) SetContentText(edited->text, edited->item);
}

}  // namespace trelvo
