#!/usr/bin/env bash
# Start-up: time from process start to the first painted main window, for
# Pelmora and for a minimal Qt window program, in the same run on the same
# virtual display (hyperfine, alternating warm runs).
#   bench/startup-bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/../scripts/with-xvfb.sh" env PELMORA_EXIT_AFTER_FIRST_PAINT=1 XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work" \
  hyperfine -N --style none --warmup 3 --runs 20 --export-json "$work/startup.json" \
    --command-name pelmora "$build/src/pelmora" \
    --command-name minimal "$build/bench/minimal_window" >/dev/null

python3 - "$work/startup.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
pelmora, minimal = results["pelmora"]["median"], results["minimal"]["median"]
ratio = pelmora / minimal
print(f"start-up to first paint: pelmora {pelmora*1000:.0f} ms, minimal Qt window {minimal*1000:.0f} ms (medians)")
print(f"figure: start-up / minimal Qt window = {ratio:.3g} x (target <= 1.5) [{'met' if ratio <= 1.5 else 'MISSED'}]")
PY
