// The small INI files of the program ("IodSett.ini" of the image resizer,
// "names.ini", the ".sts" text style files): "[Section]" lines and
// "key=value" lines. Section and key names compare without regard to ASCII
// letter case, as INI readers always have; blanks around names and values do
// not count. Writing keeps the order, the comments and every line the program
// did not change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

class IniFile {
 public:
  // The file's contents; a missing or unreadable file gives an empty one.
  // UTF-8 text (a byte order mark is dropped) with LF or CR LF line ends.
  static IniFile Load(const std::filesystem::path& file);
  static IniFile Parse(std::string_view text);

  // The value of the first key of that name in the first section of that
  // name; none when either is missing. Surrounding double quotes are dropped.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string Value(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Sets the key, adding it at the end of its section and the section at the
  // end of the file when they are missing. False, and nothing changed, for a
  // text that cannot stand in an INI line: a line break anywhere, "]" in the
  // section name, "=" in the key, or an empty section or key name.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes the section with all its keys; nothing when it is missing.
  void RemoveSection(std::string_view section);

  // Section names and a section's keys, in file order.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // The file's text, with CR LF line ends.
  std::string ToText() const;
  // Writes the text through a temporary file and a rename; throws
  // std::runtime_error when the file cannot be written.
  void Save(const std::filesystem::path& file) const;

 private:
  // One line of the file: a section head, a key line, or anything else
  // (comments, blank lines, text the reader does not understand), kept as is.
  struct Line {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string text;   // the whole line as read or written
    std::string name;   // section name or key, trimmed
    std::string value;  // a key's value, trimmed
  };
  // Index of the first section head of that name; npos when missing. Keys
  // before the first section belong to none and are never found.
  std::size_t FindSection(std::string_view section) const;
  std::size_t FindKey(std::size_t sectionHead, std::string_view key) const;
  std::size_t SectionEnd(std::size_t sectionHead) const;

  std::vector<Line> lines_;
};

}  // namespace trelvo
