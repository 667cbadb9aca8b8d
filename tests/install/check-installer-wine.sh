#!/usr/bin/env bash
# The Windows installer under Wine: builds it (cpack -G NSIS) from the MinGW build, installs
# it silently into a fresh Wine prefix, starts the installed program (--version, then its
# window through the Start-menu entry, closed as a user closes it), uninstalls it silently and
# checks that only the user's files are left. Needs an X display (Xvfb: test-wine.sh).
#   check-installer-wine.sh BUILD_DIR VERSION_TEXT WINDOW_TITLE
set -euo pipefail
build=$1
version=$2
title=$3
product=VorlinUsbDeviceRFTool

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# The installed program finds everything in its own folder: no build paths.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.5
  done
}

cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G NSIS"; }
installer=$work/package/$product-$version-win64.exe
[ -f "$installer" ] || fail "no installer $installer: $(ls "$work/package")"
echo "installer: $(basename "$installer"), $(du -h "$installer" | cut -f1)"

bash "$(dirname "$0")/../../scripts/windows/wine-prefix.sh"
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/$product"
# The Start-menu folder is the installer's name with its version, as CPack names it.
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorlin USB Device RF Tool $version"

wine "$installer" /S
wineserver -w
for file in "$product.exe" Uninstall.exe Qt5Core.dll Qt5Widgets.dll Qt5Charts.dll Qt5Sql.dll \
            platforms/qwindows.dll sqldrivers/qsqlite.dll imageformats/qico.dll \
            styles/qwindowsvistastyle.dll translations/qt_zh_CN.qm libhidapi.dll \
            libstdc++-6.dll res/image/logo.ico "res/file/Vorlin Usb Device Rf Test Tool user's guide.pdf"; do
  [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$menu/Vorlin USB Device RF Tool.lnk" ] || fail "no Start-menu entry: $(ls -R "$drive_c/ProgramData/Microsoft/Windows/Start Menu" 2>&1)"
[ -f "$menu/Uninstall.lnk" ] || fail "no Start-menu entry for the uninstaller"
wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" >/dev/null 2>&1 ||
  fail "no uninstall entry in the registry"
echo "installed: $(find "$folder" -type f | wc -l) files"

out=$(wine "C:\\Program Files\\$product\\$product.exe" --version | tr -d '\r')
[ "$out" = "$product $version" ] || fail "--version printed '$out'"
echo "--version: $out"

# The window, started as the Start menu starts it.
wine start /d "C:\\Program Files\\$product" "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vorlin USB Device RF Tool $version\\Vorlin USB Device RF Tool.lnk"
window_shown() { xwininfo -root -tree | grep -qF "\"$title\""; }
wait_for 120 window_shown || fail "no window titled $title"
echo "window: $title"
# Closed as a user closes it: the program saves its settings and ends.
wine taskkill /im "$product.exe" >/dev/null
wait_for 60 test -f "$folder/$product.temp" || fail "the close wrote no settings file"
# Wine's tasklist lists nothing; the prefix's server ends once no program of it runs.
timeout 120 wineserver -w || fail "the program did not end"

wine "C:\\Program Files\\$product\\Uninstall.exe" /S
wineserver -w
# The uninstaller runs as a copy in the temporary folder; it has ended when wineserver is idle.
left=$(cd "$folder" 2>/dev/null && find . -mindepth 1 | sort || true)
[ "$left" = "./$product.temp" ] || fail "left after uninstalling: ${left:-nothing at all}"
[ ! -e "$menu" ] || fail "Start-menu entries left: $(ls "$menu")"
if wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" >/dev/null 2>&1; then
  fail "uninstall entry left in the registry"
fi
echo "uninstalled: only the user's settings file is left"
