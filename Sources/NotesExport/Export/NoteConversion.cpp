#include "NoteConversion.h"

#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Cancellation.h"
#include "ConvertNote.h"
#include "Log.h"
#include "Manifest.h"
#include "Seconds.h"

namespace ombel {

ConvertedNotes convertNotes(const RunContext& run, const NotesFolder& folder, const FetchedBodies& fetched,
                            const std::optional<Pins>& pins, AttachmentFolder& pictures,
                            SpilledLines& lines) {
  const HandedBodies& bodies = fetched.bodies;
  std::unordered_set<std::string_view> unreadIDs;
  std::unordered_map<std::string_view, const HandedBody*> read;
  for (const HandedBody& body : bodies.notes) {
    if (body.unread)
      unreadIDs.insert(body.id);
    else
      read[body.id] = &body;  // as a map of ids, the last body of an id stands
  }
  const std::optional<std::int64_t>& maxNotes = run.options.maxNotes;
  const std::size_t picturesBefore = pictures.names().size();

  ConvertedNotes converted;
  for (const NoteMeta& note : fetched.notes) {
    if (note.locked) continue;
    throwIfCancelled(run.stop);  // a folder of thousands of notes takes a while to convert
    if (unreadIDs.contains(note.id)) {
      converted.unread.push_back({note.id, folder.folder, folder.account, note.created});
      continue;
    }
    const auto body = read.find(note.id);
    const bool missing = body == read.end();
    if (missing) ++converted.missing;
    std::string html = missing ? std::string() : bodies.body(*body->second);
    ConvertedNote markdown = convertNote(std::move(html), note.name, pictures);
    const bool pinned = isPinned(note.id, pins);
    if (pinned) ++converted.pinned;
    // The compact text stands in for the note object: it sorts the same and takes far less memory.
    lines.add(note.created.value_or(""), note.id,
              noteJSON(note, folder, std::move(markdown.text), markdown.names, pinned).compact());
    ++converted.written;
    if (maxNotes && static_cast<std::int64_t>(lines.size()) >= *maxNotes) {
      converted.limitReached = true;
      break;
    }
  }
  converted.pictures = static_cast<std::int64_t>(pictures.names().size() - picturesBefore);
  return converted;
}

void ConvertedNotes::add(ConvertedNotes later) {
  written += later.written;
  pinned += later.pinned;
  missing += later.missing;
  pictures += later.pictures;
  unread.insert(unread.end(), std::make_move_iterator(later.unread.begin()),
                std::make_move_iterator(later.unread.end()));
  limitReached = limitReached || later.limitReached;
}

void finishFolder(const RunContext& run, const ListedNotes& listed, const ConvertedNotes& converted,
                  const AttachmentFolder& pictures) {
  if (pictures.failure()) std::rethrow_exception(pictures.failure());
  if (converted.missing > 0)
    writeLog(run.log, "  " + std::to_string(converted.missing) + " bodies did not come back for this folder");
  writeLog(run.log,
           "  " + listed.folder.folder + ": done in " + oneDecimal(secondsSince(listed.started)) + " s");
}

}  // namespace ombel
