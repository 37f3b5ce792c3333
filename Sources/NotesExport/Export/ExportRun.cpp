#include "ExportRun.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "BundleFiles.h"
#include "BundleFolder.h"
#include "FolderBodies.h"
#include "FolderConversion.h"
#include "FolderNotes.h"
#include "NoteConversion.h"
#include "NoteLine.h"
#include "PackingRun.h"
#include "RunContext.h"
#include "RunCounts.h"
#include "RunFolders.h"
#include "RunPins.h"
#include "Seconds.h"
#include "SortLines.h"
#include "WorkerThreads.h"

namespace ombel {

namespace {

// A chunk of 0 would never move on, and a note limit of 0 would stop only after the first note.
void checkOptions(const ExportOptions& options) {
  if (options.chunk < 1) throw std::invalid_argument("the export's chunk must be at least 1");
  if (options.maxNotes && *options.maxNotes < 1)
    throw std::invalid_argument("the export's note limit must be at least 1");
}

// What only a full run has: the pins, the bundle folder with its pictures, and the lines of every
// folder read so far.
struct FullRun {
  PinsResult pins;
  BundleFolder bundle;
  SpilledLines lines;
};

// The stages in the order a note meets them: the folders, each chosen folder's notes, their bodies,
// their lines and pictures, then the lines sorted and the bundle's files written.
ExportSummary runStages(const RunContext& run, NotesFileTap* tap) {
  const std::vector<NotesFolder> folders = listRunFolders(run);
  RunCounts counts;
  std::optional<FullRun> full;
  if (!run.options.countOnly) {
    PinsResult pins = readRunPins(run);
    counts.add(pins);
    full = FullRun{std::move(pins), createBundleFolder(run.workFolder), SpilledLines(run.workFolder)};
  }
  // Every folder's conversion borrows them; they end with the folder loop.
  std::optional<WorkerThreads> converters;
  if (full) converters.emplace();

  for (const NotesFolder& folder : folders) {
    const FolderChoice choice = chooseFolder(run, folder);
    counts.add(folder, choice);
    if (choice != FolderChoice::listed) continue;
    // The folder's dump file goes with `listed`, at the end of this turn however it ends.
    const ListedNotes listed = listFolderNotes(run, folder);
    counts.add(listed);
    if (!full || listed.unlocked() == 0) continue;
    FolderConversion conversion(run, listed.folder, full->pins.pins, full->bundle.pictures, full->lines,
                                *converters);
    fetchFolderBodies(run, listed, [&conversion](FetchedBodies part) { conversion.push(std::move(part)); });
    const ConvertedNotes converted = conversion.finish();
    finishFolder(run, listed, converted);
    counts.add(converted);
    if (converted.limitReached) break;
  }
  converters.reset();

  if (!full) return summaryOf(std::move(counts), secondsSince(run.start), std::nullopt);
  sortLines(full->lines);
  const ExportSummary summary = summaryOf(std::move(counts), secondsSince(run.start), full->bundle.folder);
  writeManifest(full->bundle.folder, summary, run.stamper);
  writeNotesFile(full->bundle.folder, full->lines, tap);
  return summary;
}

ExportSummary runExport(const ExportOptions& options, const std::filesystem::path& workFolder,
                        const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                        CancellationToken stop, NotesFileTap* tap) {
  checkOptions(options);
  // Like the log, an empty step callback drops what it would receive.
  const std::function<void(const ExportStep&)> events = step ? step : [](const ExportStep&) {};
  return runStages(RunContext(options, workFolder, log, events, std::move(stop)), tap);
}

}  // namespace

ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop) {
  return runExport(options, workFolder, log, step, std::move(stop), nullptr);
}

ExportSummary exportNotes(const ExportOptions& options, const std::filesystem::path& workFolder,
                          const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                          CancellationToken stop, NotesFileTap& tap) {
  return runExport(options, workFolder, log, step, std::move(stop), &tap);
}

}  // namespace ombel
