// The background music of a site: the element "/template/main/bgm" (the
// project's copy of the piece, its volume and whether it plays at start), the
// intro switch "/template/main/intro", and the music library shared by all
// projects from which the user picks the piece.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

struct AppFolders;
class TProject;

namespace bgm {
inline constexpr const char* kBgmPath = "/template/main/bgm";
inline constexpr const char* kIntroPath = "/template/main/intro";
// The project's copies of pieces lie at the top of this folder; src names
// them with "/" as separator.
inline constexpr const char* kContentFolder = "zqcontent";
}  // namespace bgm

// The folder "bgmusic" of the program. Where the program's folder cannot be
// written, the user's own pieces go to the data folder and the pieces that
// came with the program stay where they are: the list shows both.
class TMusicLibrary {
 public:
  TMusicLibrary() = default;
  // folder: where pieces are added; shippedFolder: the program's own pieces
  // (the same folder when the program's folder is writable).
  TMusicLibrary(fs::path folder, fs::path shippedFolder);
  static TMusicLibrary For(const AppFolders& folders);

  const fs::path& Folder() const { return folder_; }

  // The names of the pieces: those ending in ".mp3", then those ending in
  // ".swf" (letter case ignored), each group sorted by name; a name found in
  // both folders comes once. Creates Folder() when it is missing.
  std::vector<std::string> Names() const;
  // The file behind a name: the added piece before the shipped one; an empty
  // path when neither folder holds it.
  fs::path FileOf(const std::string& name) const;
  bool Holds(const std::string& name) const { return !FileOf(name).empty(); }
  // Copies file into Folder(), replacing a piece of the same name. The
  // piece's name, or nullopt when the copy failed (nothing replaced then).
  std::optional<std::string> Import(const fs::path& file) const;
  // The same under another name (one entry of the folder, never a path).
  std::optional<std::string> ImportAs(const fs::path& file, const std::string& name) const;

 private:
  fs::path folder_;
  fs::path shippedFolder_;
};

// The values the music controls show.
struct TMusicSettings {
  int Volume = 0;                  // empty or not a number counts as 0
  bool Startup = false;            // "startup" is "on", in any letter case
  std::optional<bool> SkipIntro;   // none while "skip" is empty, missing or no number
  // The text of "skip" when it is not a number (the window reports it with
  // the message for an invalid integer); empty otherwise.
  std::string SkipNotANumber;
};

// Reads the music settings of the document.
TMusicSettings ReadMusicSettings(const TProject& project);

// "src" of the bgm element.
std::string MusicSrc(const TProject& project);

// The project's piece after opening: when the project folder holds the file
// named by src and the library has no piece of its name, the file is copied
// into the library; when the library's piece of that name is another one, the
// project's joins it under a free name, which is then the one to select.
// Returns the name to select; when src is empty or its file
// is missing, src is emptied and the result is empty ("No Music").
std::string LoadMusicSelection(TProject& project, const TMusicLibrary& library);

// Makes the library's piece the site's music: copies it to
// "zqcontent/<name>" in the project folder (a file of that name with other
// contents stays, and the piece gets a free name beside it), sets src, then
// deletes the previous piece previousSrc unless the document still refers to
// it. Throws std::runtime_error when the piece cannot be copied; nothing is
// changed then.
void ChooseMusic(TProject& project, const TMusicLibrary& library, const std::string& name,
                 const std::string& previousSrc);
// "No Music": empties src and deletes the previous piece unless the document
// still refers to it.
void ClearMusic(TProject& project, const std::string& previousSrc);
// Deletes the project's copy named by src. Only a file inside the project's
// zqcontent folder is ever deleted; true when one was.
bool DeleteProjectMusic(const TProject& project, const std::string& src);

void SetMusicVolume(TProject& project, int volume);
void SetMusicStartup(TProject& project, bool on);
// Creates the intro element (as the last child of main) when it is missing.
void SetSkipIntro(TProject& project, bool skip);

}  // namespace trelvo
