#include "Unescape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "CommonReferences.h"
#include "EntityTableText.h"
#include "UTF8.h"

namespace ombel {

namespace {

constexpr std::size_t longestNameScalars = 32;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The scalars that end the name of a reference (html._charref: [^\t\n\f <&#;]).
bool endsName(char c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\f':
    case ' ':
    case '<':
    case '&':
    case '#':
    case ';': return true;
    default: return false;
  }
}

// html._invalid_codepoints. Its 0x80 to 0x9F never get here: invalidCharrefs, asked first, has them all.
bool isDroppedCodePoint(std::uint32_t number) {
  return (number >= 0x01 && number <= 0x08) || number == 0x0B || (number >= 0x0E && number <= 0x1F) ||
         (number >= 0x7F && number <= 0x9F) || (number >= 0xFDD0 && number <= 0xFDEF) ||
         (number & 0xFFFE) == 0xFFFE;
}

// The replacement of a numeric reference to `number` (already capped just above 0x10FFFF).
void appendNumericReplacement(std::string& out, std::uint32_t number) {
  if (number > 0x10FFFF) return appendScalar(out, replacementCharacter);
  // invalidCharrefs holds 0x00, 0x0D and 0x80 to 0x9F only: most numbers need no look-up.
  if (number == 0x00 || number == 0x0D || (number >= 0x80 && number <= 0x9F)) {
    const auto& invalid = invalidCharrefs();
    if (const auto found = invalid.find(number); found != invalid.end())
      return appendScalar(out, found->second);
  }
  if (number >= 0xD800 && number <= 0xDFFF) return appendScalar(out, replacementCharacter);
  if (isDroppedCodePoint(number)) return;
  appendScalar(out, number);
}

// A numeric reference at `at` ("&#"): appends its replacement and returns the position after it, or
// 0 when no digits follow.
std::size_t decodeNumeric(std::string_view text, std::size_t at, std::string& out) {
  const bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
  std::size_t end = at + (hex ? 3 : 2);
  const std::size_t digitsStart = end;
  std::uint32_t number = 0;
  for (; end < text.size(); ++end) {
    const int digit = hex ? hexValue(text[end]) : (isDigit(text[end]) ? text[end] - '0' : -1);
    if (digit < 0) break;
    if (number <= 0x10FFFF) number = number * (hex ? 16 : 10) + digit;
  }
  if (end == digitsStart) return 0;
  if (end < text.size() && text[end] == ';') ++end;
  appendNumericReplacement(out, number);
  return end;
}

// One of the common references at `at`: appends its replacement and returns the position after it,
// or 0 when there is none there.
std::size_t decodeCommon(std::string_view text, std::size_t at, std::string& out) {
  const CommonReference common = commonReference(text, at);
  if (common.length == 0) return 0;
  out += common.replacement;
  return at + common.length;
}

// A named reference at `at` that is not a common one: appends its replacement (or the reference
// itself when no name is known) and returns the position after it, or 0 when no name follows the
// "&".
std::size_t decodeNamed(std::string_view text, std::size_t at, std::string& out) {
  // boundaries[k] is the byte position after the name's k-th scalar.
  std::array<std::size_t, longestNameScalars + 2> boundaries;
  std::size_t scalars = 0;
  std::size_t end = at + 1;
  boundaries[0] = end;
  while (scalars < longestNameScalars && end < text.size() && !endsName(text[end])) {
    end += decodeScalar(text, end).length;
    boundaries[++scalars] = end;
  }
  if (scalars == 0) return 0;
  if (end < text.size() && text[end] == ';') boundaries[++scalars] = ++end;

  const std::string_view name = text.substr(at + 1, end - at - 1);
  const auto& table = entityTable();
  if (const auto found = table.find(name); found != table.end()) {
    out += found->second;
    return end;
  }
  for (std::size_t length = scalars - 1; length >= 2; --length) {
    const std::string_view prefix = text.substr(at + 1, boundaries[length] - at - 1);
    if (const auto found = table.find(prefix); found != table.end()) {
      out += found->second;
      out += text.substr(boundaries[length], end - boundaries[length]);
      return end;
    }
  }
  out += text.substr(at, end - at);
  return end;
}

// appendReference, inlined into appendUnescaped's loop.
std::size_t decodeReference(std::string& out, std::string_view text, std::size_t ampersand) {
  const bool numeric = ampersand + 1 < text.size() && text[ampersand + 1] == '#';
  std::size_t after = numeric ? decodeNumeric(text, ampersand, out) : decodeCommon(text, ampersand, out);
  if (after == 0 && !numeric) after = decodeNamed(text, ampersand, out);
  if (after != 0) return after;
  out += '&';
  return ampersand + 1;
}

}  // namespace

std::string pyUnescape(std::string text) {
  const std::size_t ampersand = text.find('&');
  if (ampersand == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  appendUnescaped(out, text, ampersand);
  return out;
}

void appendUnescaped(std::string& out, std::string_view text, std::size_t firstAmpersand) {
  std::size_t amp = firstAmpersand;
  std::size_t copied = 0;
  while (amp != std::string::npos) {
    out.append(text, copied, amp - copied);
    // The common references are taken here, without a call; most are replaced by a single byte.
    if (const CommonReference common = commonReference(text, amp); common.length != 0) {
      if (common.replacement.size() == 1)
        out += common.replacement[0];
      else
        out += common.replacement;
      copied = amp + common.length;
    } else {
      copied = decodeReference(out, text, amp);
    }
    amp = text.find('&', copied);
  }
  out.append(text, copied);
}

std::size_t appendReference(std::string& out, std::string_view text, std::size_t ampersand) {
  return decodeReference(out, text, ampersand);
}

const std::unordered_map<std::string_view, std::string_view>& entityTable() {
  static const auto table = [] {
    std::unordered_map<std::string_view, std::string_view> built;
    built.reserve(entityTableSize);
    std::string_view rest = entityTableText;
    while (!rest.empty()) {
      const std::size_t separator = rest.find('\0');
      const std::size_t terminator = rest.find('\1', separator);
      built.emplace(rest.substr(0, separator), rest.substr(separator + 1, terminator - separator - 1));
      rest.remove_prefix(terminator + 1);
    }
    return built;
  }();
  return table;
}

const std::unordered_map<char32_t, char32_t>& invalidCharrefs() {
  static const std::unordered_map<char32_t, char32_t> table{
      {0x00, 0xFFFD}, {0x0D, 0x000D}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192},
      {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
      {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F},
      {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
      {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
      {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  return table;
}

}  // namespace ombel
