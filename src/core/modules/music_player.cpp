#include "core/modules/music_player.h"

#include <stdexcept>
#include <string>

#include "core/common/helpers.h"
#include "core/document/project.h"
#include "core/modules/modules.h"

namespace trelvo {

namespace {

constexpr const char* kAutoPlay = "autoplay";
constexpr const char* kAlbum = "album";
constexpr const char* kSong = "song";
constexpr const char* kSongParts[] = {"title", "src", "composer"};

// Text nodes of blanks and line breaks directly under node. A file read
// anew has none (they are dropped on reading); a document written before
// keeps the layout of that write, which would pile up.
void RemoveLayout(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_pcdata && std::string(child.value()).find_first_not_of(" \t\r\n") == std::string::npos)
      node.remove_child(child);
    child = next;
  }
}

void AppendPart(pugi::xml_node song, const char* name, const std::string& text) {
  AppendLayout(song, "\n\t\t\t");
  song.append_child(name).append_child(pugi::node_cdata).set_value(text.c_str());
}

}  // namespace

TProMusicItem NewMusicItem(int record, const std::string& storedName) {
  return {std::to_string(record), storedName, storedName, ""};
}

bool AutoPlayFromValue(const std::string& value) { return value != "no"; }

TProMusicData ReadMusic(const pugi::xml_document& doc) {
  TProMusicData data;
  const pugi::xml_node root = doc.document_element();
  if (const pugi::xml_attribute width = root.attribute("width")) data.Width = width.value();
  if (const pugi::xml_attribute height = root.attribute("height")) data.Height = height.value();
  if (const pugi::xml_node autoPlay = root.child(kAutoPlay))
    data.AutoPlay = AutoPlayFromValue(autoPlay.attribute("value").value());
  for (const pugi::xml_node album : root.children(kAlbum))
    for (const pugi::xml_node song : album.children(kSong))
      data.Items.push_back({song.attribute("id").value(), ElementText(song.child("title")),
                            ElementText(song.child("src")), ElementText(song.child("composer"))});
  data.Older = IsOlderMusicList(doc);
  return data;
}

bool IsOlderMusicList(const pugi::xml_document& doc) {
  for (const pugi::xml_node album : doc.document_element().children(kAlbum))
    for (const pugi::xml_node song : album.children(kSong))
      if (!song.child("title") || !song.child("composer")) return true;
  return false;
}

void WriteMusic(pugi::xml_document& doc, const std::string& width, const std::string& height, bool autoPlay,
                const std::vector<TProMusicItem>& items) {
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  // 1. The size.
  TProject::AddAttribute(root, "width", width);
  TProject::AddAttribute(root, "height", height);
  // 2. and 3. autoplay and album are written anew after the root's other
  // children. Every album goes: the songs of all of them were read into the
  // list, and an album left behind would add its songs again at the next
  // reading.
  RemoveChildElements(root, kAutoPlay);
  RemoveChildElements(root, kAlbum);
  RemoveLayout(root);
  AppendLayout(root, "\n\t");
  root.append_child(kAutoPlay).append_attribute("value").set_value(autoPlay ? "yes" : "no");
  AppendLayout(root, "\n\t");
  pugi::xml_node album = root.append_child(kAlbum);
  int position = 0;
  for (const TProMusicItem& item : items) {
    AppendLayout(album, "\n\t\t");
    pugi::xml_node song = album.append_child(kSong);
    song.append_attribute("id").set_value(position++);
    AppendPart(song, kSongParts[0], item.title);
    AppendPart(song, kSongParts[1], item.src);
    AppendPart(song, kSongParts[2], item.composer);
    AppendLayout(song, "\n\t\t");
  }
  AppendLayout(album, "\n\t");
  AppendLayout(root, "\n");
}

bool UpgradeMusicMovie(const std::filesystem::path& workDir, const std::filesystem::path& appDir) {
  const TModuleInfo& module = ModuleInfo(ModuleKind::Music);
  const std::filesystem::path movie = std::filesystem::path(module.MoviePath).filename();
  // Through a temporary file: a copy cut short must not leave the site with
  // half a movie.
  try {
    CopyFileAtomically(ModuleSourceFolder(appDir, module) / movie, ModuleFolder(workDir, module) / movie);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace trelvo
