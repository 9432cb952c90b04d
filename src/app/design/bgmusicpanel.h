// The group "Background Music" of the "Main Information" page with the boxes
// "Play at Start" and "Skip Intro" below it: the piece from the music
// library, its volume, and the two switches of the site's start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QWidget>

#include "core/design/music.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;

namespace trelvo {
class TextTables;
class TProject;
}  // namespace trelvo

class TBGMusicPanel : public QWidget {
  Q_OBJECT

 public:
  // project: the page's project pointer, read at each use (the page is given
  // a new project object whenever one is opened or closed).
  TBGMusicPanel(const trelvo::TextTables& texts, trelvo::TProject* const& project, QWidget* parent);

  // The library the list shows; set once the program's folders are known.
  void SetLibrary(trelvo::TMusicLibrary library) { library_ = std::move(library); }
  const trelvo::TMusicLibrary& Library() const { return library_; }
  // Rebuilds the list: the library's pieces, then "No Music", "<..Import
  // music..>" and "<..Browse music folder..>"; selects "No Music".
  void FillMusicList();
  // After opening: the project's piece (joining the library when it lacks
  // it) and the volume and boxes of the document, without an edit.
  void ShowProject();
  // Volume 50, "No Music", "Play at Start" off.
  void ClearProject();
  // Shows the two boxes, enabled only for templates with site images.
  void ShowIntroBoxes(bool enabled);

  // Opens a folder in the desktop's file manager; tests replace it.
  std::function<void(const std::filesystem::path& folder)> OpenFolder;

  QGroupBox* groupBGMusic = nullptr;
  QComboBox* cbxBGMusic = nullptr;
  QLabel* labelDesignBGMVolume = nullptr;
  QSlider* trackDesignBGMVolume = nullptr;
  QLabel* labelDesignBGMVolumeCValue = nullptr;
  QCheckBox* cbBGMStartup = nullptr;
  QCheckBox* cbSkipIntro = nullptr;

 signals:
  // As the site pages' signals of the same names.
  void RefreshRequested();
  void DelayedRefreshRequested();

 public slots:
  void cbxBGMusicChange(int index);
  void trackDesignBGMVolumeChange(int volume);
  void cbBGMStartupClick();
  void cbSkipIntroClick();

 private:
  bool HasDocument() const;
  // The three command entries, counted from the end of the list.
  int NoMusicIndex() const;
  // Selects the piece, inserting it before "No Music" when the list lacks it;
  // the change handler stays quiet.
  void SelectPiece(const std::string& name);
  void SelectQuietly(int index);
  // What the list shows now becomes the previous selection.
  void RememberSelection();
  void ShowVolume(int volume);
  void ImportMusic();
  void ChoosePiece(const std::string& name);

  const trelvo::TextTables& texts_;
  trelvo::TProject* const& project_;
  trelvo::TMusicLibrary library_;
  // The selection and src before the change being handled.
  int previousIndex_ = -1;
  std::string previousSrc_;
};
