#!/usr/bin/env bash
# A changed .ui file reaches the editor in one build: changes the main
# window's title in TfrmMain.ui, builds tessera-editor once and looks for the
# new title in the program; then puts the file back, builds once more and
# looks for the old title. Needs a configured build folder (default: build).
#   bash scripts/check-ui-one-pass.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ui=ui/main/TfrmMain.ui
program=$build/app/tessera-editor
marker="Tessera Editor one-pass check $$"

backup=$(mktemp)
cp "$ui" "$backup"
restore()
{
  # A plain copy: the restored file is newer than the header made from the
  # marked one, so the next build makes it again.
  cp "$backup" "$ui"
  rm -f "$backup"
}
trap restore EXIT

grep -q '<string>Tessera Editor</string>' "$ui" || { echo "one pass: no window title to change in $ui" >&2; exit 1; }
sed -i "s|<string>Tessera Editor</string>|<string>$marker</string>|" "$ui"
cmake --build "$build" --target tessera-editor >/dev/null
if ! grep -qaF "$marker" "$program"; then
  echo "one pass: the editor built once after a .ui change does not carry the change" >&2
  exit 1
fi

trap - EXIT
restore
cmake --build "$build" --target tessera-editor >/dev/null
if grep -qaF "$marker" "$program"; then
  echo "one pass: the editor built once after the .ui was put back still carries the change" >&2
  exit 1
fi
echo "one pass: a .ui change reaches tessera-editor in one build, and so does undoing it"
