// The progress bar's numbers: done out of total, with the maximum never below 1 and the value never
// above total (so nothing expected shows empty, more done than expected shows full), both within the
// int range that QProgressBar takes.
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
  const std::int64_t value = std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(total, 0));
  if (maximum <= INT_MAX) return {static_cast<int>(value), static_cast<int>(maximum)};
  // Counts beyond int scale down together.
  return {static_cast<int>(double(value) / double(maximum) * INT_MAX), INT_MAX};
}

}  // namespace ombel
