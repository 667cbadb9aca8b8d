#!/usr/bin/env bash
# Compiles the Windows-only sources for a Windows target with the MinGW cross compiler
# (g++-mingw-w64-x86-64), syntax and semantics only (-fsyntax-only, warnings are errors):
# every src/**/*_win32.cpp and every source with a _WIN32 / Q_OS_WIN branch. There is no Qt
# for Windows here: the host's Qt headers stand in (the classes these files use are the same
# on both systems; only qconfig's feature list differs), and the host's libzip and hidapi
# headers are offered alone, without the host's system headers. Also compiles the program's
# resource script (icon and version) with windres when a build folder holds it.
#   scripts/check-win32.sh            BUILD_DIR (default build) for the resource script
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
command -v "$cxx" >/dev/null || { echo "check-win32.sh: $cxx missing (g++-mingw-w64-x86-64)" >&2; exit 1; }
qt=$(pkg-config --variable=includedir Qt5Core)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only these library headers, so no Linux system header leaks into the Windows compile.
mkdir -p "$work/include"
for header in /usr/include/zip.h /usr/include/x86_64-linux-gnu/zipconf.h /usr/include/zipconf.h \
              /usr/include/hidapi/hidapi.h /usr/include/sodium.h /usr/include/curl; do
  [ -e "$header" ] && ln -s "$header" "$work/include/"
done
[ -d /usr/include/sodium ] && ln -s /usr/include/sodium "$work/include/sodium"

mapfile -t sources < <( (find src -name '*_win32.cpp'; grep -rlE '_WIN32|Q_OS_WIN' src --include='*.cpp') | sort -u)
includes=()
for dir in src/*/; do includes+=("-I$dir"); done
includes+=("-I${BUILD_DIR:-build}/generated")

failed=0
for source in "${sources[@]}"; do
  if "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
       -DRFTOOL_UPDATE_URL_BASE='""' -DRFTOOL_UPDATE_PUBLIC_KEY='""' \
       "${includes[@]}" -isystem "$work/include" \
       -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" \
       "$source"; then
    echo "ok      $source"
  else
    echo "FAILED  $source"
    failed=1
  fi
done

rc=${BUILD_DIR:-build}/generated/VorlinUsbDeviceRFTool.rc
if [ -f "$rc" ]; then
  if "$windres" "$rc" -O coff -o "$work/app.res"; then
    echo "ok      $rc"
  else
    echo "FAILED  $rc"
    failed=1
  fi
else
  echo "skipped $rc (configure a build first)"
fi
exit "$failed"
