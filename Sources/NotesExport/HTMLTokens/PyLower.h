// Python 3's str.lower: the full Unicode lower-case mapping, final sigma included.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// str.lower() of valid UTF-8.
std::string pyLower(std::string_view text);

}  // namespace ombel
