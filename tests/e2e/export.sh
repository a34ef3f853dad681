#!/usr/bin/env bash
# End to end on the real executable under Xvfb with openbox, driven by xdotool as a user would:
# two rows in the log, then Save -> S and Save -> A, each answered in the real save dialog with a
# name typed without an extension, and both files checked. Screenshots go to OUTPUT_FOLDER.
# Usage: export.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
. "$(dirname "$0")/lib.sh"
rm -rf "$out/files"
mkdir -p "$out/files"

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
wait_for_menu() {  # the menu is a second visible window of the program
  local n
  for _ in $(seq 1 100); do
    n=$(xdotool search --onlyvisible --classname vintaro 2>/dev/null | wc -l || true)
    [ "$n" -ge 2 ] && return 0
    sleep 0.1
  done
  return 1
}
# Save -> KEY in the menu, then the name typed into the save dialog and Enter.
save_as() {  # save_as KEY NAME
  click 403 361
  wait_for_menu || fail "no menu under Save"
  sleep 0.3
  shot "menu-$1" >/dev/null
  xdotool key "$1"
  local dialog
  dialog=$(wait_for_window 'Save') || fail "no save dialog"
  sleep 0.8
  shot "dialog-$1" >/dev/null
  xdotool type --delay 40 "$2"
  sleep 0.3
  xdotool key Return
  sleep 1
}

# The save dialogs start in the working folder, where a user's typed name lands.
cd "$out/files"
"$exe" &
app=$!
window=$(timeout 20 xdotool search --sync --classname vintaro | head -n 1) || fail "no window"
sleep 1.5
geometry

# Start, Next, Stop: two rows.
click 109 147
sleep 1
click 189 183
sleep 0.5
click 109 147
shot two-rows >/dev/null

save_as s times
[ -f times.txt ] || fail "no times.txt after Save as Text (files: $(ls))"
head -c 16 times.txt | cmp -s - <(printf '#\tTime\t\tAction\r\n') || fail "the text file's header"
[ "$(wc -l <times.txt)" = 3 ] || fail "expected a header and two rows in times.txt"
grep -q $'^1\t[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9]\tNext\r$' times.txt || fail "row 1: $(sed -n 2p times.txt | od -c | head -2)"
grep -q $'^2\t[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9]\tStop\r$' times.txt || fail "row 2"
echo "ok: Save -> S -> a name without extension writes times.txt"

save_as a picture
[ -f picture.jpg ] || fail "no picture.jpg after Save as Image (files: $(ls))"
size=$(identify -format '%w %h' picture.jpg)
echo "picture.jpg is $size"
read -r w h <<<"$size"
[ "$w" = 560 ] || fail "picture width $w"
[ $((h % 1)) = 0 ] && [ "$h" -gt 60 ] || fail "picture height $h"
# Dark text where the rows are, white below the last row.
dark=$(convert picture.jpg -crop "200x$((h - 32))+0+0" +repage -colorspace gray -format '%[fx:minima]' info:)
white=$(convert picture.jpg -crop "560x24+0+$((h - 24))" +repage -colorspace gray -format '%[fx:minima]' info:)
echo "darkest text pixel $dark, darkest of the bottom margin $white"
awk "BEGIN { exit !($dark < 0.3 && $white > 0.9) }" || fail "the picture's text or margin"
echo "ok: Save -> A -> a name without extension writes picture.jpg"
shot saved >/dev/null

kill "$app"
wait "$app" 2>/dev/null || true
