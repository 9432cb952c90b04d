#!/usr/bin/env bash
# Draws every picture of template 1001 with ImageMagick (no photographs: all
# scenes are made of gradients and shapes) into the template folder given as
# the first argument (normally assets/templates/pro/1001). The results are
# committed; run this again only to change the pictures.
#   movies/tools/make_pictures.sh assets/templates/pro/1001
set -euo pipefail
tpl=${1:?template folder}
mkdir -p "$tpl/zqcontent" "$tpl/original/zqcontent" "$tpl/sunrise/zqcontent"
BOLD=DejaVu-Serif-Bold
SANS=DejaVu-Sans

# scene OUT W H SKY_TOP SKY_BOTTOM SEA_TOP SEA_BOTTOM SUN HILL EXTRA_DRAW...
# A coast at some hour of the day: sky, sun with its glow and reflection, sea,
# a line of hills; EXTRA_DRAW adds boats, a lighthouse or a pier.
scene() {
  local out=$1 w=$2 h=$3 sky1=$4 sky2=$5 sea1=$6 sea2=$7 sun=$8 hill=$9
  shift 9
  local hz=$((h * 62 / 100)) sx=$((w * 68 / 100)) sy=$((h * 50 / 100)) r=$((h / 11 + 4))
  convert \
    \( -size "${w}x${hz}" gradient:"$sky1-$sky2" \) \
    \( -size "${w}x$((h - hz))" gradient:"$sea1-$sea2" \) -append \
    \( -size "${w}x${h}" xc:none -fill "$sun" -draw "circle $sx,$sy $((sx + r * 3)),$sy" -blur 0x$((r * 2)) -channel A -evaluate multiply 0.55 +channel \) -composite \
    -fill "$sun" -draw "circle $sx,$sy $((sx + r)),$sy" \
    -fill "$hill" -draw "polygon 0,$hz 0,$((hz - h / 9)) $((w / 6)),$((hz - h / 6)) $((w / 3)),$((hz - h / 12)) $((w / 2)),$((hz - h / 7)) $((w * 3 / 5)),$((hz - h / 30)) $((w * 3 / 4)),$hz" \
    -fill "$sun" -stroke none \
    -draw "rectangle $((sx - r)),$((hz + 4)) $((sx + r)),$((hz + 6))" \
    -draw "rectangle $((sx - r * 2 / 3)),$((hz + 12)) $((sx + r * 2 / 3)),$((hz + 14))" \
    -draw "rectangle $((sx - r / 2)),$((hz + 22)) $((sx + r / 2)),$((hz + 24))" \
    -draw "rectangle $((sx - r / 3)),$((hz + 34)) $((sx + r / 3)),$((hz + 36))" \
    "$@" \
    -attenuate 0.25 +noise Gaussian -strip -quality 88 "$out"
}

# The drawing commands of boat and lighthouse are collected in the array X.
X=()
# boat X Y SCALE COLOR: a sailing boat standing on the line Y.
boat() {
  local x=$1 y=$2 s=$3 c=$4
  X+=(-fill "$c" -draw "polygon $((x - 12 * s / 4)),$y $((x + 12 * s / 4)),$y $((x + 9 * s / 4)),$((y + 4 * s / 4)) $((x - 9 * s / 4)),$((y + 4 * s / 4))" \
    -draw "polygon $x,$((y - 2)) $x,$((y - 20 * s / 4)) $((x + 9 * s / 4)),$((y - 2))" \
    -draw "polygon $((x - 1)),$((y - 4)) $((x - 1)),$((y - 15 * s / 4)) $((x - 7 * s / 4)),$((y - 4))")
}

# lighthouse X BASE HEIGHT: a striped tower with its lamp.
lighthouse() {
  local x=$1 b=$2 t=$3 w=$(( $3 / 7 + 2 ))
  local top=$((b - t))
  X+=(-fill '#F4F1EA' -draw "polygon $((x - w)),$b $((x + w)),$b $((x + w * 2 / 3)),$top $((x - w * 2 / 3)),$top" \
    -fill '#C0392B' -draw "polygon $((x - w * 17 / 18)),$((b - t / 4)) $((x + w * 17 / 18)),$((b - t / 4)) $((x + w * 8 / 9)),$((b - t * 2 / 5)) $((x - w * 8 / 9)),$((b - t * 2 / 5))" \
    -draw "polygon $((x - w * 5 / 6)),$((b - t * 3 / 5)) $((x + w * 5 / 6)),$((b - t * 3 / 5)) $((x + w * 7 / 9)),$((b - t * 3 / 4)) $((x - w * 7 / 9)),$((b - t * 3 / 4))" \
    -fill '#2C3E50' -draw "rectangle $((x - w * 2 / 3 - 2)),$((top - 3)) $((x + w * 2 / 3 + 2)),$top" \
    -fill '#FFE7A3' -draw "rectangle $((x - w / 2)),$((top - w - 2)) $((x + w / 2)),$((top - 3))" \
    -fill '#2C3E50' -draw "polygon $((x - w / 2 - 2)),$((top - w - 2)) $((x + w / 2 + 2)),$((top - w - 2)) $x,$((top - w * 2))")
}

# The site background: a night-blue harbour (original) or a morning beach (sunrise).
background() {
  local out=$1 top=$2 mid=$3 glow=$4 wave=$5
  convert -size 900x600 gradient:"$top-$mid" \
    \( -size 900x600 xc:none -fill "$glow" \
       -draw "circle 700,120 700,160" -draw "circle 150,420 150,470" -draw "circle 820,500 820,530" \
       -draw "circle 420,80 420,100" -draw "circle 300,300 300,318" -blur 0x30 \) -composite \
    -fill none -stroke "$wave" -strokewidth 2 \
    -draw "path 'M 0,520 C 150,500 300,540 450,520 S 750,500 900,520'" \
    -draw "path 'M 0,548 C 150,528 300,568 450,548 S 750,528 900,548'" \
    -draw "path 'M 0,576 C 150,556 300,596 450,576 S 750,556 900,576'" \
    -attenuate 0.15 +noise Gaussian -strip -quality 85 "$out"
}

# The logo: a lighthouse badge and the studio's initials on a tile of its own.
logo() {
  local out=$1 top=$2 bottom=$3 ring=$4 text=$5
  X=(); lighthouse 36 58 36
  convert -size 160x72 gradient:"$top-$bottom" \
    -fill none -stroke "$ring" -strokewidth 3 -draw "circle 36,36 36,8" \
    -stroke none "${X[@]}" \
    -fill "$text" -font "$BOLD" -pointsize 30 -annotate +72+46 'HLS' \
    -fill "$ring" -draw "rectangle 73,53 148,55" \
    -fill none -stroke "$ring" -strokewidth 1 -draw "rectangle 0,0 159,71" \
    -strip -quality 92 "$out"
}

o="$tpl/original/zqcontent"
# The template's own picture, shared by its variants through "../zqcontent/".
X=(); boat 120 232 5 '#1E2A38'; boat 220 250 3 '#1E2A38'; lighthouse 400 226 120
scene "$tpl/zqcontent/harbour.jpg" 480 360 '#F6C177' '#E07A5F' '#3D5A80' '#1E3A5F' '#FFF1C9' '#2B2D42' \
 "${X[@]}"

background "$o/background.jpg" '#081626' '#14304F' 'rgba(242,177,52,0.18)' 'rgba(255,255,255,0.08)'
logo "$o/logo.jpg" '#14304F' '#0A1A2C' '#F2B134' '#FFFFFF'
X=(); boat 90 165 4 '#241A2E'
scene "$o/side.jpg" 360 260 '#FCD581' '#F08A5D' '#456990' '#1E3A5F' '#FFF7D6' '#3B1F2B' "${X[@]}"
X=(); boat 60 92 3 '#0B1622'; boat 140 96 2 '#0B1622'; lighthouse 400 90 60
scene "$o/header.jpg" 440 144 '#2E4A70' '#F2A65A' '#22395A' '#0E2238' '#FFE0A3' '#142033' \
 "${X[@]}"
X=(); boat 140 240 4 '#FFFFFF'
scene "$o/seascape.jpg" 480 360 '#9AD1F5' '#E8F4FA' '#2D7DB3' '#0F4C75' '#FFFFFF' '#5B7F95' "${X[@]}"
scene "$o/portrait.jpg" 480 360 '#B8A1D9' '#F6C6C7' '#6B7FB5' '#3F4E80' '#FFF4E0' '#4A3B5C'
convert "$o/portrait.jpg" \
  -fill '#2B2D42' -draw "circle 170,150 170,95" -draw "roundrectangle 95,200 245,360 60,60" \
  -fill '#F2B134' -draw "roundrectangle 300,140 420,290 8,8" -fill '#2B2D42' -draw "circle 360,200 360,178" \
  -strip -quality 88 "$o/portrait.jpg"
scene "$o/workshop.jpg" 480 360 '#FDE2B8' '#F7B267' '#5C8FA8' '#2F5D75' '#FFFFFF' '#6D4C3D' \
  -fill '#4E342E' -draw "rectangle 0,250 480,262" -draw "rectangle 40,262 52,360" -draw "rectangle 200,262 212,360" -draw "rectangle 360,262 372,360" \
  -fill '#2B2D42' -draw "circle 300,220 300,206" -draw "rectangle 293,232 307,250" -draw "polygon 300,228 330,200 333,204 302,234"
scene "$o/prints.jpg" 480 360 '#EDE7DC' '#D8CFC0' '#CFC5B4' '#BDB2A0' '#F2B134' '#A39E93'
convert "$o/prints.jpg" \
  -fill '#FFFFFF' -draw "rectangle 40,60 200,280" -draw "rectangle 230,40 440,200" -draw "rectangle 250,220 400,330" \
  -fill '#1E3A5F' -draw "rectangle 52,72 188,268" -fill '#F6C177' -draw "rectangle 242,52 428,188" -fill '#E07A5F' -draw "rectangle 262,232 388,318" \
  -fill '#FFF1C9' -draw "circle 120,140 120,118" -fill '#1E3A5F' -draw "polygon 242,188 310,120 360,160 428,100 428,188" \
  -strip -quality 88 "$o/prints.jpg"
scene "$o/visit.jpg" 480 360 '#A8DADC' '#F1FAEE' '#457B9D' '#1D3557' '#FFFFFF' '#52796F' \
  -fill '#E63946' -draw "circle 300,150 300,128" -draw "polygon 282,160 318,160 300,200" -fill '#FFFFFF' -draw "circle 300,150 300,140"
X=(); boat 180 338 6 '#05070F'; boat 320 350 4 '#05070F'; lighthouse 700 330 200
scene "$o/gallery.jpg" 880 520 '#0B132B' '#3A506B' '#1C2541' '#0B132B' '#FFF3B0' '#05070F' \
 "${X[@]}"
convert "$o/gallery.jpg" -fill 'rgba(255,243,176,0.25)' -draw "polygon 700,110 900,60 900,160" -draw "polygon 700,110 500,70 500,150" \
  -fill '#FFFFFF' -draw "point 60,40" -draw "point 140,90" -draw "point 260,30" -draw "point 380,70" -draw "point 520,40" -draw "point 820,30" \
  -strip -quality 88 "$o/gallery.jpg"
X=(); lighthouse 480 300 230; boat 160 300 5 '#FFFFFF'
scene "$o/lighthouse.jpg" 700 460 '#5FA8D3' '#CAE9FF' '#1B4965' '#0B2A3F' '#FFFFFF' '#62B6CB' "${X[@]}"

# The second variant: the same pictures on a morning-sand background.
s="$tpl/sunrise/zqcontent"
for f in side.jpg header.jpg seascape.jpg portrait.jpg workshop.jpg prints.jpg visit.jpg gallery.jpg lighthouse.jpg; do
  cp "$o/$f" "$s/$f"
done
background "$s/background.jpg" '#FFF6E9' '#F3D9B1' 'rgba(224,122,95,0.22)' 'rgba(61,90,128,0.18)'
logo "$s/logo.jpg" '#FFFFFF' '#F7EBDA' '#E07A5F' '#3D2C2E'

# The application folder's thumbnail (second argument, optional), shown by the
# wizard for variants without one of their own: a sketch of a site page.
if [ -n "${2:-}" ]; then
  convert -size 240x180 gradient:'#EEF1F5-#D5DCE5' \
    -fill '#FFFFFF' -stroke '#B4C0CC' -strokewidth 1 -draw "roundrectangle 30,24 210,156 8,8" \
    -stroke none -fill '#9AA8B8' -draw "rectangle 30,24 210,44" \
    -fill '#E3E8EE' -draw "rectangle 42,56 90,140" \
    -fill '#C9D3DE' -draw "rectangle 102,58 198,62" -draw "rectangle 102,70 190,73" -draw "rectangle 102,80 196,83" \
    -draw "rectangle 102,90 180,93" -draw "rectangle 102,100 192,103" \
    -fill '#F2B134' -draw "circle 150,126 150,116" \
    -fill '#7A8796' -font "$SANS" -pointsize 12 -annotate +84+174 'No Preview' \
    -strip -quality 90 "$2/thumb.jpg"
fi
