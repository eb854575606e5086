#!/usr/bin/env bash
# Runs every benchmark and writes their figures, beside their targets, into
# docs/performance.md. Each benchmark prints "figure:" lines (bench/BenchReport.h).
#   scripts/bench-all.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
cd "$(dirname "$0")/.."

# One line per benchmark: a program of the build folder, or a script of
# bench/ (given the build folder), and its arguments.
BENCHES=(
  "bench/jpeg_encode_bench"
  "bench/folder_tree_bench"
  "bench/pelmora_add_bench"
  "bench/zyr_decode_bench"
  "script bench/playback-bench.sh"
  "bench/zyr_encode_bench"
  "bench/zyr_corpus_bench"
  "script bench/startup-bench.sh"
  "bench/list_file_bench"
  "bench/walk_stop_bench"
  "bench/list_loop_gap_bench"
  "bench/frame_step_bench"
)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for bench in "${BENCHES[@]}"; do
  read -r program args <<<"$bench"
  echo "== $program $args"
  if [ "$program" = script ]; then
    # shellcheck disable=SC2086
    env -u QT_QPA_PLATFORM $args "$build" | tee -a "$log"
  else
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=offscreen "$build/$program" $args | tee -a "$log"
  fi
done

{
  echo "# Performance"
  echo
  echo "Made by \`make bench\` on $(nproc) cores, $(date -u +%Y-%m-%d). Every figure beside its target."
  echo
  echo "| figure | measured | target | |"
  echo "|---|---|---|---|"
  # A figure given for information has no verdict.
  sed -n 's/^figure: \(.*\) = \(.*\) (target \(.*\)) \[\(.*\)\]$/| \1 | \2 | \3 | \4 |/p' "$log" |
    sed 's/^\(| .* | .* | for information[^|]*| \)met |$/\1 |/'
} > docs/performance.md
echo "wrote docs/performance.md"
