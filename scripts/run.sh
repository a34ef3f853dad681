#!/usr/bin/env bash
# Builds Vintaro and starts it. Without a display it shows the window on a virtual X display,
# takes a screenshot, says where it is, and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

headless=0
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && headless=1
if [ "$headless" = 1 ]; then
  vintaro_require_packages $VINTARO_BUILD_PACKAGES $VINTARO_X_PACKAGES
else
  vintaro_require_packages $VINTARO_BUILD_PACKAGES
fi

# A first build makes only the program; a build tree the tests set up keeps its settings.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTARO_TESTS=OFF \
    -DVINTARO_BENCH=OFF >/dev/null
fi
cmake --build build --target vintaro -j"$(nproc)"

if [ "$headless" = 0 ]; then
  exec ./build/vintaro
fi

trap vintaro_stop_virtual_display EXIT
vintaro_start_virtual_display
./build/vintaro &
app=$!
shot="$PWD/build/vintaro-screenshot.png"
timeout 20 xdotool search --sync --classname vintaro >/dev/null 2>&1 || true
if ! kill -0 "$app" 2>/dev/null; then
  wait "$app" || true
  echo "Vintaro stopped before its window appeared." >&2
  exit 1
fi
sleep 1
import -window root "$shot"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "There is no display here, so Vintaro ran on a virtual one ($DISPLAY)."
echo "Screenshot: $shot"
