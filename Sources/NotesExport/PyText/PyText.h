// Text operations with the exact rules of Python 3's str methods, on UTF-8 text, scalar by scalar:
// strip and its relatives, split at one scalar, universal newlines, replace and the in operator.
//
// Operations that find nothing to change hand back their input without building a new text: the
// strip forms and pySplit return views into the argument (which must outlive them), and the forms
// that take a std::string by value return that same string.
//
// Bad UTF-8 never makes these fail: they answer as Python's methods do on the text decoded with
// errors="replace", each invalid sequence counting as one U+FFFD, and the bytes of invalid sequences
// that end up in a result are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "UTF8.h"

namespace ombel {

// The 29 scalars for which Python's str.isspace() is true.
constexpr bool isPyWhitespace(char32_t scalar) {
  switch (scalar) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return false;
  }
}

// The one stripping routine behind every strip form: drops the leading (when `left`) and trailing
// (when `right`) scalars for which `strips` holds.
template <typename Predicate>
std::string_view pyStripping(std::string_view text, bool left, bool right, Predicate strips) {
  std::size_t start = 0;
  std::size_t end = text.size();
  if (left) {
    while (start < end) {
      const DecodedScalar decoded = decodeScalar(text, start);
      if (!strips(decoded.scalar)) break;
      start += decoded.length;
    }
  }
  if (right) {
    while (end > start) {
      const DecodedScalar decoded = decodeScalarBefore(text, end);
      if (!strips(decoded.scalar)) break;
      end -= decoded.length;
    }
  }
  return text.substr(start, end - start);
}

// str.strip(), str.lstrip(), str.rstrip().
std::string_view pyStrip(std::string_view text);
std::string_view pyLStrip(std::string_view text);
std::string_view pyRStrip(std::string_view text);

// str.lstrip(chars) and str.rstrip(chars): the scalars of `chars` form the set to strip.
std::string_view pyLStrip(std::string_view text, std::string_view chars);
std::string_view pyRStrip(std::string_view text, std::string_view chars);

// str.split(separator) with a one-scalar separator: never empty, one piece more than separators.
// Throws std::invalid_argument when `separator` is not a scalar value (a surrogate or above U+10FFFF).
std::vector<std::string_view> pySplit(std::string_view text, char32_t separator);

// The newline translation of a text file read in universal-newlines mode: "\r\n" and a lone "\r"
// become "\n".
std::string pyUniversalNewlines(std::string text);

// str.replace(old, replacement) with a one-scalar old. Throws std::invalid_argument when `old` is not
// a scalar value.
std::string pyReplacing(std::string text, char32_t old, std::string_view replacement);

// needle in text.
bool pyContains(std::string_view text, std::string_view needle);

}  // namespace ombel
