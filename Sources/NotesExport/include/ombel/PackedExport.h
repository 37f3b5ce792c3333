// One export as the front ends hand it to the user: run into a work folder of its own, packed into
// one ZIP there, the bundle folder removed. The window and the command line both go through here;
// only where the ZIP goes afterwards is theirs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Cancellation.h"
#include "ExportRecords.h"
#include "Log.h"
#include "PrivateFolder.h"

namespace ombel {

// A finished export. The caller owns all of it: it moves the ZIP where it belongs (or leaves it to
// be saved later), and dropping `folder` removes the work folder with whatever is still in it.
struct PackedExport {
  // As the run returned it; its bundle() folder is gone, packed into `zip`.
  ExportSummary summary;
  // packedBundleName directly inside `folder`; absent when the run wrote no bundle (a dry run).
  std::optional<std::filesystem::path> zip;
  // This export's own work folder in the work root, locked while it lives.
  std::unique_ptr<RunFolder> folder;
};

// Checks a caller makes between the steps, on the exporting thread. Either may throw to end the
// export there; the error passes up unchanged once the work folder is gone.
struct PackingChecks {
  // Once the run has returned, before anything is packed; also when there is nothing to pack.
  std::function<void(const ExportSummary&)> afterRun = {};
  // Once the ZIP is complete in the work folder.
  std::function<void()> afterPacking = {};
};

// Makes a RunFolder in `workRoot`, runs exportNotes into it with `options`, `log`, `step` and `stop`,
// packs the bundle folder with zipBundle into packedBundleName beside it and removes the bundle
// folder. `stop` reaches the run only: a run that has returned is packed even when `stop` was
// requested meanwhile, since its result is complete; a caller that wants packing stopped too checks
// in `checks`.
// Throws the RunFolder's std::filesystem::filesystem_error, whatever exportNotes throws
// (CancellationError when `stop` is requested during the run), whatever `checks` throw, and
// zipBundle's NotesError::refused. On every failure the work folder is removed, with the dump files,
// the bundle folder and any partly written ZIP in it, before the error passes up.
PackedExport exportAndPack(const ExportOptions& options, const std::filesystem::path& workRoot,
                           const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                           CancellationToken stop = {}, const PackingChecks& checks = {});

}  // namespace ombel
