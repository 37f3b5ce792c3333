#include "UTF8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ombel {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The range the second byte must fall in after a lead byte (Unicode Table 3-7); the third and
// fourth bytes are plain continuation bytes.
struct LeadRule {
  int length;
  unsigned char low, high;
};

constexpr LeadRule ruleOf(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// ruleOf for every byte, looked up rather than worked out, since the decoders ask for each lead.
constexpr std::array<LeadRule, 256> leadRules = [] {
  std::array<LeadRule, 256> rules{};
  for (int lead = 0; lead < 256; ++lead) rules[static_cast<std::size_t>(lead)] = ruleOf(lead);
  return rules;
}();

LeadRule ruleFor(unsigned char lead) { return leadRules[lead]; }

// isValidUTF8 runs a table-driven automaton over short texts instead of branching on each lead byte:
// notes mix ASCII with accents and emoji every few words, and those branches were mispredicted more
// often than not. Each state is a multiple of 6, so a byte's row of 64 bits holds the next state of
// every state, and one shift steps the automaton. Error is absorbing, so a fault needs no branch of
// its own: the final state tells.
enum ValidatorState : unsigned {
  accept = 0,
  error = 6,
  oneMore = 12,  // one continuation byte still to come
  twoMore = 18,
  threeMore = 24,
  afterE0 = 30,  // the second byte must be A0 to BF
  afterED = 36,  // 80 to 9F
  afterF0 = 42,  // 90 to BF
  afterF4 = 48,  // 80 to 8F
};
constexpr unsigned validatorStateCount = 9;

constexpr unsigned nextState(unsigned state, unsigned byte) {
  if (state == accept) {
    if (byte < 0x80) return accept;
    if (byte == 0xE0) return afterE0;
    if (byte == 0xED) return afterED;
    if (byte == 0xF0) return afterF0;
    if (byte == 0xF4) return afterF4;
    switch (ruleOf(static_cast<int>(byte)).length) {
      case 2: return oneMore;
      case 3: return twoMore;
      case 4: return threeMore;
      default: return error;
    }
  }
  if (state == error || byte < 0x80 || byte > 0xBF) return error;
  switch (state) {
    case oneMore: return accept;
    case twoMore: return oneMore;
    case threeMore: return twoMore;
    case afterE0: return byte >= 0xA0 ? oneMore : error;
    case afterED: return byte <= 0x9F ? oneMore : error;
    case afterF0: return byte >= 0x90 ? twoMore : error;
    default: return byte <= 0x8F ? twoMore : error;  // afterF4
  }
}

constexpr std::array<std::uint64_t, 256> validatorRows = [] {
  std::array<std::uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned state = 0; state < 6 * validatorStateCount; state += 6)
      rows[byte] |= std::uint64_t{nextState(state, byte)} << state;
  return rows;
}();

std::uint64_t stepValidator(std::uint64_t state, char byte) {
  return validatorRows[static_cast<unsigned char>(byte)] >> (state & 63);
}

// isValidUTF8 takes longer texts a block at a time with the generic vectors of GCC and Clang, which
// both turn into SSE2 or NEON code: each byte of a block is checked against the three before it all
// at once, in a few dozen operations for the block where the automaton takes several per byte.
constexpr std::size_t block = 16;
using ByteVector = unsigned char __attribute__((vector_size(block)));
using SignedByteVector = signed char __attribute__((vector_size(block)));

ByteVector loadBlock(const unsigned char* at) {
  ByteVector vector;
  std::memcpy(&vector, at, block);
  return vector;
}

// Vector comparisons give signed bytes, all ones where true; a vector cast keeps the bits.
ByteVector asBytes(SignedByteVector vector) { return (ByteVector)vector; }

bool anyBitOf(ByteVector vector, std::uint64_t bits) {
  std::uint64_t words[2];
  std::memcpy(words, &vector, block);
  return ((words[0] | words[1]) & bits) != 0;
}

// Bit 6 or 7 of a byte of the result is set where the byte in the same place of `current` breaks a
// rule, given the bytes one, two and three places before it.
ByteVector blockFaults(ByteVector current, ByteVector before1, ByteVector before2, ByteVector before3) {
  // A continuation byte (80 to BF, below -64 as a signed byte) stands exactly where the lead byte
  // of a sequence still expects one: after C0 to FF, two after E0 to FF, three after F0 to FF.
  // (x & m) == m tests x >= m in one operation less than the compilers make of x >= m on SSE2.
  const auto continuation = (SignedByteVector)current < -64;
  const auto expected = ((before1 & 0xC0) == 0xC0) | ((before2 & 0xE0) == 0xE0) | ((before3 & 0xF0) == 0xF0);
  ByteVector faults = asBytes(continuation ^ expected);
  // C0, C1 and F5 to FF never occur; flipping the top bit makes a signed comparison an unsigned one.
  faults |= asBytes(((current & 0xFE) == 0xC0) | ((SignedByteVector)(current ^ 0x80) > 0x74));
  // The second byte after E0 is A0 to BF, after ED 80 to 9F, after F0 90 to BF, after F4 80 to 8F.
  // Adding -20, +20, -10 or +30 to its low six bits carries it out of 00..3F exactly when it is out
  // of range; -20 and -10 are E0 and F0 themselves, +20 and +30 are ED & 30 and F4 & 30.
  const auto lowBound = (before1 & 0xEF) == 0xE0;
  const auto highBound = (before1 == 0xED) | (before1 == 0xF4);
  faults |= (current & 0x3F) + (before1 & asBytes(lowBound | (highBound & 0x30)));
  return faults;
}

// blockFaults of the block at `at`, which has at least three bytes before it.
ByteVector faultsAt(const unsigned char* at) {
  return blockFaults(loadBlock(at), loadBlock(at - 1), loadBlock(at - 2), loadBlock(at - 3));
}

// Whether the three bytes before `end` leave a sequence unfinished.
bool leavesSequenceOpen(const unsigned char* end) {
  return end[-1] >= 0xC0 || end[-2] >= 0xE0 || end[-3] >= 0xF0;
}

}  // namespace

DecodedScalar decodeNonASCIIScalar(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const LeadRule rule = ruleFor(lead);
  if (rule.length == 0) return {replacementCharacter, 1};

  char32_t scalar = lead & (0xFF >> (rule.length + 1));
  for (int i = 1; i < rule.length; ++i) {
    if (at + i >= text.size()) return {replacementCharacter, static_cast<std::size_t>(i)};
    const auto byte = static_cast<unsigned char>(text[at + i]);
    const bool fits = i == 1 ? byte >= rule.low && byte <= rule.high : isContinuation(byte);
    if (!fits) return {replacementCharacter, static_cast<std::size_t>(i)};
    scalar = (scalar << 6) | (byte & 0x3F);
  }
  return {scalar, static_cast<std::size_t>(rule.length)};
}

DecodedScalar decodeNonASCIIScalarBefore(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
  const DecodedScalar decoded = decodeScalar(text, start);
  if (start + decoded.length == end) return decoded;
  return {replacementCharacter, 1};
}

void appendScalar(std::string& out, char32_t scalar) {
  if (!isScalarValue(scalar)) scalar = replacementCharacter;
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

std::string encodeScalar(char32_t scalar) {
  std::string out;
  appendScalar(out, scalar);
  return out;
}

bool isValidUTF8(std::string_view text) {
  // Too short for two blocks: the automaton is quicker than setting up the vectors.
  if (text.size() < 2 * block) {
    std::uint64_t state = accept;
    for (const char byte : text) state = stepValidator(state, byte);
    return (state & 63) == accept;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  constexpr std::uint64_t faultBits = 0xC0C0C0C0C0C0C0C0;
  constexpr std::uint64_t highBits = 0x8080808080808080;

  // ASCII that no sequence runs into breaks no rule and is passed over: pictures are long base64
  // runs. `blocks` is the blocks from `at` on, or-ed together.
  const auto passesOver = [](const unsigned char* at, ByteVector blocks) {
    return !anyBitOf(blocks, highBits) && !leavesSequenceOpen(at);
  };
  ByteVector faults{};
  // Nothing comes before the first block: it looks back on zeros, as on ASCII.
  const ByteVector first = loadBlock(bytes);
  const ByteVector zeros{};
  if (anyBitOf(first, highBits))
    faults = blockFaults(
        first,
        __builtin_shufflevector(zeros, first, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30),
        __builtin_shufflevector(zeros, first, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29),
        __builtin_shufflevector(zeros, first, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                28));
  std::size_t at = block;
  // Four blocks at a time: a branch on each block would be mispredicted in notes, where accents and
  // emoji come every few words.
  constexpr std::size_t chunk = 4 * block;
  for (; at + chunk <= size; at += chunk) {
    if (passesOver(bytes + at, loadBlock(bytes + at) | loadBlock(bytes + at + block) |
                                   loadBlock(bytes + at + 2 * block) | loadBlock(bytes + at + 3 * block)))
      continue;
    faults |= faultsAt(bytes + at) | faultsAt(bytes + at + block) | faultsAt(bytes + at + 2 * block) |
              faultsAt(bytes + at + 3 * block);
  }
  for (; at + block <= size; at += block)
    if (!passesOver(bytes + at, loadBlock(bytes + at))) faults |= faultsAt(bytes + at);
  // The last block overlaps the one before it; looking at a byte twice does no harm.
  const unsigned char* last = bytes + size - block;
  if (at < size && !passesOver(last, loadBlock(last))) faults |= faultsAt(last);
  return !anyBitOf(faults, faultBits) && !leavesSequenceOpen(bytes + size);
}

std::string decodeUTF8(std::string bytes) {
  if (isValidUTF8(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size() + 16);
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedScalar decoded = decodeScalar(bytes, at);
    if (decoded.scalar == replacementCharacter)
      appendScalar(out, replacementCharacter);
    else
      out.append(bytes, at, decoded.length);
    at += decoded.length;
  }
  return out;
}

}  // namespace ombel
