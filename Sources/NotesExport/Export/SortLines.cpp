#include "SortLines.h"

#include <algorithm>

namespace ombel {

void sortLines(SpilledLines& lines) {
  // The order the lines were added is the last key, so an unstable sort keeps equal lines in that
  // order, without the buffer std::stable_sort takes.
  const LineKeys& keys = lines.keys();
  std::sort(lines.lines().begin(), lines.lines().end(),
            [&keys](const LineKey& a, const LineKey& b) { return keys.before(a, b); });
}

}  // namespace ombel
