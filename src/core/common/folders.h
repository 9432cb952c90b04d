// The folders the program works in, computed once at start-up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace trelvo {

namespace fs = std::filesystem;

struct AppFolders {
  fs::path appDir;          // the executable's folder with the shipped files
  fs::path languagesDir;    // appDir/Languages
  fs::path sampleProjectDir;// appDir/sampleproject
  fs::path templatesDir;    // appDir/templates/pro
  fs::path userTemplatesDir;  // dataDir/templates/pro: templates installed while appDir is read-only
  fs::path imagesDir;       // appDir/images, or dataDir/images when appDir is read-only
  fs::path bgMusicDir;      // appDir/bgmusic, or dataDir/bgmusic when appDir is read-only: the music library
  fs::path shippedBgMusicDir;  // appDir/bgmusic: the pieces that come with the program
  fs::path dataDir;         // $XDG_DATA_HOME/Trelvo
  fs::path ftpLogDir;       // dataDir/ftplog
  fs::path stylesDir;       // dataDir/styles
  fs::path previewDir;      // dataDir/preview (the wizard's project preview)
  fs::path workDir;         // dataDir/tmp (the open project)
  fs::path installDir;      // dataDir/install
  fs::path settingsFile;    // appDir/trelvo.xml, or dataDir/trelvo.xml when appDir is read-only
  fs::path resizerSettingsFile;  // appDir/IodSett.ini, or dataDir/IodSett.ini when appDir is read-only

  // Builds the folder set from an application folder and a data folder.
  static AppFolders Make(const fs::path& appDir, const fs::path& dataDir);
  // $XDG_DATA_HOME/Trelvo, else ~/.local/share/Trelvo.
  static fs::path DefaultDataDir();

  // Creates the data folder and its five sub-folders where missing.
  void CreateDataFolders() const;
  // Creates the working folder, the wizard preview folder and the images folder.
  void CreateWindowFolders() const;
};

// True when files can be created in the folder.
bool IsFolderWritable(const fs::path& folder);

// Where the program keeps its settings files and the images it adds: the
// application folder when files can be created in it, otherwise the data
// folder (an installed program usually sits where the user cannot write).
fs::path WritableAppFolder(const fs::path& appDir, const fs::path& dataDir);

// A lock file in the data folder that marks the running instance.
class SingleInstanceLock {
 public:
  // Tries to take the lock; Acquired() tells whether this process holds it.
  explicit SingleInstanceLock(const fs::path& dataDir);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  bool Acquired() const { return fd_ >= 0; }
  // True only when another process holds the lock. When the lock file cannot
  // be opened at all (for example a data folder that could not be created),
  // both Acquired() and OtherInstanceRunning() are false, and the program can
  // still start instead of ending as if it ran already.
  bool OtherInstanceRunning() const { return otherInstance_; }

 private:
  int fd_ = -1;
  bool otherInstance_ = false;
};

}  // namespace trelvo
