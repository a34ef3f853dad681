# Sourced by the end-to-end scripts after they set exe (the executable) and out (the folder for
# screenshots): starts a virtual display with a window manager (stopped again on exit, with the
# program when app holds its pid), and gives the steps a user's hands and eyes.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh"
mkdir -p "$out"
rm -f "$out"/*.png
trap 'set +e; kill "${app:-}" 2>/dev/null; vintaro_stop_virtual_display' EXIT
vintaro_start_virtual_display

fail() { echo "FAILED: $*" >&2; exit 1; }
shot() {  # shot NAME: a screenshot of the whole screen, numbered in the order taken; prints its path
  local n
  n=$(($({ ls "$out"/*.png 2>/dev/null || true; } | wc -l) + 1))
  import -window root "$out/$(printf %02d "$n")-$1.png"
  echo "$out/$(printf %02d "$n")-$1.png"
}
pixel() {  # pixel FILE X Y
  convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
click() {  # click X Y, relative to the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
