#!/usr/bin/env bash
# Proves the cross-built Windows libraries (scripts/build-windows-deps.sh, run first) usable:
# builds tests/windows/DepsSmoke.cpp with the MinGW-w64 toolchain, checks that the .exe imports
# Windows system DLLs only (no libstdc++, libgcc, libwinpthread or library DLL to ship beside it),
# and runs it under Wine in a throwaway prefix. Run as root on Debian 12 (installs Wine).
set -euo pipefail
prefix=${VINTARO_WINDOWS_DEPS:+$(realpath -m "$VINTARO_WINDOWS_DEPS")}
cd "$(dirname "$0")/.."
top=$PWD
export VINTARO_WINDOWS_DEPS=${prefix:-$top/build-windows/deps}
prefix=$VINTARO_WINDOWS_DEPS
build=$top/build-windows/smoke

fail() {
  echo "windows-deps-smoke: $*" >&2
  exit 1
}
trap 'echo "windows-deps-smoke: stopped by the failed command at line $LINENO (message above); fix it and run again" >&2' ERR

bash scripts/build-windows-deps.sh || fail "building the Windows libraries failed; see its message above"

. scripts/deps.sh
vintaro_require_packages wine wine64

# The libraries CMake found are cached: another prefix needs a new build tree.
if [ -f "$build/CMakeCache.txt" ] &&
  [ "$(sed -n 's/^VINTARO_WINDOWS_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$prefix" ]; then
  rm -rf "$build"
fi
if ! nice -n 19 cmake -S tests/windows -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DVINTARO_WINDOWS_DEPS="$prefix" \
  >"$build.configure.log" 2>&1; then
  tail -n 20 "$build.configure.log" >&2
  fail "configuring the smoke program failed (log: $build.configure.log); fix the cause and run again"
fi
nice -n 19 cmake --build "$build" -j 1 >"$build.build.log" 2>&1 || {
  tail -n 30 "$build.build.log" >&2
  fail "building the smoke program failed (log: $build.build.log); fix the cause and run again"
}
exe=$build/DepsSmoke.exe
[ -f "$exe" ] || fail "the build made no $exe; see $build.build.log"

# Windows' own DLLs, and the C runtime's API sets (ucrt); anything else would have to be shipped.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || fail "objdump found no imports in $exe; is it a PE executable?"
echo "Imports: $(echo $imports)"
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | user32.dll | advapi32.dll | \
      gdi32.dll | shell32.dll | ole32.dll | ws2_32.dll | bcrypt.dll | ntdll.dll) ;;
    *) fail "$exe imports $dll, which is no Windows system DLL; link it statically (-static in the toolchain)" ;;
  esac
done <<<"$imports"

wineprefix=$(mktemp -d /tmp/vintaro-wine.XXXXXX)
trap 'WINEPREFIX="$wineprefix" wineserver -k 2>/dev/null || true; rm -rf "$wineprefix"' EXIT
# A console program needs no display. mscoree and mshtml are off so that the first start does
# not offer to install Mono and Gecko; that start (making the prefix) goes to a log, as it
# complains of the 32-bit half of Wine, which is not installed and not needed.
wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$wineprefix" WINEDEBUG=-all
  WINEDLLOVERRIDES="mscoree,mshtml=")
start=$SECONDS
"${wine_env[@]}" nice -n 19 wine wineboot --init >"$build.wineboot.log" 2>&1 || {
  cat "$build.wineboot.log" >&2
  fail "Wine could not make its prefix in $wineprefix; check the wine64 package"
}
echo "Wine prefix made in $((SECONDS - start)) s; running $exe"
"${wine_env[@]}" nice -n 19 wine "$exe" || fail "the smoke program failed under Wine (see its checks above)"
