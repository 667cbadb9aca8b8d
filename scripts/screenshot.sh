#!/usr/bin/env bash
# Builds the tool, starts it under Xvfb and writes PNGs of the whole screen with the main
# window in Chinese and in English, one pair per screen size.
#   scripts/screenshot.sh [--demo] [--menus] [WIDTHxHEIGHT ...]
# The default sizes 1500x1000 and 1920x1080 give main windows of 900 x 600 and 1152 x 648.
# With --menus each run opens File, Help and View > Language with the keyboard and mouse
# (xdotool), picks the other language in the menu and opens the three menus again: six PNGs
# per screen size instead of two.
# PNGs go to screenshots/ (or $SHOT_DIR); the main window's geometry is printed for each.
set -euo pipefail
cd "$(dirname "$0")/.."

program=VorlinUsbDeviceRFTool
menus=false
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) program=VorlinUsbDeviceRFTool-demo ;;
    --menus) menus=true ;;
    *) break ;;
  esac
  shift
done
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1500x1000 1920x1080)
wait_s=${SHOT_WAIT_S:-3}

build_dir=${BUILD_DIR:-build}
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target "$program" -j2
binary=$(realpath "$build_dir/$program")
shot_dir=$(realpath -m "${SHOT_DIR:-screenshots}")
mkdir -p "$shot_dir"

# Opens the menus of the window in three shots, switches the language through View, then
# opens them again. Arguments: program, wait in seconds, PNG name prefix.
menu_shots='
  "$1" & pid=$!
  sleep "$2"
  window=$(xdotool search --name "^VorlinUsbDeviceRFTool_V" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "window ${WIDTH}x${HEIGHT}+${X}+${Y}"
  for language in cn en; do
    # File is the first title of the menu bar; Left moves to Help, then to View.
    xdotool mousemove $((X + 20)) $((Y + 12)) click 1; sleep 1
    import -window root "$3_${language}_file.png"
    xdotool key Left; sleep 1
    import -window root "$3_${language}_help.png"
    xdotool key Left; sleep 0.5; xdotool key Down; sleep 0.3; xdotool key Right; sleep 1
    import -window root "$3_${language}_view.png"
    # Down then Return picks the second language entry: English, then Chinese.
    xdotool key Down; sleep 0.3
    [ "$language" = cn ] && xdotool key Return || xdotool key Escape Escape Escape
    sleep 1
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
'

for size in "${sizes[@]}"; do
  if $menus; then
    work=$(mktemp -d)
    prefix="$shot_dir/${program}_menus_${size}"
    (cd "$work" && xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" \
      bash -c "$menu_shots" menu_shots "$binary" "$wait_s" "$prefix")
    rm -rf "$work"
    ls "$prefix"_*.png
    continue
  fi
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
