#!/usr/bin/env bash
# End to end: the real executable on a real X server with a window manager. The main window
# must appear borderless, 444 x 383, centred on the screen, built from its embedded form.
# Usage: startup.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/../../scripts/deps.sh"
trap 'set +e; kill "${app:-}" 2>/dev/null; vintaro_stop_virtual_display' EXIT
vintaro_start_virtual_display

"$exe" &
app=$!
window=$(timeout 20 xdotool search --sync --classname vintaro | head -n 1) || {
  echo "the main window did not appear" >&2
  exit 1
}
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X, $Y"
[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || { echo "wrong size" >&2; exit 1; }
# Centred on the 1280 x 800 screen (the window manager may shift by a pixel or two).
[ $((X - (1280 - 444) / 2)) -ge -2 ] && [ $((X - (1280 - 444) / 2)) -le 2 ] || { echo "not centred: x $X" >&2; exit 1; }
[ $((Y - (800 - 383) / 2)) -ge -2 ] && [ $((Y - (800 - 383) / 2)) -le 2 ] || { echo "not centred: y $Y" >&2; exit 1; }
# No frame, and painted: the dial's face just above its centre shows, and the corner outside
# the figure, in the key colour, is see-through (Xvfb's root is black). The first paint may
# come a moment after the window is mapped.
inside=""
for _ in $(seq 1 50); do
  import -window root "$out/startup.png"
  inside=$(convert "$out/startup.png" -format "%[pixel:p{$((X + 108)),$((Y + 240))}]" info:)
  [ "$inside" != "srgb(0,0,0)" ] && break
  sleep 0.2
done
corner=$(convert "$out/startup.png" -format "%[pixel:p{$((X + 1)),$((Y + 1))}]" info:)
echo "dial: $inside, corner: $corner"
[ "$inside" != "srgb(0,0,0)" ] || { echo "the window is not painted" >&2; exit 1; }
[ "$corner" = "srgb(0,0,0)" ] || { echo "the key colour is not see-through" >&2; exit 1; }
echo "the main window opened as expected"
