/*
 * Adds each stage's result to one running value, then moves the totals into an ExportSummary. The
 * add() overloads accumulate, except the pins one, which overwrites, so a result handed over twice
 * counts twice.
 */
#include "RunCounts.h"

#include <utility>

namespace ombel {

// Each folder passed here raises inNotes, even one left out: a deleted folder of 5 notes adds 5 to
// both inNotes and skippedDeleted. A listed folder gets its row from the ListedNotes overload
// instead.
void RunCounts::add(const NotesFolder& folder, FolderChoice choice) {
  inNotes += folder.count;
  if (choice == FolderChoice::deleted) skippedDeleted += folder.count;
  if (choice == FolderChoice::empty) folders.emplace_back(folder.account, folder.folder, 0, 0);
}

void RunCounts::add(const ListedNotes& listed) {
  skippedLocked += listed.locked;
  folders.emplace_back(listed.folder.account, listed.folder.folder, listed.unlocked(), listed.locked);
}

void RunCounts::add(const PinsResult& pins) {
  pinsRead = pins.pins.has_value();
  pinsWhy = pins.why;
}

void RunCounts::add(const ConvertedNotes& converted) {
  notes += converted.written;
  pinned += converted.pinned;
  attachments += converted.pictures;
  unread.insert(unread.end(), converted.unread.begin(), converted.unread.end());
}

ExportSummary summaryOf(RunCounts counts, double seconds, std::optional<std::filesystem::path> bundle) {
  return ExportSummary(counts.notes, counts.skippedLocked, counts.skippedDeleted, counts.inNotes,
                       counts.attachments, std::move(counts.unread), counts.pinsRead, counts.pinned,
                       std::move(counts.pinsWhy), std::move(counts.folders), seconds, std::move(bundle));
}

}  // namespace ombel
