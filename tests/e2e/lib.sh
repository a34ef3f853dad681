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
start_program() {  # starts $exe, sets app and window, and waits until the dial is painted
  "$exe" &
  app=$!
  window=$(timeout 20 xdotool search --sync --classname vintaro | head -n 1) || fail "no window"
  for _ in $(seq 1 50); do
    geometry
    [ "$(pixel "$(shot start)" $((X + 108)) $((Y + 275)))" != "srgb(0,0,0)" ] && return 0
    sleep 0.2
  done
  fail "the window was never painted"
}
click() {  # click X Y, relative to the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
drag() {  # drag X Y DX DY: press at X Y (relative to the window), move by DX DY, release
  geometry
  x0=$X
  y0=$Y
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove_relative --sync "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  geometry
}
# The read-out's pixels in screenshot FILE, as a signature: equal when it shows the same text.
readout() { convert "$1" -crop "74x15+$((X + 72))+$((Y + 306))" +repage -format %# info:; }

# How many pixels high the dark text in the list's body is (0 when there is none).
rows_height() {
  convert "$1" -crop "200x120+$((X + 232))+$((Y + 222))" +repage -colorspace gray \
    -threshold 50% -negate -trim -format "%h" info: 2>/dev/null | sed 's/^1$/0/'
}

# Windows come and go while these run (the menu, the dialog), and xdotool's search can fail on
# one that vanished under it: poll, and count a failed search as "not yet".
wait_for_window() {  # wait_for_window NAME-PATTERN: the id of a visible window whose name matches
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_for_second_window() {  # a menu or a message: a second visible window of the program
  local n
  for _ in $(seq 1 100); do
    n=$(xdotool search --onlyvisible --classname vintaro 2>/dev/null | wc -l || true)
    [ "$n" -ge 2 ] && return 0
    sleep 0.1
  done
  return 1
}
# Save -> KEY in the menu, then the name typed into the save dialog (over the name it proposes)
# and Enter.
save_as() {  # save_as KEY NAME
  click 403 361
  wait_for_second_window || fail "no menu under Save"
  sleep 0.3
  shot "menu-$1" >/dev/null
  xdotool key "$1"
  local dialog
  dialog=$(wait_for_window 'Save') || fail "no save dialog"
  sleep 0.8
  shot "dialog-$1" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 40 "$2"
  sleep 0.3
  xdotool key Return
  sleep 1
}
# Minimise with the window's own button, restore, and check that the read-out still runs.
minimise_and_restore() {
  click 383 172
  local state a b
  for _ in $(seq 1 50); do  # a loaded machine may take a while
    state=$(xwininfo -id "$window" | sed -n 's/.*Map State: //p')
    [ "$state" != IsViewable ] && break
    sleep 0.1
  done
  shot minimised >/dev/null
  [ "$state" != IsViewable ] || fail "the window was not minimised"
  sleep 0.5
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
  sleep 1
  geometry
  a=$(readout "$(shot restored)")
  sleep 0.5
  b=$(readout "$(shot running)")
  [ "$a" != "$b" ] || fail "the read-out stopped after restoring"
}
# The close button must end the process, with status 0.
close_by_button() {
  click 417 172
  for _ in $(seq 1 30); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then fail "the close button did not end the process"; fi
  wait "$app" || fail "the process ended with an error"
  echo "ok: the close button ends the process"
}
