// Imports a large photo the way the image resizer does (decode, Lanczos to
// 800 x 600, JPEG at quality 100, write) and times it against ImageMagick's
// convert and libvips' vips resize on the same file, printing how long ours
// takes compared to each (below 1.00: ours is faster). Each step runs five
// times; the best time counts.
//
//   bench_image photo.jpg [scratch folder]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/images/codecs.h"
#include "core/images/resample.h"

namespace fs = std::filesystem;

namespace {

// Each measured step runs this many times in Best, and only the shortest run is reported.
constexpr int kRuns = 5;
constexpr int kWidth = 800, kHeight = 600;

using Clock = std::chrono::steady_clock;

// Seconds since the given point on the steady clock, which changes of the system time do not
// affect.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Nothing is cleared between runs, so every run writes over the same output file.
double Best(const std::function<bool()>& step, const char* what) {
  double best = 1e100;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    if (!step()) {
      std::fprintf(stderr, "%s failed\n", what);
      std::exit(1);
    }
    best = std::min(best, Seconds(start));
  }
  std::printf("  %-26s %7.1f ms\n", what, best * 1e3);
  return best;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The command's output and errors are discarded. Success means exit status 0 from the shell.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The resizer's import of the photo, timed stage by stage.
struct Stages {
  double decode = 0, resize = 0, encode = 0, write = 0;
  // The sum of the four stages, used to pick the fastest whole run.
  double total() const { return decode + resize + encode + write; }
};

// The comma operator restarts the clock right after each stage is read, so each field holds only
// its own stage.
Stages ImportOurs(const fs::path& photo, const fs::path& out) {
  Stages stages;
  auto start = Clock::now();
  // The minimum size lets the decoder shrink a JPEG by 1/2, 1/4 or 1/8 on the way.
  const trelvo::Image decoded = trelvo::DecodeImageFile(photo, kWidth, kHeight);
  stages.decode = Seconds(start), start = Clock::now();
  const trelvo::Image resized = trelvo::ResizeLanczos(decoded, kWidth, kHeight);
  stages.resize = Seconds(start), start = Clock::now();
  const std::string jpeg = trelvo::EncodeJpeg(resized, 100);
  stages.encode = Seconds(start), start = Clock::now();
  // trunc replaces the previous run's file. The stream closes at the end of the statement, so the
  // write time includes closing the file.
  std::ofstream(out, std::ios::binary | std::ios::trunc).write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
  stages.write = Seconds(start);
  return stages;
}

}  // namespace

// Returns 2 when the photo argument is missing. Exceptions are left to main.
int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_image photo.jpg [scratch folder]\n");
    return 2;
  }
  // Made absolute before any shell command uses it.
  const fs::path photo = fs::absolute(argv[1]);
  const fs::path scratch = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "trelvo-bench-image";
  fs::create_directories(scratch);
  // The source size is used in the printout and in the libvips scale factors below.
  const trelvo::ImageSize size = trelvo::ReadImageSize(photo);
  std::printf("photo: %d x %d, %.1f MB -> %d x %d, JPEG quality 100\n", size.width, size.height,
              fs::file_size(photo) / 1e6, kWidth, kHeight);

  const fs::path ours = scratch / "ours.jpg", magick = scratch / "magick.jpg", vips = scratch / "vips.jpg";
  Stages stages;
  // With decode at 1e100, the first run's total is always smaller, so stages then holds a real
  // run.
  stages.decode = 1e100;
  const double timeOurs = Best([&] {
    const Stages now = ImportOurs(photo, ours);
    // Keeps the stage times of the run with the smallest total, so the printed breakdown adds up
    // to one real run rather than to per-stage minima.
    if (now.total() < stages.total()) stages = now;
    return fs::exists(ours);
  }, "ours");
  std::printf("    decode %.1f ms, resize %.1f ms, encode %.1f ms, write %.1f ms\n", stages.decode * 1e3,
              stages.resize * 1e3, stages.encode * 1e3, stages.write * 1e3);

  // For 800 x 600 this gives 800x600!, where the ! tells convert to ignore the aspect ratio.
  const std::string geometry = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "!";
  const double timeMagick = Best([&] {
    return Run("convert " + Quote(photo) + " -filter Lanczos -resize " + geometry + " -quality 100 " + Quote(magick));
  }, "ImageMagick convert");

  char scales[64];
  // vips resize takes scale factors, not pixels. A 4000 x 3000 photo gives 0.2 --vscale 0.2, with
  // width and height scaled separately.
  std::snprintf(scales, sizeof scales, "%.9g --vscale %.9g", static_cast<double>(kWidth) / size.width,
                static_cast<double>(kHeight) / size.height);
  const double timeVips = Best([&] {
    // The [Q=100] suffix on the output name sets the JPEG quality.
    return Run("vips resize " + Quote(photo) + " " + Quote(vips.string() + "[Q=100]") + " " + scales +
               " --kernel lanczos3");
  }, "libvips vips resize");

  // Prints the dimensions and size of each output, so all three can be seen to be 800 x 600.
  for (const auto& [name, file] : {std::pair{"ours", ours}, {"ImageMagick", magick}, {"libvips", vips}}) {
    const trelvo::ImageSize out = trelvo::ReadImageSize(file);
    std::printf("  %-12s %d x %d, %.0f KB\n", name, out.width, out.height, fs::file_size(file) / 1e3);
  }
  std::printf("ours / ImageMagick: %.2f (aim: at most 0.50)\n", timeOurs / timeMagick);
  std::printf("ours / libvips:     %.2f (aim: at most 1.50)\n", timeOurs / timeVips);
  return 0;
}

// Any std::exception escaping Main, such as a filesystem error from fs::file_size, is printed, and
// the program returns 1.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
