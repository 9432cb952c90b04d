// Packs and unpacks a generated project of about 2,000 files and 200 MB with
// our archive code and with Info-ZIP's "zip -3" and "unzip" on the same tree,
// and prints how long ours takes compared to theirs (below 1.00: ours is
// faster). Each step runs three times; the best time counts.
//
//   bench_archive [scratch folder]
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/projectfiles/archive.h"

namespace fs = std::filesystem;

namespace {

// Each step in Best runs this many times and only the shortest run is reported, so one slow run
// caused by other load on the machine does not count.
constexpr int kRuns = 3;

// The same tree on every run: a fixed seed and a fixed order of draws.
std::uint64_t GenerateProject(const fs::path& root) {
  // Every draw below comes from this one engine, for sizes as well as words and digits, so adding,
  // removing or moving a single draw changes every file generated after it.
  std::mt19937_64 gen(20240613);
  static const char* const kWords[] = {"<item", "id=\"", "type=\"content\"", "<text>", "</text>", "<![CDATA[",
                                       "]]>", "Welcome", "to", "our", "company", "products", "services", "contact",
                                       "gallery", "<font color=\"#FF9900\">", "</font>", "<b>", "</b>", "<br>",
                                       "the", "and", "price", "image", "photo", "music", "video", "shop"};
  // Files go round these ten folders by index. Since ten is even, a folder's index has the parity
  // of the file's, so folders 0, 2, 4, 6 and 8 get only pictures and the others only texts, 200
  // files each.
  const char* const folders[] = {"zqcontent", "zqcontent/zqprogallery", "zqcontent/zqprogallery/thumbs",
                                 "zqcontent/zqprovideo", "zqcontent/zqpromusic", "zqcontent/zqproshopcart",
                                 "zqcontent/zqcontact", "images", "images/buttons", "pages"};
  std::uint64_t total = 0;
  std::string data;
  for (int i = 0; i < 2000; ++i) {
    // Even indices are pictures, which gives 1,000 pictures and 1,000 texts.
    const bool picture = i % 2 == 0;
    // Pictures of 40 to 280 KB (incompressible), texts of 4 to 96 KB.
    const std::size_t size = picture ? 40'000 + gen() % 240'000 : 4'000 + gen() % 92'000;
    data.clear();
    if (picture) {
      data.resize(size);
      // Fills eight bytes per draw. When size is not a multiple of eight, the last one to seven
      // bytes keep the zeros from resize; for example, size 40,005 leaves 5 zero bytes at the end.
      for (std::size_t k = 0; k + 8 <= size; k += 8) {
        const std::uint64_t r = gen();
        std::memcpy(&data[k], &r, 8);
      }
      data[0] = '\xFF', data[1] = '\xD8';  // JPEG start-of-image marker
    } else {
      // Each turn appends a whole word, a separator and sometimes up to three digits, so a text
      // ends at or a few bytes past size. total adds the bytes actually written, not size.
      while (data.size() < size) {
        data += kWords[gen() % std::size(kWords)];
        data += gen() % 12 == 0 ? '\n' : ' ';
        if (gen() % 20 == 0) data += std::to_string(gen() % 1000);
      }
    }
    const fs::path folder = root / folders[i % std::size(folders)];
    fs::create_directories(folder);
    const std::string name = "file" + std::to_string(i) + (picture ? ".jpg" : ".xml");
    // The temporary stream is flushed and closed at the end of this statement, before the next
    // file is generated.
    std::ofstream(folder / name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    total += data.size();
  }
  // Adds a folder with no files, so both packers also meet an empty directory; it adds nothing to
  // the returned byte total.
  fs::create_directories(root / "zqcontent" / "empty");
  return total;
}

// prepare runs before the clock starts, so removing earlier output is never timed. A failing step
// ends the whole program with status 1 instead of returning.
double Best(const std::function<void()>& prepare, const std::function<bool()>& step, const char* what) {
  double best = 1e100;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    if (!step()) {
      std::fprintf(stderr, "%s failed\n", what);
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("  %-22s %7.3f s\n", what, best);
  return best;
}

// Wraps the path in single quotes for the shell commands built in main.
std::string Quote(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += "'";
  return quoted;
}

// Number of files and their bytes below a folder.
std::pair<std::size_t, std::uint64_t> Count(const fs::path& root) {
  std::pair<std::size_t, std::uint64_t> count{0, 0};
  // Only regular files are counted, so folders, including the empty one, add nothing to either
  // number.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) ++count.first, count.second += entry.file_size();
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument, the scratch folder is a fixed name under the system's temporary folder.
  const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "trelvo-bench-archive";
  // Clears anything left from an earlier run before the tree is generated.
  fs::remove_all(scratch);
  const fs::path tree = scratch / "tree";
  const std::uint64_t bytes = GenerateProject(tree);
  std::printf("project: 2000 files, %.1f MB\n", bytes / 1e6);

  const fs::path ours = scratch / "ours.zqp", theirs = scratch / "theirs.zip";
  const fs::path outOurs = scratch / "out-ours", outTheirs = scratch / "out-theirs";
  // Each pack run starts with neither archive present, because zip -r would otherwise update an
  // existing archive instead of writing a new one.
  auto removeArchives = [&] { fs::remove(ours), fs::remove(theirs); };

  const double packOurs = Best(removeArchives, [&] { return trelvo::PackFolder(tree, ours); }, "pack (ours)");
  const double packZip = Best(removeArchives, [&] {
    // Packing '.' from inside the tree gives entry names relative to the tree. Only exit status 0
    // counts as success.
    return std::system(("cd " + Quote(tree) + " && zip -3 -r -q " + Quote(theirs) + " .").c_str()) == 0;
  }, "pack (zip -3)");
  // removeArchives also deleted ours before each zip run, so ours is packed again here for the
  // size report and for both unpack steps.
  trelvo::PackFolder(tree, ours);
  std::printf("  archive sizes: ours %.1f MB, zip %.1f MB\n", fs::file_size(ours) / 1e6, fs::file_size(theirs) / 1e6);

  // Both extract the same archive (ours).
  const double unpackOurs = Best([&] { fs::remove_all(outOurs); }, [&] {
    return trelvo::UnpackArchive(ours, outOurs) == trelvo::UnpackResult::Ok;
  }, "unpack (ours)");
  const double unpackUnzip = Best([&] { fs::remove_all(outTheirs); }, [&] {
    // -o overwrites without prompting, so a run never stops to wait for input.
    return std::system(("unzip -q -o " + Quote(ours) + " -d " + Quote(outTheirs)).c_str()) == 0;
  }, "unpack (unzip)");

  // Each extracted tree must match the original in both its number of files and its total bytes.
  if (Count(outOurs) != Count(tree) || Count(outTheirs) != Count(tree)) {
    std::fprintf(stderr, "the extracted trees differ from the original\n");
    return 1;
  }

  std::printf("pack ratio (ours/zip -3):   %.2f\n", packOurs / packZip);
  std::printf("unpack ratio (ours/unzip):  %.2f\n", unpackOurs / unpackUnzip);
  // Scratch is removed only on success; the early returns above leave it in place.
  fs::remove_all(scratch);
  return 0;
}
