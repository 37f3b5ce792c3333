#include "FolderConversion.h"

#include <utility>

#include "Cancellation.h"

namespace ombel {

FolderConversion::FolderConversion(const RunContext& run, const NotesFolder& folder,
                                   const std::optional<Pins>& pins, AttachmentFolder& pictures,
                                   SpilledLines& lines)
    : run_(run), folder_(folder), pins_(pins), pictures_(pictures), lines_(lines), worker_([this] {
        work();
      }) {}

FolderConversion::~FolderConversion() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    abandoned_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void FolderConversion::push(FetchedBodies part) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < queueLimit; });
  queue_.push_back(std::move(part));
  lock.unlock();
  changed_.notify_all();
}

ConvertedNotes FolderConversion::finish() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
  worker_.join();
  if (failure_) std::rethrow_exception(failure_);
  // Converting on the run's thread would have found the cancellation at its next note.
  throwIfCancelled(run_.stop);
  return std::move(converted_);
}

void FolderConversion::work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || closed_; });
    if (abandoned_ || queue_.empty()) return;
    FetchedBodies part = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    // After a failure or once the limit is reached the parts are only taken off the queue, so the
    // fetch never waits for room.
    if (failure_ || converted_.limitReached) continue;
    try {
      converted_.add(convertNotes(run_, folder_, part, pins_, pictures_, lines_));
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
}

}  // namespace ombel
