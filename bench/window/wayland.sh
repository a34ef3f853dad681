#!/usr/bin/env bash
# CPU while timing, natively on Wayland against X11, in the same run: the same executable on
# sway's headless compositor (-platform wayland) and on a virtual X display with openbox
# (-platform xcb), alternating from round to round. Each round starts the program, clicks
# Start/Stop, checks that the read-out runs, lets it settle, and samples the CPU time of the
# program and of its display server (sway, Xvfb) over WAYLAND_SECONDS. The table gives the
# medians and the ratio Wayland / X11 (target: at most 1.2).
#
# Usage: bench/window/wayland.sh [BUILD_DIR]     (default: build/ at the top of the repository)
# Environment: WAYLAND_ROUNDS (5), WAYLAND_SECONDS (15), WAYLAND_SETTLE (1).
# Writes the table to BUILD_DIR/wayland-figures.txt.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${WAYLAND_ROUNDS:-5}
seconds=${WAYLAND_SECONDS:-15}
settle=${WAYLAND_SETTLE:-1}
exe="$build/vintaro"
[ -x "$exe" ] || { echo "missing $exe: build the target vintaro first" >&2; exit 1; }

# shellcheck source=SCRIPTDIR/../../scripts/deps.sh
. "$root/scripts/deps.sh"
vintaro_require_packages $VINTARO_X_PACKAGES
work=$(mktemp -d)
pid=
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${pointer_pid:-}" ] && kill "$pointer_pid" 2>/dev/null
  vintaro_stop_headless_sway
  vintaro_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

# X11: Xvfb with openbox.
vintaro_start_virtual_display
x11_display=$DISPLAY
unset DISPLAY

# Wayland: sway, headless.
VINTARO_SWAY_LOG="$work/sway.log" vintaro_start_headless_sway
sway_pid=$VINTARO_SWAY_PID
xvfb=$VINTARO_XVFB_PID
coproc POINTER { python3 "$root/tests/e2e/wlpointer.py" 1280 800; }
pointer_pid=$POINTER_PID
pointer() { echo "$*" >&"${POINTER[1]}"; read -r _ <&"${POINTER[0]}"; }

# shellcheck source=SCRIPTDIR/lib.sh
. "$root/bench/window/lib.sh"
hz=$(getconf CLK_TCK)

# Where the window lies and what its read-out shows, on each display.
x11_window() { DISPLAY=$x11_display xdotool search --onlyvisible --classname '^vintaro$' 2>/dev/null | head -n 1 || true; }
wayland_rect() { vintaro_sway_window_rect | cut -d' ' -f1,2; }
readout() { # readout x11|wayland X Y: the read-out's pixels as a signature
  if [ "$1" = x11 ]; then DISPLAY=$x11_display import -window root "$work/screen.png"; else grim "$work/screen.png"; fi
  convert "$work/screen.png" -crop "74x15+$(($2 + 72))+$(($3 + 306))" +repage -format %# info:
}

measure() { # measure x11|wayland: appends "program-cpu% server-cpu%" to $work/$1
  local where=$1 x y window server t0 t1 s0 s1 w0 w1 a b
  if [ "$where" = x11 ]; then
    DISPLAY=$x11_display "$exe" -platform xcb >/dev/null 2>&1 &
    pid=$!
    server=$xvfb
    for _ in $(seq 1 100); do window=$(x11_window); [ -n "$window" ] && break; sleep 0.2; done
    eval "$(DISPLAY=$x11_display xdotool getwindowgeometry --shell "$window")"
    x=$X
    y=$Y
    DISPLAY=$x11_display xdotool mousemove --window "$window" 109 147 click 1
  else
    "$exe" -platform wayland >/dev/null 2>&1 &
    pid=$!
    server=$sway_pid
    for _ in $(seq 1 100); do [ -n "$(wayland_rect)" ] && break; sleep 0.2; done
    read -r x y <<<"$(wayland_rect)"
    sleep 0.5
    pointer move $((x + 109)) $((y + 147))
    pointer press left
    pointer release left
  fi
  sleep 0.3
  a=$(readout "$where" "$x" "$y")
  sleep 0.3
  b=$(readout "$where" "$x" "$y")
  [ "$a" != "$b" ] || { echo "$where: the read-out does not run" >&2; exit 1; }
  sleep "$settle"
  t0=$(cpu_ticks "$pid"); s0=$(cpu_ticks "$server"); w0=$(now_us)
  sleep "$seconds"
  t1=$(cpu_ticks "$pid"); s1=$(cpu_ticks "$server"); w1=$(now_us)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v hz="$hz" \
    'BEGIN { printf "%.2f %.2f\n", 100 * t / hz / (w / 1e6), 100 * s / hz / (w / 1e6) }' >>"$work/$where"
}

for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then order="x11 wayland"; else order="wayland x11"; fi
  for where in $order; do measure "$where"; done
  echo "round $round: X11 $(tail -n 1 "$work/x11"), Wayland $(tail -n 1 "$work/wayland") (program% server%)" >&2
done

px=$(median "$work/x11" 1)
pw=$(median "$work/wayland" 1)
sx=$(median "$work/x11" 2)
sw=$(median "$work/wayland" 2)
{
  echo "Vintaro timing, $rounds rounds of ${seconds} s alternating, medians (one core = 100 %)"
  echo "| | X11 (Xvfb, openbox) | Wayland (sway, headless) | Wayland / X11 | target |"
  echo "|---|---|---|---|---|"
  echo "| program CPU | $px % | $pw % | $(awk "BEGIN { printf \"%.2f\", $pw / $px }") | <= 1.2 |"
  echo "| display server CPU | $sx % | $sw % | $(awk "BEGIN { printf \"%.2f\", $sw / ($sx > 0 ? $sx : 0.01) }") | |"
} | tee "$build/wayland-figures.txt"
