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

void writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines) {
  OutputFile notesFile(bundle / "notes.jsonl");
  lines.copyInOrder([&notesFile](std::string_view text) { notesFile.write(text); });
  notesFile.close();
}

}  // namespace ombel
