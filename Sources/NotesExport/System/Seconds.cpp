#include "Seconds.h"

#include <charconv>

namespace ombel {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string oneDecimal(double seconds) {
  // std::to_chars ignores the locale and rounds the exact binary value as
  // glibc's printf does.
  char buffer[400];  // the integer digits of the largest double, and more
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 1);
  return std::string(buffer, written.ptr);
}

}  // namespace ombel
