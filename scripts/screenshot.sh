#!/usr/bin/env bash
# Takes a screenshot of the editor under Xvfb after loading a map through the
# Load button:  scripts/screenshot.sh MAP.BIN OUT.png [scale]
set -euo pipefail
map=$(realpath "$1"); out=$2; scale=${3:-1}
cd "$(dirname "$0")/.."
display=:${DISPLAY_NUMBER:-97}
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display QT_SCALE_FACTOR=$scale ./build/app/tessera-editor &
app=$!
sleep 2
win=$(DISPLAY=$display xdotool search --name "Tessera Editor" | head -1)
# The Load button sits at 616,672 (75x25) in the client area.
DISPLAY=$display xdotool mousemove --window "$win" "$(echo "653*$scale" | bc)" "$(echo "684*$scale" | bc)" click 1
sleep 1.5
DISPLAY=$display xdotool type --delay 20 "$map"
DISPLAY=$display xdotool key Return
sleep 1.5
DISPLAY=$display import -window root "$out"
