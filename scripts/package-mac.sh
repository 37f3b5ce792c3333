#!/usr/bin/env bash
# The Mac's `make package`: scripts/package-mac.sh BUILD_DIR. Deploys Qt and the other libraries into
# the app bundle (macdeployqt), puts ombel-export beside the window's program so that it shares them,
# signs both with the hardened runtime and the entitlements, packs the bundle into one DMG and, when
# credentials are given, notarises and staples it.
#
#   OMBEL_SIGN_IDENTITY    codesign identity, e.g. "Developer ID Application: Name (TEAMID)";
#                          "-" (an ad hoc signature, for this Mac only) when unset
#   OMBEL_NOTARY_PROFILE   a notarytool keychain profile (`xcrun notarytool store-credentials`), or
#   OMBEL_NOTARY_APPLE_ID, OMBEL_NOTARY_TEAM_ID, OMBEL_NOTARY_PASSWORD (an app-specific password)
set -euo pipefail

build=$(cd "${1:?usage: scripts/package-mac.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
name="Ombel Notes Exporter"
identity=${OMBEL_SIGN_IDENTITY:--}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
entitlements="$source_dir/Sources/KaskelNotesExporter/Resources/Entitlements.plist"
app="$build/bin/$name.app"
stage="$build/dmg"
dmg="$build/$name $version.dmg"

# The notary's credentials are checked before the bundle is touched.
notary=()
if [ -n "${OMBEL_NOTARY_PROFILE:-}" ]; then
  notary=(--keychain-profile "$OMBEL_NOTARY_PROFILE")
elif [ -n "${OMBEL_NOTARY_APPLE_ID:-}" ]; then
  notary=(--apple-id "$OMBEL_NOTARY_APPLE_ID" --team-id "${OMBEL_NOTARY_TEAM_ID:?OMBEL_NOTARY_TEAM_ID is needed too}"
          --password "${OMBEL_NOTARY_PASSWORD:?OMBEL_NOTARY_PASSWORD is needed too}")
fi
if [ ${#notary[@]} -gt 0 ] && [ "$identity" = "-" ]; then
  echo "package: notarisation needs a Developer ID signature; set OMBEL_SIGN_IDENTITY" >&2
  exit 1
fi

macdeployqt=$(command -v macdeployqt || echo "$(brew --prefix qt)/bin/macdeployqt")
cp "$build/bin/ombel-export" "$app/Contents/MacOS/ombel-export"
"$macdeployqt" "$app" -always-overwrite -executable="$app/Contents/MacOS/ombel-export"

sign=(codesign --force --options runtime --sign "$identity")
if [ "$identity" = "-" ]; then
  # Library validation wants the libraries signed by the program's team, and ad hoc signatures have
  # none: without this exception the ad hoc bundle would not start. A Developer ID build keeps it.
  adhoc_entitlements="$build/Entitlements-adhoc.plist"
  cp "$entitlements" "$adhoc_entitlements"
  /usr/libexec/PlistBuddy -c "Add :com.apple.security.cs.disable-library-validation bool true" "$adhoc_entitlements"
  entitlements=$adhoc_entitlements
else
  sign+=(--timestamp)
fi

# Inside out: the deployed frameworks, libraries and plug-ins, then ombel-export, then the bundle
# with its own program.
find "$app/Contents/Frameworks" "$app/Contents/PlugIns" \( -name '*.framework' -o -name '*.dylib' \) -prune \
  -print0 | xargs -0 -n 1 "${sign[@]}"
"${sign[@]}" --entitlements "$entitlements" --identifier app.ombel.notes-exporter.command-line \
  "$app/Contents/MacOS/ombel-export"
"${sign[@]}" --entitlements "$entitlements" "$app"
codesign --verify --deep --strict --verbose=2 "$app"

rm -rf "$stage" "$dmg"
mkdir -p "$stage"
ditto "$app" "$stage/$name.app"
ln -s /Applications "$stage/Applications"
hdiutil create -volname "$name" -srcfolder "$stage" -fs HFS+ -format UDZO -ov "$dmg"
rm -rf "$stage"
[ "$identity" = "-" ] || codesign --force --timestamp --sign "$identity" "$dmg"

if [ ${#notary[@]} -gt 0 ]; then
  xcrun notarytool submit "$dmg" --wait "${notary[@]}"
  xcrun stapler staple "$dmg"
fi
echo "The disk image is at $dmg"
