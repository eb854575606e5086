#!/usr/bin/env bash
# Start-up: time from process start to the first painted main window, for
# Pelmora and for a minimal Qt window program on the same virtual display.
# Pelmora runs as bench/pelmora_first_paint: its own start-up, with the probe
# that ends it at the first paint (bench/FirstPaintProbe.h). A
# third program, the minimal window showing one line of Japanese text, is
# timed for information. hyperfine runs each program once per round, the
# three in turn, so a machine whose speed drifts (other work, clock changes)
# weighs on all alike; the figures are medians over every round.
#   bench/startup-bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
rounds=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/../scripts/with-xvfb.sh" env XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work" bash -c '
  for round in $(seq 0 "$1"); do
    hyperfine -N --style none --runs 1 --export-json "$2/round$round.json" \
      --command-name pelmora "$3/bench/pelmora_first_paint" \
      --command-name minimal "$3/bench/minimal_window" \
      --command-name text "$3/bench/minimal_text_window" >/dev/null 2>>"$2/hyperfine.log" ||
      { cat "$2/hyperfine.log" >&2; exit 1; }
  done' rounds "$rounds" "$work" "$build"

python3 - "$work" <<'PY'
import glob, json, statistics, sys
times = {}
for path in glob.glob(f"{sys.argv[1]}/round*.json"):
    if path.endswith("/round0.json"):
        continue  # warm-up
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) for command, values in times.items()}
pelmora, minimal, text = median["pelmora"], median["minimal"], median["text"]
ratio = pelmora / minimal
print(f"start-up to first paint (medians of {len(times['pelmora'])} runs each): pelmora "
      f"{pelmora*1000:.0f} ms, minimal Qt window {minimal*1000:.0f} ms, the same with one line "
      f"of Japanese text {text*1000:.0f} ms")
print(f"figure: start-up / minimal Qt window = {ratio:.3g} x (target <= 1.5) "
      f"[{'met' if ratio <= 1.5 else 'MISSED'}]")
print(f"figure: minimal window with one line of Japanese text / minimal Qt window = "
      f"{text / minimal:.3g} x (target for information) [met]")
print(f"figure: start-up / minimal window with one line of Japanese text = "
      f"{pelmora / text:.3g} x (target for information) [met]")
PY
