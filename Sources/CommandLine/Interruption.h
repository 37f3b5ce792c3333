// Turns Ctrl-C (SIGINT) and SIGTERM into a stop request for the work under way: the signals are
// blocked in every thread and one watcher thread waits for them, so the export can end cleanly
// (the running script host terminated, every temporary folder removed) instead of dying mid-way.
#pragma once

#include <thread>

#include "System/Cancellation.h"
namespace ombel {

class Interruption {
 public:
  // Must be made before any other thread starts, so that every thread inherits the blocked signals.
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  CancellationToken token() const { return source_.token(); }
  bool interrupted() const { return source_.cancelled(); }

 private:
  CancellationSource source_;
  std::thread watcher_;
};

}  // namespace ombel
