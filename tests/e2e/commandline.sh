#!/usr/bin/env bash
# The real executable's command line and its choice of window system: --version and --help,
# bad options, no display at all, a window system that does not exist (each a clear word and
# an exit status, no window), and Wayland asked for where there is none, which falls back to
# the X11 display (Xvfb here) and shows the window.
# Usage: commandline.sh VINTARO_EXECUTABLE OUTPUT_FOLDER
set -euo pipefail
exe=$1
out=$2
. "$(dirname "$0")/lib.sh"

# run EXPECTED_STATUS ARGS...: runs the program without a window system in reach, output in
# $stdout and $stderr.
run() {
  local expected=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
  stdout=$(cat "$out/stdout")
  stderr=$(cat "$out/stderr")
  [ "$status" = "$expected" ] || fail "vintaro $*: status $status, expected $expected ($stderr)"
}
one_line() { [ "$(wc -l <"$out/stderr")" = 1 ] || fail "$1: more than one line: $stderr"; }

run 0 --version
[ "$stdout" = "Vintaro 1.0.0.0" ] && [ -z "$stderr" ] || fail "--version printed \"$stdout\""
run 0 -h
grep -q '^Usage: vintaro ' <<<"$stdout" || fail "--help printed \"$stdout\""
echo "ok: --version and --help print and exit without a display"

for bad in "--bogus" "-platform" "notes.txt"; do
  run 2 $bad
  [ -z "$stdout" ] && grep -q '^Usage: vintaro ' <<<"$stderr" || fail "vintaro $bad: $stderr"
  head -n 1 <<<"$stderr" | grep -q '^vintaro: ' || fail "vintaro $bad says: $stderr"
done
echo "ok: a bad option or argument prints what is wrong and the usage, status 2"

run 1
one_line "no display"
grep -q 'neither DISPLAY nor WAYLAND_DISPLAY is set' <<<"$stderr" || fail "no display: $stderr"
run 2 -platform foo
one_line "-platform foo"
grep -q 'no window system "foo".*xcb' <<<"$stderr" || fail "-platform foo: $stderr"
echo "ok: no display, or a window system that does not exist, says so in one line"

# Wayland asked for, with no Wayland compositor but an X11 display: the window shows on X11.
for how in "QT_QPA_PLATFORM=wayland" "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-none"; do
  env $how "$exe" >"$out/fallback.log" 2>&1 &
  app=$!
  window=$(timeout "${E2E_WAIT:-30}" xdotool search --sync --classname vintaro | head -n 1) ||
    fail "$how: no window on X11 ($(cat "$out/fallback.log"))"
  wait_until dial_painted || fail "$how: the window was never painted"
  shot "fallback" >/dev/null
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
done
echo "ok: where Wayland is asked for but cannot be had, the window shows on the X11 display"
