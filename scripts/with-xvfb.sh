#!/usr/bin/env bash
# Runs a command on a fresh virtual X display. The X server picks a free
# display number itself (-displayfd), so parallel runs never collide.
#   scripts/with-xvfb.sh COMMAND [ARG...]
# XVFB_SCREEN sets the screen (1280x800x24 by default); XVFB_WM names a
# window manager to run on it (none by default).
set -uo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
wm=
trap 'kill $wm "$server" 2>/dev/null; rm -f "$fifo"' EXIT
display=$(timeout 20 head -n 1 "$fifo")
if [ -z "$display" ]; then
  echo "with-xvfb: the X server did not start" >&2
  exit 1
fi
if [ -n "${XVFB_WM:-}" ]; then
  DISPLAY=":$display" "$XVFB_WM" >/dev/null 2>&1 &
  wm=$!
  sleep 1  # let it take over the screen before windows appear
fi
DISPLAY=":$display" "$@"
