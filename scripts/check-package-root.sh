#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root (debootstrap) and checks it there, as
# a user who gets it with apt would see it:
#   scripts/check-package-root.sh [--ids VVVV:PPPP] [--deb FILE] [--shots DIR]
# 1. apt install ./<package>.deb (made by scripts/package.sh --ids, default the example ids
#    1209:0001, unless --deb names one made with those ids), dependencies from the archive;
# 2. the package's udev rule names the ids, and udevadm test reads it;
# 3. the grant helper, run through its own command line with other ids, writes a rule that
#    udevadm test reads, and refuses anything but two hexadecimal ids;
# 4. the programs run as a normal user (a CJK font came with the package); with --shots, a
#    screenshot of the installed tool and of the demo in Chinese (xvfb-run, import) is written
#    into DIR;
# 5. purge leaves no file of the package and no rule of the grant helper.
# Needs root (chroot, mounts) and the Debian archive. The debootstrap tarball is kept in
# ${XDG_CACHE_HOME:-~/.cache}/rftool-fresh-root.
set -euo pipefail
cd "$(dirname "$0")/.."

ids=1209:0001
deb=
shots=
while [ $# -gt 0 ]; do
  case $1 in
    --ids) ids=$2; shift 2 ;;
    --deb) deb=$(realpath "$2"); shift 2 ;;
    --shots) shots=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: check-package-root.sh [--ids VVVV:PPPP] [--deb FILE] [--shots DIR]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "check-package-root.sh: needs root (chroot)" >&2; exit 1; }
[[ "$ids" =~ ^[0-9a-fA-F]{4}:[0-9a-fA-F]{4}$ ]] || { echo "check-package-root.sh: bad --ids" >&2; exit 2; }
vendor=${ids%%:*}; vendor=${vendor,,}
product=${ids##*:}; product=${product,,}
app=VorlinUsbDeviceRFTool
helper=/usr/libexec/$app/$app-grant-access
mirror=http://deb.debian.org/debian

if [ -z "$deb" ]; then
  bash scripts/package.sh --ids "$ids"
  deb=$(realpath "$(ls build-package/*.deb)")
fi
command -v debootstrap >/dev/null || apt-get install -y -q --no-install-recommends debootstrap

cache=${XDG_CACHE_HOME:-$HOME/.cache}/rftool-fresh-root
tarball=$cache/bookworm-minbase.tgz
mkdir -p "$cache"
if [ ! -s "$tarball" ]; then
  work=$(mktemp -d)
  debootstrap --variant=minbase --make-tarball "$tarball.part" bookworm "$work" "$mirror"
  mv "$tarball.part" "$tarball"
  rm -rf "$work"
fi

root=$(mktemp -d /tmp/rftool-root.XXXXXX)
chmod 755 "$root"
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" || true; done
  rm -rf "$root"
}
trap cleanup EXIT
debootstrap --variant=minbase --unpack-tarball "$tarball" bookworm "$root" "$mirror" >/dev/null
for fs in proc sys dev dev/pts; do
  mkdir -p "$root/$fs"
  mount --bind "/$fs" "$root/$fs"
  mounts+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
# Services never start in the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
apt_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $*"; }

step "apt install ./$(basename "$deb")"
apt_root update >/dev/null
cp "$deb" "$root/tmp/"
apt_root install "./tmp/$(basename "$deb")" >"$root/tmp/install.log" 2>&1 \
  || { cat "$root/tmp/install.log" >&2; exit 1; }
grep -E '^Setting up .*(fonts-|pkexec|vorlin)' "$root/tmp/install.log" | sed 's/^/   /'
# dpkg-query fails for the alternative that is not installed.
cjk_fonts=$( (in_root dpkg-query -W -f '${Package} ${Status}\n' fonts-noto-cjk fonts-wqy-microhei \
  2>/dev/null || true) | awk '/install ok installed/ {print $1}')
[ -n "$cjk_fonts" ] || fail "no CJK font came with the package"
echo "   CJK font installed with it: $cjk_fonts"

step "the package's udev rule and AppStream entry name $vendor:$product"
rule=/usr/lib/udev/rules.d/70-vorlin-rftool.rules
grep -v '^#' "$root$rule" | sed 's/^/   /'
grep -qx "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"$vendor\", ATTRS{idProduct}==\"$product\", TAG+=\"uaccess\", GROUP=\"plugdev\", MODE=\"0660\"" \
  "$root$rule" || fail "the package's rule does not name $vendor:$product"
grep -q "<modalias>usb:v${vendor^^}p${product^^}d\*</modalias>" \
  "$root/usr/share/metainfo/com.vorlin.$app.metainfo.xml" || fail "AppStream modalias"

# udevadm for the checks below (not a dependency of the package).
apt_root install --no-install-recommends udev >/dev/null 2>&1 || fail "installing udev"
# udevadm test reads every rules file and names the ones it cannot parse; a device of the
# host's sysfs gives it something to run the rules on.
udev_reads() {
  local file=$1 output
  output=$(in_root udevadm test --action=add /sys/class/mem/null 2>&1) || true
  grep -q "Reading rules file: $file" <<<"$output" || { echo "   udevadm did not read $file"; return 1; }
  if grep -E "^$file:[0-9]+ " <<<"$output" | grep -qiv "^$file:[0-9]* *$"; then
    grep -E "^$file:[0-9]+ " <<<"$output" | sed 's/^/   /'
    return 1
  fi
  echo "   udevadm test read $file without a complaint"
}
# The check itself: a rule udev cannot parse must fail it.
broken=/etc/udev/rules.d/99-rftool-check-broken.rules
echo 'SUBSYSTEM=="hidraw", NO_SUCH_KEY=="x", MODE="0660"' >"$root$broken"
! udev_reads "$broken" >/dev/null || fail "udevadm test took a broken rule for a valid one"
rm "$root$broken"
udev_reads "$rule" || fail "udevadm test on the package's rule"

other_vendor=1a2b
other_product=3c4d
[ "$other_vendor:$other_product" != "$vendor:$product" ] || other_product=3c4e
step "the grant helper, run as root through its command line: $helper ${other_vendor^^} $other_product"
in_root "$helper" "${other_vendor^^}" "$other_product" | sed 's/^/   /' || fail "the grant helper failed"
granted=/etc/udev/rules.d/70-vorlin-rftool-$other_vendor-$other_product.rules
[ -f "$root$granted" ] || fail "the grant helper wrote no $granted"
grep -v '^#' "$root$granted" | sed 's/^/   /'
grep -qx "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"$other_vendor\", ATTRS{idProduct}==\"$other_product\", TAG+=\"uaccess\", GROUP=\"plugdev\", MODE=\"0660\"" \
  "$root$granted" || fail "the granted rule does not name $other_vendor:$other_product"
[ "$(stat -c %a "$root$granted")" = 644 ] || fail "the granted rule is not mode 644"
udev_reads "$granted" || fail "udevadm test on the granted rule"
step "the grant helper refuses anything but two hexadecimal ids"
for arguments in "" "1a2b" "1a2b 3c4d 5e6f" "1a2 3c4d" "0x1a2b 3c4d" "1a2b 3c4g" "--help" \
                 "/etc/passwd 3c4d" "1a2b ../../x" "-1a2 3c4d"; do
  before=$(ls "$root/etc/udev/rules.d")
  # shellcheck disable=SC2086
  if in_root "$helper" $arguments >/dev/null 2>&1; then
    fail "the helper accepted '$arguments'"
  else
    status=$?
    [ "$status" -eq 2 ] || fail "the helper refused '$arguments' with status $status, not 2"
  fi
  [ "$(ls "$root/etc/udev/rules.d")" = "$before" ] || fail "the helper wrote a file for '$arguments'"
done
echo "   refused all with status 2, nothing written"

step "the programs as a normal user"
in_root useradd --create-home tester
as_user() { in_root runuser -u tester -- env LANG=C.UTF-8 HOME=/home/tester "$@"; }
as_user sh -c "cd /home/tester && $app --version && $app-demo --version && $app-cli --version" \
  | sed 's/^/   /' || fail "--version"
# The command line refuses a simulated board for permission, in Chinese (the default).
as_user sh -c "cd /home/tester && $app-cli --demo --demo-denied 1 --mode bt-carrier --duration 1" \
  >"$root/tmp/cli.log" 2>&1 || true
sed 's/^/   /' "$root/tmp/cli.log"
grep -q -- "--grant-access --vid 046d --pid c077" "$root/tmp/cli.log" || fail "the command line's permission message"

if [ -n "$shots" ]; then
  step "screenshots in Chinese into $shots"
  apt_root install --no-install-recommends xvfb xauth x11-utils imagemagick >/dev/null 2>&1 \
    || fail "installing xvfb and imagemagick"
  mkdir -p "$shots"
  cat >"$root/tmp/shoot.sh" <<'EOF'
#!/bin/sh
# Starts the program in an empty folder, waits for its window, then for its start step, and
# writes the screen to $2.
program=$1 out=$2
cd "$(mktemp -d)"
"$program" &
pid=$!
i=0
until xwininfo -root -tree | grep -q '"VorlinUsbDeviceRFTool_V'; do
  i=$((i + 1)); [ $i -lt 300 ] || { kill $pid; exit 1; }
  sleep 0.1
done
# The window's start step runs 500 ms after it is shown; the demo then finds its board.
sleep 3
import -window root "$out"
kill $pid
wait $pid 2>/dev/null || true
EOF
  chmod 755 "$root/tmp/shoot.sh"
  for program in "$app" "$app-demo"; do
    as_user xvfb-run -a -s "-screen 0 1600x1000x24" /tmp/shoot.sh "$program" "/tmp/$program.png" \
      || fail "screenshot of $program"
    cp "$root/tmp/$program.png" "$shots/$program-zh-fresh-root.png" 2>/dev/null \
      && echo "   $shots/$program-zh-fresh-root.png"
  done
fi

step "apt purge"
package=$(dpkg-deb --field "$deb" Package)
files=$(in_root dpkg -L "$package" | grep -v '^/\.$')
apt_root purge "$package" >/dev/null 2>&1 || fail "purge"
left=$(while read -r path; do
  [ ! -f "$root$path" ] || echo "$path"
done <<<"$files")
[ -z "$left" ] || fail "files left after purge: $left"
[ ! -e "$root$granted" ] || fail "the granted rule was left after purge"
echo "   nothing of the package left"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "fresh root OK"
