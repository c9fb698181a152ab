#!/usr/bin/env bash
# Builds the benchmark in Release and runs it; the table at the end compares
# each figure with its floor and goal (see docs/performance.md).
#   scripts/bench.sh tools   the same for tessera-map
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DTESSERA_BUILD_BENCH=ON -DTESSERA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ "${1:-}" = tools ]; then
  # tessera-map's commands and the JSON libraries on the same large map
  shift
  cmake --build build-bench --target tessera_tools_bench
  exec ./build-bench/bench/tessera_tools_bench "$@"
fi
cmake --build build-bench --target tessera_bench
exec ./build-bench/bench/tessera_bench "$@"
