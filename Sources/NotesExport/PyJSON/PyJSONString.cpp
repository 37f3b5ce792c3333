#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "PyJSON.h"
#include "UTF8.h"

namespace ombel {

namespace {

enum class ByteClass : unsigned char { plain, escaped, nonASCII };

constexpr std::array<ByteClass, 256> byteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int byte = 0; byte < 0x20; ++byte) classes[byte] = ByteClass::escaped;
  classes['"'] = ByteClass::escaped;
  classes['\\'] = ByteClass::escaped;
  for (int byte = 0x80; byte < 0x100; ++byte) classes[byte] = ByteClass::nonASCII;
  return classes;
}();

// The high bit of each of the eight bytes of `word` that is a control character, a quote, a
// backslash or non-ASCII (the usual bit tricks). A borrow can mark a byte above a marked one, never
// below, so the lowest mark is always right.
std::uint64_t attentionMarks(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  const std::uint64_t quotes = word ^ (ones * '"'), backslashes = word ^ (ones * '\\');
  const std::uint64_t belowSpace = (word - ones * 0x20) & ~word;
  const std::uint64_t quote = (quotes - ones) & ~quotes, backslash = (backslashes - ones) & ~backslashes;
  return (belowSpace | quote | backslash | word) & highs;
}

// The first byte at or after `at` that is not plain, as far as whole words reach; the rest byte by
// byte.
std::size_t skipPlainWords(std::string_view text, std::size_t at) {
  static_assert(std::endian::native == std::endian::little);
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if (const std::uint64_t marks = attentionMarks(word)) return at + std::countr_zero(marks) / 8;
  }
  return at;
}

// As json.encoder writes the characters that ensure_ascii=False still escapes.
void appendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    default: {
      constexpr char hex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

}  // namespace

void appendPyJSONString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t runStart = 0;  // bytes from here to `at` are copied as they are
  std::size_t at = 0;
  while (at < text.size()) {
    at = skipPlainWords(text, at);
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byteClasses[byte]) {
      case ByteClass::plain: ++at; break;
      case ByteClass::escaped:
        out.append(text, runStart, at - runStart);
        appendEscape(out, byte);
        runStart = ++at;
        break;
      case ByteClass::nonASCII: {
        const DecodedScalar decoded = decodeScalar(text, at);
        // An invalid sequence becomes U+FFFD; a U+FFFD of the text is written again as the same bytes.
        if (decoded.scalar == replacementCharacter) {
          out.append(text, runStart, at - runStart);
          appendScalar(out, replacementCharacter);
          runStart = at + decoded.length;
        }
        at += decoded.length;
        break;
      }
    }
  }
  out.append(text, runStart, at - runStart);
  out += '"';
}

std::string pyJSONString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendPyJSONString(out, text);
  return out;
}

}  // namespace ombel
