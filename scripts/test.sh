#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite, then checks the
# Debian package and the Windows-only sources.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
build_dir=${BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

bash scripts/check-format.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRFTOOL_WERROR=$werror \
  -DRFTOOL_BUILD_TESTS=ON -DRFTOOL_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$(nproc)"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
# The package, made with example board ids (pid.codes' test ids).
bash scripts/package.sh --ids 1209:0001
BUILD_DIR="$build_dir" bash scripts/check-win32.sh
