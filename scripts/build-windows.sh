#!/usr/bin/env bash
# Builds Vintaro for 64-bit Windows on Debian 12 and runs its GUI-free unit tests under Wine:
# the packages, the static zlib, libpng and libjpeg-turbo (scripts/build-windows-deps.sh), the
# host's form compiler once the program itself is built, the Windows build in
# build-windows/release (Release, -static), a check that every .exe imports Windows system DLLs
# only, and the test programs under wine64 in a throwaway prefix. Logs go to build-windows/log/.
# Run as root (it installs what is missing). A second run rebuilds only what changed.
#
# VINTARO_WINDOWS_DEPS: the libraries' prefix (default build-windows/deps). VINTARO_HOST_BUILD:
# the Linux build tree whose vintaro-formc compiles the form (default build, the test command's).
set -euo pipefail
# Relative paths are taken from where the script was started.
prefix=${VINTARO_WINDOWS_DEPS:+$(realpath -m "$VINTARO_WINDOWS_DEPS")}
host_build=${VINTARO_HOST_BUILD:+$(realpath -m "$VINTARO_HOST_BUILD")}
cd "$(dirname "$0")/.."
top=$PWD
work=$top/build-windows
export VINTARO_WINDOWS_DEPS=${prefix:-$work/deps}
prefix=$VINTARO_WINDOWS_DEPS
host_build=${host_build:-$top/build}
build=$work/release
logs=$work/log
jobs=$(nproc)

fail() {
  echo "build-windows: $*" >&2
  exit 1
}
trap 'echo "build-windows: stopped by the failed command at line $LINENO (message above); fix it and run again" >&2' ERR

# Runs a step at the lowest priority with its output in build-windows/log/NAME.log; on failure
# shows the log's end and names it.
run_logged() {
  local name=$1 what=$2
  shift 2
  if ! nice -n 19 "$@" >"$logs/$name.log" 2>&1; then
    tail -n 30 "$logs/$name.log" >&2
    fail "$what failed (log: $logs/$name.log); fix the cause and run again"
  fi
}

. scripts/deps.sh
vintaro_require_packages cmake ninja-build googletest wine wine64 $VINTARO_X_PACKAGES
bash scripts/build-windows-deps.sh || fail "building the Windows libraries failed; see its message above"
mkdir -p "$logs"

# --- The host's form compiler, for the program itself -------------------------------------
# The program is linked once the controls' Win32 back end is there; its form is compiled on the
# host, by the Linux build's vintaro-formc (Qt is never built for Windows).
formc_args=()
if compgen -G "platform/controls/win32/*.cpp" >/dev/null; then
  if [ ! -f "$host_build/CMakeCache.txt" ]; then
    vintaro_require_packages $VINTARO_BUILD_PACKAGES $VINTARO_TEST_PACKAGES
    run_logged host-configure "configuring the host build in $host_build" \
      cmake -S . -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTARO_WERROR=ON \
      -DVINTARO_TESTS=ON -DVINTARO_BENCH=ON
  fi
  run_logged host-formc "building the host's form compiler in $host_build" \
    cmake --build "$host_build" --target vintaro-formc -j"$jobs"
  formc_args=(-DVINTARO_HOST_FORMC="$host_build/vintaro-formc")
fi

# --- The Windows build ---------------------------------------------------------------------
# The libraries CMake found are cached: another prefix needs a new build tree.
if [ -f "$build/CMakeCache.txt" ] &&
  [ "$(sed -n 's/^VINTARO_WINDOWS_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$prefix" ]; then
  rm -rf "$build"
fi
run_logged configure "configuring the Windows build in $build" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTARO_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DVINTARO_WINDOWS_DEPS="$prefix" \
  "${formc_args[@]}"
start=$SECONDS
run_logged build "the Windows build" cmake --build "$build" -j"$jobs"
echo "Windows build up to date in $build ($((SECONDS - start)) s)"

# --- Imports ---------------------------------------------------------------------------------
# Windows' own DLLs and the C runtime's API sets; anything else would have to ship beside the
# .exe, which -static (cmake/mingw-w64-x86_64.cmake) is there to avoid.
exes=("$build"/*.exe)
[ -f "${exes[0]}" ] || fail "the build made no .exe in $build; see $logs/build.log"
for exe in "${exes[@]}"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$imports" ] || fail "objdump found no imports in $exe; is it a PE executable?"
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | ntdll.dll | user32.dll | \
        gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | comctl32.dll | \
        comdlg32.dll | uxtheme.dll | msimg32.dll | dwmapi.dll | imm32.dll | winmm.dll | \
        version.dll | shlwapi.dll | ws2_32.dll | bcrypt.dll | oleacc.dll) ;;
      *) fail "$exe imports $dll, which is no Windows system DLL; link it statically" ;;
    esac
  done <<<"$imports"
  echo "$(basename "$exe") imports $(echo $imports)"
done

# --- The tests under Wine ----------------------------------------------------------------------
wineprefix=$(mktemp -d /tmp/vintaro-wine.XXXXXX)
trap 'WINEPREFIX="$wineprefix" wineserver -k 2>/dev/null || true; rm -rf "$wineprefix"
  vintaro_stop_virtual_display' EXIT
# The controls' tests make real windows, which Wine shows on an X display: a virtual one of
# their own. mscoree and mshtml are off so that the first start does not offer to install Mono
# and Gecko. The locale is pinned: the tests' letters beyond ASCII are those of code page 1252,
# which C.UTF-8 gives. Making the prefix complains of the 32-bit half of Wine, which is not
# installed and not needed, so that goes to a log.
VINTARO_DISPLAY_LOG=$logs/display.log vintaro_start_virtual_display ||
  fail "no virtual X display for the tests under Wine (log: $logs/display.log)"
wine_env=(env -u WAYLAND_DISPLAY -u LC_ALL LANG=C.UTF-8 WINEPREFIX="$wineprefix"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=")
start=$SECONDS
"${wine_env[@]}" nice -n 19 wine wineboot --init >"$logs/wineboot.log" 2>&1 ||
  fail "Wine could not make its prefix in $wineprefix (log: $logs/wineboot.log); check the wine64 package"
echo "Wine prefix made in $((SECONDS - start)) s"

# The libraries' smoke program first: when it fails, nothing else can pass.
for program in vintaro_deps_smoke vintaro_base_tests vintaro_portable_tests; do
  exe=$build/$program.exe
  log=$logs/$program.log
  [ -f "$exe" ] || fail "$exe is missing; see $logs/build.log"
  start=$SECONDS
  if ! (cd "$build" && "${wine_env[@]}" nice -n 19 wine "$exe") >"$log" 2>&1; then
    grep -E '^\[  FAILED  \]|Failure|FAILED:' "$log" | head -n 20 >&2 || tail -n 20 "$log" >&2
    fail "$program failed under Wine (log: $log)"
  fi
  summary=$(grep -E '^\[  PASSED  \]|passed, ' "$log" | tail -n 1 || true)
  case $summary in
    "" | "[  PASSED  ] 0 tests"* | "0 passed"*) fail "$program ran no tests under Wine (log: $log)" ;;
  esac
  echo "$program under Wine: ${summary#\[  PASSED  \] } ($((SECONDS - start)) s)"
done

# --- The program and its controls end to end, under Wine on a display of their own -----------
# Each script makes its own Wine prefix and X display; the screenshots go to build/e2e/windows/.
shots=$top/build/e2e/windows
for run in "windows.sh vintaro.exe" "windows/controls.sh ControlsDrive.exe"; do
  read -r script exe <<<"$run"
  name=e2e-$(basename "$script" .sh)
  mkdir -p "$shots/$name"
  start=$SECONDS
  if ! nice -n 19 bash "tests/e2e/$script" "$build/$exe" "$shots/$name" >"$logs/$name.log" 2>&1; then
    tail -n 15 "$logs/$name.log" >&2
    fail "tests/e2e/$script failed on $exe under Wine (log: $logs/$name.log; screenshots: $shots/$name)"
  fi
  echo "tests/e2e/$script under Wine: $(grep -c '^ok:' "$logs/$name.log") steps ($((SECONDS - start)) s)"
done
