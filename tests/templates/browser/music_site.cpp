// Makes a new site from a template variant, gives its main item 4 a music
// player the way the music player window does (the module folder from the
// application folder, the songs imported into its data/, music.xml written,
// the player linked to the item) and publishes the site with the built-in web
// player.
//
//   trelvo_music_site <application folder> <variant folder> <working folder> <target folder> <songs folder>
//
// The player starts by itself; its songs are harbour.mp3, night.mp3,
// harbour.mp3 again (stored as harbour001.mp3) and short.flac (converted to
// short.mp3) from the songs folder, the first with a name that needs
// encoding, the last two without composers.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/media_convert.h"
#include "core/modules/modules.h"
#include "core/modules/music_player.h"
#include "site_tool.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <application folder> <variant folder> <working folder> <target folder> <songs folder>\n",
                 argv[0]);
    return 2;
  }
  const trelvo::fs::path songFolder = trelvo::fs::u8path(argv[5]);
  return sitetool::Run(argc - 1, argv, [&](sitetool::Site& site) {
    const trelvo::fs::path& work = site.work;
    // The music player window's work: provisioning, loading, imports, the
    // size check, the file and the link.
    const trelvo::TModuleInfo& module = trelvo::ModuleInfo(trelvo::ModuleKind::Music);
    trelvo::ProvisionModuleFolder(work, site.app, module);
    const trelvo::fs::path xml = trelvo::ModuleFolder(work, module) / module.XmlName;
    pugi::xml_document doc;
    if (!trelvo::LoadModuleXml(doc, xml)) throw std::runtime_error("Error in opening XML file " + xml.string());
    std::vector<trelvo::TProMusicItem> songs = trelvo::ReadMusic(doc).Items;
    const trelvo::fs::path data = trelvo::ModuleMediaFolder(work, module);
    for (const char* name : {"harbour.mp3", "night.mp3", "harbour.mp3"}) {
      const std::string stored =
          trelvo::CopyIntoModuleFolder(songFolder / name, data, [](const std::string&) { return false; });
      songs.push_back(trelvo::NewMusicItem(static_cast<int>(songs.size()), stored));
    }
    // A FLAC file enters converted to MP3, as the window imports it.
    const trelvo::fs::path flac = songFolder / "short.flac";
    const std::string converted = trelvo::ConvertedName(flac, trelvo::MediaKind::Sound);
    trelvo::ConvertMedia(flac, data / converted, trelvo::MediaKind::Sound, nullptr);
    songs.push_back(trelvo::NewMusicItem(static_cast<int>(songs.size()), converted));
    songs[0].title = "Harbour Song & <Co>";
    songs[0].composer = "Trelvo Band";
    songs[1].title = "Night Tune";
    songs[1].composer = "Ölund Quartet";
    const trelvo::TModuleArea area = trelvo::ContentMovieArea(site.project);
    const trelvo::TModuleSize size = trelvo::CheckModuleSize(
        {trelvo::DefaultModuleSide(area.Width), trelvo::DefaultModuleSide(area.Height)}, area);
    trelvo::WriteMusic(doc, std::to_string(size.Width), std::to_string(size.Height), true, songs);
    trelvo::SaveModuleXml(doc, xml);
    trelvo::LinkModuleToMenu(site.project, module.MoviePath, trelvo::ItemRef::MainItem(4));
  });
}
