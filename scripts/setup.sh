#!/usr/bin/env bash
# Installs every build and test dependency on Debian 12. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qtbase5-dev
  libhidapi-dev libcurl4-openssl-dev libzip-dev libsodium-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-format python3 minisign zip
  xvfb xauth x11-apps xdotool imagemagick librsvg2-bin
  fonts-liberation fonts-wqy-microhei
  libqt5sql5-sqlite libqt5sql5-psql postgresql libqt5charts5-dev libpcap-dev tshark
)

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
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
