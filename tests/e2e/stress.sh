#!/usr/bin/env bash
# Runs every end-to-end script RUNS times in a row (5 by default) while stress-ng keeps every
# core busy, and stops at the first failure: the scripts wait for the states they need, so a
# loaded machine makes them slower, never red. Not part of the test command; for developers.
# Works on either build (build/ or the sanitized build-asan/); screenshots go to
# BUILD_FOLDER/e2e-stress/.
# Usage: tests/e2e/stress.sh [BUILD_FOLDER] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
runs=${2:-5}
. "$here/../../scripts/deps.sh"
vintaro_require_packages stress-ng
[ -x "$build/vintaro" ] || { echo "no $build/vintaro: build first" >&2; exit 1; }
if grep -q '^VINTARO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  export ASAN_OPTIONS=detect_leaks=1
  export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0"
fi

stress-ng --cpu "$(nproc)" --timeout 0 >/dev/null 2>&1 &
load=$!
trap 'kill "$load" 2>/dev/null; wait 2>/dev/null' EXIT

out="$build/e2e-stress"
for run in $(seq 1 "$runs"); do
  for script in window export journey commandline wayland compositor access keyboard; do
    log="$out/$script.log"
    mkdir -p "$out"
    start=$SECONDS
    case $script in
      journey) target=$build ;;
      *) target=$build/vintaro ;;
    esac
    if bash "$here/$script.sh" "$target" "$out/$script" >"$log" 2>&1; then
      echo "run $run: $script passed in $((SECONDS - start)) s"
    else
      echo "run $run: $script FAILED after $((SECONDS - start)) s; its output:" >&2
      cat "$log" >&2
      exit 1
    fi
  done
done
echo "every end-to-end script passed $runs times in a row under load"
