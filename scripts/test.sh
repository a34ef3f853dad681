#!/usr/bin/env bash
# Builds Vintaro with its tests and runs every one: the unit and GUI tests under CTest, and each
# fuzz target for a bounded time. VINTARO_FUZZ_SECONDS sets that time (default 30 per target).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vintaro_require_packages $VINTARO_BUILD_PACKAGES $VINTARO_X_PACKAGES $VINTARO_TEST_PACKAGES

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

cd build
ctest --output-on-failure -j"$jobs"
