// A Flash movie shown in a web view by the bundled web player, driven the way
// a Flash player control is: the movie to play, the parameters passed to it
// (FlashVars) and the background colour. Each new Movie restarts the movie in
// a page of its own; an empty movie (blank.swf) unloads the one before, and
// with it the files it played.
#pragma once

#include <filesystem>
#include <memory>

#include <QString>
#include <QWebEngineView>

class QTemporaryDir;

class TSwfPlayer : public QWebEngineView {
  Q_OBJECT

 public:
  // playerDir: the web player's folder (its entry script and core).
  TSwfPlayer(const std::filesystem::path& playerDir, QWidget* parent);
  ~TSwfPlayer() override;

  // The movie file; setting it loads the movie anew (also the same one).
  const std::filesystem::path& Movie() const { return movie_; }
  void SetMovie(const std::filesystem::path& movie);
  // "name=value&..." as the movie reads it from its parameters; used by the
  // next SetMovie.
  const QString& FlashVars() const { return flashVars_; }
  void SetFlashVars(const QString& flashVars) { flashVars_ = flashVars; }
  // Six hexadecimal digits (RRGGBB): the colour around and behind the movie.
  const QString& BGColor() const { return bgColor_; }
  void SetBGColor(const QString& color);

  // The page of the current movie (the tests read the movie's reports from
  // window.trelvoModuleReports).
  std::filesystem::path PageFile() const;

 private:
  std::filesystem::path movie_;
  QString flashVars_;
  QString bgColor_ = QStringLiteral("FFFFFF");
  std::unique_ptr<QTemporaryDir> pageDir_;
  int pageNumber_ = 0;
};
