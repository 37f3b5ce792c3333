// A large library read once: its notes kept folder by folder in an index file beside it, so that
// each call reads the folder list and the one folder it answers about instead of the whole library,
// and a run's cost grows with its notes rather than with their square.
#pragma once

#include <filesystem>
#include <string>

#include "NotesLibrary.h"

namespace ombel {

// What one call needs of the library besides its accounts, folders and faults.
struct LibraryNeed {
  enum class Kind { outline, folder, note };
  Kind kind = Kind::outline;
  std::string id;  // of the folder, or of the note whose folder is needed
};

// Libraries at least this large get an index.
inline constexpr std::uintmax_t indexedLibraryBytes = 1024 * 1024;

// "FILE.index" beside the library file.
std::filesystem::path libraryIndexPath(const std::filesystem::path& library);

// The library as a call needs it: every account and folder with its faults and `noteCount`, and the
// notes of the first folder with the needed id, or of the first folder holding the needed note (the
// first that a search in the file's order finds). A small library is read whole. A large one is read
// from its index when the index matches the file's size, time, inode and device; otherwise the
// library is read whole and its index written, unless the file changed less than a second before
// (a change in the same tick of its clock would go unseen). An index that cannot be written or read
// is passed over. Throws LibraryError as loadNotesLibrary does.
NotesLibrary loadLibraryFor(const std::filesystem::path& file, const LibraryNeed& need);

}  // namespace ombel
