// The run's last stage: the bundle's two files, written once every folder is read, the manifest
// first.
#pragma once

#include <filesystem>

#include "ExportRecords.h"
#include "NoteLine.h"
#include "Stamper.h"

namespace ombel {

// Writes `bundle`/"manifest.json": the summary, exported now in the stamper's zone, replacing any file
// of that name. Throws std::filesystem::filesystem_error.
void writeManifest(const std::filesystem::path& bundle, const ExportSummary& summary, const Stamper& stamper);

// Writes `bundle`/"notes.jsonl": each line's text from the spill file in the order of lines.lines(),
// followed by a line feed, replacing any file of that name. Throws std::filesystem::filesystem_error.
void writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines);

}  // namespace ombel
