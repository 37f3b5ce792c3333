#include "ExportCommand.h"

#include <iostream>

#include "Counted.h"
#include "Export/BundleFile.h"
#include "Export/DeletedFolderNames.h"
#include "Export/ExportRun.h"
#include "Export/Manifest.h"
#include "Export/ZipBundle.h"
#include "FolderChoice.h"
#include "ProgressDisplay.h"
#include "PyJSON/PyJSON.h"
#include "System/Cancellation.h"
#include "System/MoveFile.h"
#include "System/PrivateFolder.h"
#include "UsageError.h"

namespace ombel {

namespace {

// Removes the run's work folder on every way out, and the work root with it unless another run
// is still using it.
class WorkFolder {
 public:
  WorkFolder() : path_(createPrivateFolder(workRoot(), "")) {}
  ~WorkFolder() {
    removeQuietly(path_);
    std::error_code notEmpty;
    std::filesystem::remove(path_.parent_path(), notEmpty);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

ExportOptions optionsFor(const ExportArguments& arguments, CancellationToken stop) {
  if (arguments.chunk < 1) throw UsageError("--chunk must be at least 1");
  if (arguments.maxNotes && *arguments.maxNotes < 1) throw UsageError("--max-notes must be at least 1");

  ExportOptions options;
  options.countOnly = arguments.dryRun;
  options.maxNotes = arguments.maxNotes;
  options.chunk = arguments.chunk;
  options.deletedNames = deletedFolderNames();
  if (!arguments.zone.empty()) {
    if (!isKnownTimeZone(arguments.zone)) throw UsageError("unknown time zone \"" + arguments.zone + "\"");
    options.zone = arguments.zone;
  }
  if (!arguments.folders.empty()) {
    const std::set<std::string> chosen = chooseFolders(listFolders(stop), arguments.folders);
    options.includes = [chosen](const NotesFolder& folder) { return chosen.contains(folder.id); };
  }
  return options;
}

void printSummary(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle) {
  if (bundle) {
    std::cout << "Wrote " << bundle->string() << ": " << counted(summary.notes(), "note", "notes");
    if (summary.attachments() > 0)
      std::cout << " and " << counted(summary.attachments(), "picture", "pictures");
    std::cout << ".\n";
  } else {
    std::int64_t listed = 0;
    for (const FolderCount& folder : summary.folders()) listed += folder.notes();
    std::cout << "Dry run, nothing written: " << counted(listed, "note", "notes") << " to export in "
              << counted(std::ssize(summary.folders()), "folder", "folders") << ".\n";
  }

  std::vector<std::string> behind;
  if (summary.skippedLocked() > 0)
    behind.push_back(counted(summary.skippedLocked(), "locked note", "locked notes"));
  if (summary.skippedDeleted() > 0)
    behind.push_back(counted(summary.skippedDeleted(), "note", "notes") + " in Recently Deleted");
  if (!behind.empty()) {
    std::cout << "Left behind: " << behind.front();
    if (behind.size() > 1) std::cout << ", " << behind.back();
    std::cout << ".\n";
  }
  if (!summary.unread().empty()) {
    std::cout << "Notes couldn't open " << counted(std::ssize(summary.unread()), "note", "notes")
              << "; open them in Notes, then export again:\n";
    for (const UnreadNote& note : summary.unread())
      std::cout << "  " << note.id << " in " << note.folder << '\n';
  }
  if (!bundle) return;
  if (summary.pinsRead())
    std::cout << "Pins travelled: " << counted(summary.pinned(), "pinned note", "pinned notes") << ".\n";
  else
    std::cout << "Pins stayed behind: " << summary.pinsWhy() << ".\n";
}

void printJSON(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle) {
  PyJSON::Object members = summaryMembersJSON(summary);
  members.emplace_back("bundle", bundle ? PyJSON::string(bundle->string()) : PyJSON::null());
  std::cout << PyJSON::object(std::move(members)).indented() << '\n';
}

}  // namespace

int runExport(const ExportArguments& arguments, CancellationToken stop) {
  const ExportOptions options = optionsFor(arguments, stop);
  const WorkFolder work;
  ProgressDisplay progress(stderr);
  const LogFunction log = [&](const std::string& line) {
    if (arguments.verbose) progress.log(line);
  };
  const auto step = [&](const ExportStep& event) { progress.show(event); };

  std::optional<ExportSummary> summary;
  try {
    summary = exportNotes(options, work.path(), log, step, stop);
  } catch (...) {
    progress.finish();
    throw;
  }
  progress.finish();

  // Ctrl-C after the run still stops the packing, which can take a while for a large library.
  std::optional<std::filesystem::path> bundle;
  if (summary->bundle()) {
    throwIfCancelled(stop);
    const std::filesystem::path zip = work.path() / packedBundleName;
    zipBundle(*summary->bundle(), zip);
    throwIfCancelled(stop);
    bundle = std::filesystem::absolute(arguments.out.empty() ? bundleFileName() : arguments.out);
    moveFileReplacing(zip, *bundle);
  }

  if (arguments.json)
    printJSON(*summary, bundle);
  else
    printSummary(*summary, bundle);
  return 0;
}

}  // namespace ombel
