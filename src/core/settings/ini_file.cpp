/*
 * Reads and writes INI text as a list of lines, each a section head, a key line or other text kept
 * verbatim, so that saving gives back every untouched line as it was read. Parse splits and
 * classifies the text once; every lookup then walks that list from the top. FindSection finds a
 * head, SectionEnd finds where its run of lines stops and FindKey searches that run. SetValue
 * edits or inserts a single line in place, and ToText joins the lines again with CR LF.
 */
#include "core/settings/ini_file.h"

#include <fstream>
#include <iterator>

#include "core/common/helpers.h"

namespace trelvo {

namespace {

// The not-found index, the same value as npos, returned by FindSection and FindKey.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool SameName(std::string_view a, std::string_view b) { return LowerAscii(Trim(a)) == LowerAscii(Trim(b)); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& file) {
  // Binary mode keeps CR bytes in the text so that Parse handles LF and CR LF ends alike.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text);
}

IniFile IniFile::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  IniFile ini;
  // A trailing line break leaves the text empty and adds no extra line, so ToText's CR LF after
  // each line keeps the line count on a round trip.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    Line line;
    line.text = std::string(raw);
    const std::string trimmed = Trim(raw);
    // The section test runs first, so "[a=b]" is a section head and not a key.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      line.kind = Line::Kind::Section;
      line.name = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
    } else if (const std::size_t equals = trimmed.find('=');
               equals != std::string::npos && equals > 0 && trimmed.front() != ';' && trimmed.front() != '#') {
      line.kind = Line::Kind::Key;
      line.name = Trim(std::string_view(trimmed).substr(0, equals));
      line.value = Trim(std::string_view(trimmed).substr(equals + 1));
      // For example, "  Width = \"640\" " gives the name "Width" and the value 640, with the
      // spaces and the quotes gone.
      if (line.value.size() >= 2 && line.value.front() == '"' && line.value.back() == '"')
        line.value = line.value.substr(1, line.value.size() - 2);
    }
    ini.lines_.push_back(std::move(line));
  }
  return ini;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Line::Kind::Section && SameName(lines_[i].name, section)) return i;
  return kNone;
}

std::size_t IniFile::SectionEnd(std::size_t sectionHead) const {
  // The run ends at the next section head or at the end of the file, so the comments and blank
  // lines after the last key belong to it.
  std::size_t i = sectionHead + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
  return i;
}

std::size_t IniFile::FindKey(std::size_t sectionHead, std::string_view key) const {
  const std::size_t end = SectionEnd(sectionHead);
  // Only the first key of that name in the run is found; later duplicates are never read or set.
  for (std::size_t i = sectionHead + 1; i < end; ++i)
    if (lines_[i].kind == Line::Kind::Key && SameName(lines_[i].name, key)) return i;
  return kNone;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const std::size_t head = FindSection(section);
  if (head == kNone) return std::nullopt;
  const std::size_t at = FindKey(head, key);
  if (at == kNone) return std::nullopt;
  return lines_[at].value;
}

std::string IniFile::Value(std::string_view section, std::string_view key, std::string_view fallback) const {
  return Value(section, key).value_or(std::string(fallback));
}

bool IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = Trim(section), keyName = Trim(key);
  // Line breaks are checked in the untrimmed text, because a break at either end would split the
  // written line.
  if (sectionName.empty() || keyName.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || sectionName.find(']') != std::string::npos || keyName.find('=') != std::string::npos)
    return false;

  Line line;
  line.kind = Line::Kind::Key;
  line.name = keyName;
  line.value = std::string(value);
  // The rebuilt line drops the original spacing and comment of a replaced key line.
  line.text = keyName + "=" + line.value;

  std::size_t head = FindSection(sectionName);
  if (head == kNone) {
    Line heading;
    heading.kind = Line::Kind::Section;
    heading.name = sectionName;
    heading.text = "[" + sectionName + "]";
    // A missing section is added at the very end of the file, with no blank line before it.
    lines_.push_back(std::move(heading));
    lines_.push_back(std::move(line));
    return true;
  }
  if (const std::size_t at = FindKey(head, keyName); at != kNone) {
    lines_[at] = std::move(line);
    return true;
  }
  // After the section's last key, before the blank lines that part it from
  // the next section.
  std::size_t insert = SectionEnd(head);
  // For example, with a head at 0, a key at 1, a blank line at 2 and the next head at 3, insert
  // goes from 3 to 2. The walk stops at a non-blank comment line, and it never moves above head +
  // 1.
  while (insert > head + 1 && lines_[insert - 1].kind == Line::Kind::Other && Trim(lines_[insert - 1].text).empty())
    --insert;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
  return true;
}

void IniFile::RemoveSection(std::string_view section) {
  const std::size_t head = FindSection(section);
  if (head == kNone) return;
  // Only the first section of that name goes, together with any blank and comment lines before the
  // next head.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(head),
               lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(head)));
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_)
    if (line.kind == Line::Kind::Section) names.push_back(line.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t head = FindSection(section);
  if (head == kNone) return keys;
  for (std::size_t i = head + 1; i < SectionEnd(head); ++i)
    if (lines_[i].kind == Line::Kind::Key) keys.push_back(lines_[i].name);
  return keys;
}

std::string IniFile::ToText() const {
  std::string text;
  for (const Line& line : lines_) text.append(line.text).append("\r\n");
  return text;
}

void IniFile::Save(const std::filesystem::path& file) const { ReplaceFileContents(file, ToText()); }

}  // namespace trelvo
