# Sourced by the window benchmarks: what they read off a running process, how they start and end
# a program, what they see of a window, and how they sum up. The functions that keep files keep
# them in the caller's scratch folder, $work.
# shellcheck shell=bash disable=SC2034,SC2154

# What figures.sh and peers.sh need to show and drive windows.
FIGURES_X_PACKAGES="xvfb xauth xdotool x11-utils imagemagick openbox procps"

# The knobs every window benchmark takes from the environment: rounds, seconds of sampling,
# settling time, warm-up starts and extra starts for first paint in each round ($1 by default,
# or 4).
read_knobs() {
  rounds=${FIGURES_ROUNDS:-5}
  seconds=${FIGURES_SECONDS:-20}
  settle=${FIGURES_SETTLE:-1}
  warmup=${FIGURES_WARMUP:-1}
  starts=${FIGURES_STARTS:-${1:-4}}
}

# utime + stime of a process, all its threads, in clock ticks.
cpu_ticks() {
  local s
  s=$(<"/proc/$1/stat")
  s=${s##*) }  # fields from 3 (state) on; the command name may hold spaces
  # shellcheck disable=SC2086
  set -- $s
  echo $((${12} + ${13}))
}

# The wall clock in microseconds.
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Process $1 and all its descendants, one id a line, parents before their children.
process_tree() {
  ps -e -o pid= -o ppid= | awk -v root="$1" '
    { children[$2] = children[$2] " " $1 }
    END {
      queue[n = 1] = root
      for (i = 1; i <= n; i++) {
        print queue[i]
        m = split(children[queue[i]], c, " ")
        for (j = 1; j <= m; j++) queue[++n] = c[j]
      }
    }'
}

# A snapshot of CPU time, to the nanosecond (cpu_ticks counts 10 ms ticks, too coarse for a
# window at rest): the monotonic clock, then for each argument, a list of process ids, the CPU
# time of those processes summed (all their threads, ended ones included; a process that has
# ended adds nothing). It reads each process's CPU clock, the clock clock_getcpuclockid() names.
cpu_snapshot() {
  python3 -c '
import sys, time
def cpu_clock(pid):  # clock_getcpuclockid(pid): CPUCLOCK_SCHED (2) of the whole process
    return ((~pid) << 3) | 2
sums = []
for group in sys.argv[1:]:
    total = 0
    for pid in group.split():
        try:
            total += time.clock_gettime_ns(cpu_clock(int(pid)))
        except OSError:
            pass
    sums.append(total)
print(time.clock_gettime_ns(time.CLOCK_MONOTONIC), *sums)' "$@"
}

# Peak resident memory (VmHWM) in kB, summed over the processes named.
hwm_kb_sum() {
  local p kb sum=0
  for p in "$@"; do
    kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$p/status" 2>/dev/null) || kb=
    if [ -n "$kb" ]; then sum=$((sum + kb)); fi
  done
  echo "$sum"
}

# Starts PROGRAM [ARG...] in the background with FIGURES_LAUNCH_US set to the wall clock just
# before its exec (the first-paint probes read it), its output to nowhere and its errors to
# ERR-FILE; the launch time also goes to $work/launch-us. Sets pid.
start_timed() {
  local err=$1
  shift
  (
    FIGURES_LAUNCH_US=$(now_us)
    export FIGURES_LAUNCH_US
    echo "$FIGURES_LAUNCH_US" >"$work/launch-us"
    exec "$@" >/dev/null 2>"$err"
  ) &
  pid=$!
}

# Starts the first-pixels watch ($watch) for windows of WM_CLASS instance $1, writing the first
# frame to $2 unless it is empty, then PROGRAM [ARG...] (the rest) through start_timed, its
# errors to $work/err, and waits for the program's first painted frame on the display. Sets pid,
# window and paint (ms from the exec to that frame); watcher holds the watch's id while it runs.
# Returns 1, the watch's message in $work/watch.err, when no painted window came; ends the
# caller when the watch cannot start.
watch_first_paint() {
  local instance=$1 frame=$2 painted launched
  shift 2
  "$watch" "$instance" ${frame:+"$frame"} >"$work/watch" 2>"$work/watch.err" &
  watcher=$!
  until grep -qx ready "$work/watch" 2>/dev/null; do
    kill -0 "$watcher" 2>/dev/null || { cat "$work/watch.err" >&2; exit 1; }
    sleep 0.01
  done
  start_timed "$work/err" "$@"
  if ! wait "$watcher"; then
    watcher=
    return 1
  fi
  watcher=
  read -r window painted _ < <(sed -n 2p "$work/watch")
  launched=$(<"$work/launch-us")
  paint=$(awk -v a="$painted" -v b="$launched" 'BEGIN { printf "%.1f", (a - b) / 1000 }')
}

# Runs "measure PROGRAM ROUND MODE" (the caller's) for each of $programs: $warmup times in mode
# warm-up (round 0), then $rounds rounds, each a "full" run of every program and $starts more
# "start" runs of each, alternating; each program takes each place in the order in turn.
run_rounds() {
  local p round shift_by order
  for _ in $(seq 1 "$warmup"); do
    for p in "${programs[@]}"; do measure "$p" 0 warm-up; done
  done
  for round in $(seq 1 "$rounds"); do
    shift_by=$(((round - 1) % ${#programs[@]}))
    order=("${programs[@]:shift_by}" "${programs[@]:0:shift_by}")
    for p in "${order[@]}"; do measure "$p" "$round" full; done
    for _ in $(seq 1 "$starts"); do
      for p in "${order[@]}"; do measure "$p" "$round" start; done
    done
  done
}

# Each of $programs under its label: its rounds' lines as measure wrote them to $work/PROGRAM,
# the first paint of every start, and the probe's where there is one.
print_rounds() {
  local p
  for p in "${programs[@]}"; do
    echo "  ${label[$p]}:"
    sed 's/^/    /' "$work/$p"
    echo "    first paint of every start, ms: $(tr '\n' ' ' <"$work/$p.paint")"
    if [ -f "$work/$p.probe" ]; then
      echo "    the probe's, ms: $(tr '\n' ' ' <"$work/$p.probe")"
    fi
  done
}

# The first paint a probe reported in ERR-FILE ("first-paint-ms N"), waiting up to 10 s for it.
probe_first_paint() {
  local paint
  for _ in $(seq 1 100); do
    paint=$(sed -n 's/^first-paint-ms //p' "$1" | head -n 1)
    [ -n "$paint" ] && { echo "$paint"; return 0; }
    sleep 0.1
  done
  return 1
}

# Ends process $1, its descendants first, and waits until all of them are gone (up to 5 s for
# those that are not the caller's children).
end_tree() {
  local p pids
  pids=$(process_tree "$1" | tac)
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  wait "$1" 2>/dev/null || true
  for p in $pids; do
    for _ in $(seq 1 50); do
      if [ ! -e "/proc/$p" ] || [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ]; then break; fi
      sleep 0.1
    done
  done
  return 0
}

# Pixels of window $1 (or of its part $2, as WxH+X+Y) that differ between two captures 0.3 s
# apart: 0 means it is still; "?" when it could not be captured.
pixels_changed() {
  local a="$work/changed-a.png" b="$work/changed-b.png" crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  import -window "$1" "${crop[@]}" "$a" 2>/dev/null || { echo "?"; return; }
  sleep 0.3
  import -window "$1" "${crop[@]}" "$b" 2>/dev/null || { echo "?"; return; }
  compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1 || true
}

# The median of the numbers in column $2 of file $1; "-" when it holds none.
median() {
  awk -v c="$2" '$c ~ /^[0-9.eE+-]+$/ && $c != "-" {print $c}' "$1" | sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2
  }'
}

# $1 / $2 to two places; "n/a" where $2 is not above zero or either is not a number.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a !~ /^[0-9.eE+-]+$/ || a == "-" || b !~ /^[0-9.eE+-]+$/ || b == "-" || b <= 0) print "n/a"
    else printf "%.2f", a / b
  }'
}

# The median of the ratios of column $1, line by line, file $2 over file $3 (lines that ran side
# by side, in the same round); "n/a" when no line gives one.
paired_ratio() {
  awk -v c="$1" 'NR == FNR { a[FNR] = $c; next }
    (FNR in a) && a[FNR] ~ /^[0-9.eE+-]+$/ && a[FNR] != "-" && $c ~ /^[0-9.eE+-]+$/ && $c != "-" && $c > 0 {
      printf "%.2f\n", a[FNR] / $c
    }' "$2" "$3" | sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2
  }'
}
