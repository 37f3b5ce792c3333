// Turns Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) into a stop request for the work
// under way: the signals are blocked in every thread and one watcher thread waits for them, so the
// export can end cleanly (the running script host terminated, every temporary folder removed)
// instead of dying mid-way. The same thread passes on a change of the terminal's size (SIGWINCH).
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "ombel/Cancellation.h"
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

  // Calls `handler` on the watcher thread each time the terminal's size changes, until it is
  // replaced; an empty function ends the calls. Once this returns, an earlier handler is not running.
  void onResize(std::function<void()> handler);

 private:
  CancellationSource source_;
  std::mutex lock_;
  std::function<void()> onResize_;
  std::thread watcher_;
};

}  // namespace ombel
