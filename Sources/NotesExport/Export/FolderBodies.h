// The run's third stage: the bodies of one listed folder's unlocked notes, fetched from Notes.
#pragma once

#include "BodyFetching.h"
#include "FolderNotes.h"
#include "RunContext.h"

namespace ombel {

// A folder's listed notes with the bodies that Notes handed over for them.
struct FetchedNotes {
  ListedNotes listed;
  Bodies bodies;
};

// Sends Reading with 0 done and then after every range or single note the fetch finishes, `of`
// the number of unlocked notes. Throws what the body fetch throws; the dump file is removed then.
FetchedNotes fetchFolderBodies(const RunContext& run, ListedNotes listed);

}  // namespace ombel
