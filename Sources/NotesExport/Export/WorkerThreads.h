// A few threads kept for the whole run, so that each folder's conversion borrows them instead of
// starting and ending threads of its own (which costs about a millisecond a folder).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ombel {

class WorkerThreads {
 public:
  // At most `count` threads (at least 1), started as jobs come.
  explicit WorkerThreads(std::size_t count = defaultCount());
  // Waits for the jobs handed over to return, then ends the threads.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // One per core, at most 4.
  static std::size_t defaultCount();
  std::size_t size() const { return count_; }

  // Runs `job` once on a free thread, starting one while there are fewer than size(); otherwise the
  // job waits for a thread to be free. `job` must not throw. Throws std::system_error when there is
  // no thread and none can be started.
  void run(std::function<void()> job);

 private:
  void work();

  const std::size_t count_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;  // threads waiting for a job
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ombel
