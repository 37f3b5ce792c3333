// The character references that notes hold most: "&amp;", "&nbsp;", "&lt;", "&gt;" and "&quot;",
// each written with the ";" that ends a name, so that it is taken whole without scanning or hashing
// the name. Inline and found with one load and one comparison, since callers that look for the "&"s
// of a text themselves ask at each one.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace ombel {

// A reference's replacement, as entityTable has it, and its length with the "&"; a length of 0
// when there is no common reference. `lineByte` is what stands for it in a line of text, where
// U+00A0 becomes a space: its replacement's one byte, or the space of "&nbsp;".
struct CommonReference {
  std::string_view replacement;
  std::size_t length = 0;
  char lineByte = 0;
};

namespace commonReferences {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> references{{
    {"amp;", "&"},
    {"nbsp;", "\u00A0"},
    {"lt;", "<"},
    {"gt;", ">"},
    {"quot;", "\""},
}};

// The bytes of `text` (at most eight) as a word loaded from memory would hold them.
constexpr std::uint64_t word(std::string_view text) {
  std::uint64_t packed = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned shift = std::endian::native == std::endian::little ? 8 * at : 56 - 8 * at;
    packed |= std::uint64_t{static_cast<unsigned char>(text[at])} << shift;
  }
  return packed;
}

struct Entry {
  std::string_view name;
  std::uint64_t nameWord = 0;
  std::uint64_t mask = 0;  // the bytes of the name in such a word
  CommonReference reference;
};

// By the low five bits of the name's first letter, which tell the five apart.
constexpr std::size_t slot(char first) { return static_cast<unsigned char>(first) & 0x1F; }

constexpr std::array<Entry, 32> entries = [] {
  std::array<Entry, 32> table{};
  for (const auto& [name, replacement] : references)
    table[slot(name[0])] = {name,
                            word(name),
                            word(std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF").substr(0, name.size())),
                            {replacement, name.size() + 1, replacement.size() == 1 ? replacement[0] : ' '}};
  return table;
}();

}  // namespace commonReferences

// The common reference at the "&" at `ampersand` in `text`, if any.
inline CommonReference commonReference(std::string_view text, std::size_t ampersand) {
  using namespace commonReferences;
  const std::size_t name = ampersand + 1;
  if (name >= text.size()) return {};
  const Entry& entry = entries[slot(text[name])];
  if (entry.reference.length == 0) return {};
  if (text.size() - name >= sizeof(std::uint64_t)) {
    std::uint64_t loaded;
    std::memcpy(&loaded, text.data() + name, sizeof loaded);
    return (loaded & entry.mask) == entry.nameWord ? entry.reference : CommonReference{};
  }
  return text.substr(name).starts_with(entry.name) ? entry.reference : CommonReference{};
}

}  // namespace ombel
