#!/bin/sh
# Rebuilds the files of the test template "1001" in assets/: its movie (from
# Main.hx) and its pictures (drawn here with ImageMagick). Run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../../assets"
tpl="$assets/templates/pro/1001"
font=DejaVu-Sans
boldfont=DejaVu-Sans-Bold

haxe -cp "$here" -main Main -swf "$tpl/index.swf" -swf-version 10 -swf-header 900:600:30:FFFFFF
cp "$tpl/index.swf" "$tpl/original/index.swf"

# The template's own picture, reached from the variant's document with "../".
convert -size 400x250 gradient:'#F6C177-#2B4C73' \
  -fill '#1E3A5F' -draw 'rectangle 0,170 400,250' \
  -fill '#F2B134' -draw 'polygon 300,170 312,80 324,170' \
  -fill '#FFFFFF' -draw 'rectangle 306,90 318,100' \
  -fill '#FFF3C4' -draw 'polygon 318,95 400,70 400,120' \
  -fill '#DDE6F0' -draw 'line 20,200 120,200' -draw 'line 60,220 200,220' -draw 'line 150,235 280,235' \
  -strip -quality 85 "$tpl/zqcontent/harbour.jpg"

# The variant's starting pictures.
convert -size 200x80 xc:'#1E3A5F' \
  -fill '#F2B134' -draw 'circle 40,40 40,12' \
  -fill '#1E3A5F' -draw 'circle 40,40 40,24' \
  -fill '#FFFFFF' -font "$boldfont" -pointsize 26 -annotate +80+50 'HLS' \
  -strip -quality 90 "$tpl/original/zqcontent/logo.jpg"
convert -size 400x250 gradient:'#2B4C73-#0F1E30' \
  -fill '#F2B134' -draw 'roundrectangle 20,20 190,120 8,8' \
  -fill '#DDE6F0' -draw 'roundrectangle 210,20 380,120 8,8' \
  -fill '#DDE6F0' -draw 'roundrectangle 20,130 190,230 8,8' \
  -fill '#F6C177' -draw 'roundrectangle 210,130 380,230 8,8' \
  -strip -quality 85 "$tpl/original/zqcontent/gallery.jpg"

# The wizard's thumbnail of the variant: a small picture of the site's layout.
convert -size 240x180 xc:'#1E3A5F' \
  -fill '#F2B134' -draw 'rectangle 0,36 240,48' \
  -fill '#FFFFFF' -font "$boldfont" -pointsize 15 -annotate +10+24 'Harbour Lights' \
  -fill '#1E2A38' -font "$font" -pointsize 8 -annotate +10+45 'Home   About Us   Services   Gallery   Contact' \
  -fill '#2B4C73' -draw 'rectangle 10,58 230,160' \
  -fill '#DDE6F0' -draw 'rectangle 18,68 130,72' -draw 'rectangle 18,80 150,83' -draw 'rectangle 18,90 140,93' \
  -fill '#F6C177' -draw 'rectangle 160,68 222,110' \
  -fill '#DDE6F0' -font "$font" -pointsize 8 -annotate +10+172 'Template 1001' \
  -strip -quality 90 "$tpl/original/thumb.jpg"

# The thumbnail of the application folder, for variants without their own.
convert -size 240x180 gradient:'#E8E8E8-#B8B8B8' \
  -fill none -stroke '#909090' -strokewidth 3 -draw 'roundrectangle 70,40 170,120 10,10' \
  -draw 'line 85,105 110,80' -draw 'line 110,80 125,95' -draw 'line 125,95 140,75' -draw 'line 140,75 158,105' \
  -stroke none -fill '#707070' -font "$font" -pointsize 14 -annotate +72+150 'No Preview' \
  -strip -quality 90 "$assets/thumb.jpg"
