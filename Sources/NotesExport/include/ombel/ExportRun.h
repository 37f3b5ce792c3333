// One export: lists Notes' folders again, skips Recently Deleted folders and password-protected
// notes, and, unless it is a dry run, reads the pins and every chosen folder's notes and writes the
// bundle folder ("manifest.json", "notes.jsonl", "attachments") inside the work folder.
#pragma once

#include <filesystem>
#include <functional>

#include "Cancellation.h"
#include "ExportRecords.h"
#include "Log.h"

namespace ombel {

// `workFolder` must exist; the run creates its dump files and the bundle folder directly in it and
// removes every dump file, also when it fails. `step` receives the progress events in order; `stop`
// is checked before each folder is listed and handed to every script.
// Throws std::invalid_argument when options.chunk or options.maxNotes is below 1 or options.zone is
// unknown (before anything else), NotesError and the JSON reader's error from the Notes bridge unchanged,
// NotesError::refused when a folder's listing does not hold every note that Notes counted in it (so no
// note goes missing without a word), CancellationError when `stop` is requested, and
// std::filesystem::filesystem_error when the bundle cannot be written; on failure what was written stays in
// `workFolder`.
ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop = {});

}  // namespace ombel
