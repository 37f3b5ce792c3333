/*
 * Writes a bundle's manifest and its notes file, streaming the spilled lines to disk and to an
 * optional tap in one pass.
 */
#include "BundleFiles.h"

#include <chrono>
#include <string>

#include "Manifest.h"
#include "OutputFile.h"

namespace ombel {

void writeManifest(const std::filesystem::path& bundle, const ExportSummary& summary,
                   const Stamper& stamper) {
  const std::string exportedAt = stamper.format(std::chrono::system_clock::now());
  writeFile(bundle / "manifest.json", manifestJSON(summary, exportedAt).indented());
}

void writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines, NotesFileTap* tap) {
  OutputFile notesFile(bundle / "notes.jsonl");
  if (tap) tap->begin(bundle, lines.bytes());
  lines.copyInOrder([&](std::string_view text) {
    notesFile.write(text);
    if (tap) tap->write(text);
  });
  // Closed before the tap hears of the end; an exception up to here skips that call.
  notesFile.close();
  if (tap) tap->end();
}

}  // namespace ombel
