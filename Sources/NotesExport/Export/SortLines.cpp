#include "SortLines.h"

#include <algorithm>
#include <tuple>

namespace ombel {

void sortLines(std::vector<NoteLine>& lines) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned char.
  std::stable_sort(lines.begin(), lines.end(), [](const NoteLine& a, const NoteLine& b) {
    return std::tie(a.created, a.id) < std::tie(b.created, b.id);
  });
}

}  // namespace ombel
