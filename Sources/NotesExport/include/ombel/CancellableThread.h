// A thread that runs one piece of cancellable work and is cancelled and joined when it goes away or
// is replaced, so the work never outlives what it reports to.
#pragma once

#include <thread>
#include <utility>

#include "Cancellation.h"

namespace ombel {

class CancellableThread {
 public:
  CancellableThread() = default;
  // Runs `work(token)` on a new thread; the token is cancelled by cancel() or by the destructor.
  template <class Work>
  explicit CancellableThread(Work work)
      : source_(), thread_([work = std::move(work), token = source_.token()]() mutable { work(token); }) {}
  CancellableThread(CancellableThread&& other) noexcept = default;
  CancellableThread& operator=(CancellableThread&& other) noexcept {
    if (this != &other) {
      stop();
      source_ = std::move(other.source_);
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  ~CancellableThread() { stop(); }

  const CancellationSource& source() const { return source_; }

  // Cancels the work and waits until its thread has ended.
  void stop() {
    if (!thread_.joinable()) return;
    source_.cancel();
    thread_.join();
  }

 private:
  CancellationSource source_;  // first, so it exists before the thread starts
  std::thread thread_;
};

}  // namespace ombel
