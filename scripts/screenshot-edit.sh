#!/usr/bin/env bash
# Takes the README's pictures of the find bar and of many placements chosen
# on the map, under Xvfb (with openbox for the window frames):
#   scripts/screenshot-edit.sh OUTDIR [scale]
# OUTDIR/find-bar.png: the main window on examples/example.BIN with "village"
# found (the second of three matches); OUTDIR/map-selection.png: the map
# of the benchmarks' large map zoomed in, a rectangle of it chosen. Settings
# go to a temporary folder, so the windows open at their default sizes.
set -euo pipefail
out=$(realpath -m "$1"); scale=${2:-1}
cd "$(dirname "$0")/.."
mkdir -p "$out"
display=:${DISPLAY_NUMBER:-95}
work=$(mktemp -d)
w=$(echo "1400*$scale/1" | bc); h=$(echo "1000*$scale/1" | bc)
Xvfb "$display" -screen 0 "${w}x${h}x24" >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1
./build/bench/tessera_bench --write-map "$work/large.BIN"
export DISPLAY=$display XDG_CONFIG_HOME=$work QT_SCALE_FACTOR=$scale
at() { echo "$1*$scale/1" | bc; }
visible() { xdotool search --sync --onlyvisible --name "$1" | tail -1; }

./build/app/tessera-editor examples/example.BIN &
app=$!
sleep 3
main=$(visible '^Tessera Editor')
xdotool windowactivate --sync "$main" key ctrl+f
sleep 1
xdotool type --delay 60 village
xdotool key Return
sleep 1
import -window "$main" "$out/find-bar.png"

xdotool key Escape ctrl+o
sleep 1.5
xdotool type --delay 20 "$work/large.BIN"
xdotool key Return
sleep 4
xdotool windowactivate --sync "$main" key ctrl+m
sleep 3
map=$(visible '^Map')
xdotool windowsize --sync "$map" "$(at 820)" "$(at 640)"
sleep 1
# Into the middle of the map, seven steps of zoom, then Shift and a rectangle.
read -r mx my mw mh < <(xdotool getwindowgeometry --shell "$map" | awk -F= '/^X/{x=$2}/^Y/{y=$2}/^WIDTH/{w=$2}/^HEIGHT/{h=$2}END{print x, y, w, h}')
cx=$((mx + mw / 2)); cy=$((my + mh / 2))
xdotool mousemove "$cx" "$cy" click 1 key Escape
for _ in 1 2 3 4 5 6 7; do xdotool key plus; sleep 0.3; done
xdotool keydown shift mousemove $((cx - $(at 110))) $((cy - $(at 80))) mousedown 1 \
  mousemove $((cx - $(at 50))) $((cy - $(at 40))) sleep 0.2 mousemove $((cx + $(at 110))) $((cy + $(at 70))) sleep 0.3 \
  mouseup 1 keyup shift
xdotool mousemove $((cx + $(at 300))) $((cy + $(at 200)))
sleep 1
import -window "$map" "$out/map-selection.png"
