#!/bin/sh
# Redraws the pictures used by the case-analysis questions (ImageMagick 6 `convert`).
#   ecg_stemi.png      600x200  limb leads II, III, aVF with convex ST elevation
#   cxr_pneumonia.png  400x400  frontal chest film sketch, right lower lobe consolidation
set -e
cd "$(dirname "$0")"

# ---------- ECG strip ----------
# Grid: 1 small box = 8 px (1 mm), 1 large box = 40 px (5 mm, 0.2 s / 0.5 mV).
grid=""
x=0
while [ $x -le 600 ]; do
  if [ $((x % 40)) -eq 0 ]; then c='#f2a7a7'; else c='#fbe3e3'; fi
  grid="$grid stroke $c line $x,0 $x,200"
  x=$((x + 8))
done
y=0
while [ $y -le 200 ]; do
  if [ $((y % 40)) -eq 0 ]; then c='#f2a7a7'; else c='#fbe3e3'; fi
  grid="$grid stroke $c line 0,$y 600,$y"
  y=$((y + 8))
done

# One complex per lead (heart rate is not read from this strip).
# One beat starting at x offset $1 on baseline $2: P, small q, R, elevated
# J point, convex ("tombstone") ST segment merging into the T wave.
beat() {
  bx=$1; by=$2
  for p in 0,0 10,0 14,-5 18,-7 22,-5 26,0 34,0 37,4 42,-52 46,6 49,-16 55,-21 61,-24 67,-26 73,-25 79,-18 85,-7 91,0 96,0; do
    dx=${p%,*}; dy=${p#*,}
    printf ' %d,%d' $((bx + dx)) $((by + dy))
  done
}

trace=""
for seg in 0 200 400; do
  pts="$(printf ' %d,120' $seg)$(beat $((seg + 56)) 120)$(printf ' %d,120' $((seg + 200)))"
  trace="$trace polyline$pts"
done

convert -size 600x200 xc:white \
  -strokewidth 1 -fill none -draw "$grid" \
  -stroke '#555555' -strokewidth 1 -draw "line 200,20 200,180 line 400,20 400,180" \
  -stroke black -strokewidth 2 -fill none -draw "$trace" \
  -stroke none -fill black -font DejaVu-Sans-Bold -pointsize 18 \
  -annotate +10+30 'II' -annotate +210+30 'III' -annotate +410+30 'aVF' \
  -colors 16 -strip PNG8:ecg_stemi.png

# ---------- Chest X-ray sketch ----------
# Patient's right is on the viewer's left (marker "R").
ribs=""
for i in 0 1 2 3 4 5 6 7; do
  y=$((95 + i * 28))
  ribs="$ribs path 'M 190,$((y - 10)) Q 120,$((y - 30)) 78,$((y + 20))'"
  ribs="$ribs path 'M 210,$((y - 10)) Q 280,$((y - 30)) 322,$((y + 20))'"
done

convert -size 400x400 xc:'#0d0d0d' \
  -fill '#3a3a3a' -stroke none -draw "roundrectangle 40,40 360,395 60,60" \
  -fill '#161616' -draw "ellipse 132,205 66,150 0,360" -draw "ellipse 268,205 62,150 0,360" \
  -fill none -stroke '#6a6a6a' -strokewidth 4 -draw "$ribs" \
  -stroke none -fill '#3a3a3a' \
  -draw "path 'M 50,395 L 50,330 Q 130,290 200,328 L 200,395 Z'" \
  -draw "path 'M 200,395 L 200,338 Q 275,305 350,332 L 350,395 Z'" \
  -fill '#7c7c7c' -draw "path 'M 180,120 L 180,210 Q 160,265 182,335 L 290,335 Q 315,280 262,205 Q 250,185 240,175 Q 248,150 222,140 L 220,120 Z'" \
  -fill '#b4b4b480' -draw "rectangle 189,40 211,395" \
  -fill none -stroke '#b0b0b0' -strokewidth 7 \
  -draw "path 'M 188,80 Q 130,60 62,82'" -draw "path 'M 212,80 Q 270,60 338,82'" \
  \( -size 400x400 xc:none -fill '#c8c8c8' -stroke none \
     -draw "ellipse 112,288 44,30 0,360" -draw "ellipse 96,302 28,20 0,360" -blur 0x8 \) \
  -compose over -composite \
  -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 22 -annotate +20+32 'R' \
  -colors 64 -strip PNG8:cxr_pneumonia.png
