/*
 * Carries a cancel request from a source to the waiters and callbacks that share one mutex-guarded
 * state. Cancelling sets a flag that is never cleared, wakes the waiters, then runs the registered
 * callbacks one by one on the cancelling thread. Destroying a callback object unregisters it or
 * waits out its run on another thread.
 */
#include "Cancellation.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace ombel {

class CancellationState {
 public:
  bool cancelled() {
    const std::lock_guard guard(lock_);
    return cancelled_;
  }

  bool waitFor(std::chrono::steady_clock::duration limit) {
    std::unique_lock guard(lock_);
    // The flag is tested before sleeping and after each wakeup, so an earlier cancel returns true
    // at once.
    return changed_.wait_for(guard, limit, [this] { return cancelled_; });
  }

  void cancel() {
    std::unique_lock guard(lock_);
    if (cancelled_) return;
    // From here add registers nothing more, so the map only shrinks and the loop below ends.
    cancelled_ = true;
    changed_.notify_all();
    // Each callback runs without the lock, so it may register or drop callbacks of its own.
    while (!callbacks_.empty()) {
      auto first = callbacks_.begin();
      const std::function<void()> callback = std::move(first->second);
      // Noted under the same lock as the erase, so remove finds a pending id either in the map or
      // here.
      running_ = first->first;
      runner_ = std::this_thread::get_id();
      callbacks_.erase(first);
      guard.unlock();
      callback();
      guard.lock();
      running_ = 0;
      changed_.notify_all();
    }
  }

  // Returns 0 when the callback was run at once instead of being registered.
  unsigned long long add(std::function<void()>& callback) {
    {
      const std::lock_guard guard(lock_);
      if (!cancelled_) {
        // IDs start at 1, leaving 0 to mean "run at once" here and "none running" in running_.
        callbacks_.emplace(++lastID_, std::move(callback));
        return lastID_;
      }
    }
    callback();
    return 0;
  }

  void remove(unsigned long long id) {
    std::unique_lock guard(lock_);
    if (callbacks_.erase(id) != 0) return;
    // Running on another thread: wait until it is done. On this thread it is the caller itself.
    if (runner_ != std::this_thread::get_id()) changed_.wait(guard, [this, id] { return running_ != id; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  unsigned long long lastID_ = 0;
  std::map<unsigned long long, std::function<void()>> callbacks_;
  unsigned long long running_ = 0;
  std::thread::id runner_;
};

bool CancellationToken::cancelled() const { return state_ && state_->cancelled(); }

bool CancellationToken::waitFor(std::chrono::steady_clock::duration limit) const {
  if (!state_) {
    // Without a state no cancel can arrive, so the whole limit is slept.
    std::this_thread::sleep_for(limit);
    return false;
  }
  return state_->waitFor(limit);
}

CancellationSource::CancellationSource() : state_(std::make_shared<CancellationState>()) {}

void CancellationSource::cancel() { state_->cancel(); }

CancellationCallback::CancellationCallback(const CancellationToken& token, std::function<void()> onCancel)
    : state_(token.state_) {
  if (state_) id_ = state_->add(onCancel);
}

CancellationCallback::~CancellationCallback() {
  if (state_ && id_ != 0) state_->remove(id_);
}

}  // namespace ombel
