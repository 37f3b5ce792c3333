#include "UTF8.h"

#include <array>
#include <bit>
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

// The first byte from `at` on that is not ASCII, found eight bytes at a time, since most of a note
// is ASCII; or the start of the last seven bytes or fewer, when they are all that is left.
std::size_t skipASCII(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t highBits = 0x8080808080808080;
  for (std::uint64_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (const std::uint64_t high = word & highBits) {
      const int bit =
          std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
      return at + static_cast<std::size_t>(bit / 8);
    }
  }
  return at;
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
  for (std::size_t at = skipASCII(bytes, 0); at < bytes.size(); at = skipASCII(bytes, at)) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const LeadRule rule = ruleFor(lead);
    if (rule.length == 0 || bytes.size() - at < static_cast<std::size_t>(rule.length)) return false;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < rule.low || second > rule.high) return false;
    for (int i = 2; i < rule.length; ++i)
      if (!isContinuation(static_cast<unsigned char>(bytes[at + i]))) return false;
    at += rule.length;
  }
  return true;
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
