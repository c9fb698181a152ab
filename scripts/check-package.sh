#!/usr/bin/env bash
# Builds the .deb and judges it with Debian's own tools: lintian must report
# no error and no warning, the AppStream metadata and the menu entry must
# validate, and `cmake --install` must install the same files as the package.
# Fails on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh lintian appstream desktop-file-utils
# package.sh prints the path of the package last.
deb=$(bash scripts/package.sh | tail -n 1)

# As root lintian adds a note that it should not run as root; notes are not findings.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
appstreamcli validate --no-net --strict packaging/io.github.tessera.TesseraEditor.metainfo.xml
desktop-file-validate packaging/tessera-editor.desktop

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort >"$work/package"
cmake --install build-pkg --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/install"
if ! diff -u --label package --label "cmake --install" "$work/package" "$work/install"; then
  echo "the package and cmake --install install different files" >&2
  exit 1
fi

# Every program of the project is in the package; the package holds no other.
programs=$(grep '^bin/' "$work/package" | tr '\n' ' ')
[ "$programs" = "bin/tessera-editor bin/tessera-map " ] || {
  echo "the package installs the programs '$programs', expected 'bin/tessera-editor bin/tessera-map '" >&2
  exit 1
}
echo "package: lintian, appstreamcli and desktop-file-validate found nothing; $(wc -l <"$work/package") files match cmake --install"
