// Values spliced into the AppleScript texts sent to Notes.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// An AppleScript string literal: the value in double quotes, each backslash doubled, then each
// double quote escaped. Call it qualified: std::quoted would win by argument-dependent lookup.
std::string quoted(std::string_view value);

}  // namespace ombel
