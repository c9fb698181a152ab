#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DTESSERA_BUILD_TESTS=OFF >/dev/null
cmake --build build --target tessera-editor
exec ./build/app/tessera-editor "$@"
