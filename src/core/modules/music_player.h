// The music player: its songs and the file "music.xml" that the music movie
// reads from its module folder; the songs themselves lie in the folder's
// data/ subfolder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

// One song of the player.
struct TProMusicItem {
  std::string id;        // the number the file gave it; a new song's is its record index
  std::string title;     // the song name, shown in the list
  std::string src;       // the MP3 file's name in data/ (no folder)
  std::string composer;  // may be empty
  bool operator==(const TProMusicItem&) const = default;
};

// A song just imported under the stored file name as record `record` of the
// window's array.
TProMusicItem NewMusicItem(int record, const std::string& storedName);

// What "music.xml" holds.
struct TProMusicData {
  std::optional<std::string> Width, Height;
  // The root's autoplay element: "no" clears the flag, any other value (also
  // "off" or none at all) sets it; without the element the flag is clear.
  bool AutoPlay = false;
  // The songs of every album element, one album after the other.
  std::vector<TProMusicItem> Items;
  // The list was written by an older player (see IsOlderMusicList).
  bool Older = false;
};

TProMusicData ReadMusic(const pugi::xml_document& doc);

// The value of autoplay as the flag reads it.
bool AutoPlayFromValue(const std::string& value);

// A list of an older player: it has songs, and a song lacks its title or its
// composer element (the player of today writes both for every song, empty or
// not). A song whose title or composer is merely empty is of today.
bool IsOlderMusicList(const pugi::xml_document& doc);

// Sets width and height on the root, replaces autoplay ("yes" or "no") and
// the album (one song per item, in order, with id = its position) and lays
// the file out: autoplay and album each on a line of their own after one
// tab, a song after two, a song's title, src and composer after three; the
// root's other children are kept, before them.
void WriteMusic(pugi::xml_document& doc, const std::string& width, const std::string& height, bool autoPlay,
                const std::vector<TProMusicItem>& items);

// The step an older list takes: the project's music.swf is replaced by the
// application's. False when the application has none or the copy failed.
bool UpgradeMusicMovie(const std::filesystem::path& workDir, const std::filesystem::path& appDir);

}  // namespace trelvo
