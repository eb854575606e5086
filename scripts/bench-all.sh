#!/usr/bin/env bash
# Runs every benchmark of a build folder; each prints "figure:" lines.
#   scripts/bench-all.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
cd "$(dirname "$0")/.."

# One line per benchmark: the program (relative to the build folder) and its arguments.
BENCHES=(
  "bench/jpeg_encode_bench"
  "bench/folder_tree_bench"
  "bench/pelmora_add_bench"
  "bench/list_file_bench"
)

if [ ${#BENCHES[@]} -eq 0 ]; then
  echo "no benchmarks yet"
  exit 0
fi
for bench in "${BENCHES[@]}"; do
  read -r program args <<<"$bench"
  echo "== $program $args"
  # shellcheck disable=SC2086
  "$build/$program" $args
done
