// Cancellation of the background task that drives Notes. The task holds a std::stop_token; code that
// must notice a cancelled task between steps calls throwIfCancelled, which throws CancellationError.
#pragma once

#include <stdexcept>
#include <stop_token>

namespace ombel {

// Thrown where the calling task is found cancelled between two steps of its work.
class CancellationError : public std::runtime_error {
 public:
  CancellationError() : std::runtime_error("The task was cancelled") {}
};

inline void throwIfCancelled(const std::stop_token& stop) {
  if (stop.stop_requested()) throw CancellationError();
}

}  // namespace ombel
