/*
 * Lists one chosen folder's notes through a fresh dump file, checks the listing against the count
 * the folder came with, and returns both notes and file, so that the body fetch can use the file
 * again.
 */
#include "FolderNotes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Cancellation.h"
#include "Log.h"
#include "NoteListing.h"
#include "Seconds.h"

namespace ombel {

ListedNotes listFolderNotes(const RunContext& run, const NotesFolder& folder) {
  throwIfCancelled(run.stop);
  ListedNotes listed;
  listed.started = std::chrono::steady_clock::now();
  listed.folder = folder;
  run.step(Listing{folder.folder});
  // The UUID keeps folders sharing the work folder apart. The owner is set before the file is
  // created, so a throw from any later step still removes it.
  listed.dump = std::make_unique<const RemovedOnExit>(run.workFolder / ("dump-" + newUUIDText() + ".notes"));
  // Made here, private, so that the host's writes keep its permissions instead of the umask's.
  createPrivateFile(listed.dump->path());
  NoteListing listing =
      fetchFolderNotes(run.options.environment, folder.id, listed.dump->path(), run.stamper, run.stop);
  const std::string where = folder.account + " / " + folder.folder;
  // Must come before the notes are moved out of the listing.
  requireEveryNote(listing, folder.count, where);
  listed.notes = std::move(listing.notes);
  listed.locked = std::count_if(listed.notes.begin(), listed.notes.end(),
                                [](const NoteMeta& note) { return note.locked; });
  writeLog(run.log, where + ": " + std::to_string(listed.notes.size()) + " notes, " +
                        std::to_string(listed.locked) + " locked, listed in " +
                        oneDecimal(secondsSince(listed.started)) + " s");
  return listed;
}

}  // namespace ombel
