#!/usr/bin/env bash
# The desktop integration as a packager gets it: `cmake --install` into a fresh prefix puts the
# executable, the launcher, the icon (a PNG of each size and a scalable SVG in the hicolor
# theme) and the AppStream metainfo where desktops look; the launcher and the metainfo pass
# their validators, name each other and the installed executable and icon, and the metainfo's
# release is the version project() declares.
# Usage: desktop.sh BUILD_FOLDER WORK_FOLDER
set -uo pipefail
build=$1
work=$2
prefix="$work/prefix"
. "$(dirname "$0")/lib.sh"
cache_value() {  # cache_value NAME: a value from the build's CMakeCache.txt
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1
}

cmake=$(cache_value CMAKE_COMMAND)
version=$(cache_value CMAKE_PROJECT_VERSION)
name=$(cache_value CMAKE_PROJECT_NAME)
if [ -z "$cmake" ] || [ -z "$version" ] || [ -z "$name" ]; then
  echo "FAILED: $build/CMakeCache.txt gives the cmake program, the project's name and version"
  exit 1
fi

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAILED: cmake --install $build --prefix $prefix"
  exit 1
fi
echo "ok: cmake --install into $prefix"

apps="$prefix/share/applications"
mapfile -t launchers < <(find "$apps" -maxdepth 1 -name '*.desktop' 2>/dev/null | sort)
if [ "${#launchers[@]}" -ne 1 ]; then
  echo "FAILED: exactly one launcher in share/applications (found ${#launchers[@]})"
  exit 1
fi
desktop=${launchers[0]}
id=$(basename "$desktop" .desktop)
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
icons="$prefix/share/icons/hicolor"
echo "-- application id: $id"
entry() {  # entry KEY: the value of KEY in the launcher's [Desktop Entry] group
  sed -n '/^\[Desktop Entry\]/,/^\[/ s/^'"$1"'=//p' "$desktop" | head -n 1
}
icon=$(entry Icon)

# The files and where they lie.
check "bin/vintaro is installed and executable" test -x "$prefix/bin/vintaro"
check "the launcher's file name is a reverse-DNS id ($id.desktop)" \
  grep -Eq '^[a-z][a-z0-9]*(\.[A-Za-z0-9_-]+){2,}$' <<<"$id"
check "the metainfo is installed as share/metainfo/$id.metainfo.xml" test -f "$metainfo"
check "the launcher's Icon (${icon:-none}) is the application's id" test "$icon" = "$id"

# The icon: a square PNG with an alpha channel for each size, a scalable SVG, and nothing else
# in the theme.
sizes=(16 24 32 48 64 128 256)
expected=()
for size in "${sizes[@]}"; do
  png="$icons/${size}x${size}/apps/$icon.png"
  expected+=("$png")
  geometry=$(identify -format '%m %wx%h %[channels]' "$png" 2>&1)
  check "hicolor/${size}x${size}/apps/$icon.png is a ${size}x${size} PNG with alpha ($geometry)" \
    grep -Eq "^PNG ${size}x${size} [a-z]*a\$" <<<"$geometry"
done
svg="$icons/scalable/apps/$icon.svg"
expected+=("$svg")
mapfile -t installed < <(find "$prefix/share/icons" -type f 2>/dev/null | sort)
check "share/icons holds the ${#sizes[@]} PNGs and the SVG, nothing else" \
  test "$(printf '%s\n' "${installed[@]}")" = "$(printf '%s\n' "${expected[@]}" | sort)"
# librsvg, which desktops draw SVG icons with, reads it and draws what the largest PNG shows.
drawn="$work/scalable-256.png"
rsvg-convert -w 256 -h 256 -o "$drawn" "$svg" >"$work/rsvg.txt" 2>&1
code=$?
cat "$work/rsvg.txt"
check "rsvg-convert draws share/icons/hicolor/scalable/apps/$icon.svg" test "$code" = 0
difference=$(compare -metric RMSE "$drawn" "$icons/256x256/apps/$icon.png" null: 2>&1 |
  sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
check "the SVG drawn at 256 x 256 is the 256 x 256 PNG (RMSE ${difference:-none}, at most 0.02)" \
  awk -v d="$difference" 'BEGIN { exit !(d != "" && d + 0 <= 0.02) }'

# Nothing is left unconfigured.
for file in "$desktop" "$metainfo"; do
  check "$(basename "$file") has no @VARIABLE@ left unconfigured" \
    lacks '@[A-Za-z_]+@' "$file"
done

# The validators: errors and warnings fail; desktop-file-validate's hints are shown.
check_launcher "$desktop" "the launcher"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream-validate.txt" 2>&1
code=$?
cat "$work/appstream-validate.txt"
check "appstreamcli validate --no-net passes the metainfo" test "$code" = 0
check "appstreamcli gives no error or warning" \
  lacks '^[EW]: ' "$work/appstream-validate.txt"

# The launcher, the metainfo, the executable and the icon name each other.
exec_line=$(entry Exec)
check "the launcher's Exec ($exec_line) starts the installed executable" \
  test "${exec_line%% *}" = vintaro -a -x "$prefix/bin/${exec_line%% *}"
check "the metainfo's stock icon is the launcher's Icon ($icon)" \
  grep -q "<icon type=\"stock\">$icon</icon>" "$metainfo"
categories=$(tr -d ' \n' <"$metainfo" | grep -o '<categories>.*</categories>' |
  grep -o '<category>[^<]*</category>' | sed 's/<[^>]*>//g' | tr '\n' ';')
check "the metainfo's categories (${categories:-none}) are the launcher's ($(entry Categories))" \
  test "$categories" = "$(entry Categories)"
check "the launcher's Name is the project's name ($name)" test "$(entry Name)" = "$name"
check "the metainfo's <id> is $id" grep -q "<id>$id</id>" "$metainfo"
check "the metainfo launches $id.desktop" \
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "the metainfo's <name> is the project's name ($name)" grep -q "<name>$name</name>" "$metainfo"

# The newest release is the version project() declares.
release=$(tr '\n' ' ' <"$metainfo" | grep -o '<release [^>]*>' | head -n 1 |
  sed -n 's/.* version="\([^"]*\)".*/\1/p')
if [ "$release" = "$version" ]; then
  echo "ok: the metainfo's newest release is the project's version $version"
else
  echo "FAILED: the metainfo's newest release is '${release:-none}'," \
    "but CMAKE_PROJECT_VERSION in $build/CMakeCache.txt is '$version'"
  failed=1
fi

exit "$failed"
