#!/usr/bin/env bash
# Builds the Debian package of the tool with cpack and checks what it holds and what lintian
# says of it.
#   scripts/package.sh --ids VVVV:PPPP   the package's udev rule and AppStream hardware entry
#                                        are for the boards with these USB ids (hexadecimal)
#   scripts/package.sh --ids none        no static rule: users get access through the tool's
#                                        Grant access action
# The ids are required: a package names no device unless told which. It is built in
# $BUILD_DIR (default build-package), Release, with Debian's hardening flags; the .deb is
# written there. Its library dependencies come from dpkg-shlibdeps.
#
# The package's update server and key are required too, from the environment:
#   RFTOOL_UPDATE_URL_BASE=https://updates.example \
#   RFTOOL_UPDATE_PUBLIC_KEY="$(tail -n 1 minisign.pub)" scripts/package.sh --ids ...
# A package built without them would ask the development server and accept no update.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: package.sh --ids VVVV:PPPP | --ids none" >&2
  exit 2
}

# Board ids (required).
ids=
while [ $# -gt 0 ]; do
  case $1 in
    --ids) [ $# -ge 2 ] || usage; ids=$2; shift 2 ;;
    *) usage ;;
  esac
done
if [ "$ids" = none ]; then
  id_options=(-DRFTOOL_UDEV_VENDOR_ID= -DRFTOOL_UDEV_PRODUCT_ID=)
elif [[ "$ids" =~ ^([0-9A-Fa-f]{4}):([0-9A-Fa-f]{4})$ ]]; then
  id_options=(-DRFTOOL_UDEV_VENDOR_ID="${BASH_REMATCH[1],,}" -DRFTOOL_UDEV_PRODUCT_ID="${BASH_REMATCH[2],,}")
else
  usage
fi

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

# Debian's hardening flags (stack protector, fortified functions, full RELRO, immediate
# binding), as a Debian build of the package would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flag_options=(
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DRFTOOL_BUILD_TESTS=OFF -DRFTOOL_BUILD_BENCHMARKS=OFF \
  "${id_options[@]}" "${flag_options[@]}" "${update_settings[@]}" >"$build_dir.configure.log" \
  || { cat "$build_dir.configure.log" >&2; exit 1; }
rm -f "$build_dir.configure.log"
cmake --build "$build_dir" --parallel "$(nproc)"
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >cpack.log) || { cat "$build_dir/cpack.log" >&2; exit 1; }

deb=$(ls "$build_dir"/*.deb)
contents=$(dpkg-deb --contents "$deb")
package=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)
missing=0
expected=("./usr/bin/$app" "./usr/bin/$app-cli" "./usr/bin/$app-demo"
          "./usr/libexec/$app/$app-grant-access"
          "./usr/share/polkit-1/actions/$app_id.grant-access.policy"
          "./usr/share/$app/res/image/logo.ico"
          "./usr/share/$app/res/file/Vorlin Usb Device Rf Test Tool user's guide.pdf"
          "./usr/share/$app/res/wireshark/vorlin_frames.lua"
          "./usr/share/applications/$app_id.desktop"
          "./usr/share/applications/$app_id.Demo.desktop"
          "./usr/share/metainfo/$app_id.metainfo.xml"
          "./usr/share/icons/hicolor/256x256/apps/$app_id.png"
          "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
          "./usr/share/man/man1/$app.1.gz" "./usr/share/man/man1/$app-cli.1.gz"
          "./usr/share/man/man1/$app-demo.1.gz"
          "./usr/share/bash-completion/completions/$app-cli"
          "./usr/share/doc/$package/copyright" "./usr/share/doc/$package/changelog.gz")
rule="./usr/lib/udev/rules.d/70-vorlin-rftool.rules"
if [ "$ids" = none ]; then
  ! grep -qF " $rule" <<<"$contents" || { echo "package.sh: $deb has a udev rule" >&2; missing=1; }
else
  expected+=("$rule")
fi
for path in "${expected[@]}"; do
  grep -qF " $path" <<<"$contents" || { echo "package.sh: $deb lacks $path" >&2; missing=1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt5widgets5 libhidapi-hidraw0 libcurl4 libzip4 libsodium23 \
               libqt5sql5-sqlite "fonts-noto-cjk | fonts-wqy-microhei"; do
  grep -qF "$library" <<<"$depends" || { echo "package.sh: Depends lacks $library: $depends" >&2; missing=1; }
done
changelog_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' packaging/linux/changelog)
[ "$changelog_version" = "$version" ] \
  || { echo "package.sh: packaging/linux/changelog starts with $changelog_version, not $version" >&2; missing=1; }
[ "$missing" -eq 0 ] || exit 1
# The packaged program asks the given server and trusts the given key.
for setting in "$update_url" "$update_key"; do
  grep -qF "\"$setting\"" "$build_dir/generated/RfToolUpdate.h" \
    || { echo "package.sh: the build does not carry $setting" >&2; exit 1; }
done

# Debian's own checks: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "package.sh: $deb (lintian: no errors, no warnings)"
echo "  Depends: $depends"
echo "  Updates: $update_url, key $update_key"
