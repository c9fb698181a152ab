#!/usr/bin/env bash
# Runs the core and GUI tests built with AddressSanitizer and UBSan; its
# LeakSanitizer reports any leak at each test process's exit (a leak fails
# the test). Called by scripts/test.sh with SANITIZE=1 (or LEAKCHECK=1).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-lsan -G Ninja -DTESSERA_SANITIZE=ON -DTESSERA_BUILD_UI=ON -DTESSERA_BUILD_TESTS=ON >/dev/null
cmake --build build-lsan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# Leaks inside the system's font and display libraries are not ours.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
ctest --test-dir build-lsan --output-on-failure --no-tests=error -j "$(nproc)"
