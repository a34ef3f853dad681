#!/usr/bin/env bash
# End to end on the Windows executable under Wine, on Xvfb with openbox, driven by xdotool as a
# user would: the window shaped by its colour key and centred, a button's hover picture, Start
# and the read-out running, Space stopping it; Start, Next, Reset, Stop, and Next and Reset
# while stopped, each giving the row it should; dragging the figure, minimising and restoring;
# saving the log as text and as a picture through the Save menu and the system's save dialog
# with typed Z:\ paths, the text file checked byte for byte and its times against the wall
# clock; a row selected and deleted, the log cleared, each saved again; and Close ending the
# process. A screenshot of each step goes to OUTPUT_FOLDER, the files saved to its files/.
# Wine runs in a prefix of its own, made afresh and removed at the end.
# Usage: windows.sh VINTARO_EXE OUTPUT_FOLDER
set -euo pipefail
exe=$(realpath "$1")
out=$2
. "$(dirname "$0")/lib.sh"

export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/vintaro-wine.XXXXXX)
# The files are saved into a folder of their own, typed into the save dialog as the program
# sees it: Wine's drive Z: is the root of the file system. They are kept beside the
# screenshots, whatever the outcome.
folder=$(mktemp -d /tmp/vintaro-journey.XXXXXX)
winfolder="Z:${folder//\//\\}"
rm -rf "$out/files"
trap 'set +e; kill "${app:-}" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"
      mkdir -p "$out/files"; cp -p "$folder"/* "$out/files/" 2>/dev/null; rm -rf "$folder"
      vintaro_stop_virtual_display' EXIT
# Wine's first start makes the prefix: tens of seconds on a busy machine; wineboot returns
# once it is made. Its status is no guide: without Wine's 32-bit half it fails to start a
# 32-bit helper at the end, having made the prefix all the same.
wine wineboot -i >>"$out/wine.log" 2>&1 || true
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "Wine could not make its prefix (see $out/wine.log)"

wine "$exe" >>"$out/wine.log" 2>&1 &
app=$!
# A search that meets a window vanishing under it fails; wait_for_window tries again.
window=$(wait_for_window '^Vintaro$') || fail "no window"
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

t_start=$(now)
click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
shot timing >/dev/null
echo "ok: Start runs the read-out"

focus_window
t_space=$(now)
xdotool key space
wait_until readout_stands || fail "Space does not stop the read-out"
wait_until shows_rows 1 || fail "no row after Space stopped the read-out"
shot stopped-by-space >/dev/null
echo "ok: Space stops it, and the log shows a row"
stop_by_space=$(awk "BEGIN { printf \"%.3f\", $t_space - $t_start }")

# Start again, Next, Reset, Stop; then Reset and Next while stopped: Reset does nothing then,
# and Next takes the stopped time. The wall clock notes when each click was sent.
t_start=$(now)
click 109 147
wait_until readout_runs || fail "the read-out does not run after the second Start"
sleep 1
t_next=$(now)
click 189 183
wait_until shows_rows 2 || fail "no row after Next"
sleep 0.5
t_reset=$(now)
click 28 179
wait_until shows_rows 3 || fail "no row after Reset"
wait_until readout_runs || fail "the read-out does not run on after Reset"
sleep 0.7
t_stop=$(now)
click 109 147
wait_until shows_rows 4 || fail "no row after Stop"
wait_until readout_stands || fail "the read-out runs on after Stop"
click 28 179
click 189 183
xdotool mousemove --window "$window" 330 80
wait_until shows_rows 5 || fail "no row after Next while stopped"
file=$(shot five-rows)
[ "$(delete_caption "$file")" -lt 230 ] || fail "\"Delete\" is lit with no row selected"
echo "ok: Start, Next, Reset, Stop, then Reset and Next while stopped show five rows"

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

# --- Saving the log ----------------------------------------------------------------------------
# What the log should hold, a "number action" for each row; each text saved is checked against
# it byte for byte.
expected=("1 Stop" "2 Next" "3 Reset" "4 Stop" "5 Next")

# The Save menu opens with its top-left corner at the Save picture's bottom-left corner, 370,
# 373 in the window: its left edge shows over the desktop below the window.
menu_shows() {
  local f
  f=$(look)
  [ "$(pixel "$f" $((X + 373)) $((Y + 392)))" != "srgb(0,0,0)" ] &&
    [ "$(pixel "$f" $((X + 367)) $((Y + 392)))" = "srgb(0,0,0)" ]
}
# save KEY NAME: Save, the menu's item by its access key (s: text, a: image), and the folder's
# path with NAME, no extension, typed into the system's save dialog over what it proposes.
save() {
  local dialog kind
  [ "$1" = s ] && kind=text || kind=image
  focus_window
  click 403 361
  wait_until menu_shows || fail "no menu at the Save picture's bottom-left corner"
  shot "menu-$kind-$2" >/dev/null
  xdotool key "$1"
  dialog=$(wait_for_window '^Save As$') || fail "no save dialog after Save -> $1"
  wait_until active_is "$dialog" || fail "the save dialog never became active"
  xdotool type --delay 20 "$winfolder\\$2"
  shot "dialog-$kind-$2" >/dev/null
  xdotool key Return
  wait_until gone "$dialog" || fail "the save dialog stays open after Enter"
}

# The text file's bytes with T for each time: the header's two TABs, one TAB between a row's
# fields, CR LF after every line, nothing before or after.
expected_text() {
  local row
  printf '#\tTime\t\tAction\r\n'
  for row in "${expected[@]}"; do printf '%s\tT\t%s\r\n' $row; done
}
# The text file's bytes with each time HH:MM:SS.MMM as T; anything else stays.
times_masked() {
  LC_ALL=C sed -E 's/^([0-9]+\t)[0-9]{2}:[0-5][0-9]:[0-5][0-9]\.[0-9]{3}\t/\1T\t/' "$1"
}
has_size() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }
# text_saved NAME: NAME.txt holds the log as expected; sets times to the times in it.
text_saved() {
  local file=$folder/$1.txt size
  size=$(($(expected_text | wc -c) + 11 * ${#expected[@]}))
  wait_until written "$file" || fail "no $1.txt (files: $(ls "$folder"))"
  wait_until has_size "$file" "$size" || true
  cmp -s <(times_masked "$file") <(expected_text) || {
    od -c "$file" | head -n 20 >&2
    fail "$1.txt is not the log \"${expected[*]}\" (its bytes above)"
  }
  mapfile -t times < <(tail -n +2 "$file" | cut -f 2)
}
# image_saved NAME ROWS: NAME.jpg is a JFIF 1.01 baseline JPEG 560 wide, three components,
# quality 92 with the usual 2x2 sampling; 12 high for an empty log, else 26 for the header and
# for each row (an 18-pixel line and 8 between) and 24 more. Dark text over white, the margin
# below the rows white.
image_saved() {
  local file=$folder/$1.jpg rows=$2 height=12 kind w h q sampling dark white
  [ "$rows" = 0 ] || height=$(((rows + 1) * 26 + 24))
  wait_until written "$file" || fail "no $1.jpg (files: $(ls "$folder"))"
  wait_until identify "$file" >/dev/null 2>&1 || fail "$1.jpg is not a picture"
  kind=$(file -b "$file")
  [ "$kind" = "JPEG image data, JFIF standard 1.01, aspect ratio, density 1x1, segment length 16, baseline, precision 8, 560x$height, components 3" ] ||
    fail "$1.jpg is \"$kind\"; a 560 x $height JFIF baseline JPEG is expected"
  read -r w h q sampling <<<"$(identify -format '%w %h %Q %[jpeg:sampling-factor]' "$file")"
  [ "$q $sampling" = "92 2x2,1x1,1x1" ] || fail "$1.jpg has quality $q and sampling $sampling"
  white=$(convert "$file" -crop "560x24+0+$((h - 24))" +repage -colorspace gray -format '%[fx:minima]' info:)
  [ "$rows" = 0 ] && dark=0 ||
    dark=$(convert "$file" -crop "200x$((h - 32))+0+0" +repage -colorspace gray -format '%[fx:minima]' info:)
  awk "BEGIN { exit !($dark < 0.3 && $white > 0.9) }" ||
    fail "$1.jpg: the text's darkest pixel $dark, the margin's $white"
}

save s journey
text_saved journey
read -r t1 t2 t3 t4 t5 <<<"${times[*]}"
near "$(seconds "$t1")" "$stop_by_space" 0.5 || fail "Stop at $t1, the wall clock says $stop_by_space s"
for row in "$t2 $t_next $t_start Next" "$t3 $t_reset $t_start Reset" "$t4 $t_stop $t_reset Stop"; do
  read -r t at from action <<<"$row"
  wall=$(awk "BEGIN { printf \"%.3f\", $at - $from }")
  near "$(seconds "$t")" "$wall" 0.5 || fail "$action at $t, the wall clock says $wall s"
done
[ "$t5" = "$t4" ] || fail "Next while stopped took $t5, not the stopped time $t4"
echo "ok: Save as Text writes journey.txt byte for byte, its times the wall clock's: ${times[*]}"

save a journey
image_saved journey 5
echo "ok: Save as Image writes journey.jpg, a 560 x $(((5 + 1) * 26 + 24)) JFIF baseline JPEG"

# Delete with no row selected does nothing; the third row selected lights "Delete", which then
# removes it; the next row takes the row count as its number, repeating one the log shows.
delete_is_lit() { [ "$(delete_caption "$(look)")" -ge 230 ]; }
delete_is_silver() { [ "$(delete_caption "$(look)")" -lt 230 ]; }
# row_middle FILE N: the window's y at the middle of the N-th row of text in the list's body
# in screenshot FILE (the rows as rows_in counts them).
row_middle() {
  convert "$1" -crop "196x118+$((X + 234))+$((Y + 222))" +repage -colorspace gray \
    -threshold 50% -negate -scale '1x118!' txt:- 2>/dev/null |
    awk -v n="$2" 'match($0, /^0,[0-9]+:/) { y = substr($0, 3, RLENGTH - 3) + 0 }
         match($0, /gray\([0-9.]+/) {
           dark = substr($0, RSTART + 5, RLENGTH - 5) + 0 > 0
           if (dark && !was && ++runs == n) first = y
           if (dark && runs == n) last = y
           was = dark
         }
         END { if (runs >= n) print 222 + int((first + last) / 2) }'
}
click 262 361
row=$(row_middle "$(look)" 3)
[ -n "$row" ] || fail "the list shows no third row to select"
click 300 "$row"
xdotool mousemove --window "$window" 330 80
wait_until delete_is_lit || fail "\"Delete\" is not lit with a row selected"
shot selected >/dev/null
click 262 361
click 189 183
xdotool mousemove --window "$window" 330 80
wait_until delete_is_silver || fail "\"Delete\" stays lit after deleting"
shot deleted >/dev/null
expected=("1 Stop" "2 Next" "4 Stop" "5 Next" "5 Next")
save s deleted
text_saved deleted
[ "${times[*]}" = "$t1 $t2 $t4 $t5 $t5" ] || fail "deleted.txt has the times ${times[*]}"
echo "ok: Delete removes the selected row alone, and the rows keep their numbers"

# A save into a folder that does not exist: the program's own message, and the log kept.
message_box() {
  xdotool search --onlyvisible --name '^Vintaro$' 2>/dev/null | grep -vx "$window" | head -n 1
}
has_message_box() { [ -n "$(message_box)" ]; }
save s "missing\\deleted"
wait_until has_message_box || fail "no message after saving into a missing folder"
box=$(message_box)
shot missing-folder >/dev/null
wait_until active_is "$box" || fail "the message never became active"
xdotool key Return
wait_until gone "$box" || fail "the message stays open after Enter"
[ ! -e "$folder/missing" ] || fail "saving into a missing folder made it"
wait_until shows_rows 5 || fail "the log lost rows after the failed save"
echo "ok: a save into a missing folder shows the program's message, and the log stays"

click 333 361
wait_until shows_rows 0 || fail "rows left after Clear"
shot cleared >/dev/null
expected=()
save s cleared
text_saved cleared
save a cleared
image_saved cleared 0
echo "ok: Clear empties the log: its text is the header alone, its picture 560 x 12 and white"

click 417 172
wait_until process_ended || fail "Close does not end the program"
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "ok: Close ends the program"
