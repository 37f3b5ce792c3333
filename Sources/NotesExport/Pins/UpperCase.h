#pragma once

#include <string>
#include <string_view>

namespace ombel {

// The full Unicode upper-case mapping, independent of the user's locale; invalid UTF-8 becomes U+FFFD.
std::string upperCased(std::string_view text);

}  // namespace ombel
