// The run's third stage: the bodies of one listed folder's unlocked notes, fetched from Notes and
// handed on range by range as they come.
#pragma once

#include <functional>
#include <span>

#include "BodyFetching.h"
#include "FolderNotes.h"
#include "NoteMeta.h"
#include "RunContext.h"

namespace ombel {

// The bodies that Notes handed over for a part of a folder's listed notes: one range, or one note.
struct FetchedBodies {
  std::span<const NoteMeta> notes;  // the listed notes they are for, in listing order
  HandedBodies bodies;
};

// Sends Reading with 0 done and then after every range or single note the fetch finishes, `of`
// the number of unlocked notes; each range or single note goes to `hand` just before its Reading,
// in listing order, the parts together covering every unlocked note once. The fetch reuses the
// folder's dump file. Throws what the body fetch throws, and what `hand` throws.
void fetchFolderBodies(const RunContext& run, const ListedNotes& listed,
                       const std::function<void(FetchedBodies)>& hand);

}  // namespace ombel
