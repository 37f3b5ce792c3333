// The note listing: one folder's note metadata, written by an AppleScript into a dump file and read
// back from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cancellation.h"
#include "Environment.h"
#include "NoteListingScript.h"
#include "NoteMeta.h"
#include "Stamper.h"

namespace ombel {

// One folder's listing as read back from its dump (see DumpRecords.h for how records are found).
struct NoteListing {
  std::vector<NoteMeta> notes;          // the dump's whole records, in Notes' order
  std::optional<std::int64_t> counted;  // the number of notes the script printed, when it printed one
  std::int64_t unreadable = 0;          // parts of the dump that are no whole record
};

// The folder's notes in Notes' order, locked ones included, with the count the script printed. The
// dump at `path` is left for the caller. Throws what osascript() throws.
NoteListing fetchFolderNotes(const Environment& environment, std::string_view folderID,
                             const std::filesystem::path& path, const Stamper& stamper,
                             CancellationToken stop = {});

// Throws NotesError::refused unless `listing` holds every note its script counted, whole, and at
// least `folderCount` notes, the folder listing's count: otherwise notes would go missing without a
// word. `where` names the folder in the message, e.g. "Notes counted 19 notes in iCloud / Notes, but
// only 17 could be read from its listing."
void requireEveryNote(const NoteListing& listing, std::int64_t folderCount, std::string_view where);

// The notes of a metadata dump's text, `counted` left absent. A record is an id, a name, two dates
// and a locked flag ("true" or "false" in any case, white space around it ignored); only the name may
// hold separators.
NoteListing readNoteRecords(std::string_view dump, const Stamper& stamper);

// The dump file's text decoded as UTF-8 (bad sequences replaced) with universal newlines; the
// empty text when the file is missing or unreadable. Never throws.
std::string readDump(const std::filesystem::path& path);

}  // namespace ombel
