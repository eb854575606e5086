#!/usr/bin/env bash
# The playback benchmark twice: on Qt's offscreen platform (with the rounds
# that compare 1.1 and 1.0 files), then in a real X server with a window
# manager, where painting also reaches the server. Where mpv is installed,
# it also plays the sample's frames as a lossless video in the same X server,
# for its CPU time beside Pelmora's.
#   bench/playback-bench.sh [SECONDS] BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${*: -1}
seconds=10
[ $# -ge 2 ] && seconds=$1
bench="$build/bench/zyr_playback_bench"

QT_QPA_PLATFORM=offscreen "$bench" "$seconds"

in_x_server() {
  XVFB_SCREEN=1920x1080x24 XVFB_WM=openbox "$here/../scripts/with-xvfb.sh" "$@"
}
in_x_server env QT_QPA_PLATFORM=xcb "$bench" "$seconds" 0

if ! command -v mpv >/dev/null; then
  echo "mpv is not installed: no comparison with it"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/zyr" sample hd-orbits-1080p60 -o "$work/sample.zyr" >/dev/null
"$build/tools/zyr" export "$work/sample.zyr" -o "$work/frames/" >/dev/null
ffmpeg -loglevel error -framerate 60 -i "$work/frames/frame-%05d.png" -c:v libx264 -qp 0 -preset veryfast \
  "$work/sample.mkv"
in_x_server python3 "$here/mpv-playback.py" "$work/sample.mkv" "$seconds" 1536x864
