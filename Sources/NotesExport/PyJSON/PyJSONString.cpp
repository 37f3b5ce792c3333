#include <array>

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
        if (decoded.scalar == replacementCharacter && !isValidUTF8(text.substr(at, decoded.length))) {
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
