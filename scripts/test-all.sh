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

# From a clean clone on 2 cores, the builds and both test runs take about
# 7 minutes; 120 s for each of the five fuzz targets keeps the whole run near
# 17 minutes.
echo "== fuzz targets"
scripts/fuzz-all.sh "${PELMORA_FUZZ_SECONDS:-120}"

echo "== package check"
scripts/check-package.sh
