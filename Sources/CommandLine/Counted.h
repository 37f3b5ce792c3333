#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombel {

// "1 note", "0 notes", "12 notes": the singular only for exactly one.
inline std::string counted(std::int64_t n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

}  // namespace ombel
