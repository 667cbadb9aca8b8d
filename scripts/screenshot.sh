#!/usr/bin/env bash
# Builds the tool, starts it under Xvfb and writes PNGs of the whole screen with the main
# window in Chinese and in English, one pair per screen size.
#   scripts/screenshot.sh [--demo] [WIDTHxHEIGHT ...]
# The default sizes 1500x1000 and 1920x1080 give main windows of 900 x 600 and 1152 x 648.
# PNGs go to screenshots/ (or $SHOT_DIR); the main window's geometry is printed for each.
set -euo pipefail
cd "$(dirname "$0")/.."

program=VorlinUsbDeviceRFTool
if [ "${1:-}" = "--demo" ]; then
  program=VorlinUsbDeviceRFTool-demo
  shift
fi
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1500x1000 1920x1080)
wait_s=${SHOT_WAIT_S:-3}

build_dir=${BUILD_DIR:-build}
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target "$program" -j2
binary=$(realpath "$build_dir/$program")
shot_dir=$(realpath -m "${SHOT_DIR:-screenshots}")
mkdir -p "$shot_dir"

for size in "${sizes[@]}"; do
  for language in cn en; do
    # A fresh working folder: the program reads and writes its settings file there.
    work=$(mktemp -d)
    [ "$language" = en ] && printf 'LANGUAGE=1\n' > "$work/VorlinUsbDeviceRFTool.temp"
    out="$shot_dir/${program}_${language}_${size}.png"
    (
      cd "$work"
      xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c '
        "$1" & pid=$!
        sleep "$2"
        xwininfo -root -tree | grep -F "\"VorlinUsbDeviceRFTool_V" | head -n 1 || true
        import -window root "$3"
        kill "$pid"; wait "$pid" 2>/dev/null || true
      ' screenshot "$binary" "$wait_s" "$out"
    )
    rm -rf "$work"
    echo "$out"
  done
done
