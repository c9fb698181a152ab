#!/usr/bin/env bash
# Builds everything and runs every test.
#   SANITIZE=1      also builds the core, the UI and all tests with
#                   AddressSanitizer (with LeakSanitizer) and
#                   UndefinedBehaviorSanitizer and runs them again
#   LEAKCHECK=1     the same as SANITIZE=1
#   FUZZ_SECONDS=N  runs the map fuzzers (on files, and on memory), the
#                   merge fuzzer and the JSON fuzzer of tessera-map build for
#                   N seconds each
#                   (default 60; 0 skips them)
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
# A .ui change must reach the editor in one build.
bash scripts/check-ui-one-pass.sh build

fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSERA_BUILD_FUZZ=ON -DTESSERA_BUILD_UI=OFF \
    -DTESSERA_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ./build-fuzz/fuzz/tessera_fuzz_seeds "$work/seeds"
  # Crashes they ever found stay in fuzz/regressions and are replayed first.
  # The disk fuzzer goes through files as the editor does; the memory fuzzer
  # makes the same checks without the file system, many times faster. The
  # merge fuzzer takes its bytes as the choices of a base map and two edited
  # sides, and checks the promises of tessera-map merge on them.
  for fuzzer in map memory_map merge; do
    mkdir -p "$work/$fuzzer-corpus"
    ./build-fuzz/fuzz/tessera_${fuzzer}_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$fuzzer-" "$work/$fuzzer-corpus" "$work/seeds" fuzz/regressions >"$work/$fuzzer.log" 2>&1 || {
      tail -40 "$work/$fuzzer.log"
      echo "fuzz: the $fuzzer fuzzer found a fault; its input is kept in $work" >&2
      trap - EXIT
      exit 1
    }
    tail -6 "$work/$fuzzer.log"
    awk -v name="$fuzzer" -v seconds="$fuzz_seconds" '
      $2 == "DONE" { for (i = 1; i <= NF; i++) { if ($i == "cov:") cov = $(i + 1); if ($i == "ft:") ft = $(i + 1) } }
      /^stat::number_of_executed_units:/ { runs = $2 }
      /^stat::average_exec_per_sec:/ { rate = $2 }
      END { printf "fuzz: %s fuzzer ran %s s without a finding: %s executions, %s per second, cov %s ft %s\n",
                   name, seconds, runs, rate, cov, ft }' "$work/$fuzzer.log"
  done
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
