#include "PyText.h"

#include <stdexcept>

namespace ombel {

namespace {

// Membership in the set of scalars that `chars` spells. Sets are a few characters long, so looking
// through them each time costs less than building a container.
class ScalarSet {
 public:
  explicit ScalarSet(std::string_view chars) : chars_(chars) {}

  bool operator()(char32_t scalar) const {
    // An ASCII byte is always a whole scalar, never part of a longer sequence.
    if (scalar < 0x80) return chars_.find(static_cast<char>(scalar)) != std::string_view::npos;
    for (std::size_t at = 0; at < chars_.size();) {
      const DecodedScalar decoded = decodeScalar(chars_, at);
      if (decoded.scalar == scalar) return true;
      at += decoded.length;
    }
    return false;
  }

 private:
  std::string_view chars_;
};

struct Occurrence {
  std::size_t at;  // std::string_view::npos when there is none
  std::size_t length;
};

// One scalar to look for in a text. A valid UTF-8 sequence starts with a byte that can't continue
// another sequence, so a byte match is a scalar match, even inside bad UTF-8. U+FFFD also stands
// for every invalid sequence, which only decoding finds.
class ScalarFinder {
 public:
  explicit ScalarFinder(char32_t scalar) : scalar_(scalar) {
    if (!isScalarValue(scalar)) throw std::invalid_argument("not a Unicode scalar value");
    appendScalar(encoded_, scalar);
  }

  // The first occurrence at or after `from`, which must be a scalar boundary.
  Occurrence find(std::string_view text, std::size_t from) const {
    if (scalar_ != replacementCharacter) {
      const std::size_t at = encoded_.size() == 1 ? text.find(encoded_[0], from) : text.find(encoded_, from);
      return {at, encoded_.size()};
    }
    for (std::size_t at = from; at < text.size();) {
      const DecodedScalar decoded = decodeScalar(text, at);
      if (decoded.scalar == replacementCharacter) return {at, decoded.length};
      at += decoded.length;
    }
    return {std::string_view::npos, 0};
  }

 private:
  char32_t scalar_;
  std::string encoded_;
};

// A function object rather than a pointer to isPyWhitespace, so that the test is inlined.
constexpr auto whitespace = [](char32_t scalar) { return isPyWhitespace(scalar); };

// Most texts begin and end with a printable ASCII character, which is never white space and always a
// whole scalar: such an end needs no decoding.
bool isPrintableASCII(char c) { return c > ' ' && c < 0x7F; }

// pyStripping of white space at the ends asked for; an end that is printable ASCII is left alone.
template <bool left, bool right>
std::string_view stripWhitespace(std::string_view text) {
  const bool fromLeft = left && !text.empty() && !isPrintableASCII(text.front());
  const bool fromRight = right && !text.empty() && !isPrintableASCII(text.back());
  if (!fromLeft && !fromRight) return text;
  return pyStripping(text, fromLeft, fromRight, whitespace);
}

}  // namespace

std::string_view pyStrip(std::string_view text) { return stripWhitespace<true, true>(text); }
std::string_view pyLStrip(std::string_view text) { return stripWhitespace<true, false>(text); }
std::string_view pyRStrip(std::string_view text) { return stripWhitespace<false, true>(text); }

std::string_view pyLStrip(std::string_view text, std::string_view chars) {
  return pyStripping(text, true, false, ScalarSet(chars));
}

std::string_view pyRStrip(std::string_view text, std::string_view chars) {
  return pyStripping(text, false, true, ScalarSet(chars));
}

std::vector<std::string_view> pySplit(std::string_view text, char32_t separator) {
  const ScalarFinder finder(separator);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (Occurrence found; (found = finder.find(text, start)).at != std::string_view::npos;) {
    pieces.push_back(text.substr(start, found.at - start));
    start = found.at + found.length;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string pyUniversalNewlines(std::string text) {
  // Carriage returns and line feeds are ASCII bytes, which never occur inside a longer sequence.
  std::size_t carriageReturn = text.find('\r');
  if (carriageReturn == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (; carriageReturn != std::string::npos; carriageReturn = text.find('\r', start)) {
    out.append(text, start, carriageReturn - start);
    out += '\n';
    start = carriageReturn + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  out.append(text, start);
  return out;
}

std::string pyReplacing(std::string text, char32_t old, std::string_view replacement) {
  const ScalarFinder finder(old);
  Occurrence found = finder.find(text, 0);
  if (found.at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + replacement.size());
  std::size_t start = 0;
  for (; found.at != std::string::npos; found = finder.find(text, start)) {
    out.append(text, start, found.at - start);
    out += replacement;
    start = found.at + found.length;
  }
  out.append(text, start);
  return out;
}

bool pyContains(std::string_view text, std::string_view needle) {
  // A valid needle without U+FFFD matches scalar for scalar exactly where its bytes match (see
  // ScalarFinder); otherwise invalid sequences on either side must first become U+FFFD.
  if (isValidUTF8(needle) && needle.find("\xEF\xBF\xBD") == std::string_view::npos)
    return text.find(needle) != std::string_view::npos;
  return decodeUTF8(std::string(text)).find(decodeUTF8(std::string(needle))) != std::string::npos;
}

}  // namespace ombel
