#!/usr/bin/env bash
# What a screen reader finds and does in the real executable, under Xvfb with openbox, on a
# session bus of its own with the accessibility bus (at-spi2-core), read and driven through
# AT-SPI by atspi.py: the eight buttons, each once, with a description and a "Press" action;
# the read-out's text; the decorative pictures; each button's tooltip; the keyboard focus going
# round with Tab; and every button pressed through its action, with the rows read back from the
# log's table. Screenshots go to OUTPUT_FOLDER.
# Usage: access.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
out=$2
. "$here/lib.sh"

# A session bus of this run's own, in a runtime folder of its own where the accessibility bus's
# launcher, which the session bus starts when asked, puts its socket: all go away with the run.
XDG_RUNTIME_DIR=$(mktemp -d /tmp/vintaro-access.XXXXXX)
export XDG_RUNTIME_DIR
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$XDG_RUNTIME_DIR/bus" \
  >"$out/bus.log" 2>&1 &
bus=$!
trap 'set +e; kill "${app:-}" "${FOCUS_PID:-}" "$bus" 2>/dev/null; vintaro_stop_virtual_display
  rm -rf "$XDG_RUNTIME_DIR"' EXIT
wait_until written "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$XDG_RUNTIME_DIR/bus")
export DBUS_SESSION_BUS_ADDRESS

atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }
# The objects of ROLE (and NAME, if given) in the output of atspi.py objects on standard input.
of_role() { awk -F'\t' -v role="$1" -v name="${2-}" '$1 == role && (name == "" || $2 == name)'; }
buttons="Start/Stop Reset Next Delete Clear Save Minimise Close"
has_buttons() { [ "$(atspi objects 2>/dev/null | of_role "push button" | wc -l)" -ge 8 ]; }
readout_text() { atspi objects | awk -F'\t' '$3 == "Elapsed time" { print $2 }'; }
readout_is_not() { local text; text=$(readout_text) && [ -n "$text" ] && [ "$text" != "$1" ]; }
rows_are() { # rows_are "NUMBER ACTION,...": the log's rows, their times left out
  local rows
  rows=$(atspi rows) || return 1
  [ "$(printf '%s' "$rows" | awk -F'\t' '{ print $1, $3 }' | paste -sd,)" = "$1" ]
}
focus_is() { [ "$(atspi objects | awk -F'\t' '$5 ~ /(^|,)focused(,|$)/ { print $1 ":" $2 }')" = "$1" ]; }
tooltip_shows() { atspi objects | of_role "tool tip" | cut -f 2 | grep -Eqx "$1"; }

# focused "ROLE<TAB>NAME": the focus listener tells of that object getting the focus within
# E2E_WAIT seconds (what it told before is passed over).
focused() {
  local line deadline=$((SECONDS + ${E2E_WAIT:-30}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    IFS= read -r -t 1 line <&"${FOCUS[0]}" || continue
    printf '%s\n' "$line" >>"$out/focus.txt"
    [ "$line" = "$1" ] && return 0
  done
  return 1
}

# The accessibility bus comes up before the program, and the focus listener is on it before the
# program too: Qt sends a kind of event only once it has heard that a listener asked for it.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null || fail "no accessibility bus"
rm -f "$out/focus.txt"
coproc FOCUS { exec /usr/bin/python3 "$here/atspi.py" focus 2>"$out/focus.log"; }
read -r -t "${E2E_WAIT:-30}" ready <&"${FOCUS[0]}" && [ "$ready" = ready ] ||
  fail "the focus listener did not start: $(cat "$out/focus.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program
wait_until has_buttons || fail "no push buttons on the accessibility bus: $(atspi objects)"
shot idle >/dev/null
objects=$(atspi objects)
printf '%s\n' "$objects" >"$out/objects.txt"

# Each button is one push button, its caption no object of its own, with a description and
# the action "Press".
[ "$(of_role "push button" <<<"$objects" | wc -l)" = 8 ] ||
  fail "expected eight push buttons: $(of_role "push button" <<<"$objects" | cut -f 2 | paste -sd,)"
for name in $buttons; do
  [ "$(awk -F'\t' -v name="$name" '$2 == name' <<<"$objects" | wc -l)" = 1 ] ||
    fail "not exactly one object named $name: $(grep -F "$name" <<<"$objects")"
  IFS=$'\t' read -r _ _ description actions _ < <(of_role "push button" "$name" <<<"$objects")
  [ -n "$description" ] || fail "$name has no description"
  grep -qw Press <<<"${actions//,/ }" || fail "$name has no action Press: $actions"
done
echo "ok: the eight buttons are push buttons, each once, described, with the action Press"

# The figure, the dial and its centre dot are decoration.
images=$(of_role image <<<"$objects")
[ "$(wc -l <<<"$images")" = 3 ] && [ "$(cut -f 3 <<<"$images" | sort -u)" = Decoration ] ||
  fail "the pictures: $images"
echo "ok: the three pictures are images described as decoration"

# The read-out is a label named by what it shows.
readout=$(awk -F'\t' '$3 == "Elapsed time"' <<<"$objects")
[ "$(wc -l <<<"$readout")" = 1 ] || fail "not one object described \"Elapsed time\": $readout"
[[ "$(cut -f 1 <<<"$readout")" =~ ^(label|static)$ ]] || fail "the read-out's role: $readout"
[ "$(cut -f 2 <<<"$readout")" = 00:00:00.000 ] || fail "the read-out: $readout"
echo "ok: the read-out is a label that reads 00:00:00.000"

# Resting the pointer on a button shows a tooltip with its name, and the key that presses it.
for tip in "Start/Stop 109 147 Start/Stop \(Space\)" "Reset 28 179 Reset \(Back ?space\)" \
  "Next 189 183 Next \((Enter|Return)\)" "Delete 262 361 Delete" "Clear 333 361 Clear" \
  "Save 403 361 Save \(Ctrl\+S\)" "Minimise 383 172 Minimise" "Close 417 172 Close"; do
  read -r name x y text <<<"$tip"
  xdotool mousemove --window "$window" "$x" "$y"
  wait_until tooltip_shows "$text" ||
    fail "the tooltip of $name: $(atspi objects | of_role "tool tip" | cut -f 2)"
  shot "tooltip-${name//\//}" >/dev/null
done
xdotool mousemove --window "$window" 330 80
echo "ok: each button's tooltip names it and its key"

# The keyboard focus starts in the log, and Tab takes it through the buttons and back, Shift+Tab
# the other way: the screen reader hears of each move, and finds the focused object there.
moves_focus() { # moves_focus KEY ROLE NAME
  xdotool key "$1"
  focused "$2"$'\t'"$3" && wait_until focus_is "$2:$3"
}
focus_window
wait_until focus_is "table:" || fail "the focus is not in the log at the start"
for name in Start/Stop Next Reset Delete Clear Save Minimise Close; do
  moves_focus Tab "push button" "$name" || fail "Tab did not take the focus to $name"
done
moves_focus Tab table "" || fail "Tab from Close did not take the focus back to the log"
moves_focus shift+Tab "push button" Close || fail "Shift+Tab from the log did not go to Close"
moves_focus Tab table "" || fail "the focus did not come back to the log"
echo "ok: Tab takes the focus from the log through the eight buttons and back"

# Start, Next, Stop through the buttons' actions: the read-out runs, then stands at the time of
# the Stop row.
atspi press Start/Stop
wait_until readout_is_not 00:00:00.000 || fail "the read-out did not change after Start"
first=$(readout_text)
wait_until readout_is_not "$first" || fail "the read-out stands at $first after Start"
shot started >/dev/null
atspi press Next
wait_until rows_are "1 Next" || fail "no Next row: $(atspi rows)"
atspi press Start/Stop
wait_until rows_are "1 Next,2 Stop" || fail "rows after Stop: $(atspi rows)"
shot stopped >/dev/null
mapfile -t rows < <(atspi rows)
IFS=$'\t' read -r _ next_time _ <<<"${rows[0]}"
IFS=$'\t' read -r _ stop_time _ <<<"${rows[1]}"
[[ "$next_time $stop_time" =~ ^([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}( |$)){2}$ ]] &&
  [[ "$next_time" < "$stop_time" ]] || fail "the rows' times: ${rows[*]}"
[ "$(readout_text)" = "$stop_time" ] || fail "the read-out shows $(readout_text), Stop logged $stop_time"
echo "ok: Start/Stop and Next through their actions: rows \"1 $next_time Next\", \"2 $stop_time Stop\""

# Reset while timing runs; Delete on a row selected through the table; Clear.
atspi press Start/Stop
wait_until readout_is_not "$stop_time" || fail "the read-out does not run after the second Start"
atspi press Reset
wait_until rows_are "1 Next,2 Stop,3 Reset" || fail "no Reset row: $(atspi rows)"
atspi press Start/Stop
wait_until rows_are "1 Next,2 Stop,3 Reset,4 Stop" || fail "rows after the second Stop: $(atspi rows)"
atspi select 0 || fail "the log's first row cannot be selected"
atspi press Delete
wait_until rows_are "2 Stop,3 Reset,4 Stop" || fail "rows after Delete: $(atspi rows)"
shot deleted >/dev/null
atspi press Clear
wait_until rows_are "" || fail "rows after Clear: $(atspi rows)"
echo "ok: Reset, Delete and Clear through their actions"

# Save opens its menu, whose items the screen reader hears as the arrow keys go down them;
# Escape closes it.
atspi press Save
wait_until has_second_window || fail "no menu after Save"
menu=$(second_window)
xdotool key Down
focused $'menu item\tSave as Text...' || fail "Down in the Save menu: no \"Save as Text...\""
xdotool key Down
focused $'menu item\tSave as Image...' || fail "Down in the Save menu: no \"Save as Image...\""
shot menu >/dev/null
xdotool key Escape
wait_until gone "$menu" || fail "Escape did not close the Save menu"
echo "ok: Save through its action opens the menu of both saves"

# Minimise hides the window; Close ends the program.
atspi press Minimise
wait_until is_hidden || fail "Minimise through its action did not minimise the window"
shot minimised >/dev/null
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
wait_until is_viewable || fail "the window did not come back"
# Qt answers a press once it is done, and the program may be gone before the answer is sent
# (exit status 1 here): the program's own end tells.
atspi press Close 2>"$out/close.log" || [ $? = 1 ]
wait_until process_ended || fail "Close through its action did not end the program"
wait "$app" || fail "the program ended with an error"
echo "ok: Minimise and Close through their actions"
