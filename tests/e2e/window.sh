#!/usr/bin/env bash
# End to end on the real executable under Xvfb with openbox, driven by xdotool as a user would:
# the shaped window, centred; dragging by the background and the dial with each button, but
# not by the list, and never after the button is up; Start/Next/Stop rows, a quick double-click
# on Start/Stop, minimise and restore, and closing. A screenshot of each step goes to
# OUTPUT_FOLDER.
# Usage: window.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
. "$(dirname "$0")/lib.sh"

start_program
[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || fail "size $WIDTH x $HEIGHT"
# Centred on the 1280 x 800 screen, to the pixel.
[ "$X,$Y" = "$(((1280 - 444) / 2)),$(((800 - 383) / 2))" ] || fail "not centred: at $X, $Y"
echo "ok: the window opens centred at $X, $Y, 444 x 383"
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
# The window's icon, for the taskbar and the window switcher, follows its first frame.
wait_until has_every_icon_size "$window" || fail "the window's icon has the sizes: $(icon_sizes "$window")"
echo "ok: the window's icon has every size, 16 to 256 pixels"

# A press on the read-out (which the dial picture covers) moves the window: the window manager
# takes over once the pointer has gone the drag distance. With the right or the middle button
# the window follows the pointer itself, all the way.
drag 108 313 72 48
shot dragged >/dev/null
moved_along || fail "dragging the dial by $px,$py moved the window by $((X - x0)),$((Y - y0))"
echo "ok: dragging the dial moves the window by $((X - x0)),$((Y - y0)) (the pointer went $px,$py)"
for button in 3 2; do
  drag 108 60 -48 -36 "$button"
  moved_all_the_way || fail "button $button: the pointer went $px,$py, the window $((X - x0)),$((Y - y0))"
done
echo "ok: dragging with the right and the middle button moves the window with the pointer"

# Once a button is up, the window stays, wherever the pointer goes: after a press and release
# of each button on the figure, and after a quick click (press and release in the same instant).
geometry
x0=$X
y0=$Y
for button in 3 2; do
  xdotool mousemove --window "$window" 108 60 mousedown "$button"
  xdotool mouseup "$button"
  xdotool mousemove_relative --sync 40 30
  xdotool mousemove_relative --sync 30 -20
done
xdotool mousemove --window "$window" 108 60 click 1
xdotool mousemove_relative --sync 40 30
settle
geometry
[ "$X,$Y" = "$x0,$y0" ] || fail "the window followed the pointer after its button was up: $x0,$y0 -> $X,$Y"
echo "ok: a press and release of any button, then moving the pointer, leaves the window in place"

# A press on the list does not move it, with any button.
for button in 1 3; do
  press_and_move 330 300 40 30 "$button"
  geometry
  [ "$X,$Y" = "$x0,$y0" ] || fail "dragging the list with button $button moved the window"
done
echo "ok: dragging the list leaves the window in place"

# A click on the figure, and within a quarter second a press and drag: the second press moves
# the window as the first would have.
xdotool mousemove --window "$window" 108 60 click 1
sleep 0.1
drag 108 60 60 60
moved_along || fail "a drag by $px,$py right after a click moved the window by $((X - x0)),$((Y - y0))"
echo "ok: a drag right after a click moves the window"

# Start, wait, Next, Stop: two rows in the log, and the read-out ran.
before=$(readout "$(shot idle)")
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
sleep 1
click 189 183
wait_until shows_rows 1 || fail "no row after Next"
click 109 147
wait_until shows_rows 2 || fail "no second row after Stop"
wait_until readout_stands || fail "the read-out runs on after Stop"
file=$(shot two-rows)
[ "$(readout "$file")" != "$before" ] || fail "the read-out did not run"
echo "ok: Start, Next, Stop give two rows"

# Two clicks on Start/Stop 80 ms apart start and stop: one more row, and the read-out stands.
xdotool mousemove --window "$window" 109 147 click --repeat 2 --delay 80 1
wait_until shows_rows 3 || fail "two quick clicks on Start/Stop did not start and stop"
wait_until readout_stands || fail "the stopwatch runs on after two quick clicks on Start/Stop"
shot double-click >/dev/null
echo "ok: two quick clicks on Start/Stop are a start and a stop"

# Minimise while timing runs, restore, and the read-out goes on.
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
minimise_and_restore
echo "ok: minimise and restore keep the stopwatch running"

close_by_button
