#!/usr/bin/env bash
# Window figures beside a real peer: Vintaro, the bare Qt window of figures.sh (BareWindowPeer),
# GNOME Clocks (Debian's gnome-clocks) timing with its stopwatch and the Xlib floor (XlibFloor:
# the same pixels as Vintaro's window pushed with plain Xlib, no toolkit, the least such a window
# can cost), one after another on one virtual X display with a window manager, in the same run.
#
# Every start of every program gets a session bus of its own (a private dbus-daemon, up before
# the launch time is taken, ended with the program), so GNOME Clocks never finds another instance
# of itself, and all four start into the same surroundings: GTK draws with cairo
# (GSK_RENDERER=cairo), GSettings keeps to memory (GSETTINGS_BACKEND=memory: each GNOME Clocks
# start begins from its defaults, on its World page).
#
# Each round runs each program once in full, the order turning from round to round:
#   - start it and wait for its first painted frame on the display (FirstPixelsWatch, the same
#     watch for all four: from the exec to the first time the window's pixels are not blank);
#   - stopped (Vintaro before Start; GNOME Clocks on its Stopwatch page, Alt+3, not running; the
#     bare window and the floor have no such state): check that the window is still, let it
#     settle, sample CPU over FIGURES_SECONDS;
#   - timing (Vintaro and the bare window: a click on Start/Stop; GNOME Clocks: Space on its
#     Start button, which has the focus on that page; the floor times from its start): check
#     that the window changes, let it settle, sample CPU again;
#   - read the peak resident memory (VmHWM); Vintaro alone is then minimised while it times, and
#     its CPU sampled once more;
#   - end the program.
# CPU and memory are summed over the program's process and any it starts itself. CPU time comes
# from each process's CPU clock, to the nanosecond (a window at rest may not take one 10 ms tick
# in a sample). The X server's CPU is sampled over the same seconds, and so is that of the
# session bus with the services it started (AT-SPI's, for the toolkits' accessibility), given
# apart. Each round then starts each program FIGURES_STARTS more times, alternating, for first
# paint alone. The table gives the medians and the ratios Vintaro / GNOME Clocks, Vintaro /
# bare window and Vintaro / Xlib floor (for CPU while timing, what Vintaro aims at is 2.5 at most).
#
# Usage: bench/window/peers.sh [BUILD_DIR]     (default: build/ at the top of the repository)
# Environment, as for figures.sh: FIGURES_ROUNDS (5), FIGURES_SECONDS (20, for each state),
# FIGURES_STARTS (9 here, raised where needed so that every program starts at least 10 times),
# FIGURES_SETTLE (1), FIGURES_WARMUP (1); FIGURES_PEER, FIGURES_PEER_CLASS and FIGURES_PEER_LABEL
# put another program in the bare window's place.
# Needs VintaroStartupProbe, BareWindowPeer, FirstPixelsWatch and XlibFloor in BUILD_DIR; builds
# nothing itself, installs what it runs (gnome-clocks, dbus-daemon, the X tools) through
# scripts/deps.sh. Writes the table to BUILD_DIR/peer-figures.txt (and stderr), and of the last
# round a screenshot of each program timing, BUILD_DIR/peer-figures-<program>.png, and its first
# frame as the watch saw it, BUILD_DIR/peer-figures-<program>-first.png.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$root/bench/window/lib.sh"
# Fifty first paints of each program by default, not twenty-five: one start's first paint moves
# by half or more with what else the machine does, and the median of 25 left the ratio to the
# bare window 4 % either way from one run to the next.
read_knobs 9
[ $((rounds * (starts + 1))) -ge 10 ] || starts=$(((10 + rounds - 1) / rounds - 1))

# shellcheck source=SCRIPTDIR/../../scripts/deps.sh
. "$root/scripts/deps.sh"
# shellcheck disable=SC2086
vintaro_require_packages $FIGURES_X_PACKAGES python3 gnome-clocks dbus-daemon

programs=(vintaro peer clocks floor)
declare -A exe=([vintaro]="$build/VintaroStartupProbe"
  [peer]="${FIGURES_PEER:-$build/BareWindowPeer}" [clocks]="$(command -v gnome-clocks)"
  [floor]="$build/XlibFloor")
# WM_CLASS instance names: Vintaro names itself "vintaro"; Qt takes the peer's from argv[0];
# GTK 4 takes GNOME Clocks' application id; the floor sets its own.
declare -A class=([vintaro]=vintaro [peer]=${FIGURES_PEER_CLASS:-BareWindowPeer}
  [clocks]=org.gnome.clocks [floor]=XlibFloor)
clocks_version=$(dpkg-query -W -f='${Version}' gnome-clocks)
declare -A label=([vintaro]="Vintaro" [peer]="${FIGURES_PEER_LABEL:-bare Qt window}"
  [clocks]="GNOME Clocks ${clocks_version%%.*}" [floor]="Xlib floor")
watch="$build/FirstPixelsWatch"
for x in "${exe[vintaro]}" "${exe[peer]}" "${exe[floor]}" "$watch"; do
  [ -x "$x" ] || {
    echo "missing $x: build the targets VintaroStartupProbe, BareWindowPeer, XlibFloor and" \
      "FirstPixelsWatch first" >&2
    exit 1
  }
done

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/xdg" HOME="$work/home"
export GSK_RENDERER=cairo GSETTINGS_BACKEND=memory GDK_BACKEND=x11
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
pid=
bus=
watcher=
cleanup() {
  set +e
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$pid" ] && end_tree "$pid"
  [ -n "$bus" ] && for p in $(bus_processes); do end_tree "$p"; done
  vintaro_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
vintaro_start_virtual_display
xvfb=$VINTARO_XVFB_PID

# A session bus of its own for the next start: sets bus and DBUS_SESSION_BUS_ADDRESS once it
# takes connections. The services it starts (AT-SPI's bus launcher, which starts a bus and a
# registry of its own) leave its process tree, but they keep its environment: the daemon's
# environment holds the line $bus_mark, different for every start, which finds them all.
starts_done=0
start_bus() {
  local address="$work/bus-address"
  starts_done=$((starts_done + 1))
  bus_mark="FIGURES_BUS=$work/$starts_done"
  rm -f "$work/bus" "$address"
  unset DBUS_SESSION_BUS_ADDRESS
  env "$bus_mark" dbus-daemon --session --address="unix:path=$work/bus" --nofork --nopidfile \
    --print-address=3 3>"$address" >/dev/null 2>&1 &
  bus=$!
  until [ -s "$address" ]; do
    kill -0 "$bus" 2>/dev/null || { echo "the session bus did not start" >&2; exit 1; }
    sleep 0.01
  done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
}

# The session bus of this start and what it started, one id a line.
bus_processes() {
  { grep -lxzF -- "$bus_mark" /proc/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3
}

# Peak memory in kB of the program (its processes) and of the session bus (with what it
# started). The process ids are words.
# shellcheck disable=SC2046
program_hwm_kb() { hwm_kb_sum $(process_tree "$pid"); }
# shellcheck disable=SC2046
bus_hwm_kb() { hwm_kb_sum $(bus_processes); }

# Ends the program with its own processes, then the session bus with what it started.
stop_program() {
  local p
  end_tree "$pid"
  pid=
  for p in $(bus_processes); do end_tree "$p"; done
  wait "$bus" 2>/dev/null || true
  bus=
}

failed() {  # the message $1, a screenshot, the program's errors
  import -window root "$build/peer-figures-failed.png" 2>/dev/null
  echo "$1 (screen: $build/peer-figures-failed.png)" >&2
  [ -f "$work/err" ] && cat "$work/err" >&2
  exit 1
}

# Waits up to 10 s until window $1 is still (unchanged over 0.3 s); prints the last count.
wait_still() {
  local changed
  for _ in $(seq 1 20); do
    changed=$(pixels_changed "$1")
    [ "$changed" = 0 ] && break
  done
  echo "$changed"
}

# GNOME Clocks: from its first page to the Stopwatch page (Alt+3), waiting for the page to show.
clocks_stopwatch_page() {
  local window=$1 before="$work/page-before.png" after="$work/page-after.png" changed=0
  timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  import -window "$window" "$before"
  xdotool key --clearmodifiers alt+3
  for _ in $(seq 1 50); do
    import -window "$window" "$after" 2>/dev/null &&
      changed=$(compare -metric AE "$before" "$after" null: 2>&1 | cut -d' ' -f1 || true)
    [ "$changed" != 0 ] && [ "$changed" != "" ] && return 0
    sleep 0.2
  done
  failed "the ${label[clocks]}'s Stopwatch page did not show after Alt+3"
}

# Starts timing in program $1's window $2 (the floor times from its start).
start_timing() {
  case $1 in
    clocks) xdotool key --clearmodifiers space ;;
    floor) ;;
    *) xdotool mousemove --window "$2" 109 147 click 1 ;;
  esac
}

# CPU of the program, of the X server and of the session bus over $seconds, as percentages of
# one core: "program x-server bus".
sample() {
  local w0 w1 t0 t1 x0 x1 b0 b1
  read -r w0 t0 x0 b0 < <(cpu_snapshot "$(process_tree "$pid")" "$xvfb" "$(bus_processes)")
  sleep "$seconds"
  read -r w1 t1 x1 b1 < <(cpu_snapshot "$(process_tree "$pid")" "$xvfb" "$(bus_processes)")
  awk -v t=$((t1 - t0)) -v x=$((x1 - x0)) -v b=$((b1 - b0)) -v w=$((w1 - w0)) 'BEGIN {
    printf "%.3f %.3f %.3f\n", 100 * t / w, 100 * x / w, 100 * b / w
  }'
}

# One run of program $1 in round $2. Mode $3: "full" appends to $work/$1 the line
#   paint cpu-timing cpu-stopped x-timing x-stopped hwm-kB probe changed-timing changed-stopped
#   bus-timing bus-stopped bus-hwm-kB
# ("-" where a program has no stopped state, or no probe); "start" only starts the program and,
# after its first frame, ends it; both append the first paint to $work/$1.paint (and the
# probe's, for the programs that have one, to $work/$1.probe); "warm-up" records nothing.
measure() {
  local p=$1 round=$2 mode=$3 frame="" window paint probe=- stopped=() timing=()
  local still=- changed hwm bus_hwm
  [ "$mode" = full ] && [ "$round" = "$rounds" ] && frame="$work/$p-first.ppm"
  start_bus
  watch_first_paint "${class[$p]}" "$frame" "${exe[$p]}" ||
    failed "round $round: no painted window of the ${label[$p]}: $(cat "$work/watch.err")"
  if [ "$p" != clocks ] && [ "$p" != floor ]; then
    probe=$(probe_first_paint "$work/err") ||
      failed "round $round: the ${label[$p]} reported no first paint"
  fi
  if [ "$mode" != warm-up ]; then
    echo "$paint" >>"$work/$p.paint"
    [ "$probe" = - ] || echo "$probe" >>"$work/$p.probe"
  fi
  [ -n "$frame" ] && convert "$frame" "$build/peer-figures-$p-first.png"
  if [ "$mode" != full ]; then
    stop_program
    return
  fi

  if [ "$p" != peer ] && [ "$p" != floor ]; then
    [ "$p" = clocks ] && clocks_stopwatch_page "$window"
    still=$(wait_still "$window")
    sleep "$settle"
    read -r -a stopped < <(sample)
  else
    stopped=(- - -)
  fi
  start_timing "$p" "$window"
  sleep 0.2
  changed=$(pixels_changed "$window")
  [ "$changed" != 0 ] || failed "round $round: the ${label[$p]} does not run after Start"
  sleep "$settle"
  read -r -a timing < <(sample)
  hwm=$(program_hwm_kb)
  bus_hwm=$(bus_hwm_kb)
  [ "$round" = "$rounds" ] && import -window root "$build/peer-figures-$p.png" 2>/dev/null
  # Vintaro minimised while it times: the window manager unmaps the window.
  minimised=(-)
  if [ "$p" = vintaro ]; then
    xdotool windowminimize --sync "$window" ||
      failed "round $round: the ${label[$p]}'s window did not minimise"
    sleep "$settle"
    read -r -a minimised < <(sample)
  fi
  stop_program

  echo "$paint ${timing[0]} ${stopped[0]} ${timing[1]} ${stopped[1]} $hwm $probe $changed $still" \
    "${timing[2]} ${stopped[2]} $bus_hwm ${minimised[0]}" >>"$work/$p"
  printf 'round %d  %-16s first paint %7.1f ms  CPU timing %6.2f %%, stopped %6s %%' \
    "$round" "${label[$p]}" "$paint" "${timing[0]}" "${stopped[0]}" >&2
  printf '  X server %6.2f %%, %6s %%  peak %7d kB\n' "${timing[1]}" "${stopped[1]}" "$hwm" >&2
}

echo "Peer figures: $rounds rounds, $seconds s of sampling for each state, on display $DISPLAY" >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run_rounds
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Columns of $work/<program>: 1 paint (one a round; the table takes $work/<program>.paint), 2 CPU
# timing, 3 CPU stopped, 4 X timing, 5 X stopped, 6 peak kB, 10 bus timing, 11 bus stopped,
# 12 bus peak kB, 13 CPU minimised while timing (Vintaro's alone).
declare -A m
for p in "${programs[@]}"; do
  m[$p,1]=$(median "$work/$p.paint" 1)
  for c in 2 3 4 5 6 10 11 12 13; do m[$p,$c]=$(median "$work/$p" "$c"); done
  m[$p,probe]=-
  m[$p,late]=-
  if [ -f "$work/$p.probe" ]; then
    m[$p,probe]=$(median "$work/$p.probe" 1)
    # How much later than its probe each start's frame was seen on the display.
    paste -d' ' "$work/$p.paint" "$work/$p.probe" | awk '{ print $1 - $2 }' >"$work/$p.late"
    m[$p,late]=$(median "$work/$p.late" 1)
  fi
done
show() {  # a median as the table shows it: $2 decimals, or "–"
  awk -v v="$1" -v d="$2" 'BEGIN { if (v == "-") print "–"; else printf "%.*f\n", d, v }'
}
# Table cells: $2 right-aligned (cell) or left-aligned (lcell) in $1 columns; printf counts
# bytes, and "–" takes three.
cell() { local w=$1; [[ $2 == *–* ]] && w=$((w + 2)); printf "%${w}s" "$2"; }
lcell() { local w=$1; [[ $2 == *–* ]] && w=$((w + 2)); printf "%-${w}s" "$2"; }
both() {  # "ratio (per round)" of Vintaro over program $2 in column $1 ($3: the files' suffix)
  local r
  r=$(ratio "${m[vintaro,$1]}" "${m[$2,$1]}")
  if [ "$r" = n/a ] && [ "${m[$2,$1]}" = - ]; then
    echo "–"
  else
    echo "$r ($(paired_ratio "$1" "$work/vintaro$3" "$work/$2$3"))"
  fi
}

{
  echo "Peer figures, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Load average before / after: $load_before / $load_after"
  echo "Xvfb 1280x800x24 with openbox; $rounds rounds, the order of the four programs turning each"
  echo "round; CPU sampled over $seconds s in each state; medians of the rounds (one core = 100 %)."
  echo "First paint: from exec to the first frame seen on the display, median of"
  echo "$((rounds * (starts + 1))) starts of each program."
  echo "gnome-clocks $clocks_version with GSK_RENDERER=cairo; every start with a session bus of its own."
  echo
  head='%-18s%12s%12s%12s%12s%12s%12s\n'
  # shellcheck disable=SC2059
  printf "$head" "" "first" "CPU" "CPU" "X server" "X server" "peak"
  # shellcheck disable=SC2059
  printf "$head" "" "paint ms" "timing %" "stopped %" "timing %" "stopped %" "memory kB"
  for p in "${programs[@]}"; do
    printf '%-18s' "${label[$p]}"
    for c in 1:1 2:2 3:2 4:2 5:2 6:0; do cell 12 "$(show "${m[$p,${c%:*}]}" "${c#*:}")"; done
    echo
  done
  echo
  echo "ratios of the medians (in brackets: the median of each round's own ratio)"
  printf '%-28s %-30s %-30s %s\n' "" "Vintaro / ${label[clocks]}" "Vintaro / ${label[peer]}" \
    "Vintaro / ${label[floor]}"
  for row in "first paint:1:.paint" "CPU while timing:2:" "CPU while stopped:3:" \
    "X server CPU while timing:4:" "X server CPU while stopped:5:" "peak memory:6:"; do
    IFS=: read -r title c suffix <<<"$row"
    printf '%-28s ' "$title"
    lcell 30 "$(both "$c" clocks "$suffix")"
    printf ' '
    lcell 30 "$(both "$c" peer "$suffix")"
    echo " $(both "$c" floor "$suffix")"
  done
  echo "Vintaro / ${label[floor]} CPU while timing: $(both 2 floor ""); the aim is 2.5 at most."
  echo "Vintaro minimised while timing: $(show "${m[vintaro,13]}" 3) % of a core (the aim: 0.2 at most)."
  echo
  echo "first paint as the programs' own probes see it (painted and flushed, in the process), ms;"
  echo "in brackets the median of each start's frame on the display minus its probe:"
  echo "  ${label[vintaro]} $(show "${m[vintaro,probe]}" 1) ($(show "${m[vintaro,late]}" 1))," \
    "${label[peer]} $(show "${m[peer,probe]}" 1) ($(show "${m[peer,late]}" 1))"
  echo "not in the figures above: the session bus with the services it started (AT-SPI),"
  echo "CPU % while timing / stopped, peak memory kB:"
  for p in "${programs[@]}"; do
    echo "  ${label[$p]}: $(show "${m[$p,10]}" 2) / $(show "${m[$p,11]}" 2)," \
      "$(show "${m[$p,12]}" 0)"
  done
  echo
  echo "per round (first paint ms, CPU timing %, CPU stopped %, X timing %, X stopped %, peak kB,"
  echo "probe ms, window pixels changed in 0.3 s timing / stopped, bus timing %, bus stopped %,"
  echo "bus peak kB):"
  print_rounds
  for p in vintaro clocks; do
    if awk '$9 != "0" {found = 1} END {exit !found}' "$work/$p"; then
      echo "note: the ${label[$p]}'s window was not still before Start in some rounds"
    fi
  done
} | tee "$build/peer-figures.txt" >&2
