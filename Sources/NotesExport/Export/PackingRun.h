// The export run as exportAndPack makes it, with notes.jsonl deflated while it is written.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Cancellation.h"
#include "ExportRecords.h"
#include "Log.h"
#include "ZipBundle.h"

namespace ombel {

// exportNotes, which also deflates notes.jsonl as it writes it (writeNotesFile with the work folder)
// and hands that stream back in `deflatedNotes`, for zipBundle to copy; `deflatedNotes` stays empty
// in a dry run, on failure, and when deflating failed (zipBundle then deflates the file).
ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop, std::unique_ptr<DeflatedEntry>& deflatedNotes);

}  // namespace ombel
