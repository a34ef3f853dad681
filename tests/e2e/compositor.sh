#!/usr/bin/env bash
# End to end on X11 with a compositing manager (xcompmgr on Xvfb with openbox): the window is
# translucent (a 32-bit visual) with no pixel of its colour key on the screen, and is still
# shaped, moved and clicked as without one. Screenshots go to OUTPUT_FOLDER.
# Usage: compositor.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
. "$(dirname "$0")/lib.sh"

xcompmgr >"$out/xcompmgr.log" 2>&1 &
compositor=$!
trap 'set +e; kill "${app:-}" "$compositor" 2>/dev/null; vintaro_stop_virtual_display' EXIT
# xcompmgr takes the selection _NET_WM_CM_S0 through a window of its own, named after it.
composed() { xwininfo -root -tree 2>/dev/null | grep -q '"xcompmgr"'; }
wait_until composed || fail "xcompmgr did not start"

start_program
depth=$(xwininfo -id "$window" | sed -n 's/.*Depth: //p')
[ "$depth" = 32 ] || fail "the window's visual is $depth bits deep, not a translucent 32"
file=$(shot composed)
[ "$(key_pixels "$file")" = 0 ] || fail "$(key_pixels "$file") pixels of the key colour show"
# The window's corner shows what the desktop shows far from it.
desktop=$(pixel "$file" 5 5)
[ "$(pixel "$file" $((X + 5)) $((Y + 5)))" = "$desktop" ] || fail "the corner is not see-through"
echo "ok: with a compositor the window is translucent and shows no key colour"

click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
drag 108 60 60 48
moved_along || fail "dragging moved the window by $((X - x0)),$((Y - y0))"
shot dragged >/dev/null
echo "ok: Start and dragging work as without a compositor"
close_by_button
