#!/usr/bin/env bash
# make package: scripts/package.sh BUILD_DIR (the Makefile passes build/package, a release build).
# On macOS the signed DMG (scripts/package-mac.sh); elsewhere a plain archive of ombel-export and the
# stand-in host, made with CPack and tried once unpacked.
set -euo pipefail

build=$(cd "${1:?usage: scripts/package.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(uname -s)" = Darwin ]; then
  exec "$source_dir/scripts/package-mac.sh" "$build"
fi

rm -rf "$build/package"
(cd "$build" && cpack -G TGZ --config CPackConfig.cmake)
archive=$(find "$build/package" -maxdepth 1 -name '*.tar.gz' | head -n 1)
[ -n "$archive" ] || { echo "package: CPack wrote no archive" >&2; exit 1; }

# The unpacked programs run on their own: the version, one note converted, Notes' folders listed
# through the packed stand-in host.
trial=$(mktemp -d)
trap 'rm -rf "$trial"' EXIT
tar -xzf "$archive" -C "$trial"
bin=$(find "$trial" -type d -name bin | head -n 1)
"$bin/ombel-export" --version
printf '<div><b>Packed</b> and unpacked</div>' | "$bin/ombel-export" convert >/dev/null
OMBEL_OSASCRIPT="$bin/ombel-stand-in-host" OMBEL_NOTES_LIBRARY="$source_dir/Samples/SampleLibrary.json" \
  TMPDIR="$trial" "$bin/ombel-export" folders >/dev/null
echo "The archive is at $archive"
