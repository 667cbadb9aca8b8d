#!/usr/bin/env bash
# Renders the icon sources in res/image/src/*.svg into the multi-size .ico files
# in res/image (64, 48, 32 and 16 px, 32-bit with alpha), the application icon as PNGs for
# Linux desktops and as a 16-256 px .ico for the Windows program and its installer.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert; scripts/setup.sh installs both.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/res/image/src"
out="$root/res/image"
# Largest first: a reader that takes only the first image (Qt does) gets the sharpest one.
sizes=(64 48 32 16)

command -v convert >/dev/null || { echo "make-icons.sh: convert missing (imagemagick)" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "make-icons.sh: rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for svg in "$src"/*.svg; do
  name=$(basename "$svg" .svg)
  pngs=()
  for size in "${sizes[@]}"; do
    png="$work/${name}_${size}.png"
    rsvg-convert --width "$size" --height "$size" --format png --output "$png" "$svg"
    pngs+=("PNG32:$png")
  done
  convert "${pngs[@]}" "$out/$name.ico"
  echo "made res/image/$name.ico"
done

# The application icon for Linux desktops: PNGs at the hicolor theme's usual sizes.
hicolor="$root/packaging/icons"
mkdir -p "$hicolor"
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$hicolor/logo_$size.png" \
    "$src/logo.svg"
done
echo "made packaging/icons/logo_*.png"

# The Windows program's and installer's icon: every size Windows picks from, up to 256 px
# (stored as PNG, as Windows expects at that size), largest first.
pngs=()
for size in 256 128 64 48 32 24 16; do
  pngs+=("PNG32:$hicolor/logo_$size.png")
done
convert "${pngs[@]}" "$hicolor/logo.ico"
echo "made packaging/icons/logo.ico"
