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

# The save dialogs start in the working folder, where a user's typed name lands.
cd "$out/files"
start_program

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
