#!/usr/bin/env bash
# Runs a command under an X server of its own (Xvfb on a free display) with a
# window manager (openbox), as a desktop would run the editor: windows get a
# frame and a title bar, and new windows get the focus.
#   tests/process/under_x.sh COMMAND [ARG...]
set -euo pipefail
if [ -z "${TESSERA_UNDER_X:-}" ]; then
  # xvfb-run -a takes the first display number no other server uses.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env TESSERA_UNDER_X=1 bash "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The window manager is up once it has named itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
"$@"
