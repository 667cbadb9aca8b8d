#!/usr/bin/env bash
# Memory of a long session on the command line: the demo board's Bluetooth transmit test with
# --repeat N (default 10000). Prints the resident memory after the first 100 runs and the
# highest after that, sampled every 0.2 s, and the records stored.
#   bench/session_memory_cli.sh PATH/TO/VorlinUsbDeviceRFTool-cli [N]
set -euo pipefail
cli=$(realpath "$1")
repeat=${2:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
start=$(date +%s.%N)
"$cli" --demo --mode bt-tx --count 1 --repeat "$repeat" --results "$work/long.sqlite" \
  > out.txt 2> err.txt &
pid=$!
at_100=0
peak=0
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
  runs=$(grep -c 'Reset Command' out.txt || true)
  if [ "$at_100" -eq 0 ] && [ "$runs" -gt 100 ]; then
    at_100=$rss
  elif [ "$at_100" -gt 0 ] && [ "${rss:-0}" -gt "$peak" ]; then
    peak=$rss
  fi
  sleep 0.2
done
wait "$pid"
seconds=$(echo "$(date +%s.%N) - $start" | bc)
stored=$(grep -c 'verdict=' out.txt || true)
echo "command line: $repeat runs in ${seconds} s, $stored records stored; RSS after 100:" \
  "$at_100 KiB, highest after: $peak KiB (+$((peak - at_100)) KiB)"
[ "$stored" -eq "$repeat" ]
