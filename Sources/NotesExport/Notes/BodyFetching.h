// Fetches the HTML bodies of one folder's unlocked notes in ranges, halving a range that fails and
// falling back to one note by id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BodyByIDScript.h"
#include "BodyRangeScript.h"
#include "Cancellation.h"
#include "DumpRecords.h"
#include "Environment.h"
#include "Log.h"
#include "NoteMeta.h"

namespace ombel {

// One note that a range or a by-id fetch settled: its body lies in the range's dump file, or came
// whole from a by-id fetch, or the fetch gave up on it.
struct HandedBody {
  std::string id;
  bool unread = false;
  std::optional<DumpPlace> place;  // in HandedBodies::file
  std::string body;                // when there is no place
};

// The notes one range or one by-id fetch settled, in the folder's order, handed on as soon as they
// are. A range's bodies stay in its dump file, held open under no name (the folder's dump path is
// free for the next range), until they are read, one at a time: a range is never held in memory.
struct HandedBodies {
  std::vector<HandedBody> notes;
  std::shared_ptr<const DumpFile> file;  // null when no note has a place

  // The note's body. Throws std::filesystem::filesystem_error when the dump file cannot be read.
  std::string body(const HandedBody& note) const { return note.place ? file->text(*note.place) : note.body; }
};

// Fetches the bodies of `notes`, the folder's listing (or a leading part of it), locked notes
// included, in ranges of at most `chunk` (at least 1) notes, and hands on the notes of each range or
// single note to `hand` as soon as they are settled, before `progress` hears of them, keeping none:
// every unlocked note of `notes` is handed on exactly once, in the folder's order. `dump` is reused by
// every range: between ranges it holds a new empty file, owner-only like the one it replaces.
// `progress` receives the running count of notes handled after every range or single note. Throws
// CancellationError when `stop` is requested between ranges, NotesError::notAllowed and
// NotesError::cancelled from any script, and what `hand` throws.
void fetchBodiesHanded(const Environment& environment, std::string_view folderID,
                       const std::vector<NoteMeta>& notes, std::int64_t chunk,
                       const std::filesystem::path& dump, const LogFunction& log,
                       const std::function<void(std::int64_t done)>& progress,
                       const std::function<void(HandedBodies)>& hand, CancellationToken stop = {});

// The (id, body) pairs that the range script wrote for notes `first` to `last` (1-based), read by
// their structure (see DumpRecords.h), so a body keeps the separators it holds. Throws
// NotesError::refused when the dump does not hold exactly as many whole records as the script
// printed; the body fetch then narrows the range as for any refusal, down to single notes by id.
std::vector<std::pair<std::string, std::string>> fetchBodiesRange(const Environment& environment,
                                                                  std::string_view folderID,
                                                                  std::int64_t first, std::int64_t last,
                                                                  const std::filesystem::path& path,
                                                                  CancellationToken stop = {});

// One note's body asked for by its id, trailing line feeds removed.
std::string fetchBodyByID(const Environment& environment, std::string_view id, CancellationToken stop = {});

}  // namespace ombel
