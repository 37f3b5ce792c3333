#include "Base64.h"

#include <array>
#include <cstdint>

namespace ombel {

namespace {

// Values 0 to 63 for the alphabet; what to do with any other character otherwise.
constexpr std::uint8_t skipped = 0x40;
constexpr std::uint8_t padding = 0x41;
constexpr std::uint8_t nonASCII = 0x80;

constexpr std::array<std::uint8_t, 256> decodingTable = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(skipped);
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t value = 0; value < 64; ++value)
    table[static_cast<unsigned char>(alphabet[value])] = value;
  table['='] = padding;
  for (int byte = 0x80; byte < 0x100; ++byte) table[byte] = nonASCII;
  return table;
}();

// For the fast path: the value of a character at each place of a group, already shifted into place,
// with bit 24 set for every character outside the alphabet, so that or-ing the four lookups gives
// the three bytes of a plain group and a value of 2^24 or more for any other.
struct GroupTables {
  std::array<std::uint32_t, 256> place[4];
};

constexpr GroupTables groupTables = [] {
  GroupTables tables{};
  for (int byte = 0; byte < 256; ++byte)
    for (int place = 0; place < 4; ++place)
      tables.place[place][byte] =
          decodingTable[byte] < 64 ? std::uint32_t{decodingTable[byte]} << (6 * (3 - place)) : 1u << 24;
  return tables;
}();

bool holdsNonASCII(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

// As binascii.a2b_base64 decodes when not in strict mode; the text form of b64decode adds the
// failure on any non-ASCII character.
std::optional<std::string> pyBase64Decode(std::string_view text) {
  const auto* const input = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::string out(size / 4 * 3 + 3, '\0');
  char* output = out.data();

  int groupPosition = 0;
  int pads = 0;
  std::uint32_t carry = 0;
  std::size_t at = 0;
  while (at < size) {
    if (groupPosition == 0) {
      const std::size_t before = at;
      for (; at + 4 <= size; at += 4, output += 3) {
        const std::uint32_t group = groupTables.place[0][input[at]] | groupTables.place[1][input[at + 1]] |
                                    groupTables.place[2][input[at + 2]] | groupTables.place[3][input[at + 3]];
        if (group >> 24) break;
        output[0] = static_cast<char>(group >> 16);
        output[1] = static_cast<char>(group >> 8);
        output[2] = static_cast<char>(group);
      }
      if (at != before) pads = 0;
      if (at == size) break;
    }
    const std::uint8_t value = decodingTable[input[at++]];
    if (value == nonASCII) return std::nullopt;
    if (value == padding) {
      if (groupPosition >= 2 && groupPosition + ++pads >= 4) {
        if (holdsNonASCII(text.substr(at))) return std::nullopt;
        groupPosition = 0;
        break;
      }
      continue;
    }
    if (value == skipped) continue;
    pads = 0;
    switch (groupPosition) {
      case 0: carry = value; break;
      case 1:
        *output++ = static_cast<char>((carry << 2) | (value >> 4));
        carry = value & 0x0F;
        break;
      case 2:
        *output++ = static_cast<char>((carry << 4) | (value >> 2));
        carry = value & 0x03;
        break;
      case 3:
        *output++ = static_cast<char>((carry << 6) | value);
        carry = 0;
        break;
    }
    groupPosition = (groupPosition + 1) % 4;
  }
  if (groupPosition != 0) return std::nullopt;
  out.resize(output - out.data());
  return out;
}

}  // namespace ombel
