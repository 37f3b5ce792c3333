/*
 * Turns a tag name into a KnownTag with one hash and one comparison. The name's bytes and a
 * closing ">" are packed into a 64-bit key, the key picks a slot, and the key stored there
 * confirms the match or gives other. The table is filled with the same keyOf and slotOf that the
 * lookups use, so a change to either changes both sides together.
 */
#include "KnownTag.h"

#include <utility>

namespace ombel::knownTags {

namespace {

template <bool lowering>
constexpr std::uint64_t keyOf(std::string_view name) {
  // The ">" above the last byte keeps names of different lengths apart: "p" becomes 0x3E70. At
  // most seven bytes fit, since eight would shift by the full 64 bits.
  std::uint64_t key = std::uint64_t{'>'} << (8 * name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    // The cast keeps a byte of 0x80 or more from being sign-extended over the rest of the key.
    const auto byte = static_cast<unsigned char>(lowering ? name[at] | 0x20 : name[at]);
    key |= std::uint64_t{byte} << (8 * at);
  }
  return key;
}

template <bool lowering>
KnownTag knownTagOf(std::string_view name) {
  if (name.size() > longestKeyed) {
    // The one longer name.
    constexpr std::string_view blockquote = "blockquote";
    if (name.size() != blockquote.size()) return KnownTag::other;
    for (std::size_t at = 0; at < name.size(); ++at)
      if ((lowering ? name[at] | 0x20 : name[at]) != blockquote[at]) return KnownTag::other;
    return KnownTag::blockquote;
  }
  const std::uint64_t key = keyOf<lowering>(name);
  const Slot& slot = slots[slotOf(key)];
  // An empty name has the key 0x3E, which no slot holds, so it is other.
  return slot.key == key ? slot.tag : KnownTag::other;
}

}  // namespace

// Built at compile time, which fails when two names share a slot: another multiplier is then needed.
constexpr std::array<Slot, std::size_t{1} << slotBits> slots = [] {
  constexpr std::pair<std::string_view, KnownTag> keyed[]{
      {"div", KnownTag::div},     {"p", KnownTag::p},           {"h1", KnownTag::h1},
      {"h2", KnownTag::h2},       {"h3", KnownTag::h3},         {"h4", KnownTag::h4},
      {"h5", KnownTag::h5},       {"h6", KnownTag::h6},         {"li", KnownTag::li},
      {"pre", KnownTag::pre},     {"tr", KnownTag::tr},         {"ul", KnownTag::ul},
      {"ol", KnownTag::ol},       {"br", KnownTag::br},         {"hr", KnownTag::hr},
      {"b", KnownTag::b},         {"strong", KnownTag::strong}, {"i", KnownTag::i},
      {"em", KnownTag::em},       {"s", KnownTag::s},           {"strike", KnownTag::strike},
      {"del", KnownTag::del},     {"u", KnownTag::u},           {"code", KnownTag::code},
      {"a", KnownTag::a},         {"img", KnownTag::img},       {"table", KnownTag::table},
      {"td", KnownTag::td},       {"th", KnownTag::th},         {"script", KnownTag::script},
      {"style", KnownTag::style},
  };
  std::array<Slot, std::size_t{1} << slotBits> table{};
  for (const auto& [name, tag] : keyed) {
    Slot& slot = table[slotOf(keyOf<false>(name))];
    if (slot.tag != KnownTag::other) throw "two names share a slot";
    std::uint64_t letters = 0;
    // For "h1" this gives 0x20, with the digit's byte left 0. knownNameInWord then takes "H1", as
    // 0x3E3148 | 0x20 is the key 0x3E3168, but not the control character 0x11 in place of the "1".
    for (std::size_t at = 0; at < name.size(); ++at)
      if (name[at] >= 'a' && name[at] <= 'z') letters |= std::uint64_t{0x20} << (8 * at);
    slot = {keyOf<false>(name), letters, tag};
  }
  return table;
}();

// Reads only the name's own bytes, so it also serves names close to the end, longer than seven
// bytes or on a big-endian target.
KnownTag knownASCIITagByBytes(std::string_view text, std::size_t from, std::size_t length) {
  return knownTagOf<true>(text.substr(from, length));
}

NameBeforeGreaterThan knownNameNearEnd(std::string_view text, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t left = text.size() - from;
    // The bytes left as the first of a word, and 0 after them: no 0 is a ">" or a name's.
    if (left == 0 || text.size() < sizeof(std::uint64_t)) return {};
    return knownNameInWord<'>'>(byteScan::loadLast(text.data() + text.size(), left));
  }
  return {};
}

}  // namespace ombel::knownTags

namespace ombel {

// Nothing is lowered here, so "DIV" is other.
KnownTag knownTag(std::string_view name) { return knownTags::knownTagOf<false>(name); }

}  // namespace ombel
