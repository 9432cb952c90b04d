// The localization engine: the list of installed languages, the keys of the
// loaded language file, the key prefixes never applied, and the translation of
// the text tables. Windows are not known here: the engine hands out the key
// rests that belong to a window and the application applies them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/text_tables.h"

namespace trelvo {

// One installed language.
struct TLanguageInfo {
  std::string Id;                  // list entry's Id; for a loaded file its root's "Language" attribute
  std::string Display;             // menu text
  std::filesystem::path FileName;  // the language file
  std::filesystem::path Folder;    // the file's folder; relative paths in the file start here
};

// A key of the language file with its text.
struct TLocalizedText {
  std::string Key;
  std::string Text;
};

class TdsLocalization {
 public:
  static constexpr const char* kListFileName = "Languages.xml";
  static constexpr const char* kLanguageFileName = "Language.xml";
  // The prefix every window key starts with.
  static constexpr const char* kWindowPrefix = "Application.";
  // The file in the data folder that keeps the user's choice.
  static constexpr const char* kStoredChoiceFileName = "language.txt";

  // Clears the language list and reads "Languages.xml" of folder. A missing
  // or malformed list leaves the list empty; false then.
  bool LoadLanguageList(const std::filesystem::path& folder);
  const std::vector<TLanguageInfo>& Languages() const { return languages_; }
  // The list entry with id (case-sensitive, as the menu compares), or null.
  const TLanguageInfo* FindLanguage(std::string_view id) const;

  // Reads a language file. A missing file, one that is not well-formed XML
  // and one whose root is not "Localization" change nothing: the language in
  // use stays; false then.
  bool LoadLanguage(const std::filesystem::path& file);
  // Back to the built-in English: no keys, no current language.
  void Clear();

  const TLanguageInfo& Current() const { return current_; }
  const std::vector<TLocalizedText>& Keys() const { return keys_; }
  // The text of the first pair whose key equals key (case ignored); null when
  // there is none.
  const std::string* Find(std::string_view key) const;

  // Table lookups by id: the text of "Messages.ItemId<id>" and its kin, or
  // fallback when the key is absent.
  std::string Message(int id, std::string_view fallback) const;
  std::string Filter(int id, std::string_view fallback) const;
  std::string Caption(int id, std::string_view fallback) const;
  // A picture of the language: the path, relative to the language's folder,
  // made absolute; fallback when the key is absent or the file is missing.
  std::filesystem::path PicturePath(int id, const std::filesystem::path& fallback) const;

  // Key prefixes that are never applied to windows. The list only grows.
  void AddExclusion(std::string prefix);
  bool IsExcluded(std::string_view key) const;
  const std::vector<std::string>& Exclusions() const { return exclusions_; }

  // The pairs that belong to the window named windowName, in file order,
  // with "Application.<windowName>." removed (case ignored) and excluded
  // keys left out.
  std::vector<TLocalizedText> WindowKeys(std::string_view windowName) const;

  // Resets the tables to English, then gives every entry the text of its key
  // where the key list has one.
  void TranslateTables(TextTables& tables) const;

  // The languages whose texts run longer than English, for which the main
  // window widens some of its controls.
  static bool NeedsWiderControls(std::string_view languageName);

 private:
  std::vector<TLanguageInfo> languages_;
  std::vector<TLocalizedText> keys_;
  std::vector<std::string> exclusions_;
  TLanguageInfo current_;
};

// Case-insensitive comparisons of ASCII keys.
bool KeyEquals(std::string_view a, std::string_view b);
bool KeyStartsWith(std::string_view key, std::string_view prefix);

// The language the user chose last, kept as the one line of a small file in
// the data folder (the Id; empty when none was chosen or the file is missing).
std::string ReadStoredLanguage(const std::filesystem::path& file);
// Writes id as that file, creating its folder; throws when it cannot.
void WriteStoredLanguage(const std::filesystem::path& file, std::string_view id);

// The language's tag for a web page's "lang": the name of the folder that
// holds its file when that is a tag ("fr", "pt-BR"), otherwise "en" (the
// program's own English has no file).
std::string LanguageTag(const TLanguageInfo& language);

}  // namespace trelvo
