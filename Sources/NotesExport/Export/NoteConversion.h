// The run's fourth stage: a folder's fetched notes converted, in listing order, into lines of
// "notes.jsonl", their pictures written into the bundle's attachments folder as they are met.
#pragma once

#include <cstdint>
#include <optional>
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
  std::int64_t written = 0;        // lines added
  std::int64_t pinned = 0;         // of those, pinned notes
  std::int64_t missing = 0;        // of those, notes written with an empty body, since none came back
  std::int64_t pictures = 0;       // attachment names new to the run
  std::vector<UnreadNote> unread;  // notes whose bodies the fetch gave up on, not written
  bool limitReached = false;       // options.maxNotes lines are now kept; the rest was not looked at

  // Adds what a later part of the same folder came to.
  void add(ConvertedNotes later);
};

// Converts each unlocked note of `fetched`, a part of `folder`, that was not given up and appends its
// line to `lines`, the lines of every folder so far, stopping once options.maxNotes lines are kept.
// The results of a folder's parts add up to the folder's (see RunCounts). Reads `run` only, so it
// may run on a thread of its own while the next part is fetched.
// A picture that cannot be written is recorded in `pictures` (see finishFolder). Throws
// CancellationError when `run.stop` is requested.
ConvertedNotes convertNotes(const RunContext& run, const NotesFolder& folder, const FetchedBodies& fetched,
                            const std::optional<Pins>& pins, AttachmentFolder& pictures, SpilledLines& lines);

// Ends a converted folder: throws the first failure of writing a picture, if any, and otherwise logs
// how many bodies did not come back (when some did not) and "  <folder>: done in S s".
void finishFolder(const RunContext& run, const ListedNotes& listed, const ConvertedNotes& converted,
                  const AttachmentFolder& pictures);

}  // namespace ombel
