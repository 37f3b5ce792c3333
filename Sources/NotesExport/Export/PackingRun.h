// The export run as exportAndPack makes it, with the bundle packed while notes.jsonl is written.
#pragma once

#include <filesystem>
#include <functional>

#include "BundleFiles.h"
#include "Cancellation.h"
#include "ExportRecords.h"
#include "Log.h"

namespace ombel {

// exportNotes, which also hands notes.jsonl's text to `tap` as it writes it (writeNotesFile); `tap`
// hears nothing in a dry run.
ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop, NotesFileTap& tap);

}  // namespace ombel
