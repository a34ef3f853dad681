#!/usr/bin/env bash
# A user's whole session with the installed program, under Xvfb with openbox, driven by xdotool:
# every button's hover picture; Start, Next, Reset, Stop; selecting a row and deleting it; saving
# as text and as a picture with names typed without extension; a save into a folder that does not
# exist; clearing the log; dragging the window; minimising and restoring while timing runs; and
# the close button. Each step's screenshot goes to OUTPUT_FOLDER, and the checks look at the
# screen's pixels and the files written, and compare the times in the log with the wall clock.
# Usage: journey.sh BUILD_FOLDER OUTPUT_FOLDER
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")

# Install the build as a packager would, and run what was installed.
cmake=$(sed -n 's/^CMAKE_COMMAND:[A-Z]*=//p' "$build/CMakeCache.txt")
rm -rf "$out/prefix" "$out/files"
mkdir -p "$out/files"
"$cmake" --install "$build" --prefix "$out/prefix" >"$out/install.log" 2>&1 ||
  { cat "$out/install.log"; echo "FAILED: cmake --install" >&2; exit 1; }
exe="$out/prefix/bin/vintaro"
[ -x "$exe" ] || { echo "FAILED: no $exe after installing" >&2; exit 1; }
. "$(dirname "$0")/lib.sh"

cd "$out/files"
start_program
[ "$(readlink "/proc/$app/exe")" = "$(readlink -f "$exe")" ] || fail "not the installed program"
[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || fail "size $WIDTH x $HEIGHT"
echo "ok: the installed program opens its 444 x 383 window"

# Hovering each button shows its lit picture, and leaving it the plain one again.
idle=$(shot idle)
button_is() { [ "$(region "$(look)" "$bx" "$by" "$bw" "$bh")" = "$1" ]; }
button_is_not() { ! button_is "$1"; }
for button in "StartStop 95 125 29 44" "Reset 12 162 32 35" "Next 173 165 32 36" \
  "Delete 229 349 66 24" "Clear 300 349 66 24" "Save 370 349 66 24" \
  "Minimise 367 160 33 25" "Close 400 160 34 25"; do
  read -r name bx by bw bh <<<"$button"
  plain=$(region "$idle" "$bx" "$by" "$bw" "$bh")
  xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2))
  wait_until button_is_not "$plain" || fail "hovering $name does not change its picture"
  shot "hover-$name" >/dev/null
  xdotool mousemove --window "$window" 330 80
  wait_until button_is "$plain" || fail "leaving $name does not bring its plain picture back"
  shot "left-$name" >/dev/null
done
echo "ok: each of the eight buttons lights up under the pointer and goes back when it leaves"

# Start, wait, Next, Reset, Stop: three rows, the time restarting at Reset. The wall clock
# notes when each click was sent.
delete_is_lit() { [ "$(delete_caption "$(look)")" -ge 230 ]; }
delete_is_silver() { [ "$(delete_caption "$(look)")" -lt 230 ]; }
t_start=$(now)
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
sleep 1.5
t_next=$(now)
click 189 183
wait_until shows_rows 1 || fail "no row after Next"
sleep 0.5
t_reset=$(now)
click 28 179
wait_until shows_rows 2 || fail "no row after Reset"
sleep 0.7
t_stop=$(now)
click 109 147
wait_until shows_rows 3 || fail "no row after Stop"
wait_until readout_stands || fail "the read-out runs on after Stop"
xdotool mousemove --window "$window" 330 80
file=$(shot three-rows)
[ "$(delete_caption "$file")" -lt 230 ] || fail "\"Delete\" is lit with no row selected"
echo "ok: Start, Next, Reset, Stop give three rows"

# Select the second row (the one of Reset) and delete it: "Delete" lights while it is selected.
height=$(rows_height "$file")
row_pitch=$(((height + 4) / 3))
click 300 $((222 + row_pitch + row_pitch / 2))
xdotool mousemove --window "$window" 330 80
wait_until delete_is_lit || fail "\"Delete\" is not lit with a row selected"
shot selected >/dev/null
click 262 361
xdotool mousemove --window "$window" 330 80
wait_until shows_rows 2 || fail "expected two rows after Delete"
wait_until delete_is_silver || fail "\"Delete\" stays lit after deleting"
shot deleted >/dev/null
echo "ok: a selected row is deleted, and \"Delete\" lights only while a row is selected"

# Save both ways with names typed without extension.
save_as s times
wait_until written times.txt || fail "no times.txt (files: $(ls))"
head -n 1 times.txt | cmp -s - <(printf '#\tTime\t\tAction\r\n') || fail "the text file's header"
mapfile -t rows < <(rows_of times.txt)
[ "${#rows[@]}" = 2 ] || fail "expected two rows in times.txt: ${rows[*]}"
read -r n1 t1 a1 <<<"${rows[0]}"
read -r n2 t2 a2 <<<"${rows[1]}"
[ "$n1 $a1 $n2 $a2" = "1 Next 3 Stop" ] || fail "rows kept: ${rows[*]}"
next_wall=$(awk "BEGIN { printf \"%.3f\", $t_next - $t_start }")
stop_wall=$(awk "BEGIN { printf \"%.3f\", $t_stop - $t_reset }")
near "$(seconds "$t1")" "$next_wall" 0.5 || fail "Next at $t1, the wall clock says $next_wall s"
near "$(seconds "$t2")" "$stop_wall" 0.5 || fail "Stop at $t2, the wall clock says $stop_wall s after Reset"
echo "ok: Save as Text writes times.txt with the rows kept ($t1 Next, $t2 Stop)"

save_as a picture
wait_until written picture.jpg || fail "no picture.jpg (files: $(ls))"
wait_until identify picture.jpg >/dev/null 2>&1 || fail "picture.jpg is not a picture"
read -r w h <<<"$(identify -format '%w %h' picture.jpg)"
[ "$w" = 560 ] && [ "$h" -gt 60 ] || fail "picture.jpg is $w x $h"
dark=$(convert picture.jpg -crop "200x$((h - 32))+0+0" +repage -colorspace gray -format '%[fx:minima]' info:)
white=$(convert picture.jpg -crop "560x24+0+$((h - 24))" +repage -colorspace gray -format '%[fx:minima]' info:)
awk "BEGIN { exit !($dark < 0.3 && $white > 0.9) }" || fail "the picture's text ($dark) or margin ($white)"
echo "ok: Save as Image writes picture.jpg, $w x $h"

# A save into a folder that does not exist: the message shows, and the log is kept.
save_as s "$out/files/missing/times"
wait_until has_second_window || fail "no message after saving into a missing folder"
message=$(second_window)
wait_until active_is "$message" || xdotool windowactivate --sync "$message" ||
  fail "the message never became active"
shot missing-folder >/dev/null
xdotool key Return
wait_until gone "$message" || fail "the message stays open"
[ ! -e "$out/files/missing" ] || fail "the missing folder was created"
wait_until shows_rows 2 || fail "the log changed after the failed save"
shot after-message >/dev/null
save_as s kept
wait_until written kept.txt || fail "no kept.txt (files: $(ls))"
cmp -s kept.txt times.txt || fail "the log saved after the failure differs from before"
echo "ok: saving into a missing folder shows a message and keeps the log"

# Clear empties the log.
click 333 361
wait_until shows_rows 0 || fail "rows left after Clear"
shot cleared >/dev/null
echo "ok: Clear empties the log"

# Drag the window by its dial.
drag 108 313 72 48
shot dragged >/dev/null
moved_along || fail "dragging the dial by $px,$py moved the window by $((X - x0)),$((Y - y0))"
echo "ok: dragging the dial moves the window"

# Start, minimise, restore: the read-out runs on and keeps the true elapsed time.
started=$(now)
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
sleep 1
minimise_and_restore
stopped=$(now)
click 109 147
wait_until shows_rows 1 || fail "no row after Stop"
shot stopped >/dev/null
save_as s final
wait_until written final.txt || fail "no final.txt (files: $(ls))"
mapfile -t rows < <(rows_of final.txt)
[ "${#rows[@]}" = 1 ] || fail "expected one row in final.txt: ${rows[*]}"
read -r n t a <<<"${rows[0]}"
elapsed=$(awk "BEGIN { printf \"%.3f\", $stopped - $started }")
[ "$n $a" = "1 Stop" ] && near "$(seconds "$t")" "$elapsed" 0.5 ||
  fail "after minimise and restore the Stop row is \"${rows[0]}\", the wall clock says $elapsed s"
echo "ok: minimise and restore keep timing ($t at Stop, $elapsed s by the wall clock)"

close_by_button
