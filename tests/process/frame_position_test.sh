#!/usr/bin/env bash
# The editor's main window under a window manager: its frame, title bar
# included, at the designed screen position 32,-1 (the client area below the
# title bar), as the dialogs are placed.
#   frame_position_test.sh EDITOR    (run through under_x.sh)
set -euo pipefail
editor=$1
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb "$editor" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Tessera Editor$' | head -1)
# The window manager frames it a moment after it is mapped.
sleep 1
info=$(xwininfo -id "$window" -frame)
ax=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
ay=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
rx=$(awk '/Relative upper-left X/ {print $4}' <<<"$info")
ry=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
frame_x=$((ax - rx)); frame_y=$((ay - ry))
echo "client at $ax,$ay; frame border $rx, title bar and border $ry; frame at $frame_x,$frame_y"
if [ "$ry" -le 1 ]; then
  echo "FAIL: the window has no title bar; is a window manager running?" >&2
  exit 1
fi
if [ "$frame_x" -ne 32 ] || [ "$frame_y" -ne -1 ]; then
  echo "FAIL: the frame is at $frame_x,$frame_y, not at 32,-1" >&2
  exit 1
fi
echo "ok"
