#!/usr/bin/env bash
# Regenerates the sample pictures of the image codec tests (tests/images/).
# Needs ImageMagick (convert), exiftool, cwebp, heif-enc and python3:
#   apt-get install imagemagick libimage-exiftool-perl webp libheif-examples python3
# The tests only read the committed files; run this again after changing it.
#
# The pictures and the pixels the tests expect of them:
#   8×6 "pattern": quadrants of 4×3 pixels, red (255,0,0) top left, green
#       (0,255,0) top right, blue (0,0,255) bottom left, brown (200,100,50)
#       bottom right. In the alpha variants the top right is transparent
#       (alpha 0) and the bottom right half transparent (alpha 128).
#   16×16 "blocks": the same four colours in quadrants of 8×8, aligned to the
#       JPEG blocks so that lossy files keep them closely.
#   24×16 "upright": six 8×8 blocks, red green blue over yellow magenta
#       white; orient<N>.jpg stores it turned so that EXIF orientation N shows
#       it upright again.
#   2×9 "rows": each row its own grey level 20·y + 10 (for interlacing).
#   The BMPs are written by bmp_fixtures.py (the pattern in every layout).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# No dates or software names in the files, so that they only change when
# their pixels do.
IM=(convert -define png:exclude-chunks=date,time)
strip=(-strip)

"${IM[@]}" \( -size 4x3 xc:'#FF0000' xc:'#00FF00' +append \) \
           \( -size 4x3 xc:'#0000FF' xc:'#C86432' +append \) -append "$tmp/pattern.png"
"${IM[@]}" \( -size 4x3 xc:'#FF0000' xc:'#00FF0000' +append \) \
           \( -size 4x3 xc:'#0000FF' xc:'#C8643280' +append \) -append "$tmp/pattern_alpha.png"
"${IM[@]}" \( -size 8x8 xc:'#FF0000' xc:'#00FF00' +append \) \
           \( -size 8x8 xc:'#0000FF' xc:'#C86432' +append \) -append PNG24:"$tmp/blocks.png"
"${IM[@]}" \( -size 8x8 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' +append \) \
           \( -size 8x8 xc:'#FFFF00' xc:'#FF00FF' xc:'#FFFFFF' +append \) -append "$tmp/upright.png"
rows=()
for y in 0 1 2 3 4 5 6 7 8; do rows+=(-size 2x1 "xc:gray($((20 * y + 10)))"); done
"${IM[@]}" "${rows[@]}" -append "$tmp/rows.png"

# ---- JPEG ----
jpeg=(-sampling-factor 1x1 -quality 95)
"${IM[@]}" "$tmp/blocks.png" "${strip[@]}" "${jpeg[@]}" baseline.jpg
"${IM[@]}" "$tmp/blocks.png" "${strip[@]}" "${jpeg[@]}" -interlace JPEG progressive.jpg
"${IM[@]}" "$tmp/blocks.png" "${strip[@]}" "${jpeg[@]}" -colorspace Gray gray.jpg
# ImageMagick writes CMYK the Adobe way: inverted, with an Adobe segment.
"${IM[@]}" "$tmp/blocks.png" "${strip[@]}" "${jpeg[@]}" -colorspace CMYK cmyk.jpg
# 64×48 and, stored 64×32 under orientation 6, an upright 32×64: scaled decodes.
"${IM[@]}" "$tmp/blocks.png" -scale 400% -crop 64x48+0+0 +repage "${strip[@]}" "${jpeg[@]}" large.jpg
"${IM[@]}" "$tmp/blocks.png" -scale 400% -crop 64x32+0+0 +repage "${strip[@]}" "${jpeg[@]}" large_orient6.jpg
exiftool -q -overwrite_original -Orientation#=6 large_orient6.jpg
# The stored picture is the upright one turned back the other way.
inverse=("" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate 270" "-transverse" "-rotate 90")
for n in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  "${IM[@]}" "$tmp/upright.png" ${inverse[$((n - 1))]} "${strip[@]}" -quality 100 -sampling-factor 1x1 "orient$n.jpg"
  # Little-endian EXIF for 1-4, big-endian for 5-8: both byte orders are read.
  order=II; ((n > 4)) && order=MM
  exiftool -q -overwrite_original -ExifByteOrder=$order -Orientation#=$n "orient$n.jpg"
done

# ---- PNG ----
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" -define png:color-type=2 PNG24:rgb.png
"${IM[@]}" "$tmp/pattern_alpha.png" "${strip[@]}" PNG32:rgba.png
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" -depth 16 PNG48:rgb16.png
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 gray.png
"${IM[@]}" "$tmp/pattern_alpha.png" "${strip[@]}" -colorspace Gray -define png:color-type=4 gray_alpha.png
"${IM[@]}" "$tmp/rows.png" "${strip[@]}" -interlace PNG -define png:color-type=2 interlaced.png
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" -transparent '#00FF00' PNG8:palette_trns.png

# ---- GIF ----
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" pattern.gif
"${IM[@]}" "$tmp/rows.png" "${strip[@]}" -interlace GIF interlaced.gif
"${IM[@]}" "$tmp/pattern.png" "${strip[@]}" -transparent '#00FF00' transparent.gif
# A 4×3 red frame at (2,1) on a 10×8 screen, followed by a second frame that
# must not show.
"${IM[@]}" -size 4x3 xc:'#FF0000' -set page 10x8+2+1 \( -size 10x8 xc:'#0000FF' -set page 10x8+0+0 \) \
           "${strip[@]}" offset_frame.gif

# ---- WebP, HEIC, AVIF ----
# (from a truecolour PNG: heif-enc mixes up the colours of a palette PNG)
cwebp -quiet -lossless -exact "$tmp/pattern_alpha.png" -o lossless_alpha.webp
cwebp -quiet -q 95 "$tmp/blocks.png" -o lossy.webp
heif-enc -q 90 "$tmp/blocks.png" -o blocks.heic >/dev/null
# heif-enc -A trips an assertion of libaom 3.6 on this picture; ImageMagick goes through libheif too.
"${IM[@]}" "$tmp/blocks.png" -quality 90 blocks.avif

# ---- BMP and the pictures that declare a size too large to hold ----
python3 bmp_fixtures.py
python3 huge_fixtures.py
