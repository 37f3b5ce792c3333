#include "SortLines.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace ombel {

void sortLines(std::vector<NoteLine>& lines) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned char.
  std::stable_sort(lines.begin(), lines.end(), [](const NoteLine& a, const NoteLine& b) {
    return std::tie(a.created, a.id) < std::tie(b.created, b.id);
  });
}

void sortLines(SpilledLines& lines) {
  std::stable_sort(lines.lines().begin(), lines.lines().end(), [&lines](const LineKey& a, const LineKey& b) {
    return std::pair(lines.created(a), lines.id(a)) < std::pair(lines.created(b), lines.id(b));
  });
}

}  // namespace ombel
