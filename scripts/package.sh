#!/usr/bin/env bash
# Builds the editor in Release and packs it as a .deb in build-pkg/.
# Install the result with: apt-get install ./build-pkg/tessera-editor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file derive the package's library dependencies.
bash scripts/setup.sh dpkg-dev file
cmake -S . -B build-pkg -G Ninja -DTESSERA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-pkg
# A package left over from an older version would be mistaken for the new one.
rm -f build-pkg/tessera-editor_*.deb
(cd build-pkg && cpack >/dev/null)
debs=(build-pkg/tessera-editor_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack produced no package" >&2; exit 1; }
realpath "${debs[0]}"
