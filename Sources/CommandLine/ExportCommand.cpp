/*
 * Carries an export from its arguments to a bundle in place and a printed summary. Arguments,
 * destination and script host are checked first; then the folders are listed, the choice and the
 * plan are made from that list, and the export runs and packs with callbacks into this function.
 * Interruption, a failed progress display and a closed standard output all cancel through one
 * source, and flags record which it was so that the error can name the cause. The finished ZIP is
 * moved to its destination only after everything else has succeeded, and the summary comes last.
 */
#include "ExportCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <set>
#include <stdexcept>

#include "Destination.h"
#include "ExportReport.h"
#include "FolderChoice.h"
#include "Interruption.h"
#include "NearestNames.h"
#include "ProgressDisplay.h"
#include "ScriptHostCheck.h"
#include "UsageError.h"
#include "ombel/BundleFile.h"
#include "ombel/Cancellation.h"
#include "ombel/CanonicalNameSet.h"
#include "ombel/DeletedFolderNames.h"
#include "ombel/MoveFile.h"
#include "ombel/NotesError.h"
#include "ombel/PackedExport.h"
#include "ombel/Stamper.h"

namespace ombel {

namespace {

// The largest range of bodies worth asking for: Notes answers a range in one piece of output.
constexpr std::int64_t largestChunk = 10000;

// Passes SIGWINCH on to the display while it is shown.
class ResizeForwarding {
 public:
  // The handler keeps a reference to the display, so this object must be destroyed before it.
  // Declaring it after the display ensures that, as locals are destroyed in reverse order.
  ResizeForwarding(Interruption& interruption, ProgressDisplay& display) : interruption_(interruption) {
    interruption_.onResize([&display] { display.redraw(); });
  }
  ~ResizeForwarding() { interruption_.onResize({}); }
  // A destroyed copy would remove the handler while the original still needs it.
  ResizeForwarding(const ResizeForwarding&) = delete;
  ResizeForwarding& operator=(const ResizeForwarding&) = delete;

 private:
  Interruption& interruption_;
};

// The whole text must be a number: "10k" stops at the "k" and "10,000" at the comma, so both are
// refused. Spaces and a leading "+" fail as well, and a number too large for 64 bits comes back as
// an error.
std::int64_t wholeNumber(const std::string& option, const std::string& text, std::int64_t least,
                         std::int64_t most, const std::string& range) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most)
    throw UsageError(option + " takes a whole number " + range + ", not \"" + text + "\"");
  return value;
}

// Starts from the environment's zone and lets --zone replace it. A limit or chunk that was not
// given leaves the default in ExportOptions untouched.
ExportOptions optionsFor(const Environment& environment, const ExportArguments& arguments) {
  ExportOptions options;
  options.environment = environment;
  options.zone = environment.zone;
  options.countOnly = arguments.dryRun;
  if (arguments.maxNotes)
    options.maxNotes = wholeNumber("--max-notes", *arguments.maxNotes, 1, INT64_MAX, "of notes, 1 or more");
  if (arguments.chunk)
    options.chunk = wholeNumber("--chunk", *arguments.chunk, 1, largestChunk, "from 1 to 10,000");
  if (arguments.zone) {
    const std::string& zone = *arguments.zone;
    if (zone.empty()) throw UsageError("--zone needs the name of a time zone, such as Europe/Berlin");
    if (!isKnownTimeZone(zone)) {
      const std::vector<std::string> near = nearestNames(zone, knownTimeZoneNames());
      throw UsageError("unknown time zone \"" + zone + "\"" +
                       (near.empty() ? std::string("; zones are named as Europe/Berlin or America/New_York")
                                     : "; did you mean " + quotedChoices(near, '"') + "?"));
    }
    options.zone = zone;
  }
  options.deletedNames = deletedFolderNames();
  return options;
}

// Whether the summary could not be written: standard output was closed (and is held open for
// reading only), or its reader has gone away (`ombel-export export | true`), which a write would
// only find out at the end of the run.
bool standardOutputUnusable() {
  const int mode = fcntl(STDOUT_FILENO, F_GETFL);
  if (mode == -1 || (mode & O_ACCMODE) == O_RDONLY) return true;
  // A timeout of 0 asks without waiting. A pipe that is merely full, with its reader still there,
  // reports no error and counts as usable.
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

// Local to this file, so callers can catch it only as a std::runtime_error or a base of that.
class OutputFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

int runExport(const Environment& environment, const ExportArguments& arguments, Interruption& interruption,
              const std::filesystem::path& programFolder) {
  // Everything that can be checked without Notes is, before Notes is asked anything.
  ExportOptions options = optionsFor(environment, arguments);
  // A dry run writes no bundle, so its --out is not even checked.
  const std::optional<std::filesystem::path> destination =
      arguments.dryRun ? std::nullopt : std::optional(checkedDestination(arguments.out));
  requireScriptHost(environment, programFolder);

  // Separate from the interruption's token, so that a display or output failure can stop the work
  // without passing for Ctrl-C. It is declared before the display and the callbacks that refer to
  // it, and so outlives them.
  CancellationSource source;
  const CancellationToken stop = source.token();
  const CancellationCallback forward(interruption.token(), [&source] { source.cancel(); });
  bool outputClosed = false;
  ProgressDisplay progress(stderr, {.onWriteFailure = [&source] { source.cancel(); }});
  const ResizeForwarding resizing(interruption, progress);

  // Ctrl-C after the run still stops the packing, which can take a while for a large library; a
  // summary that could not be read keeps the bundle from being put in place.
  const auto throwIfStopped = [&] {
    // Interruption is tested first and therefore wins when the output has failed too.
    throwIfCancelled(interruption.token());
    if (progress.writeFailed()) throw OutputFailure("cannot write to standard error");
    if (standardOutputUnusable()) throw OutputFailure("cannot write to standard output");
  };

  std::optional<PackedExport> packed;
  std::int64_t planned = 0;
  std::vector<NotesFolder> folders;
  // Set once the run has returned: what fails after it is not the display's or the output's doing.
  bool ran = false;
  try {
    if (standardOutputUnusable()) throw OutputFailure("cannot write to standard output");
    progress.asking();
    folders = listFolders(environment, stop);
    std::optional<std::set<std::string>> chosen;
    if (!arguments.folders.empty()) {
      chosen = chooseFolders(folders, arguments.folders);
      // The ids are copied into the filter because `options` outlives `chosen`, which ends with
      // the try block.
      options.includes = [ids = *chosen](const NotesFolder& folder) { return ids.contains(folder.id); };
    }
    const CanonicalNameSet deleted(options.deletedNames);
    std::vector<PlannedFolder> plan;
    // Empty folders, deleted-notes folders and those not chosen stay out of the plan. The total
    // kept here is also what the count of left-out notes starts from after the run.
    for (const NotesFolder& folder : folders)
      if (folder.count > 0 && !deleted.contains(folder.leaf()) && (!chosen || chosen->contains(folder.id))) {
        plan.push_back({folder.account, folder.folder, folder.count});
        planned += folder.count;
      }
    progress.plan(std::move(plan), arguments.dryRun ? std::nullopt : options.maxNotes);

    const LogFunction log = [&](const std::string& line) {
      if (arguments.verbose) progress.log(withCutMarked(line));
    };
    // A closed output cancels here instead of throwing; the flag lets the handler below report it
    // as an output failure rather than as a cancellation.
    const auto step = [&](const ExportStep& event) {
      progress.show(event);
      if (standardOutputUnusable()) {
        outputClosed = true;
        source.cancel();
      }
    };
    const auto afterRun = [&](const ExportSummary& summary) {
      // Set before anything here can throw, so that the handler passes these errors on unchanged.
      // The display is finished next, ahead of any error message.
      ran = true;
      progress.finish();
      if (!arguments.dryRun && summary.notes() == 0 && !arguments.allowEmpty)
        throw std::runtime_error(nothingExported(summary));
      if (summary.bundle()) throwIfStopped();
    };
    packed = exportAndPack(options, workRoot(environment.temporaryDirectory), log, step, stop,
                           {afterRun, throwIfStopped});
  } catch (...) {
    // Before the run has returned, an exception may just be the echo of a cancellation made here,
    // so the recorded causes are consulted before it is passed on as it is.
    if (ran) throw;
    progress.finish();
    if (outputClosed) throw OutputFailure("cannot write to standard output");
    if (progress.writeFailed()) throw OutputFailure("cannot write to standard error");
    throw;
  }
  // The destination is empty in a dry run, so this relies on a dry run yielding no ZIP.
  if (packed->zip) moveFileReplacing(*packed->zip, *destination);
  const ExportSummary& summary = packed->summary;

  // With 120 notes planned, 100 exported, 5 locked and 3 unread, 12 were left out. The count was
  // taken before the run and the library may have grown since, hence the floor of 0.
  const std::int64_t leftOut =
      std::max<std::int64_t>(0, planned - summary.notes() - summary.skippedLocked() -
                                    static_cast<std::int64_t>(summary.unread().size()));
  // A shortfall is passed to the summary only when the limit was reached; otherwise the limit
  // cannot explain it, and 0 is passed.
  const bool limitReached = options.maxNotes && summary.notes() >= *options.maxNotes && !arguments.dryRun;
  if (arguments.json) {
    printJSON(summary, destination);
  } else {
    printSummary(summary, destination, limitReached ? leftOut : 0, options.maxNotes);
  }
  return 0;
}

}  // namespace ombel
