#!/usr/bin/env bash
# The playback benchmark twice: on Qt's offscreen platform (with the rounds
# that compare 1.1 and 1.0 files), then in a real X server with a window
# manager, where painting also reaches the server.
#   bench/playback-bench.sh [SECONDS] BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${*: -1}
seconds=10
[ $# -ge 2 ] && seconds=$1
bench="$build/bench/zyr_playback_bench"

QT_QPA_PLATFORM=offscreen "$bench" "$seconds"
XVFB_SCREEN=1920x1080x24 XVFB_WM=openbox "$here/../scripts/with-xvfb.sh" \
  env QT_QPA_PLATFORM=xcb "$bench" "$seconds" 0
