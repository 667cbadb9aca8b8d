#!/usr/bin/env bash
# Runs a program of the Windows build under Wine; CMake's CROSSCOMPILING_EMULATOR of the
# MinGW build, so ctest starts every test through it:
#   scripts/windows/wine-run.sh DEPS_PREFIX PROGRAM.exe [ARGS...]
# It prints the program's standard output and error, merged, once the program has ended.
# The DLLs and Qt plug-ins come from the dependency prefix (scripts/windows/build-deps.sh).
# The Wine prefix is $WINEPREFIX (scripts/windows/test-wine.sh makes a fresh one for each run);
# without it, one below the user's cache folder.
set -euo pipefail
deps=$1
shift
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/rftool-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when Wine sets the prefix up.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine's drive Z: is the host's root folder.
windows_deps="Z:${deps//\//\\}"
export WINEPATH="$windows_deps\\bin"
export QT_PLUGIN_PATH="$windows_deps\\plugins"
# The offscreen platform's fonts (scripts/windows/wine-prefix.sh links them).
if [ -d "$WINEPREFIX/test-fonts" ]; then
  export QT_QPA_FONTDIR="Z:${WINEPREFIX//\//\\}\\test-fonts"
fi
# Wine gives a Windows program none of the host's QT_* variables, only WINEQT_* ones renamed.
for name in $(compgen -e | grep '^QT_'); do
  export "WINE$name=${!name}"
done
# The tests' HTTP server is the host's Python, a Linux program Wine starts as it is.
if python=$(command -v /usr/bin/python3 python3 | head -n 1); then
  export RFTOOL_TEST_PYTHON="Z:${python//\//\\}"
fi
# The output goes through a file: Windows processes the program starts (the desktop process,
# a console host) can outlive it holding its standard handles, and ctest would wait for them.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$@" </dev/null >"$output" 2>&1 || status=$?
cat "$output"
exit $status
