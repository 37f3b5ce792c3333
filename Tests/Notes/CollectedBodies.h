// A folder's bodies gathered into one map, for tests and benchmarks that look at a whole fetch at
// once; the export itself converts each range as it is handed on and keeps none.
// Header only, so the benchmarks can use it without the test support library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BodyFetching.h"

namespace ombel::testing {

struct Bodies {
  std::unordered_map<std::string, std::string> bodies;  // note id to HTML
  std::vector<std::string> unreadIDs;                   // given up, in the order given up
};

// Everything fetchBodiesHanded hands on, collected. Throws what it throws.
inline Bodies collectBodies(const Environment& environment, std::string_view folderID,
                            const std::vector<NoteMeta>& notes, std::int64_t chunk,
                            const std::filesystem::path& dump, const LogFunction& log,
                            const std::function<void(std::int64_t done)>& progress,
                            CancellationToken stop = {}) {
  Bodies bodies;
  fetchBodiesHanded(
      environment, folderID, notes, chunk, dump, log, progress,
      [&bodies](HandedBodies handed) {
        for (HandedBody& note : handed.notes) {
          if (note.unread)
            bodies.unreadIDs.push_back(std::move(note.id));
          else
            bodies.bodies[note.id] = handed.body(note);
        }
      },
      std::move(stop));
  return bodies;
}

}  // namespace ombel::testing
