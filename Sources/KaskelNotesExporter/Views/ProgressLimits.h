// The progress bar's numbers: the maximum never below 1, the value never above the maximum, both
// within the int range that QProgressBar takes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ombel {

struct ProgressLimits {
  int value;
  int maximum;
};

inline ProgressLimits progressLimits(std::int64_t done, std::int64_t total) {
  const std::int64_t maximum = std::max<std::int64_t>(total, 1);
  const std::int64_t value = std::clamp<std::int64_t>(done, 0, maximum);
  if (maximum <= INT_MAX) return {static_cast<int>(value), static_cast<int>(maximum)};
  // Counts beyond int scale down together.
  return {static_cast<int>(double(value) / double(maximum) * INT_MAX), INT_MAX};
}

}  // namespace ombel
