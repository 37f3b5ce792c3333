// A canonical one-line form of a token list: <tag name="value" bare> for start, <tag/> for startEnd,
// </tag> for end and "text" for text, separated by spaces. In quoted texts \ and " are escaped and
// control characters written as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "HTMLToken.h"

namespace ombel::testing {

inline std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

inline std::string dump(const std::vector<HTMLToken>& tokens) {
  std::string out;
  for (const HTMLToken& token : tokens) {
    if (!out.empty()) out += ' ';
    switch (token.kind) {
      case HTMLToken::Kind::text: out += quotedText(token.data); break;
      case HTMLToken::Kind::end:
        out += "</";
        out += token.data;
        out += '>';
        break;
      case HTMLToken::Kind::start:
      case HTMLToken::Kind::startEnd:
        out += '<';
        out += token.data;
        for (const HTMLAttribute& attribute : token.attributes) {
          out += ' ';
          out += attribute.name;
          if (!attribute.value) continue;
          out += '=';
          out += quotedText(*attribute.value);
        }
        out += token.kind == HTMLToken::Kind::startEnd ? "/>" : ">";
        break;
    }
  }
  return out;
}

}  // namespace ombel::testing
