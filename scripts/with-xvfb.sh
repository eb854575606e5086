#!/usr/bin/env bash
# Runs a command on a fresh virtual X display. The X server picks a free
# display number itself (-displayfd), so parallel runs never collide.
#   scripts/with-xvfb.sh COMMAND [ARG...]
set -uo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$fifo"' EXIT
display=$(timeout 20 head -n 1 "$fifo")
if [ -z "$display" ]; then
  echo "with-xvfb: the X server did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
