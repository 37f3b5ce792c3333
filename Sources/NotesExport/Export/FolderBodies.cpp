#include "FolderBodies.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace ombel {

void fetchFolderBodies(const RunContext& run, const ListedNotes& listed,
                       const std::function<void(FetchedBodies)>& hand) {
  const std::string& path = listed.folder.folder;
  const std::int64_t of = listed.unlocked();
  const std::span<const NoteMeta> notes(listed.notes);
  std::size_t next = 0;  // the first listed note not handed on yet
  run.step(Reading{path, 0, of});
  fetchBodiesHanded(
      run.options.environment, listed.folder.id, listed.notes, run.options.chunk, listed.dump->path(),
      run.log,
      [&](std::int64_t done) {
        run.step(Reading{path, done, of});
      },
      [&](HandedBodies bodies) {
        // The fetch hands on unlocked notes in listing order, and a range never runs across a locked one.
        while (next < notes.size() && notes[next].locked) ++next;
        const std::size_t count = std::min(bodies.notes.size(), notes.size() - next);
        const std::span<const NoteMeta> part = notes.subspan(next, count);
        next += count;
        hand({part, std::move(bodies)});
      },
      run.stop);
}

}  // namespace ombel
