#!/usr/bin/env bash
# Cross-builds, with MinGW-w64 (posix threads), the libraries the tool links on Windows from
# Debian 12's own source packages: Qt 5.15 (qtbase: Widgets, SQL with SQLite, the windows and
# offscreen platform plug-ins; qtcharts), Qt's Chinese translation, hidapi (windows backend),
# libcurl (Schannel), libzip with zlib, libsodium and GoogleTest.
#
# Everything goes into one prefix, ${XDG_CACHE_HOME:-~/.cache}/rftool-win-deps/<key>, where
# <key> names the source versions and the hash of this script; a finished prefix holds the
# stamp file .complete (wall time and size inside) and a second run returns at once. Each
# piece has its own stamp in .parts/, so an interrupted run goes on where it stopped.
#   scripts/windows/build-deps.sh [-jN]      prints the prefix on its last line
#   scripts/windows/build-deps.sh --print-prefix   the prefix a build would use (no build)
# Needs root for the deb-src entry and apt-get (or both done beforehand), and the packages
# scripts/setup.sh --windows installs. Run it niced: it keeps two cores busy for hours.
set -Eeuo pipefail

jobs=2
print_only=0
for arg in "$@"; do
  case "$arg" in
    -j*) jobs=${arg#-j} ;;
    --print-prefix) print_only=1 ;;
    *) echo "build-deps.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

script_dir=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/rftool-win-deps
host=x86_64-w64-mingw32

# Source packages, newest version first in the archive; zlib and sqlite3 come first since Qt
# and libzip build on them.
packages=(zlib sqlite3 libsodium libzip curl hidapi googletest
          qtbase-opensource-src qtcharts-opensource-src qttranslations-opensource-src)

sources_file=/etc/apt/sources.list.d/rftool-win-deb-src.sources
ensure_deb_src() {
  if apt-cache showsrc --only-source qtbase-opensource-src 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  [ "$(id -u)" -eq 0 ] || { echo "build-deps.sh: no deb-src entry; run once as root" >&2; exit 1; }
  cat >"$sources_file" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

# The versions apt knows for a source package, newest first.
versions_of() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -urV
}

# Downloads a source package into $cache/sources, trying the versions newest first (a
# security update may be listed before the mirror holds its files). Prints the version got.
# With --print-prefix nothing is downloaded: the newest version downloaded before counts.
fetch_source() {
  local pkg=$1 version
  if [ "$print_only" -eq 1 ]; then
    version=$(cat "$cache/sources/${pkg}"_*.dsc.ok 2>/dev/null | sort -rV | head -n 1)
    [ -n "$version" ] && echo "$version"
    return
  fi
  mkdir -p "$cache/sources"
  for version in $(versions_of "$pkg"); do
    local dsc="$cache/sources/${pkg}_${version#*:}.dsc"
    if [ -f "$dsc.ok" ]; then echo "$version"; return 0; fi
    if (cd "$cache/sources" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1); then
      echo "$version" >"$dsc.ok"
      echo "$version"
      return 0
    fi
  done
  return 1
}

if [ "$print_only" -eq 0 ]; then
  ensure_deb_src
fi
declare -A version
for pkg in "${packages[@]}"; do
  if v=$(fetch_source "$pkg"); then
    version[$pkg]=$v
  elif [ "$pkg" = qttranslations-opensource-src ]; then
    # The mirror may lack this source package; its arch-independent binary package holds
    # the same .qm files, compiled by Debian from that source.
    version[$pkg]=deb-$(apt-cache policy qttranslations5-l10n | awk '/Candidate:/ {print $2}')
  elif [ "$print_only" -eq 1 ]; then
    echo "build-deps.sh: the sources of $pkg were never downloaded: no prefix is built" >&2
    exit 1
  else
    echo "build-deps.sh: cannot download the source of $pkg" >&2
    exit 1
  fi
done

key=$( { for pkg in "${packages[@]}"; do echo "$pkg ${version[$pkg]}"; done
         sha256sum "$0" | cut -d' ' -f1; } | sha256sum | cut -c1-16)
prefix=$cache/$key
if [ "$print_only" -eq 1 ]; then echo "$prefix"; exit 0; fi
if [ -f "$prefix/.complete" ]; then
  cat "$prefix/.complete"
  echo "$prefix"
  exit 0
fi

for tool in ${host}-gcc-posix ${host}-g++-posix ${host}-windres tclsh make cmake ninja lconvert \
            autoreconf libtoolize; do
  command -v "$tool" >/dev/null || { echo "build-deps.sh: $tool missing (scripts/setup.sh --windows)" >&2; exit 1; }
done

work=$cache/work-$key
mkdir -p "$prefix/.parts" "$work"
# The compilers with posix threads under the names the build systems look for.
mkdir -p "$work/toolbin"
for tool in gcc g++ c++ cpp; do
  ln -sf "/usr/bin/${host}-${tool}-posix" "$work/toolbin/${host}-${tool}"
done
export PATH="$work/toolbin:$PATH"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH

toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $work/toolbin/${host}-gcc)
set(CMAKE_CXX_COMPILER $work/toolbin/${host}-g++)
set(CMAKE_RC_COMPILER ${host}-windres)
set(CMAKE_FIND_ROOT_PATH $prefix /usr/${host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# Unpacks a downloaded source package (Debian's patches applied) into $work; prints its folder.
unpack() {
  local pkg=$1 v=${version[$1]#*:}
  local dir="$work/src-$pkg"
  if [ ! -d "$dir" ]; then
    dpkg-source --no-check -x "$cache/sources/${pkg}_${v}.dsc" "$dir" >/dev/null
  fi
  echo "$dir"
}

part_done() { [ -f "$prefix/.parts/$1" ]; }

cmake_part() {
  local name=$1 dir=$2; shift 2
  cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name.log"
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log"
  cmake --install "$work/build-$name" >>"$work/$name.log"
}

# zlib as a static library, taken into libzip's DLL (Debian's source lacks the win32 folder
# with the resource script its DLL needs).
build_zlib() {
  local dir; dir=$(unpack zlib)
  cmake -S "$dir" -B "$work/build-zlib" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release >"$work/zlib.log"
  cmake --build "$work/build-zlib" --target zlibstatic -j"$jobs" >>"$work/zlib.log"
  mkdir -p "$prefix/include" "$prefix/lib"
  install -m 644 "$work/build-zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  install -m 644 "$dir/zlib.h" "$work/build-zlib/zconf.h" "$prefix/include/"
}

# SQLite for Qt's SQL driver: the amalgamation (made with the host's tclsh), compiled into a
# static library that the driver plug-in takes in.
build_sqlite3() {
  local dir; dir=$(unpack sqlite3)
  (cd "$dir" && ./configure --disable-tcl >"$work/sqlite3.log" && make sqlite3.c >>"$work/sqlite3.log")
  ${host}-gcc -O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_THREADSAFE=1 -c "$dir/sqlite3.c" -o "$work/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  ${host}-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  install -m 644 "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$prefix/include/"
}

# Debian's libsodium source is a release tag without the generated configure script.
build_libsodium() {
  local dir; dir=$(unpack libsodium)
  (cd "$dir" && autoreconf -fi >"$work/libsodium.log" 2>&1 && ./configure --host=$host --prefix="$prefix" --disable-static --enable-shared \
     >>"$work/libsodium.log" && make -j"$jobs" >>"$work/libsodium.log" && make install >>"$work/libsodium.log")
}

build_libzip() {
  cmake_part libzip "$(unpack libzip)" -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_curl() {
  cmake_part curl "$(unpack curl)" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF \
    -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON -DHTTP_ONLY=ON \
    -DENABLE_MANUAL=OFF
}

build_hidapi() {
  cmake_part hidapi "$(unpack hidapi)" -DBUILD_SHARED_LIBS=ON
}

build_googletest() {
  cmake_part googletest "$(unpack googletest)" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON
}

# qtbase: only what the tool and its tests use (Core, Gui, Widgets, Sql, Test; no Network, Xml,
# Concurrent, PrintSupport, OpenGL, D-Bus or the Direct2D platform plug-in). Debian's source lacks the accessibility bridge
# and the tablet (wintab) code of the windows plug-in, hence those two features off.
build_qtbase() {
  local dir; dir=$(unpack qtbase-opensource-src)
  local build="$work/build-qtbase"
  mkdir -p "$build"
  # An interrupted build resumes: configuring again would rewrite the headers and rebuild all.
  [[ -f $build/Makefile ]] || (cd "$build" && "$dir/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=${host}- \
     -prefix "$prefix" -opensource -confirm-license -release -shared -strip \
     -nomake examples -nomake tests -no-compile-examples \
     -no-opengl -no-dbus -no-icu -no-openssl \
     -no-feature-network -no-feature-xml -no-feature-concurrent \
     -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz \
     -sql-sqlite -system-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql \
     -no-feature-accessibility -no-feature-tabletevent -no-feature-direct2d \
     -no-feature-printer -no-feature-printdialog -no-feature-printpreviewdialog \
     -no-feature-printpreviewwidget \
     -I "$prefix/include" -L "$prefix/lib" >"$work/qtbase.log" 2>&1)
  make -C "$build" -j"$jobs" >>"$work/qtbase.log" 2>&1
  make -C "$build" install >>"$work/qtbase.log" 2>&1
}

build_qtcharts() {
  local dir; dir=$(unpack qtcharts-opensource-src)
  local build="$work/build-qtcharts"
  mkdir -p "$build"
  (cd "$build" && "$prefix/bin/qmake" "$dir" >"$work/qtcharts.log" 2>&1)
  make -C "$build" -j"$jobs" >>"$work/qtcharts.log" 2>&1
  make -C "$build" install >>"$work/qtcharts.log" 2>&1
}

# Qt's Chinese texts as windeployqt ships them: one qt_zh_CN.qm combining the catalogues of
# the modules the tool uses (qtbase: core, gui, widgets, sql; Qt Charts has none).
build_qttranslations() {
  local out="$prefix/translations" qm
  mkdir -p "$out"
  if [[ ${version[qttranslations-opensource-src]} == deb-* ]]; then
    (cd "$work" && apt-get download -qq "qttranslations5-l10n=${version[qttranslations-opensource-src]#deb-}" \
       >/dev/null 2>&1)
    dpkg-deb -x "$work"/qttranslations5-l10n_*.deb "$work/qttranslations"
    qm="$work/qttranslations/usr/share/qt5/translations/qtbase_zh_CN.qm"
  else
    local dir; dir=$(unpack qttranslations-opensource-src)
    lrelease -silent "$dir/translations/qtbase_zh_CN.ts" -qm "$work/qtbase_zh_CN.qm"
    qm="$work/qtbase_zh_CN.qm"
  fi
  install -m 644 "$qm" "$out/qtbase_zh_CN.qm"
  lconvert -i "$qm" -o "$out/qt_zh_CN.qm"
}

parts=(zlib sqlite3 libsodium libzip curl hidapi googletest qtbase qtcharts qttranslations)
part=
trap 'echo "build-deps.sh: $part failed; its log: $work/$part.log" >&2; tail -n 30 "$work/$part.log" >&2' ERR
for part in "${parts[@]}"; do
  if part_done "$part"; then continue; fi
  echo "build-deps.sh: building $part" >&2
  part_start=$(date +%s)
  "build_$part"
  # The part's build time, summed into the prefix's wall time at the end.
  echo $(( $(date +%s) - part_start )) >"$prefix/.parts/$part"
  echo "build-deps.sh: $part took $(cat "$prefix/.parts/$part") s" >&2
done
trap - ERR

# The MinGW runtime the programs and Qt need beside them (posix threads).
cp /usr/lib/gcc/${host}/12-posix/libstdc++-6.dll /usr/lib/gcc/${host}/12-posix/libgcc_s_seh-1.dll \
   /usr/${host}/lib/libwinpthread-1.dll "$prefix/bin/"

rm -rf "$work"
seconds=0
for part in "${parts[@]}"; do seconds=$(( seconds + $(cat "$prefix/.parts/$part") )); done
{
  for pkg in "${packages[@]}"; do echo "$pkg ${version[$pkg]}"; done
  for part in "${parts[@]}"; do echo "built $part in $(cat "$prefix/.parts/$part") s"; done
  echo "finished $(date -u +%FT%TZ), wall time ${seconds} s with -j${jobs}"
  echo "size $(du -sh "$prefix/" | cut -f1)"
} >"$prefix/.complete"
cat "$prefix/.complete"
echo "$prefix"
