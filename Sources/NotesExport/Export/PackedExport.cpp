#include "PackedExport.h"

#include "BundleFile.h"
#include "ExportRun.h"
#include "PackingRun.h"
#include "ZipBundle.h"

namespace ombel {

PackedExport exportAndPack(const ExportOptions& options, const std::filesystem::path& workRoot,
                           const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                           CancellationToken stop, const PackingChecks& checks) {
  // Held from here on, so that every way out below removes the work folder.
  auto folder = std::make_unique<RunFolder>(workRoot);
  std::unique_ptr<DeflatedEntry> deflatedNotes;
  ExportSummary summary = exportNotes(options, folder->path(), log, step, stop, deflatedNotes);
  if (checks.afterRun) checks.afterRun(summary);
  std::optional<std::filesystem::path> zip;
  if (summary.bundle()) {
    zip = folder->path() / packedBundleName;
    zipBundle(*summary.bundle(), *zip, deflatedNotes.get());
    removeQuietly(*summary.bundle());
    if (checks.afterPacking) checks.afterPacking();
  }
  return {std::move(summary), std::move(zip), std::move(folder)};
}

}  // namespace ombel
