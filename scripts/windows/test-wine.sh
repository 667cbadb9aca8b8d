#!/usr/bin/env bash
# Builds the Windows programs and tests with MinGW-w64 (preset windows-mingw) and runs the
# whole CTest suite under Wine, on an Xvfb display, in a fresh Wine prefix
# (build-mingw/wine). Needs the dependency prefix of scripts/windows/build-deps.sh.
#   scripts/windows/test-wine.sh [CTEST_ARGS...]     e.g. -R core_fun
# Exit status: ctest's.
set -euo pipefail
cd "$(dirname "$0")/../.."

RFTOOL_WIN_DEPS=${RFTOOL_WIN_DEPS:-$(scripts/windows/build-deps.sh --print-prefix)}
export RFTOOL_WIN_DEPS
if [ ! -f "$RFTOOL_WIN_DEPS/.complete" ]; then
  echo "test-wine.sh: no Windows dependency prefix; run scripts/windows/build-deps.sh" >&2
  exit 1
fi
for tool in wine wineboot wineserver xvfb-run; do
  command -v "$tool" >/dev/null || { echo "test-wine.sh: $tool missing (scripts/setup.sh --windows)" >&2; exit 1; }
done

cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw -j"${RFTOOL_JOBS:-2}"

# A fresh prefix for every run: nothing of an earlier run (registry, files under C:) counts.
export WINEPREFIX=$PWD/build-mingw/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$WINEPREFIX"
# The prefix's Wine server stays for this run only.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  scripts/windows/wine-prefix.sh
  status=0
  ctest --preset windows-mingw "$@" || status=$?
  wineserver -k || true
  exit $status' test-wine "$@"
