#!/usr/bin/env bash
# Takes a screenshot of the editor under Xvfb after loading a map through the
# Load button, then clicking the given points (screen pixels at 100%, as if
# the form sat at 32,-1 without the menu bar; the script adds the menu bar's
# height, MENU_BAR, 18 at 100%):
#   scripts/screenshot.sh MAP.BIN OUT.png [scale] [x,y ...]
# e.g. 569,188 opens the template dialog on template 0. The window is then
# 726 wide and 728 high from 32,0 at 100% (1089 x 1087 from 48,0 at 150%), and the
# status line below that.
set -euo pipefail
map=$(realpath "$1"); out=$2; scale=${3:-1}
shift 2; [ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
display=:${DISPLAY_NUMBER:-97}
w=$(echo "1000*$scale/1" | bc); h=$(echo "800*$scale/1" | bc)
Xvfb "$display" -screen 0 "${w}x${h}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display QT_SCALE_FACTOR=$scale ./build/app/tessera-editor &
app=$!
sleep 2
menu=${MENU_BAR:-18}
click() { DISPLAY=$display xdotool mousemove "$(echo "$1*$scale/1" | bc)" "$(echo "($2+$menu)*$scale/1" | bc)" click 1; sleep 1.2; }
# The form sits at 32,-1 under the menu bar; its Load button at 616,672 (75x25) inside.
click 685 683
DISPLAY=$display xdotool type --delay 20 "$map"
DISPLAY=$display xdotool key Return
sleep 1.5
for point in "$@"; do click "${point%,*}" "${point#*,}"; done
DISPLAY=$display import -window root "$out"
