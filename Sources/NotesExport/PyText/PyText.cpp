#include "PyText.h"

#include <algorithm>

namespace ombel {

namespace {

// Membership in the set of scalars that `chars` spells; an ASCII set, the usual case, needs no
// decoding of the set.
class ScalarSet {
 public:
  explicit ScalarSet(std::string_view chars) {
    for (std::size_t at = 0; at < chars.size();) {
      const DecodedScalar decoded = decodeScalar(chars, at);
      scalars_.push_back(decoded.scalar);
      at += decoded.length;
    }
  }

  bool operator()(char32_t scalar) const {
    return std::find(scalars_.begin(), scalars_.end(), scalar) != scalars_.end();
  }

 private:
  std::vector<char32_t> scalars_;
};

// A separator of valid UTF-8 can only match at scalar boundaries, so byte search is scalar search.
std::size_t findScalar(std::string_view text, const std::string& encoded, std::size_t from) {
  return encoded.size() == 1 ? text.find(encoded[0], from) : text.find(encoded, from);
}

}  // namespace

std::string_view pyStrip(std::string_view text) { return pyStripping(text, true, true, isPyWhitespace); }
std::string_view pyLStrip(std::string_view text) { return pyStripping(text, true, false, isPyWhitespace); }
std::string_view pyRStrip(std::string_view text) { return pyStripping(text, false, true, isPyWhitespace); }

std::string_view pyLStrip(std::string_view text, std::string_view chars) {
  return pyStripping(text, true, false, ScalarSet(chars));
}

std::string_view pyRStrip(std::string_view text, std::string_view chars) {
  return pyStripping(text, false, true, ScalarSet(chars));
}

std::vector<std::string_view> pySplit(std::string_view text, char32_t separator) {
  const std::string encoded = encodeScalar(separator);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t found; (found = findScalar(text, encoded, start)) != std::string_view::npos;) {
    pieces.push_back(text.substr(start, found - start));
    start = found + encoded.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string pyUniversalNewlines(std::string text) {
  if (text.find('\r') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  bool afterCarriageReturn = false;
  for (const char c : text) {
    if (c == '\r') {
      out += '\n';
      afterCarriageReturn = true;
    } else {
      if (!(c == '\n' && afterCarriageReturn)) out += c;
      afterCarriageReturn = false;
    }
  }
  return out;
}

std::string pyReplacing(std::string text, char32_t old, std::string_view replacement) {
  const std::string encoded = encodeScalar(old);
  std::size_t found = findScalar(text, encoded, 0);
  if (found == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + replacement.size());
  std::size_t start = 0;
  for (; found != std::string::npos; found = findScalar(text, encoded, start)) {
    out.append(text, start, found - start);
    out += replacement;
    start = found + encoded.size();
  }
  out.append(text, start);
  return out;
}

bool pyContains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

}  // namespace ombel
