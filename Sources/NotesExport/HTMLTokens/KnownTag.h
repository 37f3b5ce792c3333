// The tags that the readers of a body's tokens tell apart, recognised once by the tokenizer from the
// lower-cased name, so that a sink switches on a kind instead of comparing names.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteScan.h"

namespace ombel {

enum class KnownTag : std::uint8_t {
  other,  // any name but the ones below
  div,
  p,
  h1,  // h1 to h6 in order: a heading's level is its distance from h1, plus one
  h2,
  h3,
  h4,
  h5,
  h6,
  li,
  blockquote,
  pre,
  tr,
  ul,
  ol,
  br,
  hr,
  b,
  strong,
  i,
  em,
  s,
  strike,
  del,
  u,
  code,
  a,
  img,
  table,
  td,
  th,
  script,
  style,
};
inline constexpr std::size_t knownTagCount = static_cast<std::size_t>(KnownTag::style) + 1;

// The tag called `name`, a lower-cased name (other when it is none of them).
KnownTag knownTag(std::string_view name);
// The same for the name of `length` bytes at `from` in `text`, a name of ASCII letters and digits
// only, lower-cased as it is read: the shape of the names the tokenizer finds without its patterns.
// The bytes of `text` after the name may be read too.
inline KnownTag knownASCIITag(std::string_view text, std::size_t from, std::size_t length);

// The name of a known tag (not other) followed by ">" at `from` in `text`, of up to seven ASCII
// letters and digits: its tag, its length and whether it holds upper-case letters. Told from the
// eight bytes at `from` at once, without a scan (those left and bytes of 0 after them near the end);
// the tag is other when they hold no such name (there may still be the name of another tag, or a
// known one in a text of fewer than eight bytes).
struct NameBeforeGreaterThan {
  KnownTag tag = KnownTag::other;
  std::size_t length = 0;
  bool hasUpperCase = false;
};
inline NameBeforeGreaterThan knownNameBeforeGreaterThan(std::string_view text, std::size_t from);
// The same for a name followed by a space, as in a tag with attributes: "li class=".
inline NameBeforeGreaterThan knownNameBeforeSpace(std::string_view text, std::size_t from);

// What knownASCIITag looks names up in, inline since the tokenizer asks it of every tag. A name of up
// to seven bytes is a key: its bytes from the lowest on, then a ">", as the name is written before
// the ">" that ends its tag. The keys of the names are in slots by a hash under which no two of them
// share a slot, so that a name costs one comparison.
namespace knownTags {

inline constexpr std::size_t longestKeyed = 7;
inline constexpr std::uint64_t hashMultiplier = 0x83b02b5f046a4b4b;
inline constexpr unsigned slotBits = 6;

constexpr std::size_t slotOf(std::uint64_t key) { return (key * hashMultiplier) >> (64 - slotBits); }

struct Slot {
  std::uint64_t key = 0;      // no name's: an empty slot answers every key with other
  std::uint64_t letters = 0;  // 0x20 in each byte of the key that is a letter
  KnownTag tag = KnownTag::other;
};
extern const std::array<Slot, std::size_t{1} << slotBits> slots;

// knownASCIITag for the names it does not read as one word.
KnownTag knownASCIITagByBytes(std::string_view text, std::size_t from, std::size_t length);

}  // namespace knownTags

inline KnownTag knownASCIITag(std::string_view text, std::size_t from, std::size_t length) {
  using namespace knownTags;
  if constexpr (std::endian::native == std::endian::little) {
    if (length <= longestKeyed && text.size() - from >= sizeof(std::uint64_t)) {
      // The eight bytes from the name's start, those past it masked off; setting 0x20 lowers an
      // ASCII letter and leaves a digit as it is.
      const std::uint64_t word = byteScan::load(text.data() + from);
      const std::uint64_t key = ((word | 0x2020202020202020) & ((std::uint64_t{1} << (8 * length)) - 1)) |
                                std::uint64_t{'>'} << (8 * length);
      const Slot& slot = slots[slotOf(key)];
      return slot.key == key ? slot.tag : KnownTag::other;
    }
  }
  return knownASCIITagByBytes(text, from, length);
}

namespace knownTags {

// knownNameBeforeGreaterThan of the eight bytes `word`, whose first byte equal to `end` ends the
// name as a ">" would.
template <char end>
inline NameBeforeGreaterThan knownNameInWord(std::uint64_t word) {
  const std::uint64_t ends = byteScan::equalBytes<end>(word);
  if (ends == 0) return {};
  // The bytes up to the first end and that one: the lowest bit of ends is its high bit, and twice
  // that bit less one is all the bits below its byte's end (all of them for the last byte).
  static_assert(longestKeyed == sizeof(std::uint64_t) - 1);
  const std::uint64_t mask = (ends & (~ends + 1)) * 2 - 1;
  std::uint64_t written = word & mask;
  if constexpr (end != '>')
    written = (written & (mask >> 8)) | std::uint64_t{'>'} << (8 * byteScan::firstMatch(ends));
  // With 0x20 set, a byte is a letter of a known name when it is that letter in either case, but
  // also a digit when it is the control character 0x20 below it: only the letters may differ. A
  // ">" has 0x20 set already.
  constexpr std::uint64_t ones = 0x0101010101010101;
  const Slot& slot = slots[slotOf(written | ((ones * 0x20) & mask))];
  if ((written | slot.letters) != slot.key) return {};
  return {slot.tag, byteScan::firstMatch(ends), written != slot.key};
}

// knownNameBeforeGreaterThan of the fewer than eight bytes from `from` to the end, as the last end
// tag of most bodies is. Out of line, so that the commoner case stays as short as it can be.
NameBeforeGreaterThan knownNameNearEnd(std::string_view text, std::size_t from);

}  // namespace knownTags

inline NameBeforeGreaterThan knownNameBeforeGreaterThan(std::string_view text, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    if (text.size() - from < sizeof(std::uint64_t)) [[unlikely]]
      return knownTags::knownNameNearEnd(text, from);
    return knownTags::knownNameInWord<'>'>(byteScan::load(text.data() + from));
  }
  return {};
}

inline NameBeforeGreaterThan knownNameBeforeSpace(std::string_view text, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    if (text.size() - from < sizeof(std::uint64_t)) return {};
    return knownTags::knownNameInWord<' '>(byteScan::load(text.data() + from));
  }
  return {};
}

}  // namespace ombel
