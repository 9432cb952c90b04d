// Bringing a user's video or sound into what the site's movies play: FLV
// video (Sorenson H.263 picture, MP3 sound) and MP3 sound. Phones and cameras
// give MP4, MOV or WebM video and WAV, FLAC, Ogg or M4A sound; these are
// converted with FFmpeg on import. The program is started without a shell.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/common/text_error.h"

namespace trelvo {

namespace fs = std::filesystem;

enum class MediaKind { Video, Sound };

// The file extensions (lower case, with the dot) the open dialogs accept for
// a kind: the ones the movies play and the ones converted on import.
const std::vector<std::string>& MediaExtensions(MediaKind kind);
// True when the file is taken as it is (".flv" video, ".mp3" sound), false
// when it must be converted first.
bool PlaysAsIs(const fs::path& file, MediaKind kind);
// The name the file gets in the module folder: its own name when it plays as
// it is, otherwise its stem with ".flv" or ".mp3".
std::string ConvertedName(const fs::path& file, MediaKind kind);
// The filter of an open dialog for a kind: first "<description> (*.flv;*.mp4;
// ...)" with every extension of MediaExtensions, then the entries of
// tableFilter ("Name|patterns|Name|patterns" as the filter table holds them).
std::string MediaFilter(const std::string& description, MediaKind kind, const std::string& tableFilter);

// A conversion that failed or was cancelled: a message of the text tables
// that tells the user why.
class MediaConvertError : public TextError {
 public:
  MediaConvertError(int messageId, std::vector<std::string> values, bool cancelled)
      : TextError(messageId, std::move(values)), cancelled_(cancelled) {}
  bool Cancelled() const { return cancelled_; }

 private:
  bool cancelled_;
};

// The ffmpeg command (program and arguments) that converts source into
// output, as ConvertMedia runs it. The source is asked first what it holds;
// one that is no media of the kind throws MediaConvertError.
std::vector<std::string> ConversionCommand(const fs::path& source, const fs::path& output, MediaKind kind);

// Converts source into target. Video wider
// than 640 pixels is scaled down to 640, its proportions kept. progress is
// called now and then on the calling thread with the part done (0 to 1);
// returning false cancels. The result is written beside target and takes its
// name only when complete (replacing a file of that name). On failure or
// cancel nothing is left in target's folder and MediaConvertError is thrown.
void ConvertMedia(const fs::path& source, const fs::path& target, MediaKind kind,
                  const std::function<bool(double done)>& progress);

}  // namespace trelvo
