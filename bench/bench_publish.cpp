// Publishes a generated site of about 200 MB (1,200 referenced pictures and
// movies, two module folders with 600 more files) into an empty folder and
// copies the same files with "cp -r", and prints how long publishing takes
// compared to the copy (below 1.00: publishing is faster). The two take turns,
// five times each, each into a fresh folder after the disk has caught up
// with the writes before (sync); the best time of each counts, so that a
// busy moment of the machine weighs on neither alone.
//
//   bench_publish [scratch folder]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/preview/host_page.h"
#include "core/publish/publish_folder.h"
#include "core/settings/app_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr int kMainItems = 200;      // each with a content image and an external file
constexpr int kSubItemsPerMain = 4;  // each with a content image

// size incompressible bytes, the same for the same draws.
void WriteRandomFile(const fs::path& file, std::size_t size, std::mt19937_64& gen) {
  std::string data(size, '\0');
  for (std::size_t k = 0; k + 8 <= size; k += 8) {
    const std::uint64_t r = gen();
    std::memcpy(&data[k], &r, 8);
  }
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The site in folder: the document, its movie and every file it refers to.
// Returns the bytes written.
std::uint64_t GenerateSite(const fs::path& site) {
  std::mt19937_64 gen(20240613);
  std::uint64_t total = 0;
  auto file = [&](const std::string& relative, std::size_t size) {
    WriteRandomFile(site / relative, size, gen);
    total += size;
    return relative;
  };
  std::string mainMenu, subMenu, mainContent, subContent;
  for (int id = 1; id <= kMainItems; ++id) {
    const std::string n = std::to_string(id);
    mainMenu += "<item id=\"" + n + "\" type=\"content\" src=\"\" target=\"\"><text><![CDATA[Page " + n +
                "]]></text></item>\n";
    mainContent += "<item id=\"" + n + "\"><img id=\"1\" src=\"" +
                   file("zqcontent/main" + n + ".jpg", 60'000 + gen() % 120'000) +
                   "\" resize=\"ratio\"/><text id=\"1\"><![CDATA[Text]]></text></item>\n";
    for (int sub = 1; sub <= kSubItemsPerMain; ++sub) {
      const std::string s = std::to_string(sub);
      const bool external = sub == kSubItemsPerMain;
      const std::string src = external ? file("zqcontent/movie" + n + ".swf", 100'000 + gen() % 100'000) : "";
      subMenu += "<item id=\"" + s + "\" pid=\"" + n + "\" type=\"" + (external ? "external" : "content") +
                 "\" src=\"" + src + "\" target=\"\"><text><![CDATA[Sub " + s + "]]></text></item>\n";
      if (!external)
        subContent += "<item id=\"" + s + "\" pid=\"" + n + "\"><img id=\"1\" src=\"" +
                      file("zqcontent/sub" + n + "_" + s + ".jpg", 60'000 + gen() % 120'000) +
                      "\" resize=\"ratio\"/><text id=\"1\"><![CDATA[Text]]></text></item>\n";
    }
  }
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template id=\"1001\" version=\"2.0\">\n"
      "<main><title><![CDATA[Bench]]></title>\n<img id=\"1\" src=\"" + file("zqcontent/logo.jpg", 50'000) +
      "\"/>\n<img id=\"0\" src=\"" + file("zqcontent/background.jpg", 400'000) + "\"/>\n<bgm src=\"" +
      file("zqcontent/music.mp3", 4'000'000) +
      "\" volume=\"60\"/>\n</main>\n<mainmenu>\n" + mainMenu + "</mainmenu>\n<submenu>\n" + subMenu +
      "</submenu>\n<maincontent>\n" + mainContent + "</maincontent>\n<subcontent>\n" + subContent +
      "</subcontent>\n<showhint value=\"on\"/>\n</template>\n";
  std::ofstream(site / "index.xml", std::ios::binary) << document;
  file("index.swf", 300'000);
  for (int i = 0; i < 300; ++i) {
    file("zqcontent/zqprogallery/photo" + std::to_string(i) + ".jpg", 60'000 + gen() % 120'000);
    file("zqcontent/zqpromusic/song" + std::to_string(i) + ".mp3", 60'000 + gen() % 120'000);
  }
  return total;
}

struct Step {
  const char* what;
  std::function<void()> prepare;
  std::function<bool()> run;
  double best = 1e100;
};

void RunInTurns(std::vector<Step>& steps) {
  for (int run = 0; run < kRuns; ++run) {
    for (Step& step : steps) {
      step.prepare();
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      if (!step.run()) {
        std::fprintf(stderr, "%s failed\n", step.what);
        std::exit(1);
      }
      step.best = std::min(step.best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (const Step& step : steps) std::printf("  %-22s %7.3f s\n", step.what, step.best);
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Number of files and their bytes below a folder.
std::pair<std::size_t, std::uint64_t> Count(const fs::path& root) {
  std::pair<std::size_t, std::uint64_t> count{0, 0};
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) ++count.first, count.second += entry.file_size();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "trelvo-bench-publish";
  fs::remove_all(scratch);
  const fs::path site = scratch / "site";
  const std::uint64_t bytes = GenerateSite(site);
  const std::size_t files = Count(site).first;
  std::printf("site: %zu files, %.1f MB\n", files, bytes / 1e6);

  trelvo::TProject project;
  trelvo::THtmlPageFields fields;
  project.Hooks.WriteHostPage = [&](const fs::path& folder, bool publish) {
    trelvo::WriteHostPage(folder, fields.ToHostPageInput(project, publish, false), {});
  };
  project.DocPath = site / "index.xml";
  if (!project.Load()) {
    std::fprintf(stderr, "the generated document cannot be read\n");
    return 1;
  }
  // The same files on both sides: no web player and no autorun files.
  trelvo::TAppSettings settings;
  settings.PlayWithWebPlayer = false;
  trelvo::PublishRequest request;
  request.AppDir = scratch / "app";

  const fs::path published = scratch / "published", copied = scratch / "copied";
  std::vector<Step> steps = {
      {"publish (ours)", [&] { fs::remove_all(published), fs::create_directories(published); },
       [&] {
         request.Target = published;
         return trelvo::PublishSite(project, settings, request).NotWritten.empty();
       }},
      {"cp -r", [&] { fs::remove_all(copied); },
       [&] { return std::system(("cp -r " + Quote(site) + " " + Quote(copied)).c_str()) == 0; }},
  };
  RunInTurns(steps);
  const double publish = steps[0].best, copy = steps[1].best;

  // Everything of the site arrived, and the page besides.
  const std::size_t publishedFiles = Count(published).first;
  if (publishedFiles != files + 1 || Count(copied).first != files) {
    std::fprintf(stderr, "the published folder has %zu files, the site %zu\n", publishedFiles, files);
    return 1;
  }
  std::printf("publish ratio (ours/cp -r): %.2f\n", publish / copy);
  fs::remove_all(scratch);
  return 0;
}
