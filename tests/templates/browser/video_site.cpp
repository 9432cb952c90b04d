// Makes a new site from a template variant, gives its main item 3 a video
// player the way the video player window does (the module folder from the
// application folder, the videos imported into it - converted when they are
// not FLV -, a thumbnail, video.xml written, the player linked to the item)
// and publishes the site with the built-in web player.
//
//   trelvo_video_site <application folder> <variant folder> <working folder> <target folder>
//
// The videos, made with ffmpeg beside the working folder: harbour.mp4 (a
// 1280 x 720 test picture with a tone, H.264 and AAC as a phone writes them),
// converted on import into harbour.flv at 640 x 360; red.flv (320 x 240, one
// colour), taken as it is, with the thumbnail red.flv.jpg. The videos are
// shown at their own size (actualsize "on").
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/images/codecs.h"
#include "core/images/image.h"
#include "core/modules/media_convert.h"
#include "core/modules/modules.h"
#include "core/modules/video.h"
#include "site_tool.h"

extern char** environ;

namespace {

void Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = 0;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("ffmpeg could not make " + args.back());
}

}  // namespace

int main(int argc, char** argv) {
  return sitetool::Run(argc, argv, [](sitetool::Site& site) {
    const trelvo::fs::path& work = site.work;
    const trelvo::fs::path camera = work.parent_path() / "camera";
    trelvo::fs::create_directories(camera);
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=8", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=8", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
            "file:" + (camera / "harbour.mp4").string()});
    Ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=320x240:rate=25:duration=8", "-c:v", "flv1",
            "file:" + (camera / "red.flv").string()});

    // The window's work: provisioning, loading, imports, the thumbnail, the
    // size check, the file and the link.
    const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::Video);
    trelvo::ProvisionModuleFolder(work, site.app, module);
    const trelvo::fs::path folder = trelvo::ModuleMediaFolder(work, module);
    const trelvo::fs::path xml = trelvo::ModuleFolder(work, module) / module.XmlName;
    pugi::xml_document doc;
    if (!trelvo::LoadModuleXml(doc, xml)) throw std::runtime_error("Error in opening XML file " + xml.string());
    std::vector<trelvo::TProVideoItem> videos;
    for (const char* name : {"harbour.mp4", "red.flv"}) {
      const trelvo::fs::path source = camera / name;
      std::string stored;
      if (trelvo::PlaysAsIs(source, trelvo::MediaKind::Video)) {
        stored = trelvo::CopyIntoModuleFolder(source, folder, [](const std::string&) { return false; });
      } else {
        stored = trelvo::ConvertedName(source, trelvo::MediaKind::Video);
        trelvo::ConvertMedia(source, folder / stored, trelvo::MediaKind::Video, nullptr);
      }
      videos.push_back(trelvo::NewVideoItem(stored));
    }
    videos[0].desc = "The harbour & its <b>test</b> card";
    videos[1].img = trelvo::ThumbnailName(videos[1].src);
    trelvo::Image red(160, 120);
    for (size_t i = 0; i < red.pixels.size(); i += 4) {
      red.pixels[i] = 255;
      red.pixels[i + 3] = 255;
    }
    trelvo::WriteJpegFile(red, 100, folder / videos[1].img);
    const trelvo::TModuleArea area = trelvo::ContentMovieArea(site.project);
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {trelvo::DefaultModuleSide(area.Width), trelvo::DefaultModuleSide(area.Height)}, area);
    trelvo::WriteVideoPlayer(doc, std::to_string(size.Width), std::to_string(size.Height), false, videos);
    trelvo::SaveModuleXml(doc, xml);
    trelvo::LinkModuleToMenu(site.project, module.MoviePath, trelvo::ItemRef::MainItem(3));
  });
}
