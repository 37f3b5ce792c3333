#include "Base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// Long runs of alphabet characters, as in every picture, are decoded a block at a time with the
// generic vectors of GCC and Clang, which both turn into SSE2 or NEON code. A block with any other
// character decodes only its groups before that character; from there on the character-by-character
// code of pyBase64DecodeInto, which knows what each of them means, takes over.
constexpr std::size_t block = 16;
using ByteVector = unsigned char __attribute__((vector_size(block)));
using SignedByteVector = signed char __attribute__((vector_size(block)));
using PairVector = std::uint16_t __attribute__((vector_size(block)));
using GroupVector = std::uint32_t __attribute__((vector_size(block)));
using HalfVector = std::uint64_t __attribute__((vector_size(block)));

// The wider lanes below hold the characters (or values) in order from their lowest byte on, as on
// x86 and on ARM as Apple runs it.
static_assert(std::endian::native == std::endian::little);

// Where the first lane that is all ones stands in `lanes`, whose lanes are all ones or zero, or
// `block` when there is none.
std::size_t firstSetLane(SignedByteVector lanes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &lanes, block);
  if (halves[0]) return std::countr_zero(halves[0]) / 8;
  if (halves[1]) return 8 + std::countr_zero(halves[1]) / 8;
  return block;
}

// All ones where `text` holds a character from `low` to `high`, zero elsewhere. Moved down by `low`
// and up by 0x80, those characters become the lowest signed bytes: one comparison tells both bounds.
SignedByteVector within(ByteVector text, unsigned char low, unsigned char high) {
  return (SignedByteVector)(text + static_cast<unsigned char>(0x80 - low)) <
         static_cast<signed char>(high - low - 0x7F);
}

// The values of the characters of `text`, and all ones in `foreign` where a character is not of
// the alphabet.
ByteVector blockValues(ByteVector text, SignedByteVector& foreign) {
  // What each character adds to itself to become its value, modulo 256. None adds nothing, so zero
  // marks the characters outside the alphabet.
  const auto c = (SignedByteVector)text;
  const auto shift =
      (ByteVector)((within(text, 'A', 'Z') & (0 - 'A')) | (within(text, 'a', 'z') & (26 - 'a')) |
                   (within(text, '0', '9') & (52 - '0')) | ((c == '+') & (62 - '+')) |
                   ((c == '/') & (63 - '/')));
  foreign = (SignedByteVector)(shift == 0);
  return text + shift;
}

// Stores the 12 bytes of the 16 values `values` at `output` and the next two bytes (garbage).
void storeGroups(ByteVector values, char* output) {
  // Two values a, b to a 16-bit lane become 12 bits, a << 6 | b; two of those to a 32-bit lane the
  // 24 bits of a group, whose bytes are then turned end for end, the highest first as it is written.
  const auto values16 = (PairVector)values;
  const auto pairs = (GroupVector)(((values16 & 0x3F) << 6) | (values16 >> 8));
  const GroupVector group = ((pairs & 0xFFF) << 12) | (pairs >> 16);
  const GroupVector bytes = (group >> 16) | (group & 0xFF00) | ((group & 0xFF) << 16);
  // Then each half of the block closes up its two groups into six bytes.
  const auto halves = (HalfVector)bytes;
  const HalfVector packed = (halves & 0xFFFFFF) | ((halves >> 8) & 0xFFFFFF000000);
  std::uint64_t words[2];
  std::memcpy(words, &packed, block);
  std::memcpy(output, &words[0], 8);
  std::memcpy(output + 6, &words[1], 8);
}

// Decodes the text from `at`, the start of a group, on a block at a time while it holds only
// alphabet characters and skipped characters between groups (the line feeds of a wrapped payload),
// and returns where it stopped: at the start of the first group that holds any other character, or
// fewer than two blocks before `size`. `output` moves on past the bytes written.
// The output holds 3 bytes for each 4 characters of the text, so stopping two blocks before the end
// leaves room for the 14 bytes that storeGroups writes.
std::size_t decodeBlocks(const unsigned char* input, std::size_t at, std::size_t size, char*& output) {
  while (at + 2 * block <= size) {
    ByteVector text;
    std::memcpy(&text, input + at, block);
    SignedByteVector foreign;
    storeGroups(blockValues(text, foreign), output);
    const std::size_t first = firstSetLane(foreign);
    if (first == block) {
      at += block;
      output += 12;
      continue;
    }
    // The groups before the first foreign character came out right; the others are written over.
    at += first / 4 * 4;
    output += first / 4 * 3;
    // A skipped character at the start of a group changes nothing.
    if (decodingTable[input[at]] != skipped) break;
    ++at;
  }
  return at;
}

bool holdsNonASCII(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

bool failed(std::string& out) {
  out.clear();
  return false;
}

}  // namespace

// As binascii.a2b_base64 decodes when not in strict mode; the text form of b64decode adds the
// failure on any non-ASCII character.
bool pyBase64DecodeInto(std::string_view text, std::string& out) {
  const auto* const input = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  out.resize(size / 4 * 3 + 3);
  char* output = out.data();

  int groupPosition = 0;
  int pads = 0;
  std::uint32_t carry = 0;
  std::size_t at = 0;
  while (at < size) {
    if (groupPosition == 0) {
      const std::size_t before = at;
      at = decodeBlocks(input, at, size, output);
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
    if (value == nonASCII) return failed(out);
    if (value == padding) {
      if (groupPosition >= 2 && groupPosition + ++pads >= 4) {
        if (holdsNonASCII(text.substr(at))) return failed(out);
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
  if (groupPosition != 0) return failed(out);
  out.resize(output - out.data());
  return true;
}

std::optional<std::string> pyBase64Decode(std::string_view text) {
  std::string out;
  if (!pyBase64DecodeInto(text, out)) return std::nullopt;
  return out;
}

}  // namespace ombel
