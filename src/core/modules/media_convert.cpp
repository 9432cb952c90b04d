#include "core/modules/media_convert.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "core/common/helpers.h"

extern char** environ;

namespace trelvo {

namespace {

// The widest picture the site streams; narrower sources keep their width.
constexpr int kMaxVideoWidth = 640;
// Above this rate the web player spends more time decoding than showing.
constexpr const char* kMaxFrameRate = "30";

std::string LowerExtension(const fs::path& file) { return LowerAscii(file.extension().string()); }

// A child process with its standard output and error read through pipes.
// The destructor kills and reaps a child that is still running, so no path
// out of ConvertMedia leaves an ffmpeg behind.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& args) {
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
      ::close(outPipe[0]);
      ::close(outPipe[1]);
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    // The argument vector goes to the program as it stands: no shell sees the
    // file names.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (rc != 0) {
      pid_ = -1;
      CloseFds();
      throw MediaConvertError(msg::kConverterNotStarted, {args[0], std::strerror(rc)}, false);
    }
  }
  ~ChildProcess() {
    Kill();
    CloseFds();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads what the child writes until both pipes are closed. onOut gets the
  // complete lines of standard output; tick is called at least every
  // tickMs milliseconds and stops the reading (child killed) by returning false.
  // False when stopped.
  bool Read(const std::function<void(const std::string& line)>& onOut, const std::function<bool()>& tick,
            int tickMs) {
    std::string outBuffer;
    while (out_ >= 0 || err_ >= 0) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      const int n = ::poll(fds, 2, tickMs);
      if (n < 0 && errno != EINTR) break;
      char chunk[4096];
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          ::close(fds[i].fd);
          (i == 0 ? out_ : err_) = -1;
          continue;
        }
        if (i == 1) {
          // Only the end of the error output is kept: its last line says why.
          err_text_.append(chunk, static_cast<size_t>(got));
          if (err_text_.size() > 16384) err_text_.erase(0, err_text_.size() - 8192);
          continue;
        }
        outBuffer.append(chunk, static_cast<size_t>(got));
        size_t end;
        while ((end = outBuffer.find('\n')) != std::string::npos) {
          onOut(outBuffer.substr(0, end));
          outBuffer.erase(0, end + 1);
        }
      }
      if (tick && !tick()) {
        Kill();
        return false;
      }
    }
    if (!outBuffer.empty()) onOut(outBuffer);
    return true;
  }

  // Waits for the child's end; its exit code, or -1 when it was killed.
  int Wait() {
    if (pid_ < 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The last line of the child's error output that says something.
  std::string LastErrorLine() const {
    std::istringstream lines(err_text_);
    std::string line, last;
    while (std::getline(lines, line)) {
      const std::string trimmed = Trim(line);
      if (!trimmed.empty()) last = trimmed;
    }
    return last;
  }

 private:
  void Kill() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  void CloseFds() {
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
    out_ = err_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string err_text_;
};

// ffmpeg reads "file:" names as files whatever they look like: a name with a
// colon or a leading dash is never taken for a protocol or an option.
std::string FileArgument(const fs::path& file) { return "file:" + fs::absolute(file).string(); }

// What ffprobe tells of the source.
struct SourceInfo {
  bool HasVideo = false;  // a moving picture, not a cover picture of a song
  bool HasAudio = false;
  int AudioChannels = 0;
  double Duration = 0;  // seconds; 0 when unknown
};

std::optional<double> ParseSeconds(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || value <= 0) return std::nullopt;
  return value;
}

SourceInfo ProbeSource(const fs::path& source, std::string& error) {
  ChildProcess probe({"ffprobe", "-v", "error", "-protocol_whitelist", "file", "-show_entries",
                      "format=duration:stream=codec_type,channels,duration:stream_disposition=attached_pic",
                      "-of", "default", FileArgument(source)});
  SourceInfo info;
  // The sections are kept ([STREAM] ... [/STREAM], [FORMAT] ...) to tell a
  // stream's entries from the container's.
  enum class Section { None, Stream, Format } section = Section::None;
  std::string streamType;
  bool coverPicture = false;
  double streamDuration = 0;
  probe.Read(
      [&](const std::string& raw) {
        const std::string line = Trim(raw);
        if (line == "[STREAM]") {
          section = Section::Stream;
          streamType.clear();
          coverPicture = false;
          return;
        }
        if (line == "[FORMAT]") {
          section = Section::Format;
          return;
        }
        if (line == "[/STREAM]") {
          // A picture attached to a song is a video stream too; it is no video.
          if (streamType == "video" && !coverPicture) info.HasVideo = true;
          if (streamType == "audio") info.HasAudio = true;
          section = Section::None;
          return;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return;
        const std::string key = line.substr(0, eq);
        const std::string value = Trim(line.substr(eq + 1));
        if (section == Section::Stream) {
          if (key == "codec_type") streamType = value;
          else if (key == "channels") info.AudioChannels = std::max(info.AudioChannels, std::atoi(value.c_str()));
          else if (key == "DISPOSITION:attached_pic") coverPicture = value == "1";
          else if (key == "duration") {
            if (auto seconds = ParseSeconds(value)) streamDuration = std::max(streamDuration, *seconds);
          }
        } else if (section == Section::Format && key == "duration") {
          if (auto seconds = ParseSeconds(value)) info.Duration = *seconds;
        }
      },
      nullptr, 1000);
  const int code = probe.Wait();
  if (code != 0) error = probe.LastErrorLine();
  // WebM gives no container duration; its longest stream stands in.
  if (info.Duration <= 0) info.Duration = streamDuration;
  return info;
}

std::vector<std::string> FfmpegArguments(const fs::path& source, const fs::path& output, MediaKind kind,
                                         const SourceInfo& info) {
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-protocol_whitelist", "file",
                                   "-i", FileArgument(source)};
  // Libmp3lame writes mono or stereo only.
  const bool downmix = info.AudioChannels > 2;
  if (kind == MediaKind::Video) {
    // Sorenson H.263 picture and MP3 sound in FLV: what the site's player
    // decodes exactly. The width is at most 640, both sides even (the codec
    // needs it), the proportions kept.
    const std::string scale = "scale='if(gt(iw," + std::to_string(kMaxVideoWidth) + ")," +
                              std::to_string(kMaxVideoWidth) + ",trunc(iw/2)*2)':-2";
    args.insert(args.end(), {"-map", "0:v:0", "-map", "0:a:0?", "-vf", scale, "-fpsmax", kMaxFrameRate, "-c:v",
                             "flv1", "-b:v", "900k", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100"});
    if (downmix) args.insert(args.end(), {"-ac", "2"});
    args.insert(args.end(), {"-f", "flv"});
  } else {
    args.insert(args.end(), {"-map", "0:a:0", "-vn", "-c:a", "libmp3lame", "-q:a", "2", "-ar", "44100"});
    if (downmix) args.insert(args.end(), {"-ac", "2"});
    args.insert(args.end(), {"-id3v2_version", "3", "-f", "mp3"});
  }
  args.insert(args.end(), {"-progress", "pipe:1", "-nostats", "-y", FileArgument(output)});
  return args;
}

// What the source holds; throws when it holds no media of the kind.
SourceInfo CheckedSource(const fs::path& source, MediaKind kind) {
  const std::string name = source.filename().string();
  std::string probeError;
  const SourceInfo info = ProbeSource(source, probeError);
  if (!probeError.empty() || (kind == MediaKind::Video ? !info.HasVideo : !info.HasAudio)) {
    const bool video = kind == MediaKind::Video;
    if (probeError.empty()) throw MediaConvertError(video ? msg::kNoVideo : msg::kNoSound, {name}, false);
    throw MediaConvertError(video ? msg::kNoVideoBecause : msg::kNoSoundBecause, {name, probeError}, false);
  }
  return info;
}

// Removes the part-written file on every way out but success.
class PartFile {
 public:
  explicit PartFile(fs::path file) : file_(std::move(file)) {}
  ~PartFile() {
    if (!kept_) {
      std::error_code ec;
      fs::remove(file_, ec);
    }
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  const fs::path& Path() const { return file_; }
  void Keep() { kept_ = true; }

 private:
  fs::path file_;
  bool kept_ = false;
};

}  // namespace

const std::vector<std::string>& MediaExtensions(MediaKind kind) {
  static const std::vector<std::string> video = {".flv", ".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi"};
  static const std::vector<std::string> sound = {".mp3", ".wav", ".flac", ".ogg", ".oga", ".opus", ".m4a"};
  return kind == MediaKind::Video ? video : sound;
}

bool PlaysAsIs(const fs::path& file, MediaKind kind) {
  return LowerExtension(file) == (kind == MediaKind::Video ? ".flv" : ".mp3");
}

std::string ConvertedName(const fs::path& file, MediaKind kind) {
  const fs::path name = file.filename();
  if (PlaysAsIs(file, kind)) return name.string();
  return name.stem().string() + (kind == MediaKind::Video ? ".flv" : ".mp3");
}

std::string MediaFilter(const std::string& description, MediaKind kind, const std::string& tableFilter) {
  std::string patterns;
  for (const std::string& extension : MediaExtensions(kind)) {
    if (!patterns.empty()) patterns += ';';
    patterns += "*" + extension;
  }
  std::string filter = description + " (" + patterns + ")|" + patterns;
  if (!tableFilter.empty()) filter += "|" + tableFilter;
  return filter;
}

std::vector<std::string> ConversionCommand(const fs::path& source, const fs::path& output, MediaKind kind) {
  return FfmpegArguments(source, output, kind, CheckedSource(source, kind));
}

void ConvertMedia(const fs::path& source, const fs::path& target, MediaKind kind,
                  const std::function<bool(double done)>& progress) {
  const std::string name = source.filename().string();
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) throw MediaConvertError(msg::kMediaNotFound, {name}, false);

  // 1. Ask what the file holds: a broken file or one of the wrong kind is
  //    refused before anything is written.
  const SourceInfo info = CheckedSource(source, kind);

  // 2. Convert into a hidden file beside the target, so that the target
  //    appears only complete: a cancelled or failed run leaves nothing there.
  PartFile part(target.parent_path() / ("." + target.filename().string() + ".converting"));
  fs::remove(part.Path(), ec);
  ChildProcess ffmpeg(FfmpegArguments(source, part.Path(), kind, info));

  // 3. Follow its progress: out_time_us is the position reached in the
  //    output, in microseconds ("N/A" before the first packet).
  double done = 0;
  const bool finished = ffmpeg.Read(
      [&](const std::string& line) {
        const char* key = nullptr;
        if (line.rfind("out_time_us=", 0) == 0) key = "out_time_us=";
        if (!key || info.Duration <= 0) return;
        char* end = nullptr;
        const char* value = line.c_str() + std::char_traits<char>::length(key);
        const long long micros = std::strtoll(value, &end, 10);
        if (end == value) return;
        done = std::clamp(static_cast<double>(micros) / (info.Duration * 1e6), 0.0, 1.0);
      },
      [&] { return !progress || progress(done); }, 50);
  if (!finished) throw MediaConvertError(msg::kConversionCancelled, {name}, true);
  const int code = ffmpeg.Wait();
  if (code != 0) {
    const std::string why = ffmpeg.LastErrorLine();
    if (why.empty()) throw MediaConvertError(msg::kCannotConvert, {name}, false);
    throw MediaConvertError(msg::kCannotConvertBecause, {name, why}, false);
  }

  // 4. Put the finished file in place.
  fs::rename(part.Path(), target, ec);
  if (ec) throw MediaConvertError(msg::kConvertedNotWritten, {target.filename().string(), ec.message()}, false);
  part.Keep();
  if (progress) progress(1.0);
}

}  // namespace trelvo
