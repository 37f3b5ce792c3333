#include "NoteConversion.h"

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

std::vector<PartNote> partNotes(const FetchedBodies& fetched) {
  std::unordered_set<std::string_view> unreadIDs;
  std::unordered_map<std::string_view, const HandedBody*> read;
  for (const HandedBody& body : fetched.bodies.notes) {
    if (body.unread)
      unreadIDs.insert(body.id);
    else
      read[body.id] = &body;  // as a map of ids, the last body of an id stands
  }
  std::vector<PartNote> notes;
  for (const NoteMeta& note : fetched.notes) {
    if (note.locked) continue;
    const bool unread = unreadIDs.contains(note.id);
    const auto body = read.find(note.id);
    notes.push_back({&note, unread, unread || body == read.end() ? nullptr : body->second});
  }
  return notes;
}

NoteResult convertPartNote(const NotesFolder& folder, const HandedBodies& bodies, const PartNote& note,
                           const std::optional<Pins>& pins, AttachmentSink& pictures) {
  NoteResult result;
  try {
    std::string html = note.body ? bodies.body(*note.body) : std::string();
    ConvertedNote markdown = convertNote(std::move(html), note.note->name, pictures);
    result.pinned = isPinned(note.note->id, pins);
    // The compact text stands in for the note object: it sorts the same and takes far less memory.
    result.line =
        noteJSON(*note.note, folder, std::move(markdown.text), markdown.names, result.pinned).compact();
    result.pictures = std::move(markdown.names);
  } catch (...) {
    result.failure = std::current_exception();
  }
  return result;
}

void keepPartNote(const RunContext& run, const NotesFolder& folder, const PartNote& note, NoteResult& result,
                  const AttachmentFolder& pictures, SpilledLines& lines, ConvertedNotes& converted) {
  throwIfCancelled(run.stop);  // a folder of thousands of notes takes a while to convert
  if (note.unread) {
    converted.unread.push_back({note.note->id, folder.folder, folder.account, note.note->created});
    return;
  }
  if (!note.body) ++converted.missing;
  if (result.failure) std::rethrow_exception(result.failure);
  // Written in turn, the first picture that failed would have been the first of these names to.
  if (!converted.pictureFailure && pictures.failure())
    for (const std::string& name : result.pictures)
      if ((converted.pictureFailure = pictures.failureOf(name))) break;
  if (result.pinned) ++converted.pinned;
  lines.add(note.note->created.value_or(""), note.note->id, result.line);
  ++converted.written;
  const std::optional<std::int64_t>& maxNotes = run.options.maxNotes;
  if (maxNotes && static_cast<std::int64_t>(lines.size()) >= *maxNotes) converted.limitReached = true;
}

void finishFolder(const RunContext& run, const ListedNotes& listed, const ConvertedNotes& converted) {
  if (converted.pictureFailure) std::rethrow_exception(converted.pictureFailure);
  if (converted.missing > 0)
    writeLog(run.log, "  " + std::to_string(converted.missing) + " bodies did not come back for this folder");
  writeLog(run.log,
           "  " + listed.folder.folder + ": done in " + oneDecimal(secondsSince(listed.started)) + " s");
}

}  // namespace ombel
