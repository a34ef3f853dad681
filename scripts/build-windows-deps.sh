#!/usr/bin/env bash
# Cross-builds static Windows (x86_64) archives of zlib, libpng and libjpeg-turbo from Debian's
# own source packages with the MinGW-w64 POSIX-threads compilers (cmake/mingw-w64-x86_64.cmake),
# into VINTARO_WINDOWS_DEPS (default build-windows/deps): headers in include/, archives in lib/.
# Sources and build trees stay under build-windows/. Once the prefix holds the three archives
# and a stamp naming the versions and this recipe, a run does nothing.
#
# Run as root on Debian 12: installs the packages it lacks, and to fetch sources adds a deb-src
# entry for the main suite of the mirror already configured
# (/etc/apt/sources.list.d/vintaro-src.sources).
set -euo pipefail
# A relative VINTARO_WINDOWS_DEPS is taken from where the script was started.
prefix=${VINTARO_WINDOWS_DEPS:+$(realpath -m "$VINTARO_WINDOWS_DEPS")}
cd "$(dirname "$0")/.."
top=$PWD
work=$top/build-windows
prefix=${prefix:-$work/deps}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
stamp=$prefix/vintaro-deps.stamp
archives=(lib/libz.a lib/libpng16.a lib/libjpeg.a)
packages=(zlib libpng1.6 libjpeg-turbo)
src_list=/etc/apt/sources.list.d/vintaro-src.sources

fail() {
  echo "build-windows-deps: $*" >&2
  exit 1
}
trap 'echo "build-windows-deps: stopped by the failed command at line $LINENO (message above); fix it and run again" >&2' ERR

# Any change to the build steps or to the toolchain makes a new build.
recipe=$(cat "$top/scripts/build-windows-deps.sh" "$toolchain" | sha256sum | cut -c1-16)

up_to_date() {
  local a
  [ -f "$stamp" ] && grep -qx "recipe=$recipe" "$stamp" || return 1
  for a in "${archives[@]}"; do [ -f "$prefix/$a" ] || return 1; done
}

if up_to_date; then
  echo "Windows libraries up to date in $prefix"
  exit 0
fi

. scripts/deps.sh
vintaro_require_packages gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
  binutils-mingw-w64-x86-64 cmake dpkg-dev nasm
for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix nasm; do
  command -v "$tool" >/dev/null || fail "$tool is missing after the install; reinstall its package and run again"
done

mkdir -p "$work/src" "$work/build" "$work/log"

# Runs a long step quietly at the lowest priority; on failure shows the end of its log.
run_logged() {
  local log=$work/log/$1.log
  shift
  if ! nice -n 19 "$@" >"$log" 2>&1; then
    tail -n 25 "$log" >&2
    fail "'$*' failed (full log: $log); fix the cause and run again"
  fi
}

# --- Sources -------------------------------------------------------------------------------

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "no VERSION_CODENAME in /etc/os-release; this needs Debian 12 (bookworm)"

# deb-src stanzas (deb822) for every configured "deb" entry of the main suite, from
# sources.list-style lines and from .sources files alike. Only the main suite: the versions are
# pinned to it, and the security and updates pools may hold no sources.
src_stanzas() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$codename" '
      $1 == "deb" {
        i = 2; signed = ""
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            o = $i; gsub(/[][]/, "", o)
            if (o ~ /^signed-by=/) { sub(/^signed-by=/, "", o); signed = o }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) != suite) next
        comps = ""
        for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps (comps == "" ? "" : " ") $j
        print "Types: deb-src"; print "URIs: " $i; print "Suites: " suite
        print "Components: " comps
        if (signed != "") print "Signed-By: " signed
        print ""
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    awk -v suite="$codename" '
      function flush(   n, t, s, hasdeb, hassuite, k) {
        n = split(v["types"], t, /[ \t]+/)
        for (k = 1; k <= n; k++) if (t[k] == "deb") hasdeb = 1
        n = split(v["suites"], s, /[ \t]+/)
        for (k = 1; k <= n; k++) if (s[k] == suite) hassuite = 1
        if (hasdeb && hassuite && tolower(v["enabled"]) != "no" && v["uris"] != "") {
          print "Types: deb-src"; print "URIs: " v["uris"]; print "Suites: " suite
          print "Components: " v["components"]
          if (v["signed-by"] != "") print "Signed-By: " v["signed-by"]
          print ""
        }
        delete v; last = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (last != "") v[last] = v[last] "\n" $0; next }
      {
        k = tolower($0); sub(/:.*/, "", k)
        val = $0; sub(/^[^:]*:[ \t]*/, "", val); sub(/[ \t]+$/, "", val)
        v[k] = val; last = k
      }
      END { flush() }' "$f"
  done
}

# Refreshes the index of the added entry alone: the other lists stay as they are.
update_src_index() {
  if [ ! -s "$src_list" ]; then
    local stanzas
    stanzas=$(src_stanzas)
    [ -n "$stanzas" ] || fail "no 'deb' entry for suite $codename in /etc/apt/sources.list*; add the Debian mirror and run again"
    printf '# Added by scripts/build-windows-deps.sh: Debian sources for the Windows libraries.\n%s\n' \
      "$stanzas" >"$src_list"
  fi
  apt-get update -qq -o Dir::Etc::SourceList="$src_list" -o Dir::Etc::SourceParts=- \
    -o APT::Get::List-Cleanup=0 \
    || fail "apt-get update of the source index failed; check $src_list and the network, then run again"
}

index_ready=0
# Unpacks the source package $1 as of the main suite into build-windows/src/$1, once.
fetch_source() {
  local pkg=$1 version upstream tmp
  [ -d "$work/src/$pkg" ] && [ -s "$work/src/$pkg.version" ] && return 0
  if [ "$index_ready" = 0 ]; then
    update_src_index
    index_ready=1
  fi
  version=$(apt-cache madison "$pkg" | awk -F' *[|] *' -v s=" $codename/main Sources" \
    'index($3, s) == length($3) - length(s) + 1 { print $2; exit }') \
    || fail "apt-cache madison $pkg failed; run apt-get update and try again"
  [ -n "$version" ] || fail "apt-cache madison shows no $codename/main source of $pkg; check $src_list and run again"
  echo "Fetching $pkg=$version"
  tmp=$work/src/tmp.$pkg
  rm -rf "$tmp" "$work/src/$pkg"
  mkdir -p "$tmp"
  # As root apt-get would warn that its unprivileged user cannot write here.
  (cd "$tmp" && apt-get source -qq -o APT::Sandbox::User=root "$pkg=$version") >"$work/log/source-$pkg.log" 2>&1 \
    || { tail -n 10 "$work/log/source-$pkg.log" >&2; fail "apt-get source $pkg=$version failed; check the network and run again"; }
  upstream=${version#*:}
  upstream=${upstream%-*}
  [ -d "$tmp/$pkg-$upstream" ] || fail "apt-get source left no $pkg-$upstream folder in $tmp; remove $tmp and run again"
  mv "$tmp/$pkg-$upstream" "$work/src/$pkg"
  mkdir -p "$work/src/dl"
  find "$tmp" -maxdepth 1 -type f -exec mv -t "$work/src/dl" {} +
  rm -rf "$tmp"
  echo "$version" >"$work/src/$pkg.version"
}

for pkg in "${packages[@]}"; do fetch_source "$pkg"; done

# --- Builds --------------------------------------------------------------------------------

# Starts from an empty prefix. A prefix that holds files this script did not put there is left
# alone: VINTARO_WINDOWS_DEPS may name any folder.
if [ -e "$prefix" ] && [ ! -e "$prefix/.vintaro-deps" ] && [ -n "$(ls -A "$prefix" 2>/dev/null)" ]; then
  fail "$prefix holds files not made by this script; empty it or set VINTARO_WINDOWS_DEPS to another folder"
fi
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
touch "$prefix/.vintaro-deps"

cmake_common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVINTARO_WINDOWS_DEPS="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_INSTALL_INCLUDEDIR=include -DBUILD_SHARED_LIBS=OFF)

build_started() {
  echo "Building $1"
  rm -rf "$work/build/$1"
  step_start=$SECONDS
}

# zlib: its CMake project always makes the DLL and two programs too, so only the static
# target is built and installed by hand, as libz.a (what FindZLIB looks for first).
build_started zlib
run_logged zlib-configure cmake -S "$work/src/zlib" -B "$work/build/zlib" "${cmake_common[@]}"
run_logged zlib-build cmake --build "$work/build/zlib" --target zlibstatic -j 1
install -m 644 "$work/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
install -m 644 "$work/src/zlib/zlib.h" "$work/build/zlib/zconf.h" "$prefix/include/"
echo "  zlib done in $((SECONDS - step_start)) s"

# libpng: static only, without tests, programs, man pages or pkg-config files, against the zlib
# just built. The toolchain searches the prefix and the MinGW sysroot only; the check below makes
# sure of it.
build_started libpng
run_logged libpng-configure cmake -S "$work/src/libpng1.6" -B "$work/build/libpng" "${cmake_common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_FILES=ON
zlib_found=$(sed -n 's/^ZLIB_LIBRARY_RELEASE:FILEPATH=//p' "$work/build/libpng/CMakeCache.txt")
[ "$zlib_found" = "$prefix/lib/libz.a" ] \
  || fail "libpng's CMake took zlib from '$zlib_found', not $prefix/lib/libz.a; check $toolchain"
run_logged libpng-build cmake --build "$work/build/libpng" -j 1
run_logged libpng-install cmake --install "$work/build/libpng"
echo "  libpng done in $((SECONDS - step_start)) s"

# libjpeg-turbo: static, with its SIMD code (NASM; a missing assembler fails the build rather
# than leaving the slow C paths), the libjpeg 6.2 API as Debian's libjpeg62-turbo has it. Its
# programs cannot be switched off and its install step wants them all, so only the library is
# built and installed by hand with the headers its own install rule lists.
build_started libjpeg-turbo
run_logged libjpeg-configure cmake -S "$work/src/libjpeg-turbo" -B "$work/build/libjpeg-turbo" \
  "${cmake_common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
run_logged libjpeg-build cmake --build "$work/build/libjpeg-turbo" --target jpeg-static -j 1
install -m 644 "$work/build/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
install -m 644 "$work/build/libjpeg-turbo/jconfig.h" "$work/src/libjpeg-turbo/jerror.h" \
  "$work/src/libjpeg-turbo/jmorecfg.h" "$work/src/libjpeg-turbo/jpeglib.h" "$prefix/include/"
echo "  libjpeg-turbo done in $((SECONDS - step_start)) s"

for a in "${archives[@]}"; do
  [ -f "$prefix/$a" ] || fail "$prefix/$a was not installed; see the logs in $work/log"
done
{
  echo "recipe=$recipe"
  for pkg in "${packages[@]}"; do echo "$pkg=$(cat "$work/src/$pkg.version")"; done
  echo "gcc=$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
} >"$stamp"
echo "Windows libraries installed in $prefix"
