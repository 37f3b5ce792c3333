// Finds the first scalar of a set at or after a position, keeping what each search found per block
// of the input, so that searches from many places inside one long stretch without such a scalar
// cost no more together than one scan of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ombel {

class ScalarSearch {
 public:
  using Set = bool (*)(char32_t);

  explicit ScalarSearch(Set set) : set_(set) {}

  // Starts over on `input`, which must be valid UTF-8 and outlive the searches that follow.
  void reset(std::string_view input);

  // The position of the first scalar in the set that starts at or after `from`, or the input's
  // size when there is none. `from` must be the start of a scalar.
  std::size_t find(std::size_t from);

 private:
  static constexpr std::size_t block = 256;

  std::size_t findUncached(std::size_t from);
  // The first scalar in the set that starts in [from, to), or `to` when none does.
  std::size_t scan(std::size_t from, std::size_t to) const;
  std::size_t findFromBlock(std::size_t index);

  Set set_;
  std::string_view input_;
  // The last search: no scalar of the set starts in [lastFrom_, lastFound_).
  std::size_t lastFrom_ = 1;
  std::size_t lastFound_ = 0;
  // For each block, the answer for a search from its first scalar, once known.
  std::vector<std::size_t> firsts_;
};

}  // namespace ombel
