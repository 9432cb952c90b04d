// The built-in Flash modules (photo album, video player, music player,
// shopping cart): their table, the module folders a project gets from the
// application's module source folders, the import of media files, the size a
// module may take, the row list the settings windows keep and the link
// between a module and the menu item that shows it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/common/xml_text.h"

#include "core/common/helpers.h"
#include "core/document/project.h"

namespace trelvo {

namespace fs = std::filesystem;

enum class ModuleKind { Gallery, Video, Music, ShopCart };

struct TModuleInfo {
  ModuleKind Kind;
  const char* Folder;          // folder under zqcontent and in the application folder
  const char* MoviePath;       // the src of an item that shows the module
  const char* XmlName;         // the module's own XML file in its folder
  const char* RootElement;     // the root element of that file
  const char* MediaSubfolder;  // where imported media go, below the module folder ("" for the folder itself)
};

const TModuleInfo& ModuleInfo(ModuleKind kind);
// The four modules in the order of the table: photo album, video player,
// music player, shopping cart.
const std::vector<TModuleInfo>& ModuleTable();

// W/zqcontent/<module folder>.
fs::path ModuleFolder(const fs::path& workDir, const TModuleInfo& module);
// The folder media files are imported into: the module folder or its data/.
fs::path ModuleMediaFolder(const fs::path& workDir, const TModuleInfo& module);
// <application folder>/<module folder>.
fs::path ModuleSourceFolder(const fs::path& appDir, const TModuleInfo& module);

// Gives the project its copy of the module's files unless it has them: when
// the module folder or its XML file is missing, the folder is created (with
// data/ for the music player), the source's XML is copied in and then the
// whole source folder over it. A folder that holds its XML file is never
// touched, so the user's own list survives. True when files were copied.
bool ProvisionModuleFolder(const fs::path& workDir, const fs::path& appDir, const TModuleInfo& module);

// A module file that cannot be read: it is kept beside as "<file>.damaged"
// (a number appended when that name is taken) and an empty file of the
// module's root element takes its place, so that what the user adds to the
// list is written and nothing of the old file is lost. The kept file; none
// when there is no file or it cannot be moved (nothing changed then).
std::optional<fs::path> SetAsideDamagedModuleXml(const fs::path& workDir, const TModuleInfo& module);

// The name under which a file is imported into folder when `name` is taken
// and the user keeps the existing file: base + 001, 002, ... (at least three
// digits) + extension, the first that is free.
std::string NumberedFreeName(const fs::path& folder, const std::string& name);

// Copies file into folder and returns the file name used (what the item
// records store). When a file of that name exists, askOverwrite(name) decides:
// true replaces it, false takes NumberedFreeName. A JPEG photo whose EXIF
// orientation turns it is written upright instead (quality 100), as the
// movies show pictures as stored. Throws std::runtime_error (a TextError)
// when the file cannot be read or written; the folder is as before then.
std::string CopyIntoModuleFolder(const fs::path& file, const fs::path& folder,
                                 const std::function<bool(const std::string& name)>& askOverwrite);

// The content movie area: the size of the template's movie slot, the default
// and the upper limit of a module's size.
struct TModuleArea {
  int Width = 0;
  int Height = 0;
};
TModuleArea ContentMovieArea(const TProject& project);
// 80 % of a side of the area, rounded down.
int DefaultModuleSide(int areaSide);

// The size fields when the window closes: a size larger than the area, or
// below 1, in either direction puts both back to 80 % of the area.
struct TModuleSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TModuleSize&) const = default;
};
TModuleSize CheckModuleSize(TModuleSize size, const TModuleArea& area);

// The text of a size field as a whole number; none for anything else.
std::optional<int> ParseModuleSide(const std::string& text);

// The item that holds the module's movie, if node's item is "external" with
// exactly that src.
bool ItemHoldsModule(const TProject& project, const ItemRef& node, const std::string& moviePath);

// After a module window has closed: every main item 1..8 and sub item 1..8
// of parents 1..8 that holds the module becomes "empty" with an empty src and
// the document is saved; then the holder (when given) becomes "external"
// with the movie path and the document is saved again.
void LinkModuleToMenu(TProject& project, const std::string& moviePath, const std::optional<ItemRef>& holder);

// The rows of a module window's list. Each row carries the index of its
// record in the window's array of items; the array is only appended to, so
// the row order is the order of the items, and a deleted row's record stays
// in the array, unused.
class TModuleRows {
 public:
  // Appends a row for the record; returns the row's position.
  int Add(int record);
  int Count() const { return static_cast<int>(rows_.size()); }
  // The record of the row at position; -1 for no such row.
  int Record(int row) const;
  bool CanMoveUp(int row) const;
  bool CanMoveDown(int row) const;
  // Exchanges the row with its neighbour above (direction -1) or below (+1);
  // returns the moved row's new position (row itself when it cannot move).
  int Move(int row, int direction);
  // Removes the row; returns the row to select next: the one now at the same
  // position, the last one when the removed row was the last, -1 when none
  // is left (or the row did not exist and there are no rows).
  int Remove(int row);
  void Clear() { rows_.clear(); }
  const std::vector<int>& Records() const { return rows_; }

 private:
  std::vector<int> rows_;
};

// The records of the rows, in row order, as the XML file lists them.
template <class Item>
std::vector<Item> InRowOrder(const std::vector<Item>& records, const TModuleRows& rows) {
  std::vector<Item> items;
  for (int record : rows.Records()) items.push_back(records.at(static_cast<size_t>(record)));
  return items;
}

// True when the file that record `record` names (name, the record's member)
// may be deleted along with its row: the name is not empty and no other
// record that still has a row names the same file. Two rows share a file when
// the user let an import replace a file of the same name.
template <class Item>
bool FileUnshared(const std::vector<Item>& records, const TModuleRows& rows, int record, const std::string& name,
                  std::string Item::*member) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) return false;
  for (int other : rows.Records())
    if (other != record && Trim(records.at(static_cast<size_t>(other)).*member) == trimmed) return false;
  return true;
}

// Module XML files. Whitespace-only text is dropped when a file is read, as
// the files are laid out anew when written.
// Loads the file into doc; false when it is missing or not well-formed.
bool LoadModuleXml(pugi::xml_document& doc, const fs::path& file);
// Writes doc as the file: the XML declaration, a line break, the root as the
// text nodes lay it out, a line break. Throws std::runtime_error when the file
// cannot be written.
void SaveModuleXml(const pugi::xml_document& doc, const fs::path& file);

// Appends a text node of blanks and line breaks to node.
void AppendLayout(pugi::xml_node node, const char* text);
// Removes every child element named name of parent.
void RemoveChildElements(pugi::xml_node parent, const char* name);

}  // namespace trelvo
