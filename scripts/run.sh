#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only the editor is built; the options of the shared build folder are left as
# they are, so a later test run still finds every test configured.
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tessera-editor
exec ./build/app/tessera-editor "$@"
