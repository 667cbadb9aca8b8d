#!/usr/bin/env bash
# Installs the build into a staging folder (prefix /usr, as the package does) and checks the
# installed tree: the programs (the product free of the simulated board, the demo beside it),
# the grant helper and its polkit action, the shipped files, desktop entries, icons, the udev
# rule for the build's board ids (none without ids) and AppStream metadata (validated), that
# the installed program finds its icons and help documents when started from another folder,
# and prints its version without a display.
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
  "share/$app/res/wireshark/vorlin_frames.lua"
  "bin/$app-demo"
  "bin/$app-cli"
  "libexec/$app/$app-grant-access"
  "share/polkit-1/actions/$app_id.grant-access.policy"
  "share/applications/$app_id.desktop"
  "share/applications/$app_id.Demo.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "share/bash-completion/completions/$app-cli"
  "share/doc/vorlin-usb-device-rf-tool/copyright"
  "share/doc/vorlin-usb-device-rf-tool/changelog.gz"
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -s "$usr/$file" ] || fail "not installed: $file"
done
[ -x "$usr/bin/$app" ] || fail "program not executable"
# The product holds no simulated board (its classes' type names would be in the program);
# the demo does.
! grep -qa SimBackend "$usr/bin/$app" || fail "the product program holds the simulated board"
grep -qa SimBackend "$usr/bin/$app-demo" || fail "the demo program lacks the simulated board"
[ ! -e "$data/res/image/src" ] || fail "icon sources were installed"
# pkexec runs the helper at the path its action names.
grep -q "<annotate key=\"org.freedesktop.policykit.exec.path\">/usr/libexec/$app/$app-grant-access</annotate>" \
  "$usr/share/polkit-1/actions/$app_id.grant-access.policy" || fail "polkit action: helper path"
# The helper takes two ids of four hexadecimal digits and nothing else.
for arguments in "" "1209" "1209 0001 extra" "12 0001" "0x12 0001" "1209 000g" "--help" \
                 "/etc/passwd 0001" "1209 ../x"; do
  # shellcheck disable=SC2086
  if "$usr/libexec/$app/$app-grant-access" $arguments >/dev/null 2>&1; then
    fail "the grant helper accepted '$arguments'"
  elif [ $? -ne 2 ]; then
    fail "the grant helper refused '$arguments' with another status than 2"
  fi
done
if help2man --version >/dev/null 2>&1; then
  for program in "$app" "$app-cli" "$app-demo"; do
    zcat "$usr/share/man/man1/$program.1.gz" | grep -q '^\.TH' || fail "man page of $program"
  done
fi

for size in 16 48 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "$size x $size" \
    || fail "icon ${size}x${size} has another size"
done
# The udev rule and the AppStream hardware entry name the build's board ids, or are absent.
cache_value() { sed -n "s/^$1:[A-Z]*=\(.*\)\$/\1/p" "$build_dir/CMakeCache.txt"; }
vendor=$(cache_value RFTOOL_UDEV_VENDOR_ID)
product=$(cache_value RFTOOL_UDEV_PRODUCT_ID)
rule="$usr/lib/udev/rules.d/70-vorlin-rftool.rules"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
if [ -n "$vendor" ]; then
  grep -qx "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"${vendor,,}\", ATTRS{idProduct}==\"${product,,}\", TAG+=\"uaccess\", GROUP=\"plugdev\", MODE=\"0660\"" \
    "$rule" || fail "udev rule: $(grep -v '^#' "$rule")"
  grep -q "<modalias>usb:v${vendor^^}p${product^^}d\*</modalias>" "$metainfo" \
    || fail "AppStream modalias"
else
  [ ! -e "$rule" ] || fail "a udev rule was installed without board ids"
  ! grep -q "<modalias>" "$metainfo" || fail "a modalias was written without board ids"
fi

for entry in "$app_id" "$app_id.Demo"; do
  desktop-file-validate "$usr/share/applications/$entry.desktop" || fail "desktop-file-validate $entry"
done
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
