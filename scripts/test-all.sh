#!/usr/bin/env bash
# Builds and runs every test. Called by `make test` (and so by CI).
set -euo pipefail
cd "$(dirname "$0")/.."

run_suite() {
  local preset=$1
  echo "== tests: $preset"
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
}

run_suite release
run_suite asan

echo "== fuzz targets"
scripts/fuzz-all.sh "${PELMORA_FUZZ_SECONDS:-60}"

echo "== package check"
scripts/check-package.sh
