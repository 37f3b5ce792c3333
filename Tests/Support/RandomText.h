// Seeded random texts for the comparisons with Python.
#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Hex.h"

namespace ombel::testing {

inline std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) throw std::runtime_error("unterminated last line from Python");
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Texts made of pieces that exercise the text rules: ASCII, every whitespace scalar of Python,
// the information separators, scalars that look like whitespace but are not, multi-byte and astral
// scalars, carriage-return and line-feed runs, and now and then an invalid UTF-8 sequence.
class RandomText {
 public:
  explicit RandomText(std::uint32_t seed) : engine_(seed) {}

  std::string piece() {
    static const std::vector<std::string_view> pieces = {
        "a", "b", "Z", "0", "#", "_", "/", "-", "=", ".", " ", " ", "\t", "\n", "\r", "\r\n", "\n\r",
        "\r\r\n", "\n\n", "\x0b", "\x0c", "\x1c", "\x1d", "\x1e", "\x1f", "\xc2\x85", "\xc2\xa0",
        "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x85", "\xe2\x80\x8a", "\xe2\x80\x8b", "\xef\xbb\xbf",
        "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80", "\xc3\xa9",
        "e\xcc\x81", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xef\xbf\xbd", "\x7f", "\x00",
        // invalid: a lone continuation, a bad lead, truncated sequences, a surrogate, an overlong
        "\x80", "\xff", "\xe2\x80", "\xf0\x9f\x98", "\xed\xa0\x80", "\xc0\xaf"};
    return std::string(pieces[pick(pieces.size())]);
  }

  // Up to `maxPieces` pieces.
  std::string text(std::size_t maxPieces = 12) {
    std::string out;
    for (std::size_t count = pick(maxPieces + 1); count > 0; --count) out += piece();
    return out;
  }

  std::size_t pick(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_);
  }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(engine_); }
  std::mt19937& engine() { return engine_; }

 private:
  std::mt19937 engine_;
};

}  // namespace ombel::testing
