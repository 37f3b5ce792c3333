// The hex form in which test inputs and results cross the pipe to a Python process, so that any
// bytes, line breaks included, survive; also readable in a failure message.
#pragma once

#include <string>
#include <string_view>

namespace ombel::testing {

inline std::string hex(std::string_view bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
  }
  return out;
}

// The bytes of a hex text of lower- or upper-case digit pairs.
inline std::string fromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  return bytes;
}

}  // namespace ombel::testing
