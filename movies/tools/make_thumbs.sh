#!/usr/bin/env bash
# Makes the wizard thumbnails (240 x 180) of the variants of template 1001 from
# the pictures of the site that the browser check saves (the movie's stage,
# 900 x 600), letterboxed in the variant's page colour:
#   ctest -R browser_template_1001   (in the build folder)
#   movies/tools/make_thumbs.sh build/tests/templates/browser/artifacts assets/templates/pro/1001
set -euo pipefail
art=${1:?artifacts folder}
tpl=${2:?template folder}
for variant in original sunrise; do
  color=$(sed -n 's/.*<HTMLBGColor value="0x\([0-9A-Fa-f]*\)".*/\1/p' "$tpl/$variant/index.xml")
  convert "$art/template-1001-$variant.png" -resize 240x160 -background "#${color:-FFFFFF}" -gravity center \
    -extent 240x180 -strip -quality 90 "$tpl/$variant/thumb.jpg"
done
