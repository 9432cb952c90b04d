#!/usr/bin/env bash
# Copies a freshly compiled site movie into the template's source folder and
# into the sample project, which keep a copy for the places that use the
# source tree directly (the wizard's tests copy assets/templates/pro/1001).
# The build itself always stages the movie compiled from movies/src.
#   movies/tools/update_assets.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target trelvo_movies
movie="$build/movies/1001/index.swf"
tpl=assets/templates/pro/1001
for dir in "$tpl" "$tpl"/*/; do
  [ -f "$dir/index.xml" ] || [ "$dir" = "$tpl" ] || continue
  cp "$movie" "$dir/index.swf"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$movie" "$tmp/index.swf"
(cd "$tmp" && zip -q -3 "$OLDPWD/assets/sampleproject/Sample Site.zqp" index.swf)
