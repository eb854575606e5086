#!/usr/bin/env bash
# Runs Pelmora from a build folder. On a desktop it simply opens the window.
# Without a display it runs Pelmora on a virtual X display, saves a
# screenshot of the main window, prints its path and ends.
#   scripts/run-pelmora.sh BUILD_DIR [PATH...]
set -euo pipefail

build=$(cd "$1" && pwd); shift
app="$build/src/pelmora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

shots="$build/screenshots"
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
exec timeout --kill-after=10 180 \
  "$here/with-xvfb.sh" "$here/headless-session.sh" "$shots" "$app" "$@"
