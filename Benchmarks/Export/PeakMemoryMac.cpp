/*
 * Reads this process's peak resident memory from getrusage, unscaled on macOS.
 */
#include <sys/resource.h>

#include "PeakMemory.h"

namespace ombel {

double peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);  // bytes here
}

}  // namespace ombel
