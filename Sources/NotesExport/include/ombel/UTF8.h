// UTF-8 scalar decoding with one rule for bad input everywhere in the library: each invalid
// sequence (a maximal subpart, as Python's bytes.decode("utf-8", "replace") takes it) stands for one
// U+FFFD replacement character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombel {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// Whether `value` is a Unicode scalar value: at most U+10FFFF and not a surrogate.
constexpr bool isScalarValue(char32_t value) {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

struct DecodedScalar {
  char32_t scalar;     // U+FFFD for an invalid sequence
  std::size_t length;  // bytes taken, at least 1
};

// The work of the two decoders below when the byte next to the position is not ASCII.
DecodedScalar decodeNonASCIIScalar(std::string_view text, std::size_t at);
DecodedScalar decodeNonASCIIScalarBefore(std::string_view text, std::size_t end);

// Decodes the scalar that starts at byte `at` of `text`; `at` must be below text.size(). Inline for
// the ASCII bytes that most text is made of.
inline DecodedScalar decodeScalar(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  return lead < 0x80 ? DecodedScalar{lead, 1} : decodeNonASCIIScalar(text, at);
}

// Decodes the scalar that ends just before byte `end`; `end` must be above 0.
inline DecodedScalar decodeScalarBefore(std::string_view text, std::size_t end) {
  const auto last = static_cast<unsigned char>(text[end - 1]);
  return last < 0x80 ? DecodedScalar{last, 1} : decodeNonASCIIScalarBefore(text, end);
}

// Appends the UTF-8 form of `scalar`; a value that is not a scalar value is written as U+FFFD, so the
// output stays valid UTF-8.
void appendScalar(std::string& out, char32_t scalar);

std::string encodeScalar(char32_t scalar);

bool isValidUTF8(std::string_view bytes);

// The bytes as valid UTF-8, each invalid sequence replaced by U+FFFD. Valid input comes back as it is.
std::string decodeUTF8(std::string bytes);

}  // namespace ombel
