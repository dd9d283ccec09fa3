#!/usr/bin/env bash
# Draws the panel's icons with ImageMagick. The PNG and ICO files it writes
# are committed; run it again only to change the pictures.
set -euo pipefail
cd "$(dirname "$0")"

# A connector plug: two prongs, a body and a cable, in one colour.
plug() {
  local fill=$1 dark=$2 out=$3
  convert -size 32x32 xc:none \
    -fill '#C0C0C0' -stroke '#404040' -strokewidth 1 \
    -draw 'rectangle 5,9 12,12' -draw 'rectangle 5,19 12,22' \
    -fill "$fill" -stroke "$dark" \
    -draw 'roundrectangle 12,6 22,25 2,2' \
    -draw 'rectangle 22,13 26,18' \
    -fill none -stroke "$dark" -strokewidth 2 \
    -draw 'line 26,15 30,15' \
    -fill '#FFFFFF' -stroke none -draw 'rectangle 14,8 15,23' \
    -colors 16 PNG8:"$out"
}
plug '#D02020' '#600000' 130.png
plug '#20B020' '#005000' 131.png

# The same plug at the sizes Windows shows icons at on a screen of 125 %,
# 150 % and 200 % (40, 48 and 64 pixels): the drawing scaled, so that it
# stays sharp, in full colour.
plug_at() {
  local size=$1 fill=$2 dark=$3 out=$4 scale
  scale=$(awk -v size="$size" 'BEGIN { print size / 32 }')
  convert -size "${size}x${size}" xc:none -draw "scale $scale,$scale
    fill '#C0C0C0' stroke '#404040' stroke-width 1
    rectangle 5,9 12,12 rectangle 5,19 12,22
    fill '$fill' stroke '$dark' roundrectangle 12,6 22,25 2,2 rectangle 22,13 26,18
    fill none stroke-width 2 line 26,15 30,15
    fill '#FFFFFF' stroke none rectangle 14,8 15,23" PNG32:"$out"
}
for size in 40 48 64; do
  plug_at "$size" '#D02020' '#600000' "130-$size.png"
  plug_at "$size" '#20B020' '#005000' "131-$size.png"
done

# The application icon: a camera body with a lens, at 32 and 16 pixels.
convert -size 32x32 xc:none \
  -fill '#3050A0' -stroke '#102040' -strokewidth 1 -draw 'roundrectangle 2,9 29,27 3,3' \
  -draw 'rectangle 8,5 15,9' \
  -fill '#E0E0E0' -stroke '#102040' -draw 'circle 16,18 16,11' \
  -fill '#202020' -stroke none -draw 'circle 16,18 16,14' \
  -fill '#FFFFFF' -draw 'circle 14,16 14,15' \
  -fill '#F0C000' -draw 'rectangle 24,11 27,13' \
  -colors 16 PNG8:128-32.png
convert -size 16x16 xc:none \
  -fill '#3050A0' -stroke '#102040' -strokewidth 1 -draw 'roundrectangle 0,4 15,14 2,2' \
  -fill '#E0E0E0' -draw 'circle 8,9 8,5' \
  -fill '#202020' -stroke none -draw 'circle 8,9 8,7' \
  -colors 16 PNG8:128-16.png
# The larger sizes desktops ask for, from the scalable drawing (librsvg).
for size in 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" zel-camera-example.svg -o "128-$size.png"
done
# And those Windows asks for on screens of 125 % to 200 %: 20 and 24 pixels
# for a caption, 40 for an About box (ImageMagick's own SVG renderer).
for size in 20 24 40; do
  convert -background none -density $((72 * size / 4)) msvg:zel-camera-example.svg \
    -resize "${size}x${size}" PNG32:"128-$size.png"
done

# The Windows icons: each size a screen of 100 % to 200 % asks for.
convert 128-32.png 128-16.png 128-20.png 128-24.png 128-40.png 128-48.png 128-64.png zelcam.ico
convert 130.png 130-40.png 130-48.png 130-64.png 130.ico
convert 131.png 131-40.png 131-48.png 131-64.png 131.ico
