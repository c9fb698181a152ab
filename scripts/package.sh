#!/usr/bin/env bash
# Builds the editor in Release and packs it as a .deb in build-pkg/.
# Install the result with: apt-get install ./build-pkg/tessera-editor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file derive the package's library dependencies.
bash scripts/setup.sh dpkg-dev file
# Debian's own build flags: the hardening every Debian binary gets (stack
# protector, fortified libc calls, read-only relocations bound at start) and
# no build paths in the binary. Debug info would be stripped again anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
cmake -S . -B build-pkg -G Ninja -DTESSERA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
# Progress goes to stderr: stdout is only the path of the package.
cmake --build build-pkg >&2
# A package left over from an older version would be mistaken for the new one.
rm -f build-pkg/tessera-editor_*.deb
(cd build-pkg && cpack >/dev/null)
debs=(build-pkg/tessera-editor_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack produced no package" >&2; exit 1; }
realpath "${debs[0]}"
