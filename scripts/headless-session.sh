#!/usr/bin/env bash
# Inside a virtual X display: starts a window manager and Pelmora, waits for
# the main window, lets it paint, saves a screenshot, closes the window the
# way a user would, and prints what it saved.
#   headless-session.sh SHOT_DIR APP [PATH...]
set -uo pipefail

shots=$1; app=$2; shift 2
shot="$shots/pelmora-main.png"

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
cleanup() { kill "$wm" 2>/dev/null; kill "${pid:-}" 2>/dev/null; }
trap cleanup EXIT
# A window mapped while the window manager is still starting can stay
# unmanaged and unmapped: wait until it announces itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$app" "$@" &
pid=$!

window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name ' - Pelmora' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "run: Pelmora's window did not appear" >&2
  xwininfo -root -tree 2>&1 | grep -i pelmora >&2
  exit 1
fi
sleep "${PELMORA_SETTLE_SECONDS:-3}"
import -frame -window "$window" "$shot"

# Alt+F4 asks the window to close, so Pelmora writes its settings as usual.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

echo "screenshot: $shot"
