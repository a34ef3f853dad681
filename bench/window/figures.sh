#!/usr/bin/env bash
# Window figures: Vintaro's main window against a bare Qt window doing the same visible work
# (BareWindowPeer), both on one virtual X display with a window manager, in the same run.
#
# Each round starts each program in turn (the order alternates from round to round), waits for
# its window and its first painted frame, clicks Start/Stop so the read-out runs, lets it settle,
# then samples the process's CPU time over FIGURES_SECONDS and reads its peak resident memory
# (VmHWM) before ending it. First paint is noisier than the rest on a shared machine, so each
# round also starts each program FIGURES_STARTS more times, alternating, for first paint alone.
# The table gives the medians and the ratios Vintaro / peer beside their targets.
#
# Usage: bench/window/figures.sh [BUILD_DIR]     (default: build/ at the top of the repository)
# Environment: FIGURES_ROUNDS (5), FIGURES_SECONDS (20), FIGURES_STARTS (4), FIGURES_SETTLE (1,
# seconds between the click and the start of sampling), FIGURES_WARMUP (1: unmeasured starts of each program first,
# so that both meet warm file caches).
# FIGURES_PEER, FIGURES_PEER_CLASS and FIGURES_PEER_LABEL put another program in the peer's place,
# e.g. another build's VintaroStartupProbe (class "vintaro") to compare two versions.
# bench/window/peers.sh runs the same two beside GNOME Clocks, with the same knobs.
# Needs BareWindowPeer and VintaroStartupProbe in BUILD_DIR; builds nothing itself. Writes the
# table to BUILD_DIR/figures.txt and a screenshot of each program's last round to
# BUILD_DIR/figures-<program>.png.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$root/bench/window/lib.sh"
read_knobs

declare -A exe=([vintaro]="$build/VintaroStartupProbe" [peer]="${FIGURES_PEER:-$build/BareWindowPeer}")
# WM_CLASS instance names: Vintaro names itself "vintaro"; Qt takes the peer's from argv[0].
declare -A class=([vintaro]=vintaro [peer]=${FIGURES_PEER_CLASS:-BareWindowPeer})
declare -A label=([vintaro]="Vintaro" [peer]="${FIGURES_PEER_LABEL:-bare Qt window}")
for p in vintaro peer; do
  [ -x "${exe[$p]}" ] || {
    echo "missing ${exe[$p]}: build the targets VintaroStartupProbe and BareWindowPeer first" >&2
    exit 1
  }
done

# shellcheck source=SCRIPTDIR/../../scripts/deps.sh
. "$root/scripts/deps.sh"
# shellcheck disable=SC2086
vintaro_require_packages $FIGURES_X_PACKAGES
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  vintaro_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
vintaro_start_virtual_display
xvfb=$VINTARO_XVFB_PID
hz=$(getconf CLK_TCK)

# The visible 444 x 383 window of WM_CLASS instance $1 (not, say, a message box of the same
# program), waiting up to 20 s for it.
main_window() {
  local w
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [ "$WIDTH" = 444 ] && [ "$HEIGHT" = 383 ] && { echo "$w"; return 0; }
    done
    sleep 0.2
  done
  return 1
}

stop_program() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# One run of program $1 in round $2. Mode $3: "full" appends "paint cpu% hwm-kB xcpu% changed"
# to $work/$1; "start" only starts the program and, after its first frame, ends it; both append
# the first paint to $work/$1.paint; "warm-up" is a start that records nothing.
measure() {
  local p=$1 round=$2 mode=$3 err="$work/$1.err" window paint t0 t1 x0 x1 w0 w1 hwm changed
  start_timed "$err" "${exe[$p]}"
  window=$(main_window "${class[$p]}") || {
    import -window root "$build/figures-failed.png" 2>/dev/null
    echo "round $round: the ${label[$p]}'s 444 x 383 window did not appear (screen: $build/figures-failed.png)" >&2
    cat "$err" >&2
    exit 1
  }
  paint=$(probe_first_paint "$err") || { echo "round $round: the ${label[$p]} reported no first paint" >&2; exit 1; }
  [ "$mode" = warm-up ] || echo "$paint" >>"$work/$p.paint"
  if [ "$mode" != full ]; then
    stop_program
    return
  fi

  xdotool mousemove --window "$window" 109 147 click 1
  sleep 0.2
  changed=$(pixels_changed "$window" 74x15+72+306)  # the read-out: 0 means it is not running
  sleep "$settle"

  t0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xvfb"); w0=$(now_us)
  sleep "$seconds"
  t1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xvfb"); w1=$(now_us)
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  [ "$round" = "$rounds" ] && import -window root "$build/figures-$p.png" 2>/dev/null

  stop_program

  awk -v paint="$paint" -v t=$((t1 - t0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v hz="$hz" \
      -v hwm="$hwm" -v changed="$changed" 'BEGIN {
    printf "%s %.3f %d %.3f %s\n", paint, 100 * t / hz / (w / 1e6), hwm, 100 * x / hz / (w / 1e6), changed
  }' >>"$work/$p"
  local f
  read -r -a f < <(tail -n 1 "$work/$p")
  printf 'round %d  %-15s first paint %7.1f ms  CPU %6.2f %%  peak %7d kB  X server %6.2f %%  read-out changed: %s px\n' \
    "$round" "${label[$p]}" "${f[0]}" "${f[1]}" "${f[2]}" "${f[3]}" "${f[4]}" >&2
}

echo "Window figures: $rounds rounds, $seconds s of sampling each, on display $DISPLAY" >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq 1 "$warmup"); do
  for p in peer vintaro; do measure "$p" 0 warm-up; done
done
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order="peer vintaro"; else order="vintaro peer"; fi
  for p in $order; do measure "$p" "$round" full; done
  for _ in $(seq 1 "$starts"); do
    for p in $order; do measure "$p" "$round" start; done
  done
done

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A m
for p in vintaro peer; do
  m[$p,1]=$(median "$work/$p.paint" 1)
  for c in 2 3 4; do m[$p,$c]=$(median "$work/$p" "$c"); done
done
# Median of Vintaro / peer over same-run pairs, in column $1 of the files with suffix $2 ("" or
# ".paint"): each pair ran back to back.
paired() { paired_ratio "$1" "$work/vintaro$2" "$work/peer$2"; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { if (r == "n/a") print "n/a"; else if (r <= t) print "met"; else print "missed" }'; }

{
  echo "Window figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Xvfb 1280x800x24 with openbox; $rounds rounds alternating the two programs; CPU sampled"
  echo "over $seconds s per run with the read-out running; medians of the rounds (first paint:"
  echo "median of $((rounds * (starts + 1))) starts of each program)."
  echo "Load average before / after: $load_before / $load_after"
  echo
  printf '%-16s %16s %14s %16s %14s\n' program "first paint ms" "CPU % of core" "peak memory kB" "X server CPU %"
  for p in vintaro peer; do
    printf '%-16s %16.1f %14.2f %16d %14.2f\n' "${label[$p]}" "${m[$p,1]}" "${m[$p,2]}" "${m[$p,3]}" "${m[$p,4]}"
  done
  echo
  echo "ratio: of the medians; per round: median of each round's own ratio (same-run pairs)"
  printf '%-22s %8s %10s %8s %8s\n' "Vintaro / peer" ratio "per round" target verdict
  row() {  # title, column, target, file suffix
    local r
    r=$(ratio "${m[vintaro,$2]}" "${m[peer,$2]}")
    if [ -n "$3" ]; then
      printf '%-22s %8s %10s %8s %8s\n' "$1" "$r" "$(paired "$2" "$4")" "<= $3" "$(verdict "$r" "$3")"
    else
      printf '%-22s %8s %10s %8s %8s\n' "$1" "$r" "$(paired "$2" "$4")" - -
    fi
  }
  row "CPU share" 2 0.80 ""
  row "first paint" 1 1.30 .paint
  row "peak memory" 3 1.20 ""
  row "X server CPU (info)" 4 "" ""
  echo
  echo "per round (first paint ms, CPU %, peak kB, X server CPU %, read-out pixels changed in 0.3 s):"
  for p in vintaro peer; do
    echo "  ${label[$p]}:"
    sed 's/^/    /' "$work/$p"
    echo "    first paint of every start, ms: $(tr '\n' ' ' <"$work/$p.paint")"
  done
  for p in vintaro peer; do
    if awk '$5 == "0" {found = 1} END {exit !found}' "$work/$p"; then
      echo "note: the ${label[$p]}'s read-out did not change after the click in some rounds: it was not timing there"
    fi
  done
} | tee "$build/figures.txt"
