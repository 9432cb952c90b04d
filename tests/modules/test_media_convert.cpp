// The conversion of people's video and sound into what the site's movies
// play, on real files made by ffmpeg from its test sources: the format, codec
// and size of the result, the refusal of files that are no media, the cancel,
// and that a failed or cancelled run leaves nothing in the folder.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/modules/media_convert.h"
#include "support/test_support.h"

extern char** environ;

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Runs a program with its arguments; returns its standard output, or throws
// when it fails.
std::string Run(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while (rc == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed");
  return text;
}

// Makes a media file from ffmpeg's generated sources (lavfi inputs and
// output options as ffmpeg takes them).
void MakeMedia(const fs::path& file, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("file:" + file.string());
  Run(args);
}

// What ffprobe sees in a file: "format", and per kind of stream its codec
// and, for video, its size ("video" -> "flv1 640x360").
std::map<std::string, std::string> Probe(const fs::path& file) {
  const std::string text = Run({"ffprobe", "-v", "error", "-show_entries",
                                "format=format_name:stream=codec_type,codec_name,width,height", "-of",
                                "default=noprint_wrappers=1", "file:" + file.string()});
  std::map<std::string, std::string> found;
  std::map<std::string, std::string> stream;
  std::istringstream lines(text);
  std::string line;
  auto flush = [&] {
    if (stream.count("codec_type")) {
      std::string value = stream["codec_name"];
      if (stream["codec_type"] == "video") value += " " + stream["width"] + "x" + stream["height"];
      found[stream["codec_type"]] = value;
    }
    stream.clear();
  };
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key == "codec_name") flush();
    if (key == "format_name") {
      flush();
      found["format"] = line.substr(eq + 1);
    } else {
      stream[key] = line.substr(eq + 1);
    }
  }
  flush();
  return found;
}

std::vector<std::string> FolderContents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MediaNames, KindsAndConvertedNames) {
  struct Case {
    const char* file;
    MediaKind kind;
    bool asIs;
    const char* name;
  };
  const Case cases[] = {
      {"clip.flv", MediaKind::Video, true, "clip.flv"},      {"Clip.FLV", MediaKind::Video, true, "Clip.FLV"},
      {"phone.MP4", MediaKind::Video, false, "phone.flv"},   {"a.b.mov", MediaKind::Video, false, "a.b.flv"},
      {"cam.webm", MediaKind::Video, false, "cam.flv"},      {"song.mp3", MediaKind::Sound, true, "song.mp3"},
      {"take.flac", MediaKind::Sound, false, "take.mp3"},    {"memo.M4A", MediaKind::Sound, false, "memo.mp3"},
      {"song.mp3", MediaKind::Video, false, "song.flv"},     {"clip.flv", MediaKind::Sound, false, "clip.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(PlaysAsIs(fs::path("/x") / c.file, c.kind), c.asIs);
    EXPECT_EQ(ConvertedName(fs::path("/x") / c.file, c.kind), c.name);
  }
  for (const char* ext : {".flv", ".mp4", ".mov", ".webm"}) {
    const auto& list = MediaExtensions(MediaKind::Video);
    EXPECT_NE(std::find(list.begin(), list.end(), ext), list.end()) << ext;
  }
  for (const char* ext : {".mp3", ".wav", ".flac", ".ogg", ".m4a"}) {
    const auto& list = MediaExtensions(MediaKind::Sound);
    EXPECT_NE(std::find(list.begin(), list.end(), ext), list.end()) << ext;
  }
}

TEST(MediaNames, DialogFilterOffersTheConvertedKindsFirst) {
  EXPECT_EQ(MediaFilter("Video Files", MediaKind::Video, "Video Files (*.flv)|*.flv"),
            "Video Files (*.flv;*.mp4;*.m4v;*.mov;*.webm;*.mkv;*.avi)|*.flv;*.mp4;*.m4v;*.mov;*.webm;*.mkv;*.avi|"
            "Video Files (*.flv)|*.flv");
  EXPECT_EQ(MediaFilter("Sound Files", MediaKind::Sound, ""),
            "Sound Files (*.mp3;*.wav;*.flac;*.ogg;*.oga;*.opus;*.m4a)|*.mp3;*.wav;*.flac;*.ogg;*.oga;*.opus;*.m4a");
}

// A source made by ffmpeg, converted into the module folder.
struct ConvertCase {
  const char* name;
  std::vector<std::string> make;  // ffmpeg options that make the source
  MediaKind kind;
  const char* target;
  std::map<std::string, std::string> expected;  // what ffprobe sees in the result
};

TEST(ConvertMedia, PeoplesMediaBecomeWhatTheMoviesPlay) {
  const std::vector<ConvertCase> cases = {
      // A wide phone video with sound: scaled to 640 wide, proportions kept.
      {"phone.mp4",
       {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=2", "-f", "lavfi", "-i",
        "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"},
       MediaKind::Video,
       "phone.flv",
       {{"format", "flv"}, {"video", "flv1 640x360"}, {"audio", "mp3"}}},
      // A small silent MOV keeps its size; an odd side is made even. The
      // name would read as an option and a protocol to ffmpeg.
      {"-cam:1.mov",
       {"-f", "lavfi", "-i", "testsrc=size=321x240:rate=30:duration=1", "-c:v", "mpeg4"},
       MediaKind::Video,
       "-cam:1.flv",
       {{"format", "flv"}, {"video", "flv1 320x240"}}},
      // 1000 x 562 becomes 640 x 360 (359.7 rounded to an even side).
      {"cam.webm",
       {"-f", "lavfi", "-i", "testsrc=size=1000x562:rate=25:duration=1", "-c:v", "libvpx", "-b:v", "500k"},
       MediaKind::Video,
       "cam.flv",
       {{"format", "flv"}, {"video", "flv1 640x360"}}},
      {"take.flac",
       {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", "-c:a", "flac"},
       MediaKind::Sound,
       "take.mp3",
       {{"format", "mp3"}, {"audio", "mp3"}}},
      // Six channels are mixed down to the two MP3 holds.
      {"surround.wav",
       {"-f", "lavfi", "-i", "sine=frequency=220:duration=1", "-ac", "6"},
       MediaKind::Sound,
       "surround.mp3",
       {{"format", "mp3"}, {"audio", "mp3"}}},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "module");
    MakeMedia(dir / "in" / c.name, c.make);
    double last = -1;
    bool inRange = true;
    ConvertMedia(dir / "in" / c.name, dir / "module" / c.target, c.kind, [&](double done) {
      inRange = inRange && done >= 0 && done <= 1 && done >= last;
      last = done;
      return true;
    });
    EXPECT_TRUE(inRange);
    EXPECT_EQ(last, 1.0);
    EXPECT_EQ(FolderContents(dir / "module"), std::vector<std::string>{c.target});
    EXPECT_EQ(Probe(dir / "module" / c.target), c.expected);
  }
}

TEST(ConvertMedia, FilesThatCannotBeConvertedLeaveNothing) {
  TempDir dir;
  fs::create_directory(dir / "module");
  WriteFile(dir / "broken.mp4", testsupport::RandomBytes(20000, 7));
  // A real MP4 cut short: its header promises more than there is.
  MakeMedia(dir / "whole.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v", "libx264"});
  const std::string whole = testsupport::ReadFile(dir / "whole.mp4");
  WriteFile(dir / "cut.mp4", whole.substr(0, 600));
  MakeMedia(dir / "voice.wav", {"-f", "lavfi", "-i", "sine=duration=1"});
  MakeMedia(dir / "still.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v", "libx264"});

  struct Case {
    const char* source;
    MediaKind kind;
  };
  for (const Case& c : {Case{"broken.mp4", MediaKind::Video}, Case{"cut.mp4", MediaKind::Video},
                        Case{"voice.wav", MediaKind::Video}, Case{"still.mp4", MediaKind::Sound},
                        Case{"missing.mov", MediaKind::Video}}) {
    SCOPED_TRACE(c.source);
    try {
      ConvertMedia(dir / c.source, dir / "module" / ConvertedName(c.source, c.kind), c.kind, nullptr);
      ADD_FAILURE() << "converted";
    } catch (const MediaConvertError& e) {
      EXPECT_FALSE(e.Cancelled());
      EXPECT_NE(std::string(e.what()).find(c.source), std::string::npos) << e.what();
    }
    EXPECT_TRUE(FolderContents(dir / "module").empty());
  }
}

TEST(ConvertMedia, CancelStopsAndLeavesNothing) {
  TempDir dir;
  fs::create_directory(dir / "module");
  MakeMedia(dir / "long.mp4", {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=4", "-c:v", "libx264",
                               "-preset", "ultrafast"});
  try {
    ConvertMedia(dir / "long.mp4", dir / "module" / "long.flv", MediaKind::Video, [](double) { return false; });
    ADD_FAILURE() << "not cancelled";
  } catch (const MediaConvertError& e) {
    EXPECT_TRUE(e.Cancelled());
  }
  EXPECT_TRUE(FolderContents(dir / "module").empty());
}

}  // namespace
