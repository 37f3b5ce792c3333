#include "SortLines.h"

#include <algorithm>
#include <utility>

namespace ombel {

void sortLines(SpilledLines& lines) {
  // std::string_view compares through char_traits<char>, which orders bytes as unsigned char.
  std::stable_sort(lines.lines().begin(), lines.lines().end(), [&lines](const LineKey& a, const LineKey& b) {
    return std::pair(lines.created(a), lines.id(a)) < std::pair(lines.created(b), lines.id(b));
  });
}

}  // namespace ombel
