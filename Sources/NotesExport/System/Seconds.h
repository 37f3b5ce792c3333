// Durations as the log lines write them.
#pragma once

#include <chrono>
#include <string>

namespace ombel {

// The seconds from `start` to now on the steady clock.
double secondsSince(std::chrono::steady_clock::time_point start);

// "%.1f" of `seconds` in the POSIX locale, whatever the process locale is
// ("3.4", never "3,4").
std::string oneDecimal(double seconds);

}  // namespace ombel
