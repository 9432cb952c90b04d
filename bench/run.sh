#!/usr/bin/env bash
# Builds and runs the benchmarks: the archive one (needs zip and unzip on the
# PATH), the publish one (needs cp), the image import one (needs ImageMagick
# and libvips' command-line tools) and the FTP upload one (needs lftp and
# python3-pyftpdlib) and the video import one (needs ffmpeg); what is missing
# is installed here. The live preview one plays the template in the web view
# (offscreen when there is no display).
# Usage: bench/run.sh [scratch folder]
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v vips >/dev/null || need+=(libvips-tools)
command -v lftp >/dev/null || need+=(lftp)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null || need+=(python3-pyftpdlib)
if [ ${#need[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTRELVO_BUILD_BENCH=ON -DTRELVO_BUILD_APP=OFF -DTRELVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_archive bench_publish bench_image bench_ftp bench_video_import

./build-bench/bench/bench_archive "$@"
./build-bench/bench/bench_publish ${1:+"$1/publish"}

# A 24-megapixel photo-like test picture: a fractal plasma for texture and
# colour, a soft gradient over it and a little grain, as a camera JPEG would
# have. Made once; the same seed gives the same picture.
photo=build-bench/photo-6000x4000.jpg
if [ ! -s "$photo" ]; then
  convert -seed 20240613 -size 6000x4000 plasma:fractal -blur 0x2 \
    \( -size 6000x4000 gradient:'#3060a0-#f0c070' \) -compose softlight -composite \
    -attenuate 0.4 +noise Gaussian -quality 92 "$photo.tmp.jpg"
  mv "$photo.tmp.jpg" "$photo"
fi
image_scratch=${1:+$1/image}
./build-bench/bench/bench_image "$photo" ${image_scratch:+"$image_scratch"}

./build-bench/bench/bench_ftp

./build-bench/bench/bench_video_import ${1:+"$1/video"}

# The live preview needs the application (Qt and the web player): a build of
# its own.
cmake -S . -B build-bench-app -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTRELVO_BUILD_BENCH=ON -DTRELVO_BUILD_APP=ON -DTRELVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-app --target bench_live_preview
./build-bench-app/bench/bench_live_preview
