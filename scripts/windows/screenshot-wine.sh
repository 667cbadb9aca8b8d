#!/usr/bin/env bash
# PNGs of the Windows build's main window under Wine (Qt's windows platform on an Xvfb
# display), in Chinese and in English.
#   scripts/windows/screenshot-wine.sh [WIDTHxHEIGHT]      default 1500x1000
# PNGs go to screenshots/win (or $SHOT_DIR). Needs the dependency prefix of build-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

size=${1:-1500x1000}
RFTOOL_WIN_DEPS=${RFTOOL_WIN_DEPS:-$(scripts/windows/build-deps.sh --print-prefix)}
export RFTOOL_WIN_DEPS
cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw --target VorlinUsbDeviceRFTool -j2
program=$(realpath build-mingw/VorlinUsbDeviceRFTool.exe)
shot_dir=$(realpath -m "${SHOT_DIR:-screenshots/win}")
mkdir -p "$shot_dir"

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset QT_QPA_PLATFORM
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# A fresh working folder per language: the program reads and writes its settings file there.
mkdir "$work/cn" "$work/en"
printf 'LANGUAGE=1\n' >"$work/en/VorlinUsbDeviceRFTool.temp"

xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c '
  set -euo pipefail
  runner=$1 program=$2 work=$3 shot_dir=$4 size=$5
  scripts/windows/wine-prefix.sh
  for language in cn en; do
    (cd "$work/$language" && exec "$runner" "$RFTOOL_WIN_DEPS" "$program") &
    pid=$!
    for _ in $(seq 240); do
      xwininfo -root -tree | grep -q "\"VorlinUsbDeviceRFTool_V" && break
      sleep 0.5
    done
    # The start step fills the window 500 ms after it shows.
    sleep 3
    xwininfo -root -tree | grep -F "\"VorlinUsbDeviceRFTool_V" | head -n 1
    import -window root "$shot_dir/VorlinUsbDeviceRFTool_win_${language}_${size}.png"
    wine taskkill /im VorlinUsbDeviceRFTool.exe >/dev/null
    wait "$pid" || true
  done
  wineserver -k || true' screenshot-wine "$PWD/scripts/windows/wine-run.sh" "$program" "$work" \
  "$shot_dir" "$size"
ls "$shot_dir"/VorlinUsbDeviceRFTool_win_*_"$size".png
