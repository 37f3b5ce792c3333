/*
 * Answers a search from the cheapest source that can: the last answer if it covers the position,
 * then a decode of the rest of the position's own block, then the answers kept per block, which
 * are filled in as searches reach them. Both kinds of kept answer hold for one input only, so
 * reset drops them.
 */
#include "ScalarSearch.h"

#include <algorithm>

#include "UTF8.h"

namespace ombel {

namespace {

constexpr std::size_t unknown = static_cast<std::size_t>(-1);

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void ScalarSearch::reset(std::string_view input) {
  input_ = input;
  // From 1 to 0 is an empty range, so the first find cannot take it for an answer.
  lastFrom_ = 1;
  lastFound_ = 0;
  if (!firsts_.empty()) firsts_ = {};
}

std::size_t ScalarSearch::find(std::size_t from) {
  const std::size_t n = input_.size();
  if (from >= n) return n;
  if (from >= lastFrom_ && from <= lastFound_) return lastFound_;
  lastFrom_ = from;
  lastFound_ = findUncached(from);
  return lastFound_;
}

std::size_t ScalarSearch::findUncached(std::size_t from) {
  const std::size_t n = input_.size();
  // For a search from 300 this is 512, or n if smaller, and the search goes on from block 2.
  const std::size_t blockEnd = std::min(n, (from / block + 1) * block);
  // A scalar that starts before the block's end is looked at here, even where it runs past it.
  std::size_t at = from;
  while (at < blockEnd) {
    const DecodedScalar decoded = decodeScalar(input_, at);
    if (set_(decoded.scalar)) return at;
    at += decoded.length;
  }
  return findFromBlock(from / block + 1);
}

std::size_t ScalarSearch::scan(std::size_t from, std::size_t to) const {
  std::size_t at = from;
  while (at < to) {
    const DecodedScalar decoded = decodeScalar(input_, at);
    if (set_(decoded.scalar)) return at;
    at += decoded.length;
  }
  return to;
}

std::size_t ScalarSearch::findFromBlock(std::size_t index) {
  const std::size_t n = input_.size();
  if (index * block >= n) return n;
  // Allocated only once a search leaves its own block.
  if (firsts_.empty()) firsts_.assign(n / block + 1, unknown);
  std::size_t answer = n;
  std::size_t current = index;
  for (; current * block < n; ++current) {
    if (firsts_[current] != unknown) {
      answer = firsts_[current];
      break;
    }
    std::size_t start = current * block;
    while (start < n && isContinuationByte(input_[start])) ++start;  // the scalar began in the last block
    const std::size_t end = std::min(n, (current + 1) * block);
    const std::size_t found = scan(start, end);
    if (found < end) {
      answer = found;
      firsts_[current] = found;
      break;
    }
  }
  // Blocks passed without a match share the answer found after them: if blocks 2 to 4 have none
  // and block 5 has one at 1300, all three keep 1300, or n if the input ends first.
  for (std::size_t passed = index; passed < current && passed < firsts_.size(); ++passed)
    firsts_[passed] = answer;
  return answer;
}

}  // namespace ombel
