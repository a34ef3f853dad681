#!/usr/bin/env bash
# Checks the formatting, builds Vintaro with its tests and runs every one: the unit, GUI and
# end-to-end tests under CTest, each fuzz target for a bounded time, the Windows build with its
# unit tests under Wine (scripts/build-windows.sh), and the tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer. VINTARO_FUZZ_SECONDS sets the fuzzing time (default 30 per
# target).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vintaro_require_packages $VINTARO_BUILD_PACKAGES $VINTARO_X_PACKAGES $VINTARO_TEST_PACKAGES

# Every C++ file as .clang-format lays it out (Debian's clang-format): a file that is not fails
# the run before anything is built, naming the lines.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h'
else
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTARO_WERROR=ON \
  -DVINTARO_TESTS=ON -DVINTARO_BENCH=ON >/dev/null
cmake --build build -j"$jobs"

# The fuzz targets, built with clang and libFuzzer over the GUI-free core, each run for a
# bounded time from its seed corpus. A crash stops the run and leaves its input in build-fuzz/.
fuzz_seconds=${VINTARO_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
  CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVINTARO_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j"$jobs"
  for fuzzer in build-fuzz/*Fuzz; do
    name=$(basename "$fuzzer")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "Fuzzing $name for ${fuzz_seconds}s"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("../fuzz/corpus/$name")
    (cd build-fuzz && "./$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
      "corpus/$name" "${seeds[@]}" >"$name.log" 2>&1) \
      || { tail -n 40 "build-fuzz/$name.log"; echo "$name found a failure" >&2; exit 1; }
  done
fi

ctest --test-dir build --output-on-failure -j"$jobs"

# The Windows build (MinGW-w64, static) and its GUI-free unit tests under Wine, once the Linux
# tests have passed: a failure here is the Windows port's. VINTARO_WINDOWS_TESTS=0 skips it.
if [ "${VINTARO_WINDOWS_TESTS:-1}" != 0 ]; then
  bash scripts/build-windows.sh
fi

# The same tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer, leak detection
# on: the executable of the end-to-end tests included. Leaks that belong to system libraries and
# live to the end of the process are listed in tests/lsan.supp. VINTARO_SANITIZE_TESTS=0 skips
# this run.
if [ "${VINTARO_SANITIZE_TESTS:-1}" != 0 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTARO_WERROR=ON \
    -DVINTARO_TESTS=ON -DVINTARO_BENCH=OFF -DVINTARO_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi
