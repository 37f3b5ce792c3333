#!/usr/bin/env bash
# Pictures every screen of the window into docs/screenshots/*.png: the window tour runs against the
# sample Notes library through the stand-in host, under a virtual display.
#   scripts/screenshots.sh BUILD-DIR
set -euo pipefail

build=$(cd "${1:?usage: screenshots.sh BUILD-DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
library="$root/Samples/SampleLibrary.json"

home=$(mktemp -d "${TMPDIR:-/tmp}/ombel-tour-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
"$build/bin/ombel-stand-in-host" --write-pins-database "$home" --library "$library" >/dev/null

HOME="$home" OMBEL_OSASCRIPT="$build/bin/ombel-stand-in-host" LANG=en_US.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
  "$build/bin/ombel-window-tour" "$root/docs/screenshots" "$library"
