/*
 * Loads the list of installed languages and one language file, and turns the file's XML tree into
 * a flat list of dotted keys with their texts. LoadLanguageList must run before LoadLanguage for
 * the loaded language to get its Display text from the list. Lookups, the window key rests and the
 * table translation all scan that key list with ASCII case ignored, and exclusions filter only
 * what WindowKeys hands out. The last chosen language is kept as a one-line file, and LanguageTag
 * derives a web page language tag.
 */
#include "core/settings/localization.h"

#include <array>
#include <cctype>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "core/common/helpers.h"

namespace trelvo {

namespace fs = std::filesystem;

namespace {

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sections whose "Item" children are numbered by their Id attribute.
bool IsNumberedSection(std::string_view name) {
  // Compared with case kept, against the parent element's name.
  static constexpr std::array<std::string_view, 4> kSections = {"Messages", "Filters", "Paths", "Strings"};
  for (std::string_view section : kSections)
    if (name == section) return true;
  return false;
}

// The name an element contributes to its key: "ItemId<Id>" for a numbered
// item, its own name otherwise.
std::string KeyPart(const pugi::xml_node& element) {
  const std::string name = element.name();
  if (name == "Item") {
    const std::string id = element.attribute("Id").value();
    // For example, an Item with Id "12" under Messages gives "ItemId12". An Item with no Id, or
    // one under any other parent, keeps the name "Item".
    if (!id.empty() && IsNumberedSection(element.parent().name())) return "ItemId" + id;
  }
  return name;
}

// Walks the element below the key prefix: every CDATA section directly inside
// an element becomes a pair with that element's key; plain text is ignored.
void CollectKeys(const pugi::xml_node& element, const std::string& key, std::vector<TLocalizedText>& keys) {
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_cdata) {
      std::string text = child.value();
      // Empty CDATA gives no pair. Two CDATA sections in one element give two pairs with the same
      // key, and Find returns only the first.
      if (!text.empty()) keys.push_back({key, std::move(text)});
    } else if (child.type() == pugi::node_element) {
      CollectKeys(child, key + "." + KeyPart(child), keys);
    }
  }
}

std::string TableKey(const char* section, int id) { return std::string(section) + ".ItemId" + std::to_string(id); }

// The result ends in a separator: ".../fr/Language.xml" gives ".../fr/".
fs::path FolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  folder += fs::path::preferred_separator;
  return folder;
}

}  // namespace

bool KeyEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded, so other bytes, UTF-8 included, must match exactly.
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool KeyStartsWith(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && KeyEquals(key.substr(0, prefix.size()), prefix);
}

bool TdsLocalization::LoadLanguageList(const fs::path& folder) {
  languages_.clear();
  pugi::xml_document doc;
  // A well-formed file without a Languages root still returns true with an empty list, since a
  // missing child has no children.
  if (!doc.load_file((folder / kListFileName).c_str())) return false;
  const pugi::xml_node root = doc.child("Languages");
  for (const pugi::xml_node& entry : root.children("Language")) {
    TLanguageInfo info;
    info.Id = Trim(entry.child("Id").text().get());
    // Entries with a blank Id are skipped, and each entry's file is expected at
    // folder/Id/Language.xml.
    if (info.Id.empty()) continue;
    info.Display = entry.child("Display").text().get();
    info.FileName = folder / info.Id / kLanguageFileName;
    info.Folder = FolderOf(info.FileName);
    languages_.push_back(std::move(info));
  }
  return true;
}

const TLanguageInfo* TdsLocalization::FindLanguage(std::string_view id) const {
  for (const TLanguageInfo& info : languages_)
    if (info.Id == id) return &info;
  return nullptr;
}

bool TdsLocalization::LoadLanguage(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  // The file is read whole before anything changes, so that a damaged one
  // leaves the language in use as it was.
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str(), pugi::parse_default)) return false;
  const pugi::xml_node root = doc.child("Localization");
  if (!root) return false;
  std::vector<TLocalizedText> keys;
  for (const pugi::xml_node& child : root.children())
    if (child.type() == pugi::node_element) CollectKeys(child, KeyPart(child), keys);
  Clear();
  keys_ = std::move(keys);
  // An empty Id when the root has no Language attribute.
  current_.Id = root.attribute("Language").value();
  current_.FileName = file;
  current_.Folder = FolderOf(file);
  for (const TLanguageInfo& info : languages_)
    if (info.FileName == file) current_.Display = info.Display;
  return true;
}

void TdsLocalization::Clear() {
  keys_.clear();
  current_ = {};
}

const std::string* TdsLocalization::Find(std::string_view key) const {
  // A linear scan per lookup; among keys that differ only in case, the first in file order wins.
  for (const TLocalizedText& pair : keys_)
    if (KeyEquals(pair.Key, key)) return &pair.Text;
  return nullptr;
}

std::string TdsLocalization::Message(int id, std::string_view fallback) const {
  const std::string* text = Find(TableKey("Messages", id));
  return text ? *text : std::string(fallback);
}

std::string TdsLocalization::Filter(int id, std::string_view fallback) const {
  const std::string* text = Find(TableKey("Filters", id));
  return text ? *text : std::string(fallback);
}

std::string TdsLocalization::Caption(int id, std::string_view fallback) const {
  const std::string* text = Find(TableKey("Strings", id));
  return text ? *text : std::string(fallback);
}

fs::path TdsLocalization::PicturePath(int id, const fs::path& fallback) const {
  const std::string* text = Find(TableKey("Paths", id));
  // With no language loaded, Folder is empty and the built-in picture is used.
  if (!text || current_.Folder.empty()) return fallback;
  // Paths in language files may use "\" as the separator.
  const fs::path file = current_.Folder / ToSlashes(*text);
  std::error_code error;
  if (text->empty() || !fs::is_regular_file(file, error)) return fallback;
  return file;
}

void TdsLocalization::AddExclusion(std::string prefix) {
  // Prefixes that differ only in case count as the same one and are not added again.
  for (const std::string& known : exclusions_)
    if (KeyEquals(known, prefix)) return;
  exclusions_.push_back(std::move(prefix));
}

bool TdsLocalization::IsExcluded(std::string_view key) const {
  for (const std::string& prefix : exclusions_)
    if (KeyStartsWith(key, prefix)) return true;
  return false;
}

std::vector<TLocalizedText> TdsLocalization::WindowKeys(std::string_view windowName) const {
  const std::string prefix = std::string(kWindowPrefix) + std::string(windowName) + ".";
  std::vector<TLocalizedText> rests;
  for (const TLocalizedText& pair : keys_) {
    if (IsExcluded(pair.Key) || !KeyStartsWith(pair.Key, prefix)) continue;
    // For example, the window "Main" and the key "application.Main.Button1.Caption" give
    // "Button1.Caption", with the case of the file's key kept.
    rests.push_back({pair.Key.substr(prefix.size()), pair.Text});
  }
  return rests;
}

void TdsLocalization::TranslateTables(TextTables& tables) const {
  tables.ResetToEnglish();
  // Only ids 1 through each table's count are looked up; keys with higher ids in the file are
  // ignored.
  for (int id = 1; id <= TextTables::kFilterCount; ++id)
    if (const std::string* text = Find(TableKey("Filters", id))) tables.SetFilter(id, *text);
  for (int id = 1; id <= TextTables::kMessageCount; ++id)
    if (const std::string* text = Find(TableKey("Messages", id))) tables.SetMessage(id, *text);
  for (int id = 1; id <= TextTables::kCaptionCount; ++id)
    if (const std::string* text = Find(TableKey("Strings", id))) tables.SetCaption(id, *text);
}

bool TdsLocalization::NeedsWiderControls(std::string_view languageName) {
  // Matched exactly, case included.
  static constexpr std::array<std::string_view, 5> kLonger = {"French", "German", "Italian", "Spanish", "Hungarian"};
  for (std::string_view name : kLonger)
    if (languageName == name) return true;
  return false;
}

std::string ReadStoredLanguage(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  // An empty file or a missing one gives an empty Id; anything after the first line is ignored.
  if (!in || !std::getline(in, line)) return {};
  return Trim(line);
}

void WriteStoredLanguage(const fs::path& file, std::string_view id) {
  std::error_code error;
  // A folder that cannot be created is not reported here; the file write that follows fails in
  // that case.
  fs::create_directories(file.parent_path(), error);
  ReplaceFileContents(file, std::string(id) + "\n");
}

std::string LanguageTag(const TLanguageInfo& language) {
  const std::string name = language.Folder.filename().string();
  // A primary tag of two or three letters, then subtags of two to eight
  // letters or digits.
  std::size_t start = 0;
  bool first = true;
  // Each pass checks one dash-separated part. "pt-BR" passes with "pt" as two letters and "BR" as
  // two alphanumerics, then start becomes 6, past the length of 5, and the name is returned. An
  // empty name, a single letter or a trailing dash gives a part of the wrong length, and "en".
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('-', start), name.size());
    const std::size_t length = end - start;
    bool valid = first ? length >= 2 && length <= 3 : length >= 2 && length <= 8;
    for (std::size_t i = start; valid && i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      valid = first ? (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') : std::isalnum(c) != 0;
    }
    if (!valid) return "en";
    first = false;
    start = end + 1;
  }
  return name;
}

}  // namespace trelvo
