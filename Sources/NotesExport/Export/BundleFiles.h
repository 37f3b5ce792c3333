// The run's last stage: the bundle's two files, written once every folder is read, the manifest
// first.
#pragma once

#include <filesystem>
#include <memory>

#include "ExportRecords.h"
#include "NoteLine.h"
#include "Stamper.h"
#include "ZipBundle.h"

namespace ombel {

// Writes `bundle`/"manifest.json": the summary, exported now in the stamper's zone, replacing any file
// of that name. Throws std::filesystem::filesystem_error.
void writeManifest(const std::filesystem::path& bundle, const ExportSummary& summary, const Stamper& stamper);

// Writes `bundle`/"notes.jsonl": each line's text from the spill file in the order of lines.lines(),
// followed by a line feed, replacing any file of that name. Throws std::filesystem::filesystem_error.
// With `deflateIn`, also deflates the file as it is written, for zipBundle, into a DeflatedEntry in
// that folder and returns it; when that fails, returns none and zipBundle deflates the file itself.
std::unique_ptr<DeflatedEntry> writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines,
                                              const std::filesystem::path* deflateIn = nullptr);

}  // namespace ombel
