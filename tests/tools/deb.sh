#!/usr/bin/env bash
# The Debian package as a packager makes it: dpkg-buildpackage -b on a scratch copy of the
# source tree (the files git tracks and the untracked ones it does not ignore) builds
# vintaro_VERSION_ARCH.deb beside the copy; lintian finds no error or warning in it; it holds
# the executable, the launcher, a hicolor icon, the AppStream metainfo, the man page, the
# copyright and the changelog; Depends names the libraries and fonts the program uses; and its
# version is project()'s.
#
# The version is set once, in project() of CMakeLists.txt. debian/changelog repeats it as the
# upstream part of the package version (1.0.0.0-1 for 1.0.0.0), so a new version needs a new
# changelog entry; this check fails while the two differ.
#
# Nothing is installed on this machine: the package is unpacked with dpkg-deb -x into the work
# folder and checked there.
# Usage: deb.sh SOURCE_FOLDER BUILD_FOLDER WORK_FOLDER
set -uo pipefail
if [ "$#" -ne 3 ]; then
  echo "usage: deb.sh SOURCE_FOLDER BUILD_FOLDER WORK_FOLDER" >&2
  exit 2
fi
src=$1
build=$2
work=$3
copy="$work/src"
root="$work/root"
. "$(dirname "$0")/lib.sh"
# shellcheck disable=SC2317  # run through check, which shellcheck does not follow
only() {  # only EXTENDED_REGEX FILE: every line of FILE matches
  ! grep -Evq "$1" "$2"
}
cache_value() {  # cache_value NAME: a value from the build's CMakeCache.txt
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1
}

# The tools, each with the Debian package that brings it.
for tool in git:git dpkg-buildpackage:dpkg-dev dpkg-parsechangelog:dpkg-dev \
  dpkg-architecture:dpkg-dev dh:debhelper lintian:lintian \
  desktop-file-validate:desktop-file-utils; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "FAILED: ${tool%%:*} is missing (install the Debian package ${tool#*:})"
    exit 1
  fi
done

name=$(cache_value CMAKE_PROJECT_NAME)
project_version=$(cache_value CMAKE_PROJECT_VERSION)
if [ -z "$name" ] || [ -z "$project_version" ]; then
  echo "FAILED: $build/CMakeCache.txt gives the project's name and version"
  exit 1
fi

# The scratch copy: what git would commit, as the work tree has it now.
if ! git -C "$src" ls-files -co --exclude-standard -z >"$work/files" 2>"$work/git.log"; then
  cat "$work/git.log"
  echo "FAILED: git lists the files of $src (is it a git work tree?)"
  exit 1
fi
mkdir -p "$copy"
# Files deleted in the work tree but not yet in git's index are left out.
while IFS= read -r -d '' file; do
  [ -e "$src/$file" ] || [ -L "$src/$file" ] || continue
  printf '%s\0' "$file"
done <"$work/files" >"$work/present"
if ! tar -C "$src" --null -T "$work/present" -cf - 2>"$work/copy.log" |
  tar -C "$copy" -xf - 2>>"$work/copy.log"; then
  cat "$work/copy.log"
  echo "FAILED: copying $src into $copy"
  exit 1
fi
echo "ok: copied $(tr -cd '\0' <"$work/present" | wc -c) files of $src into $copy"

# The package version from debian/changelog; its upstream part must be project()'s.
changelog="$copy/debian/changelog"
if ! deb_version=$(dpkg-parsechangelog -l "$changelog" -S Version 2>"$work/changelog.log") ||
  [ -z "$deb_version" ]; then
  cat "$work/changelog.log"
  echo "FAILED: dpkg-parsechangelog reads the version from debian/changelog"
  exit 1
fi
upstream=${deb_version#*:}
upstream=${upstream%-*}
if [ "$upstream" = "$project_version" ]; then
  echo "ok: debian/changelog's version $deb_version is project()'s $project_version"
else
  echo "FAILED: debian/changelog's newest version is $deb_version (upstream $upstream)," \
    "but project() in CMakeLists.txt declares $project_version: add a debian/changelog" \
    "entry for $project_version-1"
  failed=1
fi

# The build, as `dpkg-buildpackage -b -us -uc` at the top of the tree; the package lands in
# the copy's parent folder, the work folder.
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="$work/vintaro_${deb_version#*:}_$arch.deb"
echo "-- dpkg-buildpackage -b -us -uc in $copy (log: $work/dpkg-buildpackage.log)"
if ! (cd "$copy" && dpkg-buildpackage -b -us -uc) >"$work/dpkg-buildpackage.log" 2>&1; then
  cat "$work/dpkg-buildpackage.log"
  echo "FAILED: dpkg-buildpackage -b -us -uc in $copy (log above and in" \
    "$work/dpkg-buildpackage.log)"
  exit 1
fi
if [ ! -f "$deb" ]; then
  ls -l "$work"
  echo "FAILED: dpkg-buildpackage built $deb"
  exit 1
fi
echo "ok: dpkg-buildpackage built $(basename "$deb")"

# lintian with its default profile: errors and warnings fail; informational tags are shown.
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1
code=$?
grep -v '^running with root privileges' "$work/lintian.txt"
check "lintian passes the package (exit status $code)" test "$code" = 0
check "lintian reports no error or warning" lacks '^[EW]: ' "$work/lintian.txt"

# The control fields.
dpkg-deb -I "$deb" control
field() {  # field NAME: a field of the package's control file
  dpkg-deb -f "$deb" "$1"
}
check "the package is named vintaro" test "$(field Package)" = vintaro
check "the package's version is debian/changelog's $deb_version" \
  test "$(field Version)" = "$deb_version"
check "the package's architecture is $arch" test "$(field Architecture)" = "$arch"
# Depends as one name a line, versions and alternatives' bars dropped.
field Depends | sed 's/[,|]/\n/g' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d' >"$work/depends"
while read -r pattern why; do
  check "Depends names $pattern ($why)" grep -Eqx "$pattern" "$work/depends"
done <<'EOF'
libqt6widgets6(t64)? Qt Widgets
libqt6gui6(t64)? Qt GUI and its xcb platform
libqt6core6(t64)? Qt Core
libpng16-16(t64)? libpng
libjpeg62-turbo libjpeg
zlib1g zlib
libxcb1 the pointer's buttons on X11
fonts-wine the read-out's Tahoma face
fonts-liberation the exported picture's Arial face
EOF

# The files.
# The listing's sixth field on is the path (a link's target after " -> "); folders are left out.
dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s/ -> .*$//; /\/$/d; s|^\./||' >"$work/contents"
while read -r path why; do
  check "the package holds $path ($why)" grep -qx "$path" "$work/contents"
done <<'EOF'
usr/bin/vintaro the executable
usr/share/applications/org.vintaro.vintaro.desktop the launcher
usr/share/metainfo/org.vintaro.vintaro.metainfo.xml the AppStream metainfo
usr/share/man/man1/vintaro.1.gz the man page
usr/share/doc/vintaro/copyright the copyright
usr/share/doc/vintaro/changelog.Debian.gz the changelog
EOF
check "the package holds a hicolor icon (usr/share/icons/hicolor/*/apps/*.png)" \
  grep -Eq '^usr/share/icons/hicolor/[^/]+/apps/[^/]+\.png$' "$work/contents"
check "the package's files lie in usr/bin/vintaro and usr/share/ alone" \
  only '^(usr/bin/vintaro|usr/share/.*)$' "$work/contents"

# Unpacked: the launcher passes its validator and names the executable and an icon it ships.
if ! dpkg-deb -x "$deb" "$root" 2>"$work/extract.log"; then
  cat "$work/extract.log"
  echo "FAILED: dpkg-deb -x $deb $root"
  exit 1
fi
desktop="$root/usr/share/applications/org.vintaro.vintaro.desktop"
if [ -f "$desktop" ]; then
  check_launcher "$desktop" "the packaged launcher"
  entry() {  # entry KEY: the value of KEY in the launcher's [Desktop Entry] group
    sed -n '/^\[Desktop Entry\]/,/^\[/ s/^'"$1"'=//p' "$desktop" | head -n 1
  }
  exec_line=$(entry Exec)
  icon=$(entry Icon)
  check "the launcher's Exec ($exec_line) is the packaged usr/bin/${exec_line%% *}" \
    test -n "$exec_line" -a -x "$root/usr/bin/${exec_line%% *}"
  mapfile -t icons < <(find "$root/usr/share/icons/hicolor" -path '*/apps/*' \
    \( -name "$icon.png" -o -name "$icon.svg" \) 2>/dev/null)
  check "the launcher's Icon ($icon) is a hicolor icon the package ships" \
    test -n "$icon" -a "${#icons[@]}" -gt 0
fi

# The packaged executable runs against the system's libraries and tells the package's version.
# (--version answers before any window opens; the timeout catches one that opens instead.)
if [ -x "$root/usr/bin/vintaro" ]; then
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    timeout 20 "$root/usr/bin/vintaro" --version 2>&1)
  code=$?
  check "the packaged vintaro --version says '$name $project_version' (said '$said', exit $code)" \
    test "$code" = 0 -a "$said" = "$name $project_version"
fi

exit "$failed"
