#!/usr/bin/env bash
# Installs the build into a staging folder (prefix /usr, as the package does) and checks the
# installed tree: the program, its shipped files, desktop entry, icons, udev rule and
# AppStream metadata (validated), that the installed program finds its icons and help
# documents when started from another folder, and prints its version without a display.
#   check-install.sh <build dir> <configuration> <install probe>
set -euo pipefail

build_dir=$1
config=$2
probe=$3
app=VorlinUsbDeviceRFTool
app_id=com.vorlin.VorlinUsbDeviceRFTool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build_dir" --config "$config" --prefix /usr >"$work/install.log" \
  || { cat "$work/install.log" >&2; exit 1; }

usr="$stage/usr"
data="$usr/share/$app"
expected=(
  "bin/$app"
  "share/$app/res/image/logo.ico"
  "share/$app/res/image/help_file.ico"
  "share/$app/res/image/sel.ico"
  "share/$app/res/image/language.ico"
  "share/$app/res/image/blank.ico"
  "share/$app/res/file/Vorlin USB 设备 RF 测试工用户指南.pdf"
  "share/$app/res/file/Vorlin Usb Device Rf Test Tool user's guide.pdf"
  "share/$app/res/udev/70-vorlin-rftool.rules"
  "share/$app/res/wireshark/vorlin_frames.lua"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "lib/udev/rules.d/70-vorlin-rftool.rules"
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -s "$usr/$file" ] || fail "not installed: $file"
done
[ -x "$usr/bin/$app" ] || fail "program not executable"
# Only the product: no demo, no tests, no icon sources among the data files.
[ ! -e "$usr/bin/$app-demo" ] || fail "the demo program was installed"
[ ! -e "$data/res/image/src" ] || fail "icon sources were installed"

for size in 16 48 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "$size x $size" \
    || fail "icon ${size}x${size} has another size"
done
rule="$usr/lib/udev/rules.d/70-vorlin-rftool.rules"
grep -q '^SUBSYSTEM=="hidraw", ATTRS{idVendor}=="046d", ATTRS{idProduct}=="c077", TAG+="uaccess"$' \
  "$rule" || fail "udev rule: $(grep -v '^#' "$rule")"

desktop-file-validate "$usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
grep -q "^Exec=$app\$" "$usr/share/applications/$app_id.desktop" || fail "desktop Exec"
grep -q "^Icon=$app_id\$" "$usr/share/applications/$app_id.desktop" || fail "desktop Icon"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$app_id.metainfo.xml" \
  || fail "appstreamcli validate"

# Started from another folder, the installed program finds its files in share/<name>.
cp "$probe" "$usr/bin/"
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
(cd "$elsewhere" && QT_QPA_PLATFORM=offscreen "$usr/bin/$(basename "$probe")") \
  || fail "the installed program does not find its icons and help documents"
rm "$usr/bin/$(basename "$probe")"

# --version needs no display.
version=$(cd "$elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$usr/bin/$app" --version) || fail "--version failed"
expected_version=$(sed -n 's/^#define RFTOOL_VERSION_TEXT "\(.*\)"$/\1/p' \
  "$build_dir/generated/RfToolVersion.h")
[ "$version" = "$app $expected_version" ] || fail "--version printed '$version'"
[ -z "$(ls -A "$elsewhere")" ] || fail "--version wrote files: $(ls -A "$elsewhere")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree OK"
