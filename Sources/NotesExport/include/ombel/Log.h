#pragma once

#include <functional>
#include <string>

namespace ombel {

// Receives one plain English log line; may be empty, and then the lines are dropped.
using LogFunction = std::function<void(const std::string& line)>;

inline void writeLog(const LogFunction& log, const std::string& line) {
  if (log) log(line);
}

}  // namespace ombel
