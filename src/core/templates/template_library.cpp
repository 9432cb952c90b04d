#include "core/templates/template_library.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>

#include <pugixml.hpp>

#include "core/common/helpers.h"
#include "core/common/web_addresses.h"

namespace trelvo {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool IsContentFolder(const fs::path& folder) { return SameTextAscii(folder.filename().string(), kContentFolder); }

// Sub-folders of a folder, zqcontent and hidden folders (among them the
// templates that an installation is building or replacing) left out; nothing
// when it cannot be read.
std::vector<fs::path> SubFolders(const fs::path& folder) {
  std::vector<fs::path> result;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_directory(typeEc) || IsContentFolder(it->path()) || it->path().filename().string().front() == '.')
      continue;
    result.push_back(it->path());
  }
  return result;
}

// The entries of the given template folders, in descending order of their
// paths. The key keeps the backslash separator of the Windows version so that
// entries keep its order ("1001\..." before "10010\...").
std::vector<TemplateEntry> EntriesOf(const std::vector<fs::path>& templateFolders) {
  std::vector<std::pair<std::string, TemplateEntry>> keyed;
  for (const fs::path& folder : templateFolders) {
    const std::string id = folder.filename().string();
    for (const fs::path& variant : SubFolders(folder)) {
      TemplateEntry entry;
      entry.Path = variant;
      entry.TemplateId = id;
      entry.Variant = variant.filename().string();
      entry.Caption = id + " : " + entry.Variant;
      keyed.emplace_back(id + "\\" + entry.Variant, std::move(entry));
    }
  }
  // std::string compares as unsigned bytes (char_traits<char>::compare).
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<TemplateEntry> entries;
  entries.reserve(keyed.size());
  for (auto& item : keyed) entries.push_back(std::move(item.second));
  return entries;
}

fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

// The template ID: the path component after "templates/pro" (any letter case),
// empty when the folder is not inside a library.
std::string TemplateIdOf(const fs::path& variantDir) {
  std::vector<std::string> parts;
  for (const fs::path& part : variantDir) parts.push_back(part.string());
  for (std::size_t i = parts.size(); i >= 3; --i) {
    if (SameTextAscii(parts[i - 3], "templates") && SameTextAscii(parts[i - 2], "pro")) return parts[i - 1];
  }
  return {};
}

// Resolves a src value that begins with "..": every leading "../" (or "..\")
// takes one component off variantDir and the rest is appended. Gives the file
// when it lies inside templateDir, an empty path otherwise.
fs::path ResolveClimbingSource(std::string value, const fs::path& variantDir, const fs::path& templateDir) {
  std::replace(value.begin(), value.end(), '\\', '/');
  fs::path base = variantDir;
  std::string_view rest = value;
  while (rest.substr(0, 3) == "../") {
    if (!base.has_relative_path()) return {};
    base = base.parent_path();
    rest.remove_prefix(3);
  }
  if (rest.empty()) return {};
  // Plain concatenation: a rest that starts with "/" must not replace the base.
  const fs::path target = fs::path(base.string() + "/" + std::string(rest)).lexically_normal();
  if (target.filename().empty() || !IsBelow(target, templateDir)) return {};
  // Links inside the template must not lead out of it either.
  std::error_code ec;
  const fs::path realTarget = fs::weakly_canonical(target, ec);
  if (ec) return {};
  const fs::path realTemplate = fs::weakly_canonical(templateDir, ec);
  if (ec || !IsBelow(realTarget, realTemplate)) return {};
  return target;
}

// Copies a file of the template. A file reached through symbolic links is
// copied (as the file the links lead to) only when that lies inside the
// template's folder, whose real path is realTemplate; a template cannot bring
// files from elsewhere on the disk into a site. Copies that fail are skipped.
void CopyFromTemplate(const fs::path& from, const fs::path& to, const fs::path& realTemplate) {
  std::error_code ec;
  const fs::path real = fs::canonical(from, ec);
  if (ec || realTemplate.empty() || !IsBelow(real, realTemplate) || !fs::is_regular_file(real, ec)) return;
  fs::copy_file(real, to, fs::copy_options::overwrite_existing, ec);
}

void FixSources(pugi::xml_node element, const fs::path& variantDir, const fs::path& templateDir,
                const fs::path& realTemplate, const fs::path& contentDir, TemplateCopyResult& result) {
  for (pugi::xml_attribute attr : element.attributes()) {
    if (std::string_view(attr.name()) != "src") continue;
    std::string value = attr.value();
    if (value.rfind("..", 0) == 0) {
      const fs::path file = ResolveClimbingSource(value, variantDir, templateDir);
      if (file.empty()) {
        result.RefusedSources.push_back(value);
        continue;  // left exactly as the template wrote it
      }
      CopyFromTemplate(file, contentDir / file.filename(), realTemplate);
      result.CopiedSources.push_back(value);
      value = std::string(kContentFolder) + "/" + file.filename().string();
    }
    std::replace(value.begin(), value.end(), '\\', '/');
    attr.set_value(value.c_str());
  }
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_element) {
      FixSources(child, variantDir, templateDir, realTemplate, contentDir, result);
    }
  }
}

}  // namespace

bool TProThemeSetting::Load(const fs::path& themeFile) {
  Themes.clear();
  pugi::xml_document doc;
  if (!doc.load_file(themeFile.c_str())) return false;
  const pugi::xml_node root = doc.child("template");
  std::vector<TProTheme> themes;
  for (pugi::xml_node item : root.child("themelist").children("item")) {
    TProTheme theme;
    if (!ParseInt(item.attribute("id").value(), theme.Id)) return false;
    themes.push_back(std::move(theme));
  }
  for (TProTheme& theme : themes) {
    // The first themelist item and the first theme element with this id.
    for (pugi::xml_node item : root.child("themelist").children("item")) {
      int id = 0;
      if (ParseInt(item.attribute("id").value(), id) && id == theme.Id) {
        theme.Name = item.text().get();
        break;
      }
    }
    for (pugi::xml_node group : root.children("theme")) {
      int id = 0;
      if (!ParseInt(group.attribute("id").value(), id) || id != theme.Id) continue;
      for (pugi::xml_node templ : group.children("templ")) theme.TemplateIds.push_back(templ.attribute("id").value());
      break;
    }
  }
  Themes = std::move(themes);
  return true;
}

bool TProThemeSetting::ThemeHolds(std::size_t index, const std::string& templateId) const {
  if (index >= Themes.size()) return false;
  const auto& ids = Themes[index].TemplateIds;
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return SameTextAscii(id, templateId); });
}

std::vector<TemplateEntry> ScanTemplateLibrary(const fs::path& templatesDir, const TProThemeSetting& themes,
                                               int themeIndex) {
  return ScanTemplateLibraries({templatesDir}, themes, themeIndex);
}

std::vector<TemplateEntry> ScanTemplateLibraries(const std::vector<fs::path>& libraries,
                                                 const TProThemeSetting& themes, int themeIndex) {
  std::vector<fs::path> all;
  std::set<std::string> ids;
  for (const fs::path& library : libraries)
    for (fs::path& folder : SubFolders(library))
      if (ids.insert(folder.filename().string()).second) all.push_back(std::move(folder));
  if (themeIndex <= kAllTemplates) return EntriesOf(all);

  const std::size_t theme = static_cast<std::size_t>(themeIndex - 1);
  std::vector<fs::path> inTheme, others;
  for (const fs::path& folder : all) {
    (themes.ThemeHolds(theme, folder.filename().string()) ? inTheme : others).push_back(folder);
  }
  std::vector<TemplateEntry> entries = EntriesOf(inTheme);
  if (themeIndex == 1) {
    std::vector<TemplateEntry> rest = EntriesOf(others);
    entries.insert(entries.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  }
  return entries;
}

fs::path EntryThumbnail(const TemplateEntry& entry, const fs::path& appDir) {
  std::error_code ec;
  for (const fs::path& candidate : {entry.Path / kThumbnailName, appDir / kThumbnailName}) {
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

int PageCount(std::size_t entryCount) {
  return static_cast<int>((entryCount + kEntriesPerPage - 1) / kEntriesPerPage);
}

std::vector<TemplateEntry> PageEntries(const std::vector<TemplateEntry>& entries, int page) {
  if (page < 0) return {};
  const std::size_t first = static_cast<std::size_t>(page) * kEntriesPerPage;
  if (first >= entries.size()) return {};
  const std::size_t last = std::min(entries.size(), first + kEntriesPerPage);
  return {entries.begin() + static_cast<std::ptrdiff_t>(first), entries.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::string TemplateSampleUrl(const std::string& templateId, int seed) {
  // The ID goes into a query: anything but unreserved characters is
  // percent-encoded so that a folder name cannot change the address.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (unsigned char c : templateId) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                            c == '_' || c == '~';
    if (unreserved) {
      id += static_cast<char>(c);
    } else {
      id += '%';
      id += kHex[c >> 4];
      id += kHex[c & 0x0F];
    }
  }
  return std::string(web::kTemplateSamplePage) + id + std::string(web::kTemplateSampleSeed) + std::to_string(seed);
}

TemplateCopyResult CopyTemplate(const fs::path& variantDir, const fs::path& workDir, const DefaultPageInput& page) {
  TemplateCopyResult result;
  const fs::path variant = Normal(variantDir);
  const fs::path templateDir = variant.parent_path();
  const fs::path contentDir = workDir / kContentFolder;
  std::error_code ec;
  fs::path realTemplate = fs::canonical(templateDir, ec);
  if (ec) realTemplate.clear();

  fs::create_directories(contentDir, ec);
  fs::directory_iterator it(variant / kContentFolder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    CopyFromTemplate(it->path(), contentDir / it->path().filename(), realTemplate);
  }

  const std::string id = TemplateIdOf(variant);
  if (!id.empty()) CopyFromTemplate(variant / (id + ".tps"), workDir / "size.ini", realTemplate);

  const fs::path document = workDir / "index.xml";
  CopyFromTemplate(variant / "index.xml", document, realTemplate);

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(document.c_str(), pugi::parse_full | pugi::parse_ws_pcdata);
  if (parsed && doc.document_element()) {
    FixSources(doc.document_element(), variant, templateDir, realTemplate, contentDir, result);
    result.DocumentFixed =
        doc.save_file(document.c_str(), "", pugi::format_raw | pugi::format_no_declaration, parsed.encoding);
  }

  DefaultPageInput wizardPage = page;
  wizardPage.Variant = DefaultPageVariant::Wizard;
  WriteDefaultPage(workDir / kHostPageName, wizardPage);

  CopyFromTemplate(variant / "index.swf", workDir / "index.swf", realTemplate);
  return result;
}

}  // namespace trelvo
