// Waiting on, and looking for, the scripting hosts a test started: through the pid log that the
// stand-in host (and the test hosts that imitate it) write, never through /proc.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"

namespace ombel::testing {

// The hosts named in the pid log that are still there (or not yet reaped): kill(pid, 0) fails with
// ESRCH only for a process that is gone.
inline std::vector<std::string> hostsStillRunning(const std::filesystem::path& pidLog) {
  std::vector<std::string> running;
  std::istringstream pids(fileTextIfReadable(pidLog));
  for (std::string pid; std::getline(pids, pid);)
    if (kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) running.push_back(pid);
  return running;
}

// Whether `holds` comes true within a minute, asked every 10 ms.
inline bool eventually(const std::function<bool()>& holds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace ombel::testing
