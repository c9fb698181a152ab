#!/usr/bin/env bash
# Takes a screenshot of the map window under Xvfb: loads MAP with Ctrl+O,
# opens the map with Ctrl+M and captures that window alone.
#   scripts/screenshot-map.sh MAP.BIN OUT.png [scale] [keys...]
# e.g. keys "plus plus" zoom in twice before the shot. Settings go to a
# temporary folder, so the map opens at its default size.
set -euo pipefail
map=$(realpath "$1"); out=$(realpath -m "$2"); scale=${3:-1}
shift 2; [ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
display=:${DISPLAY_NUMBER:-96}
w=$(echo "1100*$scale/1" | bc); h=$(echo "1000*$scale/1" | bc)
config=$(mktemp -d)
Xvfb "$display" -screen 0 "${w}x${h}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
sleep 1
DISPLAY=$display XDG_CONFIG_HOME=$config QT_SCALE_FACTOR=$scale ./build/app/tessera-editor &
app=$!
sleep 2
main=$(DISPLAY=$display xdotool search --sync --name '^Tessera Editor' | head -1)
DISPLAY=$display xdotool windowfocus --sync "$main" key ctrl+o
sleep 1.5
DISPLAY=$display xdotool type --delay 20 "$map"
DISPLAY=$display xdotool key Return
sleep 3
DISPLAY=$display xdotool windowfocus --sync "$main" key ctrl+m
sleep 3
win=$(DISPLAY=$display xdotool search --sync --name '^Map' | head -1)
for k in "$@"; do DISPLAY=$display xdotool windowfocus --sync "$win" key "$k"; sleep 0.5; done
# The pointer over the map shows X and Z in the status line; the shot is
# taken before a hover tip would open.
DISPLAY=$display xdotool mousemove "$(echo "400*$scale/1" | bc)" "$(echo "300*$scale/1" | bc)"
sleep 0.3
DISPLAY=$display import -window "$win" "$out"
