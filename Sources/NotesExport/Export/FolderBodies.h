// The run's third stage: the bodies of one listed folder's unlocked notes, fetched from Notes.
#pragma once

#include <span>

#include "BodyFetching.h"
#include "FolderNotes.h"
#include "NoteMeta.h"
#include "RunContext.h"

namespace ombel {

// The bodies that Notes handed over for some of a folder's listed notes; today all of them at once.
struct FetchedBodies {
  std::span<const NoteMeta> notes;  // the listed notes they are for, in listing order, locked ones included
  Bodies bodies;
};

// Sends Reading with 0 done and then after every range or single note the fetch finishes, `of`
// the number of unlocked notes; the fetch reuses the folder's dump file. Throws what the body fetch
// throws.
FetchedBodies fetchFolderBodies(const RunContext& run, const ListedNotes& listed);

}  // namespace ombel
