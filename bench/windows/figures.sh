#!/usr/bin/env bash
# vintaro.exe's figures under Wine beside a bare Win32 peer (BareWin32.exe: the read-out every
# 10 ms and the picture every 100 ms over user32 and gdi32 alone, timing from its start), in the
# same run, on one virtual X display with a window manager, in one Wine prefix. The peer runs
# twice over: as a plain window, and keyed on its background colour (--colour-key) as Vintaro's
# window is shaped, which under Wine has costs of its own.
#
# The prefix is made once, then kept warm for the whole run: its wineserver is persistent and an
# idle cmd.exe keeps Wine's session (services.exe, explorer.exe's desktop) up between the starts,
# as Windows' own is up before a program starts. What the figures give is thus the program's own
# start under Wine, not Wine's. One start of each program, not counted, comes first.
#
# Each round runs each program once in full, the order turning from round to round:
#   - start it ("wine EXE") and wait for its first painted frame on the display (the Linux
#     figures' FirstPixelsWatch, which finds the window by its WM_CLASS instance, the exe's name
#     in lower case under Wine: from the exec of wine to the first time the window's pixels are
#     not blank);
#   - Vintaro: a click on Start (109,147 in the window); the peers time from their start. The
#     pointer then leaves the window for the screen's corner. Wait until the read-out (74 x 15 at
#     72,306 in all three) changes, let it settle, and sample CPU over FIGURES_SECONDS;
#   - read the peak resident memory (VmHWM) and end the program.
# Then each round starts each program FIGURES_STARTS more times, alternating, for first paint
# alone (raised where needed so that every program starts at least 10 times).
#
# CPU comes from each process's CPU clock, to the nanosecond. What is counted: the exe's own
# process (wine execs into it, so the launched pid is the program; Wine starts it no child), all
# its threads. Wine's server does part of every program's work (messages, timers, window
# management) and serves the whole prefix: its CPU over the same seconds is given apart, and the
# sum exe + wineserver as a row of its own; so are the prefix's other processes (explorer.exe,
# services.exe and the rest, the idle cmd.exe included) and the X server.
#
# Usage: bench/windows/figures.sh [WINDOWS_BUILD_DIR] [HOST_BUILD_DIR]
#   WINDOWS_BUILD_DIR: holds vintaro.exe and BareWin32.exe (default build-windows/release, as
#   scripts/build-windows.sh makes it); HOST_BUILD_DIR: the Linux build with FirstPixelsWatch
#   (default build). Environment as for bench/window/peers.sh: FIGURES_ROUNDS (5),
#   FIGURES_SECONDS (20), FIGURES_STARTS (4), FIGURES_SETTLE (1), FIGURES_WARMUP (1).
# Builds nothing; installs what it runs through scripts/deps.sh. Writes the table to
# HOST_BUILD_DIR/windows-figures.txt (and stderr), and of the last round a screenshot of each
# program timing, HOST_BUILD_DIR/windows-figures-<program>.png, and its first frame as the watch
# saw it, HOST_BUILD_DIR/windows-figures-<program>-first.png.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/../.." && pwd)
windows_build=$(cd "${1:-$root/build-windows/release}" && pwd)
build=$(cd "${2:-$root/build}" && pwd)
# shellcheck source=SCRIPTDIR/../window/lib.sh
. "$root/bench/window/lib.sh"
read_knobs
[ $((rounds * (starts + 1))) -ge 10 ] || starts=$(((10 + rounds - 1) / rounds - 1))

# shellcheck source=SCRIPTDIR/../../scripts/deps.sh
. "$root/scripts/deps.sh"
# shellcheck disable=SC2086
vintaro_require_packages $FIGURES_X_PACKAGES python3 wine wine64 binutils-mingw-w64-x86-64

programs=(vintaro peer keyed)
declare -A exe=([vintaro]="$windows_build/vintaro.exe" [peer]="$windows_build/BareWin32.exe"
  [keyed]="$windows_build/BareWin32.exe")
declare -A args=([vintaro]="" [peer]="" [keyed]=--colour-key)
# Wine names a window's WM_CLASS instance after its executable, in lower case.
declare -A class=([vintaro]=vintaro.exe [peer]=barewin32.exe [keyed]=barewin32.exe)
declare -A label=([vintaro]="vintaro.exe" [peer]="bare Win32 window" [keyed]="the same, keyed")
watch="$build/FirstPixelsWatch"
for x in "${exe[vintaro]}" "${exe[peer]}"; do
  [ -f "$x" ] || {
    echo "missing $x: run scripts/build-windows.sh first" >&2
    exit 1
  }
done
[ -x "$watch" ] || {
  echo "missing $watch: build the target FirstPixelsWatch in $build first" >&2
  exit 1
}

work=$(mktemp -d /tmp/vintaro-windows-figures.XXXXXX)
unset WAYLAND_DISPLAY
# Only Wine's processes get the prefix in their environment, which is how they are found. They
# run in the locale the Windows tests take (code page 1252 from C.UTF-8); mscoree and mshtml are
# off so that the first start does not offer to install Mono and Gecko.
WINEPREFIX="$work/prefix"
wine_env=(env -u LC_ALL LANG=C.UTF-8 WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all
  WINEDLLOVERRIDES="mscoree,mshtml=")
pid=
watcher=
server=
keeper=
holder=

# The processes of this run's Wine prefix, one id a line: every Wine process has the prefix in
# its environment, and the path is this run's own.
prefix_processes() {
  { grep -lxzF -- "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null || true; } |
    cut -d/ -f3
}

cleanup() {
  set +e
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$pid" ] && end_tree "$pid"
  [ -n "$keeper" ] && end_tree "$keeper"
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  # What is left of the prefix's session (explorer.exe, services.exe, ...), then its server.
  for p in $(prefix_processes); do [ "$p" = "$server" ] || kill "$p" 2>/dev/null; done
  [ -n "$server" ] && end_tree "$server"
  vintaro_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
VINTARO_DISPLAY_LOG="$work/display.log" vintaro_start_virtual_display
xvfb=$VINTARO_XVFB_PID

failed() {  # the message $1, a screenshot, the program's errors
  import -window root "$build/windows-figures-failed.png" 2>/dev/null
  echo "$1 (screen: $build/windows-figures-failed.png)" >&2
  [ -f "$work/err" ] && tail -n 20 "$work/err" >&2
  exit 1
}

# --- The prefix, made once and kept warm --------------------------------------------------
# A wineserver of this script's own, in the foreground so that its id is known, persistent so
# that it outlives the programs. Making the prefix complains of Wine's 32-bit half, which is not
# installed and not needed: its status is no guide, the system folder is.
echo "Making the Wine prefix in $WINEPREFIX" >&2
mkdir -p "$WINEPREFIX"
"${wine_env[@]}" wineserver -f -p >"$work/wineserver.log" 2>&1 &
server=$!
"${wine_env[@]}" wine wineboot -i >"$work/wineboot.log" 2>&1 || true
[ -d "$WINEPREFIX/drive_c/windows/system32" ] ||
  failed "Wine could not make its prefix (log: $(cat "$work/wineboot.log"))"
# The idle cmd.exe waits on a pipe that nothing writes to.
mkfifo "$work/idle"
sleep infinity >"$work/idle" &
holder=$!
"${wine_env[@]}" wine cmd.exe /c pause <"$work/idle" >/dev/null 2>&1 &
keeper=$!
# Wine's desktop (explorer.exe /desktop) is up once the session is.
explorer_up() {
  local p
  for p in $(prefix_processes); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = explorer.exe ] && return 0
  done
  return 1
}
for _ in $(seq 1 300); do
  explorer_up && break
  kill -0 "$keeper" 2>/dev/null || failed "the idle cmd.exe that keeps Wine's session up ended"
  sleep 0.1
done
explorer_up || failed "Wine's desktop process (explorer.exe) did not start within 30 s"
# Making the prefix leaves work behind for a while (the menu builder, the services starting):
# the rounds begin once the whole prefix takes less than 2 % of a core over a second.
wine_busy() {
  local w0 w1 c0 c1
  read -r w0 c0 < <(cpu_snapshot "$(prefix_processes)")
  sleep 1
  read -r w1 c1 < <(cpu_snapshot "$(prefix_processes)")
  [ $((100 * (c1 - c0))) -ge $((2 * (w1 - w0))) ]
}
wine_quiet=no
for _ in $(seq 1 60); do
  if ! wine_busy; then
    wine_quiet=yes
    break
  fi
done
[ "$wine_quiet" = yes ] || echo "note: the Wine prefix was still busy after a minute" >&2

# The prefix's processes other than the program and its server.
others() {
  local p
  for p in $(prefix_processes); do
    [ "$p" = "$pid" ] || [ "$p" = "$server" ] || echo "$p"
  done
}

# CPU of the program, of wineserver, of the prefix's other processes and of the X server over
# $seconds, as percentages of one core: "program wineserver others x-server".
sample() {
  local w0 w1 t0 t1 s0 s1 o0 o1 x0 x1
  read -r w0 t0 s0 o0 x0 < <(cpu_snapshot "$(process_tree "$pid")" "$server" "$(others)" "$xvfb")
  sleep "$seconds"
  read -r w1 t1 s1 o1 x1 < <(cpu_snapshot "$(process_tree "$pid")" "$server" "$(others)" "$xvfb")
  awk -v w=$((w1 - w0)) -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v o=$((o1 - o0)) -v x=$((x1 - x0)) \
    'BEGIN { printf "%.3f %.3f %.3f %.3f\n", 100 * t / w, 100 * s / w, 100 * o / w, 100 * x / w }'
}

readout_area=74x15+72+306
# Waits up to 10 s until the read-out of window $1 changes; prints how many of its pixels did.
wait_readout_runs() {
  local changed=0
  for _ in $(seq 1 20); do
    changed=$(pixels_changed "$1" "$readout_area")
    [ "$changed" != 0 ] && [ "$changed" != "?" ] && break
    sleep 0.2
  done
  echo "$changed"
}

# Ends the program and waits until the window manager has taken its window $1 off its client
# list (up to 10 s). The next program's window may come under the same id (the X server hands
# a new client the ids of one gone), and the watch, which skips the windows listed when it
# starts, would never see it.
stop_program() {
  local id
  end_tree "$pid"
  pid=
  id=$(printf '0x%x' "$1")
  for _ in $(seq 1 100); do
    xprop -root _NET_CLIENT_LIST | grep -qw -- "$id" || return 0
    sleep 0.1
  done
  failed "window $id stayed on the window manager's list after its program ended"
}

# One run of program $1 in round $2. Mode $3: "full" appends to $work/$1 the line
#   paint cpu-exe cpu-wineserver cpu-others cpu-x hwm-kB readout-changed
# "start" only starts the program and, after its first frame, ends it; both append the first
# paint to $work/$1.paint; "warm-up" records nothing.
measure() {
  local p=$1 round=$2 mode=$3 frame="" window paint changed hwm cpu=()
  [ "$mode" = full ] && [ "$round" = "$rounds" ] && frame="$work/$p-first.ppm"
  # shellcheck disable=SC2086  # the arguments are words
  watch_first_paint "${class[$p]}" "$frame" "${wine_env[@]}" wine "${exe[$p]}" ${args[$p]} ||
    failed "round $round: no painted window of the ${label[$p]}: $(cat "$work/watch.err")"
  [ "$mode" = warm-up ] || echo "$paint" >>"$work/$p.paint"
  [ -n "$frame" ] && convert "$frame" "$build/windows-figures-$p-first.png"
  if [ "$mode" != full ]; then
    stop_program "$window"
    return
  fi

  [ "$p" = vintaro ] && xdotool mousemove --window "$window" 109 147 click 1
  # The pointer then leaves the window, as a hand would: a control under the pointer keeps
  # Vintaro's hover check ticking and shows its tooltip, neither of which timing needs.
  xdotool mousemove 0 0
  changed=$(wait_readout_runs "$window")
  if [ "$changed" = 0 ] || [ "$changed" = "?" ]; then
    failed "round $round: the ${label[$p]}'s read-out does not run"
  fi
  sleep "$settle"
  read -r -a cpu < <(sample)
  hwm=$(hwm_kb_sum "$pid")
  [ "$round" = "$rounds" ] && import -window root "$build/windows-figures-$p.png" 2>/dev/null
  stop_program "$window"

  echo "$paint ${cpu[*]} $hwm $changed" >>"$work/$p"
  printf 'round %d  %-18s first paint %7.1f ms  CPU timing %6.2f %% (wineserver %5.2f %%,' \
    "$round" "${label[$p]}" "$paint" "${cpu[0]}" "${cpu[1]}" >&2
  printf ' other Wine %5.2f %%, X server %5.2f %%)  peak %6d kB\n' "${cpu[2]}" "${cpu[3]}" \
    "$hwm" >&2
}

echo "Windows figures: $rounds rounds, $seconds s of sampling, on display $DISPLAY" >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run_rounds
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The sizes: as built, and stripped of its symbols where the build left them in.
size_of() {  # "bytes (stripped: bytes)" or "bytes (stripped already)"
  local stripped="$work/stripped.exe" a b
  a=$(stat -c %s "$1")
  x86_64-w64-mingw32-strip -o "$stripped" "$1"
  b=$(stat -c %s "$stripped")
  if [ "$a" = "$b" ]; then
    echo "$a bytes (stripped already)"
  else
    echo "$a bytes (stripped: $b)"
  fi
}

# Columns of $work/<program>: 1 paint (the table takes $work/<program>.paint), 2 CPU of the exe,
# 3 wineserver, 4 the prefix's other processes, 5 X server, 6 peak kB; and 8, exe + wineserver.
declare -A m
for p in "${programs[@]}"; do
  awk '{ print $0, $2 + $3 }' "$work/$p" >"$work/$p.sum"
  m[$p,1]=$(median "$work/$p.paint" 1)
  for c in 2 3 4 5 6 8; do m[$p,$c]=$(median "$work/$p.sum" "$c"); done
done
both() {  # "ratio (per round)" of Vintaro over program $3 in column $1 of files with suffix $2
  local per_round
  per_round=$(paired_ratio "$1" "$work/vintaro$2" "$work/$3$2")
  echo "$(ratio "${m[vintaro,$1]}" "${m[$3,$1]}") ($per_round)"
}

{
  echo "Windows figures under Wine, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo "Load average before / after: $load_before / $load_after"
  echo "$(wine --version 2>/dev/null) (wine64), one prefix kept warm;"
  echo "Xvfb 1280x800x24 with openbox;"
  echo "$rounds rounds, the order of the three turning each round; CPU sampled over $seconds s"
  echo "while timing, the pointer off the windows;"
  echo "medians of the rounds (one core = 100 %). First paint: from the exec of wine to the first"
  echo "frame seen on the display, median of $((rounds * (starts + 1))) starts of each program."
  [ "$wine_quiet" = yes ] || echo "The Wine prefix was still busy when the rounds began."
  echo "vintaro.exe: $(size_of "${exe[vintaro]}"); BareWin32.exe: $(size_of "${exe[peer]}")"
  echo
  head='%-20s%11s%11s%11s%11s%11s%11s%11s\n'
  # shellcheck disable=SC2059
  printf "$head" "" "first" "CPU exe" "wineserver" "exe +" "other Wine" "X server" "peak"
  # shellcheck disable=SC2059
  printf "$head" "" "paint ms" "timing %" "timing %" "server %" "timing %" "timing %" "memory kB"
  for p in "${programs[@]}"; do
    printf '%-20s' "${label[$p]}"
    for c in 1:1 2:2 3:2 8:2 4:2 5:2 6:0; do
      printf '%11.*f' "${c#*:}" "${m[$p,${c%:*}]}"
    done
    echo
  done
  echo
  echo "ratios of the medians (in brackets: the median of each round's own ratio)"
  printf '  %-28s %-34s %s\n' "" "vintaro.exe / ${label[peer]}" "vintaro.exe / ${label[keyed]}"
  for row in "first paint:1:.paint" "CPU of the exe, timing:2:.sum" \
    "exe + wineserver, timing:8:.sum" "X server CPU, timing:5:.sum" "peak memory:6:.sum"; do
    IFS=: read -r title c suffix <<<"$row"
    printf '  %-28s %-34s %s\n' "$title" "$(both "$c" "$suffix" peer)" \
      "$(both "$c" "$suffix" keyed)"
  done
  echo
  echo "per round (first paint ms, CPU % of the exe, wineserver, other Wine processes, X server,"
  echo "peak kB, read-out pixels changed in 0.3 s before sampling):"
  print_rounds
} | tee "$build/windows-figures.txt" >&2
