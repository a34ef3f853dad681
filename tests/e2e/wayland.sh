#!/usr/bin/env bash
# End to end on a real Wayland compositor: sway's headless back end (as an unprivileged user
# when run as root, since sway refuses root), driven by a virtual pointer (wlpointer.py) and a
# virtual keyboard (wtype), seen through grim. Natively on Wayland: the window shows with no
# key-colour pixel and the desktop visible around the figure; Start makes the read-out run,
# Next and Stop add rows, dragging moves the window, a text save writes its file. Under
# XWayland: the same look. Screenshots go to OUTPUT_FOLDER.
# Usage: wayland.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
E2E_DISPLAY=wayland
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out/files"
mkdir -p "$out/files"

unset DISPLAY
pointer_pid=
trap 'set +e; kill "${app:-}" "${xapp:-}" "${pointer_pid:-}" 2>/dev/null; vintaro_stop_headless_sway' EXIT
VINTARO_SWAY_LOG="$out/sway.log" vintaro_start_headless_sway || fail "sway did not start"
echo "ok: sway runs headless on $WAYLAND_DISPLAY"

capture() { grim "$1"; }
# The window's place on the screen, from the compositor: sets X Y WIDTH HEIGHT.
geometry() {
  local rect
  rect=$(vintaro_sway_window_rect)
  [ -n "$rect" ] || return 1
  read -r X Y WIDTH HEIGHT <<<"$rect"
}

# Painted: the dial's centre shows the green dot, not the desktop.
dial_painted() {
  geometry && [ "$(pixel "$(look)" $((X + 108)) $((Y + 275)))" != "srgb(32,64,96)" ]
}

# The pointer: one virtual pointer for the whole run, each command answered once taken.
coproc POINTER { python3 "$here/wlpointer.py" 1280 800 2>"$out/pointer.log"; }
pointer_pid=$POINTER_PID
pointer() { # pointer COMMAND...
  local answer
  echo "$*" >&"${POINTER[1]}"
  read -r answer <&"${POINTER[0]}" || fail "the virtual pointer stopped: $(cat "$out/pointer.log")"
  [ "$answer" = ok ] || fail "pointer $*: $answer"
}
click() { # click X Y (window coordinates)
  pointer move $((X + $1)) $((Y + $2))
  pointer press left
  pointer release left
}

# The look: no pixel of the key colour (221, 48, 134) anywhere, and the desktop's colour
# (32, 64, 96) in three corners of the window and above the log's panel, all outside the
# figure (the panel fills the fourth corner).
check_look() { # check_look NAME
  local file
  file=$(shot "$1")
  [ "$(key_pixels "$file")" = 0 ] || fail "$1: $(key_pixels "$file") pixels of the key colour show"
  for corner in "3 3" "$((WIDTH - 4)) 3" "3 $((HEIGHT - 4))" "300 60"; do
    read -r cx cy <<<"$corner"
    [ "$(pixel "$file" $((X + cx)) $((Y + cy)))" = "srgb(32,64,96)" ] ||
      fail "$1: the window's point $cx,$cy shows $(pixel "$file" $((X + cx)) $((Y + cy))), not the desktop"
  done
}

# Natively on Wayland.
cd "$out/files"
"$exe" -platform wayland >"$out/vintaro.log" 2>&1 &
app=$!
wait_until geometry || fail "no window on Wayland ($(cat "$out/vintaro.log"))"
wait_until dial_painted || fail "the window was never painted"
[ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] || fail "size $WIDTH x $HEIGHT"
check_look wayland
echo "ok: on Wayland the window shows no key colour, and the desktop through its corners"

click 109 147
wait_until readout_runs || fail "the read-out does not run after Start"
click 189 183
wait_until shows_rows 1 || fail "no row after Next"
click 109 147
wait_until shows_rows 2 || fail "no row after Stop"
shot two-rows >/dev/null
echo "ok: Start runs the read-out, Next and Stop add rows"

# Drag by the figure's face with the left button, then with the right.
for button in left right; do
  geometry
  x0=$X
  y0=$Y
  pointer move $((X + 108)) $((Y + 60))
  pointer press "$button"
  step=0
  # The compositor's move goes with the pointer's motion from when it takes over: the hand
  # moves on a little at a time until the window follows.
  moved() {
    geometry && [ "$X,$Y" != "$x0,$y0" ] && return 0
    step=$((step + 1))
    pointer move $((x0 + 108 + 4 * step)) $((y0 + 60 + 3 * step))
    return 1
  }
  for _ in $(seq 1 10); do moved && break; done
  wait_until moved || fail "dragging with the $button button did not move the window"
  pointer release "$button"
done
shot dragged >/dev/null
echo "ok: dragging moves the window, with the left and the right button"

# Save, then "Save as Text..." in its menu by the pointer, the name typed into Qt's save dialog
# and Enter.
geometry
menu_open() { [ "$(region "$(look)" 370 373 60 20)" != "$before_menu" ]; }
before_menu=$(region "$(look)" 370 373 60 20)
click 403 361
wait_until menu_open || fail "no menu under Save"
shot menu >/dev/null
click 420 383
dialog_open() { swaymsg -t get_tree | grep -q '"name": "Save As'; }
wait_until dialog_open || fail "no save dialog"
shot dialog >/dev/null
# A new virtual keyboard's first keys can come before Qt has taken its keymap, and be lost: the
# keys start after a moment, and are typed again over the field while the dialog stays open
# and no file comes.
typed_and_saved() {
  wtype -s 300 -M ctrl a -m ctrl -d 20 times -k Return
  wait_until_brief 10 written times.txt
}
wait_until typed_and_saved || fail "no times.txt (files: $(ls))"
[ "$(tail -n +2 times.txt | tr -d '\r' | cut -f 3 | tr '\n' ' ')" = "Next Stop " ] ||
  fail "times.txt holds $(cat -A times.txt)"
echo "ok: Save as Text writes times.txt on Wayland"
kill "$app"
wait "$app" 2>/dev/null || true
app=

# Under XWayland: the compositor's X server, reached as its own user.
x11_display=$(vintaro_sway_x11_display) || fail "sway offers no XWayland display"
# The compositor's user runs it from a copy it can reach wherever this tree lies.
cp "$exe" "$VINTARO_SWAY_SCRATCH/vintaro"
HOME="$VINTARO_SWAY_SCRATCH/home" DISPLAY="$x11_display" "${VINTARO_SWAY_USER[@]}" \
  "$VINTARO_SWAY_SCRATCH/vintaro" -platform xcb \
  >"$out/vintaro-x11.log" 2>&1 &
xapp=$!
wait_until geometry || fail "no window under XWayland ($(cat "$out/vintaro-x11.log"))"
wait_until dial_painted || fail "the window was never painted under XWayland"
check_look xwayland
echo "ok: under XWayland the window shows no key colour, and the desktop through its corners"
