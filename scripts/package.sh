#!/usr/bin/env bash
# Builds the Debian package of the tool with cpack and checks what it holds.
#   scripts/package.sh          configures and builds in $BUILD_DIR (default build-package,
#                               Release) when needed, then packs there
#   BUILD_DIR=build scripts/package.sh   packs an existing build (CI reuses the test build)
# The .deb is written into the build folder; its library dependencies come from
# dpkg-shlibdeps.
#
# The package's update server and key are required, from the environment:
#   RFTOOL_UPDATE_URL_BASE=https://updates.example \
#   RFTOOL_UPDATE_PUBLIC_KEY="$(tail -n 1 minisign.pub)" scripts/package.sh
# A package built without them would ask the development server and accept no update.
set -euo pipefail
cd "$(dirname "$0")/.."

# --- update settings of the package ----------------------------------------------------------
update_url=${RFTOOL_UPDATE_URL_BASE:-}
update_key=${RFTOOL_UPDATE_PUBLIC_KEY:-}
if ! [[ "$update_url" =~ ^https?://[^[:space:]]+$ ]]; then
  echo "package.sh: set RFTOOL_UPDATE_URL_BASE to the update server (http:// or https://)," \
       "got '$update_url'" >&2
  exit 2
fi
case "$update_url" in
  *://127.*|*://localhost*|*://\[::1\]*)
    echo "package.sh: RFTOOL_UPDATE_URL_BASE names this machine ($update_url);" \
         "a package needs the real update server" >&2
    exit 2 ;;
esac
if ! [[ "$update_key" =~ ^RW[A-Za-z0-9+/]{54}$ ]]; then
  echo "package.sh: set RFTOOL_UPDATE_PUBLIC_KEY to the key line of minisign.pub" \
       "(56 characters starting with RW), got '$update_key'" >&2
  exit 2
fi
update_settings=(-DRFTOOL_UPDATE_URL_BASE="$update_url" -DRFTOOL_UPDATE_PUBLIC_KEY="$update_key")
# --- end of the update settings ---------------------------------------------------------------

bash scripts/setup.sh --test
build_dir=${BUILD_DIR:-build-package}
app=VorlinUsbDeviceRFTool
app_id=com.vorlin.VorlinUsbDeviceRFTool

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DRFTOOL_BUILD_TESTS=OFF -DRFTOOL_BUILD_BENCHMARKS=OFF
fi
# The update settings of every package are the ones given now (one generated header changes).
cmake -S . -B "$build_dir" "${update_settings[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "$app"
(cd "$build_dir" && cpack -G DEB >cpack.log) || { cat "$build_dir/cpack.log" >&2; exit 1; }

deb=$(ls -t "$build_dir"/*.deb | head -n 1)
contents=$(dpkg-deb --contents "$deb")
missing=0
for path in "./usr/bin/$app" \
            "./usr/share/$app/res/image/logo.ico" \
            "./usr/share/$app/res/file/Vorlin Usb Device Rf Test Tool user's guide.pdf" \
            "./usr/share/$app/res/wireshark/vorlin_frames.lua" \
            "./usr/share/applications/$app_id.desktop" \
            "./usr/share/metainfo/$app_id.metainfo.xml" \
            "./usr/share/icons/hicolor/256x256/apps/$app_id.png" \
            "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "./usr/lib/udev/rules.d/70-vorlin-rftool.rules"; do
  grep -qF " $path" <<<"$contents" || { echo "package.sh: $deb lacks $path" >&2; missing=1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt5widgets5 libhidapi-hidraw0 libcurl4 libzip4 libsodium23 libqt5sql5-sqlite; do
  grep -q "$library" <<<"$depends" || { echo "package.sh: Depends lacks $library: $depends" >&2; missing=1; }
done
[ "$missing" -eq 0 ] || exit 1
# The packaged program asks the given server and trusts the given key.
for setting in "$update_url" "$update_key"; do
  grep -qF "\"$setting\"" "$build_dir/generated/RfToolUpdate.h" \
    || { echo "package.sh: the build does not carry $setting" >&2; exit 1; }
done
echo "package.sh: $deb"
echo "  Depends: $depends"
echo "  Updates: $update_url, key $update_key"
