#!/usr/bin/env bash
# End to end on the Windows executable under Wine, on Xvfb with openbox, driven by xdotool as a
# user would: the window shaped by its colour key and centred, a button's hover picture, Start
# and the read-out running, Space stopping it, dragging the figure, minimising and restoring,
# and Close ending the process. A screenshot of each step goes to OUTPUT_FOLDER.
# Wine runs in a prefix of its own, made afresh and removed at the end.
# Usage: windows.sh VINTARO_EXE OUTPUT_FOLDER
set -euo pipefail
exe=$(realpath "$1")
out=$2
. "$(dirname "$0")/lib.sh"

export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/vintaro-wine.XXXXXX)
trap 'set +e; kill "${app:-}" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX";
      vintaro_stop_virtual_display' EXIT
# Wine's first start makes the prefix: tens of seconds on a busy machine; wineboot returns
# once it is made. Its status is no guide: without Wine's 32-bit half it fails to start a
# 32-bit helper at the end, having made the prefix all the same.
wine wineboot -i >>"$out/wine.log" 2>&1 || true
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "Wine could not make its prefix (see $out/wine.log)"

wine "$exe" >>"$out/wine.log" 2>&1 &
app=$!
window=$(timeout "${E2E_WAIT:-30}" xdotool search --sync --name '^Vintaro$' | head -n 1) ||
  fail "no window"
wait_until dial_painted || fail "the window was never painted"
geometry
xdotool mousemove --window "$window" 330 80

[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || fail "size $WIDTH x $HEIGHT"
[ "$X,$Y" = "$(((1280 - 444) / 2)),$(((800 - 383) / 2))" ] || fail "not centred: at $X, $Y"
echo "ok: the window opens centred at $X, $Y, 444 x 383"
file=$(shot shaped)
[ "$(key_pixels "$file")" = 0 ] || fail "$(key_pixels "$file") pixels of the key colour are shown"
[ "$(pixel "$file" $((X + 5)) $((Y + 5)))" = "srgb(0,0,0)" ] || fail "the corner is not see-through"
[ "$(pixel "$file" $((X + 108)) $((Y + 240)))" != "srgb(0,0,0)" ] || fail "the dial is not shown"
echo "ok: the window is shaped by its colour key, no pixel of it shown"

# The pointer over Next lights it; off it, it goes out again.
next_button() { region "$(look)" 173 165 32 36; }
next_is() { [ "$(next_button)" = "$1" ]; }
next_is_not() { ! next_is "$1"; }
plain=$(next_button)
xdotool mousemove --window "$window" 189 183
wait_until next_is_not "$plain" || fail "Next does not light up under the pointer"
shot hover-next >/dev/null
xdotool mousemove --window "$window" 330 80
wait_until next_is "$plain" || fail "Next stays lit after the pointer left"
echo "ok: Next shows its hover picture under the pointer, and its own after"

click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
shot timing >/dev/null
echo "ok: Start runs the read-out"

focus_window
xdotool key space
wait_until readout_stands || fail "Space does not stop the read-out"
shot stopped-by-space >/dev/null
echo "ok: Space stops it"

drag 108 60 100 50
shot dragged >/dev/null
moved_along || fail "dragging the figure by $px,$py moved the window by $((X - x0)),$((Y - y0))"
echo "ok: dragging the figure moves the window by $((X - x0)),$((Y - y0))"

click 383 172
wait_until is_hidden || fail "Minimise leaves the window shown"
shot minimised >/dev/null
xdotool windowmap "$window"
xdotool windowactivate "$window" 2>/dev/null || true
wait_until is_viewable || fail "the window does not come back"
wait_until dial_painted || fail "the restored window is not painted"
x1=$X
y1=$Y
geometry
[ "$X,$Y" = "$x1,$y1" ] || fail "the window came back elsewhere: $x1,$y1 -> $X,$Y"
shot restored >/dev/null
echo "ok: Minimise hides the window, and it comes back where it was"

click 417 172
app_gone() { ! kill -0 "$app" 2>/dev/null; }
wait_until app_gone || fail "Close does not end the program"
app=
echo "ok: Close ends the program"
