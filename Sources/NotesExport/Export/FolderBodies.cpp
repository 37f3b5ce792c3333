#include "FolderBodies.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ombel {

FetchedBodies fetchFolderBodies(const RunContext& run, const ListedNotes& listed) {
  const std::string& path = listed.folder.folder;
  const std::int64_t of = listed.unlocked();
  run.step(Reading{path, 0, of});
  Bodies bodies = fetchBodies(
      listed.folder.id, listed.notes, run.options.chunk, listed.dump->path(), run.log,
      [&](std::int64_t done) {
        run.step(Reading{path, done, of});
      },
      run.stop);
  return {listed.notes, std::move(bodies)};
}

}  // namespace ombel
