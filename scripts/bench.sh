#!/usr/bin/env bash
# Builds the benchmark in Release and runs it; the table at the end compares
# each figure with its floor and goal (see docs/performance.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DTESSERA_BUILD_BENCH=ON -DTESSERA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target tessera_bench
exec ./build-bench/bench/tessera_bench "$@"
