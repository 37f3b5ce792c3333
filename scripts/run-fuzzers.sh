#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a bounded time, starting from its seeds in
# Fuzz/Seeds/<target>, or the converter's corpus of note bodies for the HTML targets, with
# Fuzz/<target>.dict or the HTML dictionary. Usage: scripts/run-fuzzers.sh BUILD_DIR
#   FUZZ_SECONDS  time per target (60 unless set)
#   FUZZ_JOBS     parallel jobs per target (1 unless set)
# Fuzz/<target>.options, when present, holds more libFuzzer flags for that target (they win over
# the defaults here), for instance a tighter memory limit.
# Inputs a target finds interesting are kept in BUILD_DIR/fuzz-corpus/<target>; a crash leaves its
# input in BUILD_DIR/fuzz-artifacts/ and makes this script fail.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/run-fuzzers.sh BUILD_DIR}" && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}

targets=$(find "$build/Fuzz" -maxdepth 1 -type f -name '*Fuzzer' -perm -u+x 2>/dev/null | sort)
if [ -z "$targets" ]; then
  echo "no fuzz targets in $build/Fuzz (configure with: cmake --preset fuzz)" >&2
  exit 1
fi

mkdir -p "$build/fuzz-artifacts"
for target in $targets; do
  name=$(basename "$target")
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  seeds=$root/Fuzz/Seeds/$name
  dictionary=$root/Fuzz/$name.dict
  [ -d "$seeds" ] || seeds=$root/Tests/Converter/Corpus
  [ -f "$dictionary" ] || dictionary=$root/Fuzz/html.dict
  options=""
  if [ -f "$root/Fuzz/$name.options" ]; then options=$(cat "$root/Fuzz/$name.options"); fi
  echo "== $name for ${seconds}s"
  # Parallel jobs write their logs (fuzz-N.log) into the working directory: the build tree.
  parallel=""
  if [ "$jobs" -gt 1 ]; then parallel="-jobs=$jobs -workers=$jobs"; fi
  # shellcheck disable=SC2086
  (cd "$build" && "$target" "$corpus" "$seeds" -dict="$dictionary" -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=4096 -max_len=32768 $parallel $options \
    -artifact_prefix="$build/fuzz-artifacts/$name-" -print_final_stats=1)
done
echo "== no crash, no sanitizer report"
