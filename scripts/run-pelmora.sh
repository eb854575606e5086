#!/usr/bin/env bash
# Runs Pelmora from a build folder. On a desktop it simply opens the window.
# Without a display it runs Pelmora on a virtual X display, saves a
# screenshot of the main window and a JPEG export of the frame shown, prints
# both paths and ends (scripts/headless-run.py).
#   scripts/run-pelmora.sh BUILD_DIR PATH
set -euo pipefail

build=$(cd "$1" && pwd); shift
app="$build/src/pelmora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has the accessibility and X bindings the packages
# install, even where another python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec timeout --kill-after=10 180 "$python" "$here/headless-run.py" "$build/screenshots" "$app" "$@"
