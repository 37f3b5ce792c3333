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

// Decodes the scalar that starts at byte `at` of `text`; `at` must be below text.size().
DecodedScalar decodeScalar(std::string_view text, std::size_t at);

// Decodes the scalar that ends just before byte `end`; `end` must be above 0.
DecodedScalar decodeScalarBefore(std::string_view text, std::size_t end);

// Appends the UTF-8 form of `scalar`; a value that is not a scalar value is written as U+FFFD, so the
// output stays valid UTF-8.
void appendScalar(std::string& out, char32_t scalar);

std::string encodeScalar(char32_t scalar);

bool isValidUTF8(std::string_view bytes);

// The bytes as valid UTF-8, each invalid sequence replaced by U+FFFD. Valid input comes back as it is.
std::string decodeUTF8(std::string bytes);

}  // namespace ombel
