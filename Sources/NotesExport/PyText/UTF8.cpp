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

// isValidUTF8 runs a table-driven automaton over the bytes instead of branching on each lead byte:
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

bool isValidUTF8(std::string_view bytes) {
  // Blocks of ASCII between complete sequences are passed over whole: pictures are long base64 runs.
  constexpr std::size_t block = 16;
  constexpr std::uint64_t highBits = 0x8080808080808080;
  std::uint64_t state = accept;
  std::size_t at = 0;
  for (; at + block <= bytes.size(); at += block) {
    std::uint64_t words[2];
    std::memcpy(words, bytes.data() + at, block);
    if ((state & 63) == accept && ((words[0] | words[1]) & highBits) == 0) continue;
    for (std::size_t i = at; i < at + block; ++i) state = stepValidator(state, bytes[i]);
  }
  for (; at < bytes.size(); ++at) state = stepValidator(state, bytes[at]);
  return (state & 63) == accept;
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
