#!/usr/bin/env bash
# Runs every benchmark program of a build tree: scripts/run-benchmarks.sh BUILD_DIR [benchmark flags]
set -euo pipefail
build=${1:?usage: run-benchmarks.sh BUILD_DIR [benchmark flags]}
shift
status=0
while IFS= read -r program; do
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done < <(find "$build/Benchmarks" -type f -perm -u+x -name '*Benchmarks' | sort)
exit $status
