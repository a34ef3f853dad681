#!/usr/bin/env bash
# A session with the keyboard alone on the real executable, under Xvfb with openbox, driven by
# xdotool keys with the pointer never moved: Tab takes the focus mark through the buttons and
# back to the log; Space, Return, keypad Enter and BackSpace in the log time and log; Space and
# Return on a focused button press that button; Ctrl+S, S and a typed name save the log as
# text; Space on the focused Close button ends the program. Screenshots go to OUTPUT_FOLDER.
# Usage: keyboard.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
. "$(dirname "$0")/lib.sh"
rm -rf "$out/files"
mkdir -p "$out/files"

# The save dialog starts in the working folder, where the typed name lands.
cd "$out/files"
# The pointer stays where the display put it.
launch_program
focus_window
plain=$(shot plain)

# The buttons in the order Tab takes, each as NAME X Y WIDTH HEIGHT (its picture).
ring=("Start/Stop 95 125 29 44" "Next 173 165 32 36" "Reset 12 162 32 35" "Delete 229 349 66 24"
  "Clear 300 349 66 24" "Save 370 349 66 24" "Minimise 367 160 33 25" "Close 400 160 34 25")
plain_in() { # plain_in FILE NAME X Y W H: the button looks in screenshot FILE as at the start
  [ "$(region "$1" "$3" "$4" "$5" "$6")" = "$(region "$plain" "$3" "$4" "$5" "$6")" ]
}
button_is_plain() { plain_in "$(look)" "$@"; }
button_is_marked() { ! button_is_plain "$@"; }
none_marked() {
  local button file
  file=$(look)
  for button in "${ring[@]}"; do
    plain_in "$file" $button || return 1
  done
}

# The focus starts in the log; each Tab moves the focus mark on to the next button, and the
# Tab after Close takes it back to the log. Shift+Tab goes back.
previous=
for button in "${ring[@]}"; do
  xdotool key Tab
  wait_until button_is_marked $button || fail "Tab did not mark ${button%% *}"
  [ -z "$previous" ] || wait_until button_is_plain $previous || fail "the mark stayed on ${previous%% *}"
  name=${button%% *}
  shot "focus-${name//\//}" >/dev/null
  previous=$button
done
xdotool key Tab
wait_until none_marked || fail "the Tab after Close left a button marked"
xdotool key shift+Tab
wait_until button_is_marked ${ring[7]} || fail "Shift+Tab from the log did not mark Close"
xdotool key shift+Tab
wait_until button_is_marked ${ring[6]} || fail "Shift+Tab from Close did not mark Minimise"
xdotool key Tab Tab
wait_until none_marked || fail "Tab from Minimise did not go back to the log through Close"
echo "ok: Tab takes the focus mark from the log through the eight buttons and back, Shift+Tab back"

# In the log: Space starts, Return and keypad Enter log Next, BackSpace logs Reset.
xdotool key space
wait_until readout_runs || fail "the read-out does not run after Space"
shot running >/dev/null
xdotool key Return
wait_until shows_rows 1 || fail "no row after Return"
xdotool key KP_Enter
wait_until shows_rows 2 || fail "no row after keypad Enter"
xdotool key BackSpace
wait_until shows_rows 3 || fail "no row after BackSpace"
wait_until readout_runs || fail "the read-out does not run on after BackSpace"
echo "ok: Space, Return, keypad Enter and BackSpace in the log"

# On a focused button Space and Return press that button: Next (not Stop), then Start/Stop
# (not Next). Shift+Tab from Start/Stop goes back to the log.
xdotool key Tab Tab
wait_until button_is_marked ${ring[1]} || fail "two Tabs did not mark Next"
xdotool key space
wait_until shows_rows 4 || fail "no row after Space on Next"
wait_until readout_runs || fail "Space on the focused Next stopped the read-out"
xdotool key shift+Tab
wait_until button_is_marked ${ring[0]} || fail "Shift+Tab from Next did not mark Start/Stop"
xdotool key Return
wait_until shows_rows 5 || fail "no row after Return on Start/Stop"
wait_until readout_stands || fail "the read-out runs on after Return on Start/Stop"
# With rows in the log, Delete's caption lights for a selected row: the ends of the ring tell.
ends_plain() {
  local file
  file=$(look)
  plain_in "$file" ${ring[0]} && plain_in "$file" ${ring[7]}
}
xdotool key shift+Tab
wait_until ends_plain || fail "Shift+Tab from Start/Stop did not go back to the log"
[ "$(key_pixels "$(shot five-rows)")" = 0 ] || fail "the focus mark left key-colour pixels behind"
echo "ok: Space and Return on a focused button press it, and the focus mark leaves nothing behind"

# A held key presses once, however long it repeats.
xdotool keydown Return
sleep 1.5  # the keyboard's repeats begin after about half a second
xdotool keyup Return
wait_until shows_rows 6 || fail "no row after holding Return"
sleep 0.3
shows_rows 6 || fail "holding Return logged more than one row"
echo "ok: a held key presses once"

# Ctrl+S opens the Save menu, S picks "Save as Text...", and the dialog takes a typed name.
xdotool key ctrl+s
wait_until has_second_window || fail "Ctrl+S did not open the Save menu"
shot menu >/dev/null
xdotool key s
dialog=$(wait_for_window 'Save') || fail "no save dialog after S in the Save menu"
wait_until active_is "$dialog" || fail "the save dialog never became active"
shot dialog >/dev/null
xdotool key ctrl+a
xdotool type --delay 40 laps
xdotool key Return
wait_until gone "$dialog" || fail "the save dialog stays open"
wait_until written laps.txt || fail "no laps.txt (files: $(ls))"
mapfile -t rows < <(tail -n +2 laps.txt | tr -d '\r' | cut -f 1,3 | tr '\t' ' ')
[ "${rows[*]}" = "1 Next 2 Next 3 Reset 4 Next 5 Stop 6 Next" ] || fail "rows in laps.txt: ${rows[*]}"
[ "$(grep -Ec $'^[1-6]\t[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\t[A-Za-z]+\r$' laps.txt)" = 6 ] ||
  fail "the rows' times in laps.txt: $(tail -n +2 laps.txt | od -c | head -n 4)"
echo "ok: Ctrl+S, S and a typed name save laps.txt with every row"

# Back in the log after the dialog, whose Return added no row: Shift+Tab to Close, and Space
# ends the program.
wait_until active_is "$window" || fail "the window did not get the focus back after saving"
xdotool key shift+Tab
wait_until button_is_marked ${ring[7]} || fail "Shift+Tab after saving did not mark Close"
[ "$(rows_in "$(shot close)")" = 6 ] || fail "the log changed while saving"
xdotool key space
wait_until process_ended || fail "Space on the focused Close did not end the program"
wait "$app" || fail "the program ended with an error"
echo "ok: Space on the focused Close ends the program"
