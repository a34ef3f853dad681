#!/usr/bin/env bash
# End to end on the real executable under Xvfb with openbox, driven by xdotool as a user would:
# rows in the log (two of them from a quick double-click on Next), then Save -> S and Save -> A,
# each answered in the real save dialog with a name typed without an extension, one of them
# beside a file of exactly that name, and the files checked. Screenshots go to OUTPUT_FOLDER.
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

# Start, Next, two clicks on Next 80 ms apart, Stop: four rows.
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
sleep 0.5
click 189 183
wait_until shows_rows 1 || fail "no row after Next"
xdotool mousemove --window "$window" 189 183 click --repeat 2 --delay 80 1
wait_until shows_rows 3 || fail "two quick clicks on Next did not give two rows"
click 109 147
wait_until shows_rows 4 || fail "no row after Stop"
shot four-rows >/dev/null

# A file named exactly as the name to be typed, which the save must leave alone.
printf 'my notes\n' >notes
save_as s notes
wait_until written notes.txt || fail "no notes.txt after Save as Text (files: $(ls))"
[ "$(cat notes)" = "my notes" ] || fail "the file notes was changed"
head -c 16 notes.txt | cmp -s - <(printf '#\tTime\t\tAction\r\n') || fail "the text file's header"
[ "$(wc -l <notes.txt)" = 5 ] || fail "expected a header and four rows in notes.txt"
mapfile -t rows < <(tail -n +2 notes.txt | tr -d '\r' | cut -f 1,3 | tr '\t' ' ')
[ "${rows[*]}" = "1 Next 2 Next 3 Next 4 Stop" ] || fail "rows: ${rows[*]}"
grep -q $'^1\t[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9]\tNext\r$' notes.txt || fail "row 1: $(sed -n 2p notes.txt | od -c | head -2)"
# The two quick laps lie about 80 ms apart.
lap() { sed -n "$1p" notes.txt | cut -f 2 | awk -F: '{ printf "%d", ($1 * 3600 + $2 * 60 + $3) * 1000 }'; }
gap=$(($(lap 4) - $(lap 3)))
[ "$gap" -ge 40 ] && [ "$gap" -le 400 ] || fail "the quick laps lie $gap ms apart"
echo "ok: Save -> S -> \"notes\" beside a file \"notes\" writes notes.txt and leaves notes as it was"
echo "ok: two clicks on Next 80 ms apart give two rows, $gap ms apart"

save_as a picture
wait_until written picture.jpg || fail "no picture.jpg after Save as Image (files: $(ls))"
# The file is written in one go once the name is confirmed; wait until it reads whole.
wait_until identify picture.jpg >/dev/null 2>&1 || fail "picture.jpg is not a picture"
size=$(identify -format '%w %h' picture.jpg)
echo "picture.jpg is $size"
read -r w h <<<"$size"
[ "$w" = 560 ] || fail "picture width $w"
[ "$h" -gt 60 ] || fail "picture height $h"
# Dark text where the rows are, white below the last row.
dark=$(convert picture.jpg -crop "200x$((h - 32))+0+0" +repage -colorspace gray -format '%[fx:minima]' info:)
white=$(convert picture.jpg -crop "560x24+0+$((h - 24))" +repage -colorspace gray -format '%[fx:minima]' info:)
echo "darkest text pixel $dark, darkest of the bottom margin $white"
awk "BEGIN { exit !($dark < 0.3 && $white > 0.9) }" || fail "the picture's text or margin"
echo "ok: Save -> A -> a name without extension writes picture.jpg"
shot saved >/dev/null

kill "$app"
wait "$app" 2>/dev/null || true
