// Imports a 60-second 1080p MP4 (made here with ffmpeg: a moving test
// picture and a tone, H.264 and AAC as a camera writes them) into the video
// player the way its window does - the module folder, the conversion with
// its progress followed, the record and video.xml - and runs the same ffmpeg
// command alone, and prints how long the import takes compared to the
// command (above 1.00: what the import adds). The two alternate, each runs
// `runs` times (default 2) into a fresh folder; the best time counts.
//
//   bench_video_import [scratch folder] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/modules/media_convert.h"
#include "core/modules/modules.h"
#include "core/modules/video.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

void Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The command's progress report goes nowhere, as nothing reads it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::exit(1);
  }
}

double Seconds(const std::chrono::steady_clock::duration& d) { return std::chrono::duration<double>(d).count(); }

// The window's import: the module folder provisioned, the file converted
// (progress followed as the progress window follows it), the record added,
// video.xml written.
void ImportIntoPlayer(const fs::path& work, const fs::path& app, const fs::path& source) {
  const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::Video);
  trelvo::ProvisionModuleFolder(work, app, module);
  const fs::path folder = trelvo::ModuleMediaFolder(work, module);
  const std::string name = trelvo::ConvertedName(source, trelvo::MediaKind::Video);
  double last = 0;
  trelvo::ConvertMedia(source, folder / name, trelvo::MediaKind::Video, [&](double done) {
    last = done;
    return true;
  });
  pugi::xml_document doc;
  trelvo::LoadModuleXml(doc, trelvo::ModuleFolder(work, module) / module.XmlName);
  trelvo::WriteVideoPlayer(doc, "720", "480", true, {trelvo::NewVideoItem(name)});
  trelvo::SaveModuleXml(doc, trelvo::ModuleFolder(work, module) / module.XmlName);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "trelvo-bench-video";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  fs::create_directories(scratch);
  const fs::path source = scratch / "camera-1080p-60s.mp4";
  if (!fs::exists(source)) {
    std::printf("making %s\n", source.string().c_str());
    Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
         "-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest", "file:" + (scratch / "making.mp4").string()});
    fs::rename(scratch / "making.mp4", source);
  }
  // The application folder's module source: the default video.xml.
  const fs::path app = scratch / "app";
  fs::create_directories(app / "zqprovideo");
  {
    pugi::xml_document doc;
    doc.load_string("<videoplayer><actualsize value=\"off\"/></videoplayer>");
    trelvo::SaveModuleXml(doc, app / "zqprovideo" / "video.xml");
  }

  double bestImport = 1e300, bestCommand = 1e300;
  for (int run = 0; run < runs; ++run) {
    const fs::path work = scratch / "work";
    fs::remove_all(work);
    auto start = std::chrono::steady_clock::now();
    ImportIntoPlayer(work, app, source);
    bestImport = std::min(bestImport, Seconds(std::chrono::steady_clock::now() - start));

    const fs::path alone = scratch / "alone";
    fs::remove_all(alone);
    fs::create_directories(alone);
    const std::vector<std::string> command =
        trelvo::ConversionCommand(source, alone / "camera-1080p-60s.flv", trelvo::MediaKind::Video);
    start = std::chrono::steady_clock::now();
    Run(command);
    bestCommand = std::min(bestCommand, Seconds(std::chrono::steady_clock::now() - start));
  }
  std::printf("video import of a 60 s 1080p MP4: %.2f s; the ffmpeg command alone: %.2f s; ratio %.2f\n",
              bestImport, bestCommand, bestImport / bestCommand);
  return 0;
}
