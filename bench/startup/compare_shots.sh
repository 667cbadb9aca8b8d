#!/usr/bin/env bash
# Shows that two builds of the tool draw the same main window: each program is started under
# Xvfb (1500x1000, so the window is 900 x 600 at 300,200) in Chinese and in English, on the
# Bluetooth and on the 2.4G page, and shot on its first view, on every sub-tab of the page and
# on the second log tab; then File, Help and View > Language are opened and the language is
# switched through the menu, as scripts/screenshot.sh --menus does. ImageMagick's
# `compare -metric AE` (pixels that differ) is printed per shot; the exit code is 0 only when
# every shot is identical.
#   bench/startup/compare_shots.sh OLD_PROGRAM NEW_PROGRAM [SHOT_DIR]
# The clicks are at the tabs' places in this window size; the first view is shot twice, half a
# second apart, because the focused VID field blinks, and the other shots are taken with the
# focus in the read-only test log.
set -euo pipefail

old=$(realpath "$1")
new=$(realpath "$2")
shot_dir=$(realpath -m "${3:-$(mktemp -d)}")

# Tab clicks per language and page, relative to the window: x,y ...
declare -A clicks=(
  [cn_bt]="34,321 92,321 155,321 409,206"
  [en_bt]="28,312 75,312 134,312 491,205"
  [cn_24]="40,322 105,322 162,322 221,322 409,207"
  [en_24]="40,312 102,312 153,312 200,312 504,205"
)

page_shots='
  "$1" 2>/dev/null & pid=$!
  sleep 3
  import -window root "$2_init_a.png"; sleep 0.5
  import -window root "$2_init_b.png"
  xdotool mousemove 880 650 click 1; sleep 0.5
  import -window root "$2_0.png"
  i=1
  for c in $3; do
    xdotool mousemove $((300 + ${c%,*})) $((200 + ${c#*,})) click 1; sleep 1
    import -window root "$2_$i.png"
    i=$((i + 1))
  done
  xdotool mousemove 1400 900; sleep 0.5
  import -window root "$2_$i.png"
  kill "$pid"; wait "$pid" 2>/dev/null || true
'

menu_shots='
  "$1" 2>/dev/null & pid=$!
  sleep 3
  for language in cn en; do
    xdotool mousemove 320 212 click 1; sleep 1
    import -window root "$2_${language}_file.png"
    xdotool key Left; sleep 1
    import -window root "$2_${language}_help.png"
    xdotool key Left; sleep 0.5; xdotool key Down; sleep 0.3; xdotool key Right; sleep 1
    import -window root "$2_${language}_view.png"
    xdotool key Down; sleep 0.3
    [ "$language" = cn ] && xdotool key Return || xdotool key Escape Escape Escape
    sleep 1
    xdotool mousemove 1400 900; sleep 0.5
    import -window root "$2_${language}_after.png"
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
'

# Arguments: program, output prefix, settings file text, script, clicks.
shoot() {
  local work
  work=$(mktemp -d)
  printf '%b' "$3" >"$work/VorlinUsbDeviceRFTool.temp"
  (cd "$work" && xvfb-run -a -s "-screen 0 1500x1000x24 -dpi 96" bash -c "$4" shots "$1" "$2" "${5:-}")
  rm -rf "$work"
}

for side in old new; do
  program=$old
  [ "$side" = new ] && program=$new
  mkdir -p "$shot_dir/$side"
  for name in cn_bt en_bt cn_24 en_24; do
    language=0
    [ "${name%_*}" = en ] && language=1
    mode=0
    [ "${name#*_}" = 24 ] && mode=1
    shoot "$program" "$shot_dir/$side/$name" "LANGUAGE=$language\nDEV_MODE=$mode\n" \
      "$page_shots" "${clicks[$name]}"
  done
  shoot "$program" "$shot_dir/$side/menus" "" "$menu_shots"
done

ae() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

same=true
for shot in "$shot_dir"/old/*.png; do
  name=$(basename "$shot")
  case "$name" in
  *_init_b.png) continue ;;
  *_init_a.png)
    # The two first-view frames match in either order (the cursor's phase may differ).
    a=$shot b=${shot%_a.png}_b.png
    na=$shot_dir/new/$name nb=$shot_dir/new/${name%_a.png}_b.png
    result="$(ae "$a" "$na")+$(ae "$b" "$nb")"
    [ "$result" = 0+0 ] || result="$(ae "$a" "$nb")+$(ae "$b" "$na") (swapped)"
    echo "${name%_a.png} frames $result"
    [ "${result%% *}" = 0+0 ] || same=false
    ;;
  *)
    result=$(ae "$shot" "$shot_dir/new/$name")
    echo "$name $result"
    [ "$result" = 0 ] || same=false
    ;;
  esac
done
echo "shots in $shot_dir: $($same && echo identical || echo DIFFERENT)"
$same
