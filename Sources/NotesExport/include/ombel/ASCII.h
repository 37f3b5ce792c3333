// Case mapping of the ASCII letters only, for texts whose case rule is ASCII or whose other
// characters cannot matter: file extensions, language tags, tag names of plain ASCII.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace ombel {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), asciiLower);
  return lowered;
}

// Whether `text` equals `lower` (which is in lower case) once its ASCII letters are lowered.
constexpr bool equalsIgnoringASCIICase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                   [](char a, char b) { return asciiLower(a) == b; });
}

}  // namespace ombel
