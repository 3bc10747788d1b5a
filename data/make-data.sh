#!/usr/bin/env bash
# Draws the pictures that ship with the program. Run by hand when they change (it needs
# ImageMagick and rsvg-convert, librsvg2-bin); the results are committed so a build needs
# neither.
set -euo pipefail
cd "$(dirname "$0")"

# The blank wallpaper: plain black, which stretches to an empty desktop.
convert -size 32x32 xc:black none.ico

# The hand pointer shown over buttons: a white glove with a black outline, finger up.
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1 \
  -draw "roundrectangle 11,2 16,18 2,2" \
  -draw "roundrectangle 8,13 24,29 4,4" \
  -draw "roundrectangle 16,10 20,18 2,2" \
  -draw "roundrectangle 20,12 24,19 2,2" \
  -draw "roundrectangle 5,16 10,24 2,2" \
  HAND-M.CUR

# The drag pointer: an arrow carrying a small page.
convert -size 32x32 xc:none -fill white -stroke black -strokewidth 1 \
  -draw "polygon 2,2 2,22 7,17 11,26 14,25 10,16 17,16" \
  -fill '#d8e4ff' -draw "rectangle 16,18 29,29" \
  -draw "line 18,21 27,21" -draw "line 18,24 27,24" \
  drag.ico

mkdir -p Samples
convert -size 1280x720 gradient:'#0b1d3a'-'#f29e4c' \
  -fill '#fff3b0' -draw "circle 640,520 640,430" \
  -fill '#1d2b2f' -draw "polygon 0,720 0,560 220,470 420,590 640,500 900,610 1280,520 1280,720" \
  -quality 85 Samples/Dusk.jpg
convert -size 1280x720 -seed 7 plasma:'#2e8b57'-'#87ceeb' -blur 0x6 -quality 85 Samples/Meadow.jpg
convert -size 800x450 xc:'#14213d' \
  -fill '#fca311' -draw "circle 200,225 200,120" \
  -fill '#e5e5e5' -draw "rectangle 380,120 700,330" \
  -fill '#000000' -draw "polygon 380,330 540,160 700,330" \
  -type palette BMP3:Samples/Shapes.bmp
convert -size 640x360 radial-gradient:'#ffffff'-'#6a0dad' -colors 64 Samples/Glow.gif

# The tray icon: a blue letter T, at the sizes trays ask for.
for size in 16 22 32 48 64; do
  bar=$((size / 4)); left=$((size * 3 / 8)); right=$((size - size * 3 / 8 - 1)); top=$((size / 8))
  convert -size ${size}x${size} xc:none -fill '#1a5fd0' \
    -draw "rectangle $((size / 8)),$top $((size - size / 8 - 1)),$((top + bar - 1))" \
    -draw "rectangle $left,$top $right,$((size - size / 8 - 1))" \
    /tmp/pictavo-tray-$size.png
done
convert /tmp/pictavo-tray-{16,22,32,48,64}.png ../src/desktop/tray-T.ico

# The program's icon for the window and the launcher: icons/app.pictavo.Pictavo.svg, drawn by
# hand, and rendered at the sizes the icon theme keeps. Scaled down to 48 pixels and below, its
# thin arrow and small arrow head blur into the background, so those sizes are drawn from their
# own hand-drawn copies on their pixel grids, icons/SIZExSIZE/app.pictavo.Pictavo.svg.
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p icons/${size}x${size}
  source=icons/${size}x${size}/app.pictavo.Pictavo.svg
  [[ -f $source ]] || source=icons/app.pictavo.Pictavo.svg
  rsvg-convert -w $size -h $size "$source" -o icons/${size}x${size}/app.pictavo.Pictavo.png
  # Written again without the time stamps rsvg leaves out anyway, so a re-run changes no bytes.
  convert icons/${size}x${size}/app.pictavo.Pictavo.png -strip -define png:exclude-chunks=date,time \
    icons/${size}x${size}/app.pictavo.Pictavo.png
done
