#include "ExportRun.h"

#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "BundleWriter.h"
#include "Cancellation.h"
#include "CanonicalNameSet.h"
#include "FolderListing.h"
#include "NoteListing.h"
#include "PrivateFolder.h"
#include "Seconds.h"

namespace ombel {

namespace {

inline constexpr const char* dryRunPinsWhy = "a dry run reads no pins";

// A chunk of 0 would never move on, and a note limit of 0 would stop only after the first note.
void checkOptions(const ExportOptions& options) {
  if (options.chunk < 1) throw std::invalid_argument("the export's chunk must be at least 1");
  if (options.maxNotes && *options.maxNotes < 1)
    throw std::invalid_argument("the export's note limit must be at least 1");
}

std::string foldersLine(const std::vector<NotesFolder>& folders) {
  std::set<std::string> accounts;
  for (const NotesFolder& folder : folders) accounts.insert(folder.account);
  return "folders: " + std::to_string(folders.size()) + " across " + std::to_string(accounts.size()) +
         " accounts";
}

// The folder loop and its counts; in a full run the bundle writer reads and writes the notes.
class ExportRun {
 public:
  ExportRun(const ExportOptions& options, const std::filesystem::path& workFolder, const LogFunction& log,
            const std::function<void(const ExportStep&)>& step, CancellationToken stop)
      : options_(options),
        workFolder_(workFolder),
        log_(log),
        step_(step),
        stop_(std::move(stop)),
        stamper_(options.zone),
        deletedNames_(options.deletedNames) {}

  ExportSummary run() {
    const std::vector<NotesFolder> folders = fetchFolders(stop_);
    writeLog(log_, foldersLine(folders));
    if (!options_.countOnly) bundle_.emplace(options_, workFolder_, log_, step_, stop_);

    for (const NotesFolder& folder : folders) {
      inNotes_ += folder.count;
      if (deletedNames_.contains(folder.leaf())) {
        skippedDeleted_ += folder.count;
        continue;
      }
      if (!options_.includes(folder)) continue;
      if (folder.count == 0) {
        counts_.emplace_back(folder.account, folder.folder, 0, 0);
        continue;
      }
      if (listFolder(folder)) break;
    }

    if (bundle_) bundle_->sort();
    const ExportSummary summary = this->summary();
    if (bundle_) bundle_->write(summary, stamper_);
    return summary;
  }

 private:
  // Lists one folder's notes and, in a full run, reads them. Returns whether the note limit was
  // reached.
  bool listFolder(const NotesFolder& folder) {
    throwIfCancelled(stop_);
    const auto folderStart = std::chrono::steady_clock::now();
    step_(Listing{folder.folder});
    // Removed when the folder ends however it ends.
    const RemovedOnExit dump(workFolder_ / ("dump-" + newUUIDText() + ".notes"));
    const NoteListing listing = fetchFolderNotes(folder.id, dump.path(), stamper_, stop_);
    requireEveryNote(listing, folder.count, folder.account + " / " + folder.folder);
    const std::vector<NoteMeta>& notes = listing.notes;

    std::vector<const NoteMeta*> unlocked;
    for (const NoteMeta& note : notes)
      if (!note.locked) unlocked.push_back(&note);
    const auto locked = static_cast<std::int64_t>(notes.size() - unlocked.size());
    skippedLocked_ += locked;
    counts_.emplace_back(folder.account, folder.folder, static_cast<std::int64_t>(unlocked.size()), locked);
    writeLog(log_, folder.account + " / " + folder.folder + ": " + std::to_string(notes.size()) + " notes, " +
                       std::to_string(locked) + " locked, listed in " +
                       oneDecimal(secondsSince(folderStart)) + " s");

    if (!bundle_ || unlocked.empty()) return false;
    return bundle_->readFolder(folder, notes, unlocked, dump.path(), folderStart);
  }

  ExportSummary summary() const {
    const double seconds = secondsSince(start_);
    if (!bundle_)
      return ExportSummary(0, skippedLocked_, skippedDeleted_, inNotes_, 0, {}, false, 0, dryRunPinsWhy,
                           counts_, seconds, std::nullopt);
    return ExportSummary(bundle_->notes(), skippedLocked_, skippedDeleted_, inNotes_, bundle_->attachments(),
                         bundle_->unread(), bundle_->pinsRead(), bundle_->pinned(), bundle_->pinsWhy(),
                         counts_, seconds, bundle_->folder());
  }

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  const ExportOptions& options_;
  const std::filesystem::path& workFolder_;
  const LogFunction& log_;
  const std::function<void(const ExportStep&)>& step_;
  CancellationToken stop_;
  Stamper stamper_;
  CanonicalNameSet deletedNames_;
  std::optional<BundleWriter> bundle_;  // absent in a dry run
  std::int64_t inNotes_ = 0;
  std::int64_t skippedDeleted_ = 0;
  std::int64_t skippedLocked_ = 0;
  std::vector<FolderCount> counts_;
};

}  // namespace

ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop) {
  checkOptions(options);
  const ExportOptions copied = options;
  // Like the log, an empty step callback drops what it would receive.
  const std::function<void(const ExportStep&)> events = step ? step : [](const ExportStep&) {};
  return ExportRun(copied, workFolder, log, events, std::move(stop)).run();
}

}  // namespace ombel
