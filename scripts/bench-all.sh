#!/usr/bin/env bash
# Runs every benchmark of a build folder.
set -euo pipefail
echo "no benchmarks yet"
