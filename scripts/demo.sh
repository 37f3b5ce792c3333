#!/usr/bin/env bash
# Exports the sample Notes library through the stand-in scripting host, pins included, and checks
# the bundle the way Ombel reads it. Usage: scripts/demo.sh BUILD_DIR (the Makefile passes build/debug).
set -euo pipefail

build=$(cd "${1:?usage: scripts/demo.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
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
