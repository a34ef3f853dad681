#!/usr/bin/env bash
# End to end on the real executable under Xvfb with openbox, driven by xdotool as a user would:
# the shaped window, dragging by the background but not by the list, Start/Next/Stop rows,
# minimise and restore, and closing. A screenshot of each step goes to OUTPUT_FOLDER.
# Usage: window.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
. "$(dirname "$0")/lib.sh"

start_program
[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || fail "size $WIDTH x $HEIGHT"
# Centred on the 1280 x 800 screen (the window manager may shift it by a pixel or two).
dx=$((X - (1280 - 444) / 2))
dy=$((Y - (800 - 383) / 2))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "not centred: at $X, $Y"
echo "ok: the window opens centred, 444 x 383"
file=$(shot shaped)
# The top-left corner lies outside the figure: the key colour is see-through (Xvfb's black root).
[ "$(pixel "$file" $((X + 5)) $((Y + 5)))" = "srgb(0,0,0)" ] || fail "the key colour is not see-through"
[ "$(pixel "$file" $((X + 108)) $((Y + 240)))" != "srgb(0,0,0)" ] || fail "the dial is not shown"
echo "ok: the window is shaped by its colour key"
# The green dot lies over the hand's pivot at the dial's centre.
dot=$(convert "$file" -crop "1x1+$((X + 108))+$((Y + 275))" +repage -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info:)
read -r r g b <<<"$dot"
[ "$g" -gt "$r" ] && [ "$g" -gt "$b" ] || fail "the dot does not cover the hand's pivot ($dot)"
echo "ok: the dot covers the hand's pivot"

# A press on the read-out (which the dial picture covers) moves the window.
drag 108 313 60 40
shot dragged >/dev/null
[ $((X - x0)) -ge 50 ] && [ $((Y - y0)) -ge 30 ] || fail "dragging the dial moved the window by $((X - x0)),$((Y - y0))"
echo "ok: dragging the dial moves the window"

# A press on the list does not.
drag 330 300 40 30
[ "$X" = "$x0" ] && [ "$Y" = "$y0" ] || fail "dragging the list moved the window"
echo "ok: dragging the list leaves the window in place"

# Start, wait, Next, Stop: two rows in the log.
before=$(readout "$(shot idle)")
click 109 147
sleep 1.5
click 189 183
sleep 0.5
click 109 147
file=$(shot two-rows)
[ "$(readout "$file")" != "$before" ] || fail "the read-out did not run"
# The rows' text: dark pixels in the list's body, two rows high.
rows=$(rows_height "$file")
echo "the rows' text is $rows pixels high"
[ "$rows" -ge 20 ] && [ "$rows" -le 40 ] || fail "expected two rows in the log"
echo "ok: Start, Next, Stop give two rows"

# Minimise while timing runs, restore, and the read-out goes on.
click 109 147
sleep 0.5
minimise_and_restore
echo "ok: minimise and restore keep the stopwatch running"

close_by_button
