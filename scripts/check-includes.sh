#!/usr/bin/env bash
# The panes, the document and the export report to the application through
# signals; they never reach up into it. Fails when a file in one of those
# folders includes anything from src/app.
#   scripts/check-includes.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
lower=(browser playlist player listfile export common)
status=0
for dir in "${lower[@]}"; do
  [ -d "$root/src/$dir" ] || { echo "check-includes: no folder $root/src/$dir" >&2; exit 2; }
  # Quoted and angled includes alike; "app/x.h", "../app/x.h" and "src/app/x.h".
  if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([./]*/)?(src/)?app/' \
      "$root/src/$dir"); then
    echo "$hits" | sed "s#^$root/##"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "check-includes: the files above include src/app; pass what they need in, or emit a signal" >&2
else
  echo "check-includes: no lower folder includes src/app"
fi
exit $status
