#!/usr/bin/env bash
# The real program, started under Xvfb in a folder where a FIFO stands at the name of each file
# beside the settings file (limits, sweep, line database): the main window shows, and a warning
# names the three files. An ordinary open of a FIFO waits for a writer that never comes.
#   check-side-fifos.sh PROGRAM [SHOT.png]   SHOT: a screenshot of the window and the warning
set -euo pipefail
program=$(realpath "$1")
shot=${2:+$(realpath -m "$2")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for kind in limits sweep linedb; do mkfifo "VorlinUsbDeviceRFTool.$kind"; done
printf 'LANGUAGE=1\n' > VorlinUsbDeviceRFTool.temp
export XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c '
  set -u
  "$1" > program.log 2>&1 & pid=$!
  # Polls for the windows, giving up after two minutes (a program stuck in its start).
  wait_for() {
    for _ in $(seq 1200); do
      xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 && return 0
      kill -0 "$pid" 2> /dev/null || { echo "the program ended"; cat program.log; return 1; }
      sleep 0.1
    done
    echo "no window named \"$1\""
    return 1
  }
  status=0
  wait_for "^VorlinUsbDeviceRFTool_V" && echo "main window shown" || status=1
  wait_for "^Settings file$" && echo "warning shown" || status=1
  if [ "$status" = 0 ] && [ -n "$2" ]; then
    mkdir -p "$(dirname "$2")"
    import -window root "$2" && echo "screenshot $2"
  fi
  kill "$pid" 2> /dev/null
  for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2> /dev/null || true
  exit "$status"
' check-side-fifos "$program" "$shot"
for kind in limits sweep linedb; do
  [ -p "VorlinUsbDeviceRFTool.$kind" ] || { echo "VorlinUsbDeviceRFTool.$kind was replaced"; exit 1; }
done
echo "the FIFOs are left as they were"
