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
# The development update settings; the package is built in a folder of its own.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRFTOOL_WERROR=$werror \
  -DRFTOOL_BUILD_TESTS=ON -DRFTOOL_BUILD_BENCHMARKS=ON \
  -DRFTOOL_UPDATE_URL_BASE=http://127.0.0.1:8080 -DRFTOOL_UPDATE_PUBLIC_KEY=
cmake --build "$build_dir" --parallel "$(nproc)"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
# The package, made with example board ids (pid.codes' test ids); it needs an update server
# and key: a placeholder server and the tests' key here.
RFTOOL_UPDATE_URL_BASE=https://updates.invalid \
  RFTOOL_UPDATE_PUBLIC_KEY="$(tail -n 1 tests/update/data/minisign.pub)" \
  bash scripts/package.sh --ids 1209:0001
BUILD_DIR="$build_dir" bash scripts/check-win32.sh
