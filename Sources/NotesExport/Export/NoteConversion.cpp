#include "NoteConversion.h"

#include <exception>
#include <string>
#include <string_view>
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
                            std::vector<NoteLine>& lines) {
  const Bodies& bodies = fetched.bodies;
  const std::unordered_set<std::string> unreadIDs(bodies.unreadIDs.begin(), bodies.unreadIDs.end());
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
    const auto body = bodies.bodies.find(note.id);
    const bool missing = body == bodies.bodies.end();
    if (missing) ++converted.missing;
    ConvertedNote markdown = convertNote(missing ? std::string_view() : body->second, note.name, pictures);
    const bool pinned = isPinned(note.id, pins);
    if (pinned) ++converted.pinned;
    // The compact text stands in for the note object: it sorts the same and takes far less memory.
    std::string json = noteJSON(note, folder, std::move(markdown.text), markdown.names, pinned).compact();
    json.shrink_to_fit();  // appending leaves up to twice the text's size reserved, for every line held
    lines.push_back({note.created.value_or(""), note.id, std::move(json)});
    ++converted.written;
    if (maxNotes && static_cast<std::int64_t>(lines.size()) >= *maxNotes) {
      converted.limitReached = true;
      break;
    }
  }
  converted.pictures = static_cast<std::int64_t>(pictures.names().size() - picturesBefore);
  return converted;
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
