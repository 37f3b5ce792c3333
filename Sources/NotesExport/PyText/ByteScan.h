// Looks for a few byte values in a text eight bytes at a time, with plain integer operations: one
// pass finds them all, where a memchr for each value would read the text once per value, and a
// caller that copies the text can copy each word as it looks at it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ombel::byteScan {

using Word = std::uint64_t;
constexpr std::size_t wordSize = sizeof(Word);

inline Word load(const char* at) {
  Word word;
  std::memcpy(&word, at, wordSize);
  return word;
}

inline void store(char* at, Word word) { std::memcpy(at, &word, wordSize); }

// The `count` bytes before `end`, fewer than a word, as the first bytes of a word whose other bytes
// are 0; the whole word before `end` must be readable.
inline Word loadLast(const char* end, std::size_t count) {
  const Word word = load(end - wordSize);
  const std::size_t dropped = 8 * (wordSize - count);
  if constexpr (std::endian::native == std::endian::little)
    return word >> dropped;
  else
    return word << dropped;
}

// 0x80 in each byte of `word` that equals `value`, 0 elsewhere. Exact for every byte: adding 0x7F to
// the low seven bits of a byte never carries into the next one.
template <char value>
constexpr Word equalBytes(Word word) {
  constexpr Word ones = 0x0101010101010101;
  constexpr Word lowBits = 0x7F7F7F7F7F7F7F7F;
  const Word differences = word ^ (ones * static_cast<unsigned char>(value));
  return ~(((differences & lowBits) + lowBits) | differences | lowBits);
}

// 0x80 in each byte of `word` that is one of `values`.
template <char... values>
constexpr Word matchingBytes(Word word) {
  return (equalBytes<values>(word) | ...);
}

// The place among a word's bytes, in text order, of the first byte marked in `matches` (not 0).
constexpr std::size_t firstMatch(Word matches) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(matches)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(matches)) / 8;
}

}  // namespace ombel::byteScan
