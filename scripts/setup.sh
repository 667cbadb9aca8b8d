#!/usr/bin/env bash
# Installs the dependencies on Debian 12. Safe to run again.
#   scripts/setup.sh --run    what building and running the tool need (scripts/run.sh)
#   scripts/setup.sh --test   that and the test, packaging and check tools (scripts/test.sh)
#   scripts/setup.sh --windows  that and the Windows cross-build, Wine and the installer tools
#                               (scripts/windows/build-deps.sh, test-wine.sh)
#   scripts/setup.sh          the same as --test
# One list per purpose: add a package to the list of what needs it.
set -euo pipefail

# Building and running the tool.
run_packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qtbase5-dev qttranslations5-l10n
  libhidapi-dev libcurl4-openssl-dev libzip-dev libsodium-dev libudev-dev
  xdg-utils xvfb xauth
  fonts-liberation fonts-wqy-microhei
  libqt5sql5-sqlite libqt5sql5-psql libqt5charts5-dev
)

# Tests, benchmarks, formatting, screenshots, help and icon sources, packages, Windows check.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  clang-format python3 minisign zip
  x11-apps xdotool imagemagick librsvg2-bin
  desktop-file-utils appstream dpkg-dev file help2man lintian
  g++-mingw-w64-x86-64
  postgresql-15 tshark
  sqlite3 libsqlite3-dev
)

# The Windows build: MinGW-w64 with posix threads, what Debian's source packages need to build
# (SQLite's amalgamation needs tclsh, libsodium's source autoreconf, Qt's translations
# lconvert), Wine to run the tests, NSIS for the installer, xwininfo to see its window.
windows_packages=(
  g++-mingw-w64-x86-64-posix dpkg-dev tcl autoconf automake libtool qttools5-dev-tools
  wine wine64 nsis x11-utils
)

case "${1:---test}" in
  --run) packages=("${run_packages[@]}") ;;
  --test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  --windows) packages=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: setup.sh [--run | --test | --windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "setup.sh: run as root or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# The results tests start their own PostgreSQL server in a temporary folder. A server package
# installed here must start no system server now (policy-rc.d refuses every service start while
# apt runs) and leave no cluster behind that would start at the next boot (the "main" cluster
# its installation creates is removed again).
new_server=0
for p in "${missing[@]}"; do
  if [ "$p" = postgresql-15 ]; then new_server=1; fi
done
had_cluster=0
[ -e /etc/postgresql/15/main ] && had_cluster=1
policy=/usr/sbin/policy-rc.d
if [ "$new_server" -eq 1 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# Written by scripts/setup.sh while it installs packages: no service starts.\nexit 101\n' \
    | "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 755 "$policy"
  trap '"${as_root[@]}" rm -f "$policy"' EXIT
fi

"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

if [ "$new_server" -eq 1 ] && [ "$had_cluster" -eq 0 ] && [ -e /etc/postgresql/15/main ]; then
  "${as_root[@]}" pg_dropcluster --stop 15 main
fi
