#!/usr/bin/env bash
# CPU time of the tool waiting in auto-open mode against the same tool idle (auto-open off),
# each over the same period, under Xvfb: the product (hidapi backend; no board should be
# plugged) and the demo (one simulated board, opened and tested once, then waited on).
# For auto-open it ticks the auto-open box through the settings file and clicks Start at its
# place in a 900 x 600 English window (START_X, START_Y from the window's corner), then lets
# the test of a found board finish before measuring.
#   bench/auto_open_cpu.sh [BUILD_DIR]      MEASURE_S (default 30) seconds per run
# Prints, per program and mode, clock ticks (utime + stime of every thread) and the on-CPU
# nanoseconds of the threads (schedstat), and the share of one core.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build}")
measure_s=${MEASURE_S:-30}
start_x=${START_X:-130}
start_y=${START_Y:-549}

one_run='
  program=$1 mode=$2 measure_s=$3 start_x=$4 start_y=$5
  "$program" >/dev/null 2>&1 & pid=$!
  window=$(xdotool search --sync --name "^VorlinUsbDeviceRFTool_V" | head -n 1)
  sleep 3
  if [ "$mode" = auto ]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + start_x)) $((Y + start_y)) click 1
    sleep 8
  fi
  threads=$(ls /proc/$pid/task | wc -l)
  cpu() {
    local ticks ns=0
    ticks=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    for task in /proc/$pid/task/*; do
      ns=$((ns + $(cut -d" " -f1 "$task/schedstat" 2>/dev/null || echo 0)))
    done
    echo "$ticks $ns"
  }
  read -r t0 n0 < <(cpu)
  sleep "$measure_s"
  read -r t1 n1 < <(cpu)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v p="$(basename "$program")" -v m="$mode" -v t=$((t1 - t0)) -v n=$((n1 - n0)) \
      -v s="$measure_s" -v th="$threads" \
      "BEGIN { printf \"%-28s %-5s threads %2d  ticks %4d  cpu %8.1f ms  %.3f %% of a core\n\", p, m, th, t, n / 1e6, n / 1e7 / s }"
'

for program in VorlinUsbDeviceRFTool VorlinUsbDeviceRFTool-demo; do
  for mode in idle auto; do
    work=$(mktemp -d)
    printf 'LANGUAGE=1\nAUTO_OPEN=%d\n' "$([ "$mode" = auto ] && echo 1 || echo 0)" \
      > "$work/VorlinUsbDeviceRFTool.temp"
    (cd "$work" && xvfb-run -a -s "-screen 0 1500x1000x24 -dpi 96" \
      bash -c "$one_run" one_run "$build_dir/$program" "$mode" "$measure_s" "$start_x" "$start_y")
    rm -rf "$work"
  done
done
