// The run's fourth stage: a folder's fetched notes converted into lines of "notes.jsonl", each note
// on whichever thread is free, its pictures written into the bundle's attachments folder as they
// are met, and kept in listing order: its line added and its counts taken.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "AttachmentFolder.h"
#include "ExportRecords.h"
#include "FolderBodies.h"
#include "NoteLine.h"
#include "Pins.h"
#include "RunContext.h"

namespace ombel {

// What converting a folder's fetched notes came to.
struct ConvertedNotes {
  std::int64_t written = 0;           // lines added
  std::int64_t pinned = 0;            // of those, pinned notes
  std::int64_t missing = 0;           // of those, notes written with an empty body, since none came back
  std::int64_t pictures = 0;          // attachment names new to the run
  std::vector<UnreadNote> unread;     // notes whose bodies the fetch gave up on, not written
  bool limitReached = false;          // options.maxNotes lines are now kept; the rest was not looked at
  std::exception_ptr pictureFailure;  // the first picture of these notes, in their order, not written
};

// One unlocked note of a fetched part and what the fetch made of it.
struct PartNote {
  const NoteMeta* note = nullptr;
  bool unread = false;               // the fetch gave up on it
  const HandedBody* body = nullptr;  // null when unread or when no body came back
};

// The unlocked notes of `fetched`, in listing order. As a map of ids, the last body of an id stands.
std::vector<PartNote> partNotes(const FetchedBodies& fetched);

// A note converted ahead of its turn: what keeping it needs.
struct NoteResult {
  std::string line;  // compact JSON, without its line feed
  bool pinned = false;
  std::vector<std::string> pictures;  // the attachment names, in order of first appearance
  std::exception_ptr failure;         // what converting threw, thrown again when the note is kept
};

// Converts one note that was not given up on, reading its body from `bodies` and writing its
// pictures to `pictures`. Reads its other arguments only, so notes may be converted on several
// threads at once.
NoteResult convertPartNote(const NotesFolder& folder, const HandedBodies& bodies, const PartNote& note,
                           const std::optional<Pins>& pins, AttachmentSink& pictures);

// Keeps a converted note, as converting it in its turn would have: checks for cancellation first,
// throws its failure, and otherwise adds its line to `lines`, the lines of every folder so far, and
// counts it in `converted`, setting limitReached once options.maxNotes lines are kept, and
// pictureFailure when one of its pictures is the first in note order that `pictures` could not
// write. A note the fetch gave up on goes to converted.unread instead. Throws CancellationError when
// `run.stop` is requested, and what adding the line throws.
void keepPartNote(const RunContext& run, const NotesFolder& folder, const PartNote& note, NoteResult& result,
                  const AttachmentFolder& pictures, SpilledLines& lines, ConvertedNotes& converted);

// Ends a converted folder: throws converted.pictureFailure, if any, and otherwise logs how many
// bodies did not come back (when some did not) and "  <folder>: done in S s".
void finishFolder(const RunContext& run, const ListedNotes& listed, const ConvertedNotes& converted);

}  // namespace ombel
