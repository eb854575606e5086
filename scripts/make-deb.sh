#!/usr/bin/env bash
# Builds the Debian package (installing under /usr, the About box pointing at
# the installed user guide) and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/package/CMakeCache.txt ] || cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && cpack --config CPackConfig.cmake >/dev/null)
ls build/package/pelmora_*.deb
