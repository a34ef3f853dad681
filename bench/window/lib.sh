# Sourced by the window benchmarks: what they read off a running process.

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
