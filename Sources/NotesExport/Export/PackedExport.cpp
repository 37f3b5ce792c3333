#include "PackedExport.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "BundleFile.h"
#include "BundleFiles.h"
#include "ExportRun.h"
#include "PackingRun.h"
#include "ZipBundle.h"

namespace ombel {

namespace {

// Packs the bundle into `zip` while the run writes its notes.jsonl, so that deflating the notes is
// most of what packing costs, done as they are written.
class PackingTap final : public NotesFileTap {
 public:
  explicit PackingTap(std::filesystem::path zip) : zip_(std::move(zip)) {}

  void begin(const std::filesystem::path& bundle, std::uint64_t size) noexcept override {
    try {
      zipper_.emplace(bundle, zip_, size);
    } catch (const std::exception&) {
      // No thread to pack on, and zipper_ stays empty: pack() does it all afterwards.
    }
  }
  void write(std::string_view text) noexcept override {
    if (zipper_) zipper_->write(text);
  }
  void end() noexcept override {
    if (zipper_) zipper_->endNotes();
  }

  // Finishes packing `bundle`, or packs it now when it did not start during the run.
  void pack(const std::filesystem::path& bundle) {
    if (zipper_)
      zipper_->finish();
    else
      zipBundle(bundle, zip_);
  }

 private:
  std::filesystem::path zip_;
  std::optional<BundleZipper> zipper_;
};

}  // namespace

PackedExport exportAndPack(const ExportOptions& options, const std::filesystem::path& workRoot,
                           const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                           CancellationToken stop, const PackingChecks& checks) {
  // Held from here on, so that every way out below removes the work folder.
  auto folder = std::make_unique<RunFolder>(workRoot);
  // Unless packing completes, it is abandoned, with nothing left of it, before the folder goes.
  PackingTap packing(folder->path() / packedBundleName);
  ExportSummary summary = exportNotes(options, folder->path(), log, step, stop, packing);
  if (checks.afterRun) checks.afterRun(summary);
  std::optional<std::filesystem::path> zip;
  if (summary.bundle()) {
    zip = folder->path() / packedBundleName;
    packing.pack(*summary.bundle());
    removeQuietly(*summary.bundle());
    if (checks.afterPacking) checks.afterPacking();
  }
  return {std::move(summary), std::move(zip), std::move(folder)};
}

}  // namespace ombel
