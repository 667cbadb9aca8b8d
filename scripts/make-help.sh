#!/usr/bin/env bash
# Builds the two help documents in res/file from their HTML sources in
# res/file/src with a small Qt program (scripts/make_help_pdf.cpp). The Chinese
# guide needs a CJK font (fonts-wqy-microhei); scripts/setup.sh installs it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/res/file/src"
out="$root/res/file"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Qt 5 is built with reduced relocations, so the tool must be position independent.
g++ -std=c++17 -O1 -fPIC "$root/scripts/make_help_pdf.cpp" -o "$work/make_help_pdf" \
  $(pkg-config --cflags --libs Qt5Gui)

render() {
  QT_QPA_PLATFORM=offscreen "$work/make_help_pdf" "$src/$1" "$out/$2"
  echo "made res/file/$2"
}

render guide_cn.html "Vorlin USB 设备 RF 测试工用户指南.pdf"
render guide_en.html "Vorlin Usb Device Rf Test Tool user's guide.pdf"
