#!/usr/bin/env bash
# Installs the dependencies, builds and starts the tool.
#   scripts/run.sh          the product
#   scripts/run.sh --demo   the same window with a simulated board plugged in
set -euo pipefail
cd "$(dirname "$0")/.."

program=VorlinUsbDeviceRFTool
[ "${1:-}" = "--demo" ] && program=VorlinUsbDeviceRFTool-demo

bash scripts/setup.sh --run
build_dir=${BUILD_DIR:-build}
# Only the programs: the test and benchmark libraries are not installed for a plain run.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRFTOOL_BUILD_TESTS=OFF -DRFTOOL_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target "$program"

# The settings file is written to the working directory: run from the build folder.
cd "$build_dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "./$program"
fi
exec "./$program"
