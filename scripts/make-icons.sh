#!/usr/bin/env bash
# Renders the icon sources in res/image/src/*.svg into the multi-size .ico files
# in res/image (16, 32, 48 and 64 px, 32-bit with alpha).
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert; scripts/setup.sh installs both.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/res/image/src"
out="$root/res/image"
sizes=(16 32 48 64)

# Prefer the real ImageMagick binary over any wrapper earlier on PATH.
convert_bin=/usr/bin/convert
[ -x "$convert_bin" ] || convert_bin=$(command -v convert)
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
  "$convert_bin" "${pngs[@]}" "$out/$name.ico"
  echo "made res/image/$name.ico"
done
