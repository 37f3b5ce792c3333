// The run's second stage: one chosen folder's notes, listed through the folder's dump file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "NoteMeta.h"
#include "NotesFolder.h"
#include "PrivateFolder.h"
#include "RunContext.h"

namespace ombel {

struct ListedNotes {
  NotesFolder folder;
  std::vector<NoteMeta> notes;  // in Notes' order, locked ones included
  std::int64_t locked = 0;
  // The folder's dump file, reused by the body fetch and removed when the folder's notes are done
  // with, however that ends.
  std::unique_ptr<const RemovedOnExit> dump;
  std::chrono::steady_clock::time_point started;  // when the folder's turn began

  std::int64_t unlocked() const { return static_cast<std::int64_t>(notes.size()) - locked; }
};

// Checks for cancellation, sends Listing, lists the folder's notes into a new dump file of the work
// folder and logs "<account> / <folder>: N notes, L locked, listed in S s". Throws CancellationError,
// what the note listing throws, and NotesError::refused when the listing does not hold every note
// that Notes counted in the folder; the dump file is removed then.
ListedNotes listFolderNotes(const RunContext& run, const NotesFolder& folder);

}  // namespace ombel
