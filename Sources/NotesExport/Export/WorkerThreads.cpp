#include "WorkerThreads.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace ombel {

WorkerThreads::WorkerThreads(std::size_t count) : count_(std::max<std::size_t>(count, 1)) {}

WorkerThreads::~WorkerThreads() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t WorkerThreads::defaultCount() {
  // hardware_concurrency() is 0 when it cannot tell. Past 4 threads a folder's end waits hardly
  // less, and notes of a megabyte cost each thread a few megabytes while they are converted.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

void WorkerThreads::run(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  jobs_.push_back(std::move(job));
  if (jobs_.size() > idle_ && threads_.size() < count_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // A thread already there takes the job once it is free.
      if (threads_.empty()) {
        jobs_.pop_back();
        throw;
      }
    }
  }
  lock.unlock();
  changed_.notify_one();
}

void WorkerThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // ending, with every job done
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
}

}  // namespace ombel
