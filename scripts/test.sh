#!/usr/bin/env bash
# Builds everything and runs every test.
#   SANITIZE=1      also builds the core, the UI and all tests with
#                   AddressSanitizer (with LeakSanitizer) and
#                   UndefinedBehaviorSanitizer and runs them again
#   LEAKCHECK=1     the same as SANITIZE=1
#   FUZZ_SECONDS=N  runs the map fuzzer and the JSON fuzzer of tessera-map
#                   build for N seconds each (default 60; 0 skips them)
#   PACKAGE=0       skips building the .deb and judging it with lintian,
#                   appstreamcli and desktop-file-validate
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang libclang-rt-14-dev git
jobs=$(nproc)

# Every option is set, so whatever configured `build` before (the run command
# builds only the editor there), this pass builds and runs every test.
cmake -S . -B build -G Ninja -DTESSERA_BUILD_UI=ON -DTESSERA_BUILD_TESTS=ON -DTESSERA_BUILD_BENCH=ON \
  -DTESSERA_BUILD_FUZZ=OFF -DTESSERA_SANITIZE=OFF >/dev/null
cmake --build build -j "$jobs"

fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSERA_BUILD_FUZZ=ON -DTESSERA_BUILD_UI=OFF \
    -DTESSERA_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/corpus"
  ./build-fuzz/fuzz/tessera_fuzz_seeds "$work/seeds"
  # Crashes it ever found stay in fuzz/regressions and are replayed first.
  ./build-fuzz/fuzz/tessera_map_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$work/seeds" fuzz/regressions 2>&1 | tail -6
  echo "fuzz: map fuzzer ran ${fuzz_seconds} s without a finding"
  ./build-fuzz/fuzz/tessera_json_seeds "$work/seeds" "$work/json-seeds"
  mkdir -p "$work/json-corpus"
  ./build-fuzz/fuzz/tessera_json_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -rss_limit_mb=1024 -artifact_prefix="$work/json-" "$work/json-corpus" "$work/json-seeds" 2>&1 | tail -6
  echo "fuzz: JSON fuzzer ran ${fuzz_seconds} s without a finding"
fi

ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

if [ "${PACKAGE:-1}" != 0 ]; then
  bash scripts/check-package.sh
fi

if [ "${SANITIZE:-0}" = 1 ] || [ "${LEAKCHECK:-0}" = 1 ]; then
  bash scripts/leakcheck.sh
fi
