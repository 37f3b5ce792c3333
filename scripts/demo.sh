#!/usr/bin/env bash
# Exports the sample Notes library through the stand-in scripting host, pins included, and checks
# the bundle the way Ombel reads it.
#   scripts/demo.sh --preset PRESET   configures and builds only ombel-export and the stand-in host in
#                                     build/PRESET, quietly (the Makefile's `make demo` does this)
#   scripts/demo.sh BUILD_DIR         uses the programs already built in BUILD_DIR
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/demo.sh --preset PRESET | BUILD_DIR"

if [ "${1:-}" = --preset ]; then
  preset=${2:?$usage}
  build="$source_dir/build/$preset"
  log=$(mktemp "${TMPDIR:-/tmp}/ombel-demo-build.XXXXXX")
  trap 'rm -f "$log"' EXIT
  # Configuring also looks for what the tests and the window need; its messages (Qt's "Could NOT
  # find XKB", an optional keyboard library the window does without) go to the log, shown only when
  # something fails.
  echo "Building ombel-export and the stand-in host in build/$preset (a few minutes the first time)..."
  if ! (cd "$source_dir" && cmake --preset "$preset" && cmake --build --preset "$preset" ${JOBS:+-j "$JOBS"} --target ombel-export ombel-stand-in-host) >"$log" 2>&1; then
    cat "$log" >&2
    echo "demo: the build failed; its log is above" >&2
    exit 1
  fi
  echo
else
  build=$(cd "${1:?$usage}" && pwd)
fi

library="$source_dir/Samples/SampleLibrary.json"
host="$build/bin/ombel-stand-in-host"
exporter="$build/bin/ombel-export"
demo="$build/demo"
zip="$demo/Notes for Ombel (sample).zip"

# A home of its own, so the pins come from the sample's database and never from a real Notes.
rm -rf "$demo"
mkdir -p "$demo/home" "$demo/tmp"
"$host" --write-pins-database "$demo/home" --library "$library" >/dev/null

run() {
  HOME="$demo/home" TMPDIR="$demo/tmp" OMBEL_OSASCRIPT="$host" OMBEL_NOTES_LIBRARY="$library" "$@"
}

run "$exporter" export --out "$zip"
echo
run "$exporter" verify "$zip"
echo
echo "The bundle is at $zip"
