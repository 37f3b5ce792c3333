#!/usr/bin/env bash
# Runs the window application against the sample Notes library through the stand-in scripting host,
# with a private home whose Notes database holds the sample's pins. Under the machine's display, or
# a virtual one (xvfb-run) when there is none.
#   scripts/run-app.sh BUILD-DIR [LIBRARY.json]
set -euo pipefail

build=$(cd "${1:?usage: run-app.sh BUILD-DIR [LIBRARY.json]}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
library=$(realpath "${2:-$root/Samples/SampleLibrary.json}")

home=$(mktemp -d "${TMPDIR:-/tmp}/ombel-app-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
"$build/bin/ombel-stand-in-host" --write-pins-database "$home" --library "$library" >/dev/null
mkdir -p "$home/Downloads"

program="$build/bin/ombel-notes-exporter"
[ "$(uname -s)" = Darwin ] && program="$build/bin/Ombel Notes Exporter.app/Contents/MacOS/Ombel Notes Exporter"
run=(env HOME="$home" OMBEL_OSASCRIPT="$build/bin/ombel-stand-in-host" OMBEL_NOTES_LIBRARY="$library" "$program")
if [ "$(uname -s)" = Darwin ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "${run[@]}"
else
  echo "run-app: no display; running under xvfb-run" >&2
  xvfb-run -a "${run[@]}"
fi
