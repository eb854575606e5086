#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time on a copy of its
# seed corpus. Anything found stops the run with the fuzzer's report.
#   scripts/fuzz-all.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An input that fails is kept here, to become a seed of its corpus.
findings=build/fuzz/findings
mkdir -p "$findings"
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  fuzzer="build/fuzz/fuzz/$name"
  [ -x "$fuzzer" ] || { echo "fuzz: no target for corpus $name" >&2; exit 1; }
  mkdir -p "$work/$name"
  echo "== fuzz $name (${seconds}s)"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$findings/$name-" "$work/$name" "$seeds" ||
    { echo "fuzz: $name failed; the input is in $findings/" >&2; exit 1; }
done
