#!/usr/bin/env bash
# The Win32 list view, popup menu and save dialog under Wine, on Xvfb with openbox, answered with
# xdotool as a user would: ControlsDrive.exe shows a list of 100 000 rows in a window of its
# own and says, line by line in its log, what state it is in and what it found; this script
# clicks, presses keys and types when the program says it is ready, and takes a screenshot of
# each state. Wine runs in a prefix of its own, removed afterwards.
# Usage: controls.sh CONTROLS_DRIVE_EXE OUTPUT_FOLDER
set -euo pipefail
exe=$(realpath "$1")
out=$2
. "$(dirname "$0")/../lib.sh"

prefix=$(mktemp -d /tmp/vintaro-wine.XXXXXX)
folder=$(mktemp -d /tmp/vintaro-controls.XXXXXX)
trap 'set +e; kill "${app:-}" 2>/dev/null; WINEPREFIX=$prefix wineserver -k 2>/dev/null
  rm -rf "$prefix" "$folder"; vintaro_stop_virtual_display' EXIT
# Wine's first start in a new prefix sets the prefix up first; Mono and Gecko are not needed.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
E2E_WAIT=${E2E_WAIT:-90}
# The folder as the program sees it: Wine's drive Z: is the root of the file system.
winfolder="Z:${folder//\//\\}"
log=$out/drive.log
rm -f "$log"
wine "$exe" "$log" "$winfolder" >"$out/wine.log" 2>&1 &
app=$!

# said PATTERN [COUNT]: the program's log has COUNT lines (1 by default) matching PATTERN.
said() { [ "$(grep -c -- "$1" "$log" 2>/dev/null)" -ge "${2:-1}" ]; }
wait_for() {
  wait_until said "$@" || {
    cat "$log" >&2
    fail "the program never said: $1"
  }
}

# A search that meets a window vanishing under it fails; wait_for_window tries again.
window=$(wait_for_window '^Vintaro controls$') || fail "no window"
wait_for '^shown; row 3 at'
read -r x y < <(sed -n 's/^shown; row 3 at //p' "$log")
shot list-top >/dev/null
# The third row, clicked, then Down.
xdotool mousemove "$x" "$y" click 1
wait_for '^clicked'
xdotool key Down
wait_for '^scrolled to the end'
shot list-end >/dev/null

touch "$folder/go-menu"
wait_for '^menu open at [0-9]'
shot menu >/dev/null
xdotool key a
wait_for '^click Save as Image'
wait_for '^menu open again'
xdotool key Escape
wait_for '^menu open at the corner'
shot menu-corner >/dev/null
xdotool key Escape

# A name without an extension; then Escape; then a name with one.
wait_for '^dialog open proposing'
shot dialog-first >/dev/null
xdotool type --delay 20 "$winfolder\\first"
xdotool key Return
wait_for '^confirmed'
wait_for '^dialog open proposing' 2
shot dialog-second >/dev/null
xdotool key Escape
wait_for '^cancelled'
wait_for '^dialog open proposing' 3
xdotool type --delay 20 "$winfolder\\second.log"
xdotool key Return

wait_for '^done'
status=0
wait "$app" || status=$?
app=
grep '^FAILED\|^  expected\|^error' "$log" >&2 || true
[ "$status" = 0 ] || fail "$status checks failed (see $log)"
grep -c '^ok' "$log" | sed 's/^/ok: /; s/$/ checks passed/'
grep '^appended' "$log" | head -n 1
