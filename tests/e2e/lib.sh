# Sourced by the end-to-end scripts after they set exe (the executable) and out (the folder for
# screenshots): starts a virtual display with a window manager (stopped again on exit, with the
# program when app holds its pid), and gives the steps a user's hands and eyes.
#
# Every step waits for the state it needs (a window mapped, pixels changed, a file written),
# polling for up to E2E_WAIT seconds (30 by default): a loaded machine only makes the waits
# longer. A pause (sleep) is only ever the user taking their time, never a check.
#
# E2E_DISPLAY=wayland before sourcing leaves the X11 display out, for a script that brings
# its own compositor.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh"
mkdir -p "$out"
rm -f "$out"/*.png
if [ "${E2E_DISPLAY:-x11}" = x11 ]; then
  trap 'set +e; kill "${app:-}" 2>/dev/null; vintaro_stop_virtual_display' EXIT
  VINTARO_DISPLAY_LOG="$out/display.log"
  rm -f "$VINTARO_DISPLAY_LOG"
  vintaro_start_virtual_display || {
    cat "$VINTARO_DISPLAY_LOG" >&2
    exit 1
  }
fi

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# wait_until COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after
# E2E_WAIT seconds.
wait_until() {
  local deadline=$((SECONDS + ${E2E_WAIT:-30}))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
capture() { import -window root "$1"; } # capture FILE: the whole screen (a Wayland script's own)
shot() { # shot NAME: a screenshot of the whole screen, numbered in the order taken; prints its path
  local n
  n=$(($({ ls "$out"/[0-9]*.png 2>/dev/null || true; } | wc -l) + 1))
  capture "$out/$(printf %02d "$n")-$1.png"
  echo "$out/$(printf %02d "$n")-$1.png"
}
look() { # a screenshot to look at while waiting, not kept; prints its path
  capture "$out/.look.png" 2>/dev/null && echo "$out/.look.png"
}
pixel() { # pixel FILE X Y
  convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# How many pixels of screenshot FILE have exactly the window's colour key (221, 48, 134).
key_pixels() {
  convert "$1" -fill black +opaque 'rgb(221,48,134)' -fill white -opaque 'rgb(221,48,134)' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The part of screenshot FILE at X Y W H (window coordinates) as a signature.
region() { convert "$1" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -format %# info:; }
# The read-out's pixels in screenshot FILE, as a signature: equal when it shows the same text.
readout() { region "$1" 72 306 74 15; }

# How many rows of text the list's body shows in screenshot FILE: the runs of pixel rows that
# hold dark pixels (text; a selected row's background), between which the background and the
# grid lines are light.
rows_in() {
  convert "$1" -crop "196x118+$((X + 234))+$((Y + 222))" +repage -colorspace gray \
    -threshold 50% -negate -scale '1x118!' txt:- 2>/dev/null |
    awk 'match($0, /gray\([0-9.]+/) {
           dark = substr($0, RSTART + 5, RLENGTH - 5) + 0 > 0
           if (dark && !was) runs++
           was = dark
         }
         END { print runs + 0 }'
}
# How many pixels high the dark text in the list's body is (0 when there is none).
rows_height() {
  convert "$1" -crop "200x120+$((X + 232))+$((Y + 222))" +repage -colorspace gray \
    -threshold 50% -negate -trim -format "%h" info: 2>/dev/null | sed 's/^1$/0/'
}

# The state the steps wait for.
shows_rows() { [ "$(rows_in "$(look)")" = "$1" ]; } # shows_rows N
readout_runs() { # the read-out changes within a second
  local first
  first=$(readout "$(look)")
  wait_until_brief 1 readout_differs "$first"
}
readout_differs() { [ "$(readout "$(look)")" != "$1" ]; }
readout_stands() { # the read-out shows the same for half a second
  local first
  first=$(readout "$(look)")
  sleep 0.5
  [ "$(readout "$(look)")" = "$first" ]
}
wait_until_brief() { # wait_until_brief SECONDS COMMAND...: as wait_until, for a short while
  local E2E_WAIT=$1
  shift
  wait_until "$@"
}
map_state() { xwininfo -id "$window" 2>/dev/null | sed -n 's/.*Map State: //p'; }
is_viewable() { [ "$(map_state)" = IsViewable ]; }
is_hidden() { [ "$(map_state)" != IsViewable ]; }
moved_from() { # moved_from X Y: the window is no longer at X Y
  geometry
  [ "$X" != "$1" ] || [ "$Y" != "$2" ]
}
dial_painted() { # the dial's centre shows something other than the virtual screen's black
  geometry
  [ "$(pixel "$(look)" $((X + 108)) $((Y + 275)))" != "srgb(0,0,0)" ]
}
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
focus_window() { # the window manager gives the window the keyboard focus
  xdotool windowactivate "$window" 2>/dev/null || true
  wait_until active_is "$window" || fail "the window did not get the keyboard focus"
}
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

launch_program() { # starts $exe, sets app and window, and waits until the dial is painted
  "$exe" &
  app=$!
  window=$(timeout "${E2E_WAIT:-30}" xdotool search --sync --classname vintaro | head -n 1) ||
    fail "no window"
  wait_until dial_painted || fail "the window was never painted"
  geometry
}
start_program() { # launch_program, then the pointer rests off the figure, over the desktop
  launch_program
  xdotool mousemove --window "$window" 330 80
}

# The window has handled every event sent to it so far once it lights the Close button under
# the pointer and puts it out again after the pointer has left (events are handled in order).
settle() {
  local plain
  geometry
  xdotool mousemove --window "$window" 330 80
  plain=$(region "$(look)" 400 160 34 25)
  xdotool mousemove --window "$window" 417 172
  wait_until close_button_is_not "$plain" || fail "the window does not answer the pointer"
  xdotool mousemove --window "$window" 330 80
  wait_until close_button_is "$plain" || fail "the Close button stays lit"
}
close_button_is() { [ "$(region "$(look)" 400 160 34 25)" = "$1" ]; }
close_button_is_not() { ! close_button_is "$1"; }

click() { # click X Y, relative to the window
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
# drag X Y DX DY [BUTTON]: presses BUTTON (1 by default) at X Y (relative to the window), moves
# the pointer by DX DY in small steps as a hand does, and on in the same direction a little at
# a time until the window moves (a window manager's move goes with the pointer's motion from
# the moment it takes over), then releases. Sets x0 y0 to where the window was before, px py to
# how far the pointer went, and geometry to where the window is after.
drag() {
  local button=${5:-1} steps=6 i sx sy
  geometry
  x0=$X
  y0=$Y
  xdotool mousemove --window "$window" "$1" "$2" mousedown "$button"
  for i in $(seq 1 $steps); do
    xdotool mousemove_relative --sync -- $(($3 * i / steps - $3 * (i - 1) / steps)) \
      $(($4 * i / steps - $4 * (i - 1) / steps))
  done
  px=$3
  py=$4
  sx=$((($3 > 0) - ($3 < 0)))
  sy=$((($4 > 0) - ($4 < 0)))
  wait_until dragging_moved "$sx" "$sy" || {
    xdotool mouseup "$button"
    fail "a drag from $1,$2 did not move the window"
  }
  xdotool mouseup "$button"
  settle
  geometry
}
dragging_moved() { # dragging_moved SX SY: the window has moved, else the pointer goes on a bit
  moved_from "$x0" "$y0" && return 0
  xdotool mousemove_relative --sync -- "$1" "$2"
  px=$((px + $1))
  py=$((py + $2))
  return 1
}
# After drag: the window went the pointer's way, all of it (followed) or, where the window
# manager took over after the drag distance, all but the start.
moved_all_the_way() { [ "$((X - x0)),$((Y - y0))" = "$px,$py" ]; }
moved_along() {
  local dx=$((X - x0)) dy=$((Y - y0))
  [ $((dx * px)) -ge 0 ] && [ $((dy * py)) -ge 0 ] &&
    [ "${dx#-}" -le "${px#-}" ] && [ "${dy#-}" -le "${py#-}" ] &&
    [ $((${dx#-} + ${dy#-})) -gt 0 ]
}
# press_and_move X Y DX DY BUTTON: a press and a move with the button held, where the window is
# to stay; releases, and returns once the window has handled it all.
press_and_move() {
  local i
  xdotool mousemove --window "$window" "$1" "$2" mousedown "$5"
  for i in 1 2 3 4; do xdotool mousemove_relative --sync -- $(($3 / 4)) $(($4 / 4)); done
  xdotool mouseup "$5"
  settle
}

wait_for_window() { # wait_for_window NAME-PATTERN: the id of a visible window whose name matches
  local id deadline=$((SECONDS + ${E2E_WAIT:-30}))
  # Windows come and go while these run, and a search can fail on one that vanished under it.
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && {
      echo "$id"
      return 0
    }
    sleep 0.1
  done
  return 1
}
# The sizes in a window's icon property, "16 24 ... 256", as the window manager reads them.
icon_sizes() { # icon_sizes WINDOW
  xprop -len 4000000 -id "$1" _NET_WM_ICON 2>/dev/null |
    sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1/p' | tr '\n' ' ' | sed 's/ $//'
}
# Every size of the application's icon, 16 to 256 pixels.
has_every_icon_size() { [ "$(icon_sizes "$1")" = "16 24 32 48 64 128 256" ]; }
second_window() { # the id of a visible window of the program other than the main one
  xdotool search --onlyvisible --classname vintaro 2>/dev/null | grep -vx "$window" | head -n 1
}
has_second_window() { [ -n "$(second_window)" ]; }

# Save -> KEY in the menu, then NAME typed into the save dialog (over the name it proposes) and
# Enter. Returns once the dialog has gone.
save_as() { # save_as KEY NAME
  click 403 361
  wait_until has_second_window || fail "no menu under Save"
  shot "menu-$1" >/dev/null
  # The open menu takes the keys that reach the program's window, which has the focus once the
  # window manager has given it for the click.
  wait_until active_is "$window" || fail "the window did not get the focus"
  xdotool key "$1"
  local dialog
  dialog=$(wait_for_window 'Save') || fail "no save dialog"
  wait_until active_is "$dialog" || fail "the save dialog never became active"
  wait_until has_every_icon_size "$dialog" || fail "the save dialog's icon has the sizes: $(icon_sizes "$dialog")"
  shot "dialog-$1" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 40 "$2"
  xdotool key Return
  wait_until gone "$dialog" || fail "the save dialog stays open"
}
# Minimise with the window's own button, restore, and check that the read-out still runs.
minimise_and_restore() {
  click 383 172
  wait_until is_hidden || {
    shot not-minimised >/dev/null
    fail "the window was not minimised"
  }
  shot minimised >/dev/null
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
  wait_until is_viewable || fail "the window did not come back"
  wait_until dial_painted || fail "the restored window was not painted"
  geometry
  shot restored >/dev/null
  wait_until readout_runs || fail "the read-out stopped after restoring"
  shot running >/dev/null
}
# The close button must end the process, with status 0.
close_by_button() {
  click 417 172
  wait_until process_ended || fail "the close button did not end the process"
  wait "$app" || fail "the process ended with an error"
  echo "ok: the close button ends the process"
}
process_ended() { ! kill -0 "$app" 2>/dev/null; }
# The file FILE has been written with at least one byte.
written() { [ -s "$1" ]; }

# The brightest pixel of the "Delete" caption's area, 0 to 255 (grey 192 or white 255).
delete_caption() {
  convert "$1" -crop "54x10+$((X + 236))+$((Y + 356))" +repage -colorspace gray \
    -format "%[fx:int(255*maxima)]" info:
}
# The journeys compare the log's times with the wall clock.
now() { date +%s.%N; }
seconds() { # seconds HH:MM:SS.MMM
  awk -F: '{ printf "%.3f", $1 * 3600 + $2 * 60 + $3 }' <<<"$1"
}
near() { # near A B TOLERANCE: |A - B| <= TOLERANCE
  awk "BEGIN { d = $1 - $2; if (d < 0) d = -d; exit !(d <= $3) }"
}
# The rows of the text file FILE as "number time action", one a line.
rows_of() { tail -n +2 "$1" | tr -d '\r' | tr '\t' ' '; }
