// Cancellation of work that runs on another thread: the owner of the work holds a
// CancellationSource and cancels it; the work holds the source's CancellationToken, checks it between
// steps, waits on it, or registers a CancellationCallback to be told at once (to end a running
// process, say). A default-made token is never cancelled.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ombel {

class CancellationState;

class CancellationToken {
 public:
  CancellationToken() = default;

  // Whether the source has been cancelled; false for a default-made token.
  bool cancelled() const;

  // Waits until the source is cancelled or `limit` has passed, and returns cancelled().
  bool waitFor(std::chrono::steady_clock::duration limit) const;

 private:
  friend class CancellationSource;
  friend class CancellationCallback;
  explicit CancellationToken(std::shared_ptr<CancellationState> state) : state_(std::move(state)) {}

  std::shared_ptr<CancellationState> state_;
};

class CancellationSource {
 public:
  CancellationSource();

  CancellationToken token() const { return CancellationToken(state_); }
  bool cancelled() const { return token().cancelled(); }

  // Marks the work cancelled, wakes every waiter and runs the registered callbacks on this thread.
  // Later calls do nothing.
  void cancel();

 private:
  std::shared_ptr<CancellationState> state_;
};

// Calls `onCancel` once when the token's source is cancelled: at once, on this thread, when it
// already is. Once the destructor has returned, the callback is not running and never will.
class CancellationCallback {
 public:
  CancellationCallback(const CancellationToken& token, std::function<void()> onCancel);
  ~CancellationCallback();
  CancellationCallback(const CancellationCallback&) = delete;
  CancellationCallback& operator=(const CancellationCallback&) = delete;

 private:
  std::shared_ptr<CancellationState> state_;
  unsigned long long id_ = 0;
};

// Thrown where the calling task is found cancelled between two steps of its work.
class CancellationError : public std::runtime_error {
 public:
  CancellationError() : std::runtime_error("The task was cancelled") {}
};

inline void throwIfCancelled(const CancellationToken& token) {
  if (token.cancelled()) throw CancellationError();
}

}  // namespace ombel
