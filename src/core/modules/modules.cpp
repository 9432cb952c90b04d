/*
 * Handles the site's modules: the fixed table of module kinds, the folders under the work
 * directory that hold each module's XML file and media, the import of user files into those
 * folders, module sizes within the content movie, the menu items that open a module's movie, row
 * order in module lists, and loading and saving module XML. Every folder and file name is derived
 * from a TModuleInfo entry, so the table decides where the other functions read and write.
 */
#include "core/modules/modules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/text_error.h"
#include "core/design/site_objects.h"
#include "core/images/codecs.h"
#include "core/images/exif.h"

namespace trelvo {

namespace {

// The ids of main items and of sub items (and their parents) that a module
// is taken from when another item gets it.
constexpr int kLinkedIdLimit = 8;

// An empty MediaSubfolder means media lies in the module folder itself; only the Music module uses
// a "data" subfolder.
const std::vector<TModuleInfo>& Table() {
  static const std::vector<TModuleInfo> table = {
      {ModuleKind::Gallery, "zqprogallery", module_movie::kGallery, "gallery.xml", "gallery", ""},
      {ModuleKind::Video, "zqprovideo", module_movie::kVideo, "video.xml", "videoplayer", ""},
      {ModuleKind::Music, "zqpromusic", module_movie::kMusic, "music.xml", "musicplayer", "data"},
      {ModuleKind::ShopCart, "zqproshopcart", module_movie::kShopCart, "shop.xml", "shop", ""},
  };
  return table;
}

// An item holds a movie only when its type is external and its src equals moviePath exactly; a
// null node holds nothing.
bool Holds(pugi::xml_node item, const std::string& moviePath) {
  return item && std::string(item.attribute("type").value()) == kind::kExternal &&
         moviePath == item.attribute("src").value();
}

void SetLink(pugi::xml_node item, const char* type, const std::string& src) {
  TProject::AddAttribute(item, "type", type);
  TProject::AddAttribute(item, "src", src);
}

}  // namespace

const std::vector<TModuleInfo>& ModuleTable() { return Table(); }

const TModuleInfo& ModuleInfo(ModuleKind kind) {
  for (const TModuleInfo& module : Table())
    if (module.Kind == kind) return module;
  // Only a kind that is missing from the table gets here.
  throw std::logic_error("unknown module");
}

fs::path ModuleFolder(const fs::path& workDir, const TModuleInfo& module) {
  return workDir / "zqcontent" / module.Folder;
}

fs::path ModuleMediaFolder(const fs::path& workDir, const TModuleInfo& module) {
  const fs::path folder = ModuleFolder(workDir, module);
  // For example, Music gives workDir/zqcontent/musicplayer/data and Gallery gives
  // workDir/zqcontent/gallery.
  return *module.MediaSubfolder ? folder / module.MediaSubfolder : folder;
}

fs::path ModuleSourceFolder(const fs::path& appDir, const TModuleInfo& module) { return appDir / module.Folder; }

bool ProvisionModuleFolder(const fs::path& workDir, const fs::path& appDir, const TModuleInfo& module) {
  const fs::path folder = ModuleFolder(workDir, module);
  std::error_code ec;
  // A folder that already has its XML file is left untouched and reports false. An error while
  // checking counts as absent, so the folder is provisioned again.
  if (fs::is_directory(folder, ec) && fs::exists(folder / module.XmlName, ec)) return false;
  fs::create_directories(folder, ec);
  if (*module.MediaSubfolder) fs::create_directories(folder / module.MediaSubfolder, ec);
  const fs::path source = ModuleSourceFolder(appDir, module);
  CopyFileOverwrite(source / module.XmlName, folder / module.XmlName);
  CopyFolderTree(source, folder);
  return true;
}

std::string NumberedFreeName(const fs::path& folder, const std::string& name) {
  const fs::path file = fs::u8path(name);
  const std::string extension = file.extension().string();
  const std::string base = name.substr(0, name.size() - extension.size());
  std::error_code ec;
  // Puts a three-digit counter before the extension, starting at 1. For example, "photo.jpg"
  // becomes "photo001.jpg", or "photo002.jpg" if that name is taken. The loop has no upper bound,
  // and an error while checking a name counts as free.
  for (int k = 1;; ++k) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", k);
    const std::string candidate = base + digits + extension;
    if (!fs::exists(folder / fs::u8path(candidate), ec)) return candidate;
  }
}

std::optional<fs::path> SetAsideDamagedModuleXml(const fs::path& workDir, const TModuleInfo& module) {
  const fs::path folder = ModuleFolder(workDir, module);
  const fs::path file = folder / module.XmlName;
  std::error_code ec;
  // symlink_status makes a dangling link count as present, so that it is set aside too.
  if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
  const std::string keptName = std::string(module.XmlName) + ".damaged";
  fs::path kept = folder / keptName;
  // If "gallery.xml.damaged" exists, the next try is "gallery.xml.damaged2", then "...3", and so
  // on.
  for (int n = 2; fs::exists(fs::symlink_status(kept, ec)); ++n) kept = folder / (keptName + std::to_string(n));
  fs::rename(file, kept, ec);
  if (ec) return std::nullopt;
  try {
    ReplaceFileContents(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + std::string(module.RootElement) + "/>\n");
  } catch (const std::exception&) {
    // When the empty replacement cannot be written, the damaged file goes back under its own name,
    // so the folder is as it was.
    fs::rename(kept, file, ec);
    return std::nullopt;
  }
  return kept;
}

std::string CopyIntoModuleFolder(const fs::path& file, const fs::path& folder,
                                 const std::function<bool(const std::string& name)>& askOverwrite) {
  // 1. A phone photo is turned upright; the orientation lies in the first
  //    segments of a JPEG file.
  std::string start(64 * 1024, '\0');
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TextError(msg::kCannotReadFile, {file.string()});
    // A file shorter than 64 KiB is fine: only badbit counts as a read error, not the eof of a
    // short read.
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (in.bad()) throw TextError(msg::kCannotReadFile, {file.string()});
    // start keeps only the bytes actually read.
    start.resize(static_cast<std::size_t>(in.gcount()));
  }
  std::optional<std::string> upright;
  // In EXIF an orientation of 1 means upright, so only other values cause the image to be decoded
  // and re-encoded at quality 100.
  if (DetectImageFormat(start) == ImageFormat::Jpeg && JpegOrientation(start) != 1) {
    try {
      upright = EncodeJpeg(DecodeImageFile(file), 100);
    } catch (const ImageError&) {
      // A photo that does not decode goes in as it is; the movie shows what it can.
    }
  }
  // 2. The name, then the file, written whole or not at all.
  std::string name = file.filename().string();
  std::error_code ec;
  // An existing name is kept only when askOverwrite is given and agrees. Without a callback the
  // file always gets a numbered free name.
  if (fs::exists(folder / fs::u8path(name), ec) && !(askOverwrite && askOverwrite(name)))
    name = NumberedFreeName(folder, name);
  if (upright)
    ReplaceFileContents(folder / fs::u8path(name), *upright);
  else
    CopyFileAtomically(file, folder / fs::u8path(name));
  // The returned name can differ from the source file's name.
  return name;
}

TModuleArea ContentMovieArea(const TProject& project) {
  // Without a loaded project the area is the default TModuleArea.
  if (!project.Loaded) return {};
  const TSiteObjects objects = ReadSiteObjects(project.Doc);
  return {objects.MovieWidth(), objects.MovieHeight()};
}

// 80 percent, rounded down by integer division: 640 gives 512 and 333 gives 266.
int DefaultModuleSide(int areaSide) { return areaSide * 8 / 10; }

// One side out of range resets both sides. For example, size 700x300 in a 640x480 area becomes
// 512x384.
TModuleSize CheckModuleSize(TModuleSize size, const TModuleArea& area) {
  // A pasted size of 0 or below would hide the module.
  if (size.Width > area.Width || size.Height > area.Height || size.Width < 1 || size.Height < 1)
    return {DefaultModuleSide(area.Width), DefaultModuleSide(area.Height)};
  return size;
}

std::optional<int> ParseModuleSide(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  try {
    size_t used = 0;
    const long value = std::stol(trimmed, &used, 10);
    // The whole trimmed text must be a number: "12px" fails because used stops at 2. A value too
    // large for long throws out_of_range, which is caught below.
    if (used != trimmed.size() || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool ItemHoldsModule(const TProject& project, const ItemRef& node, const std::string& moviePath) {
  // A main info entry never holds a module.
  if (node.level == ItemRef::Level::MainInfo) return false;
  return Holds(project.SelectNode(TProject::MenuItemPath(node)), moviePath);
}

void LinkModuleToMenu(TProject& project, const std::string& moviePath, const std::optional<ItemRef>& holder) {
  if (!project.Loaded) return;
  // First every main item 1 to 8 and every sub item pair that opens this movie is emptied. This
  // leaves the holder as the only one of those items linked to it.
  for (int id = 1; id <= kLinkedIdLimit; ++id) {
    const pugi::xml_node item = project.SelectNode(TProject::MenuItemPath(ItemRef::MainItem(id)));
    if (Holds(item, moviePath)) SetLink(item, kind::kEmpty, "");
  }
  for (int id = 1; id <= kLinkedIdLimit; ++id)
    for (int pid = 1; pid <= kLinkedIdLimit; ++pid) {
      const pugi::xml_node item = project.SelectNode(TProject::MenuItemPath(ItemRef::SubItem(pid, id)));
      if (Holds(item, moviePath)) SetLink(item, kind::kEmpty, "");
    }
  project.Save(false);
  // With no holder, or a main info holder, the module is only unlinked; that state is already
  // saved.
  if (!holder || holder->level == ItemRef::Level::MainInfo) return;
  const pugi::xml_node item = project.SelectNode(TProject::MenuItemPath(*holder));
  // A holder whose node is not found stays unlinked.
  if (!item) return;
  SetLink(item, kind::kExternal, moviePath);
  project.Save(false);
}

// ---------------------------------------------------------------------------
// Rows

int TModuleRows::Add(int record) {
  // The new row is last, so its index is Count() - 1.
  rows_.push_back(record);
  return Count() - 1;
}

// -1 for a row outside the list.
int TModuleRows::Record(int row) const { return row >= 0 && row < Count() ? rows_[static_cast<size_t>(row)] : -1; }

bool TModuleRows::CanMoveUp(int row) const { return row > 0 && row < Count(); }

bool TModuleRows::CanMoveDown(int row) const { return row >= 0 && row < Count() - 1; }

int TModuleRows::Move(int row, int direction) {
  // A refused move returns the row unchanged. For rows [a,b,c], Move(0,-1) gives 0, while
  // Move(0,1) gives [b,a,c] and returns 1.
  if (direction < 0 ? !CanMoveUp(row) : !CanMoveDown(row)) return row;
  const int other = row + (direction < 0 ? -1 : 1);
  std::swap(rows_[static_cast<size_t>(row)], rows_[static_cast<size_t>(other)]);
  return other;
}

int TModuleRows::Remove(int row) {
  if (row >= 0 && row < Count()) rows_.erase(rows_.begin() + row);
  if (rows_.empty()) return -1;
  // This is the row to select next: the same index clamped to the last row. For example, removing
  // row 2 of 3 gives 1, a negative row gives 0, and removing the only row gives -1.
  return std::min(std::max(row, 0), Count() - 1);
}

// ---------------------------------------------------------------------------
// Module XML files

bool LoadModuleXml(pugi::xml_document& doc, const fs::path& file) {
  // Reset first, so that a failed load leaves an empty document. A file without a root element
  // also counts as failed.
  doc.reset();
  const pugi::xml_parse_result result = doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_declaration);
  if (!result || !doc.document_element()) {
    doc.reset();
    return false;
  }
  return true;
}

void SaveModuleXml(const pugi::xml_document& doc, const fs::path& file) {
  std::ostringstream text;
  text << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  // Only the root element is printed, after a utf-8 declaration written here. format_raw adds no
  // indentation, so the layout comes from the whitespace nodes that AppendLayout adds.
  doc.document_element().print(text, "", pugi::format_raw);
  text << "\n";
  ReplaceFileContents(file, text.str());
}

void AppendLayout(pugi::xml_node node, const char* text) { node.append_child(pugi::node_pcdata).set_value(text); }

void RemoveChildElements(pugi::xml_node parent, const char* name) {
  // The first match is fetched again after each removal. This removes direct children only.
  for (pugi::xml_node child = parent.child(name); child; child = parent.child(name)) parent.remove_child(child);
}

}  // namespace trelvo
