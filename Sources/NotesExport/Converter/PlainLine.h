// What a note's first line reads as when its name is compared with it: the converter's own link and
// picture references become their labels and its marks are deleted.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// Python's re.sub(r"\*\*|~~|</?u>|_", "", re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", line)), in one
// pass over the line and without a regular expression.
std::string plainLine(std::string_view line);

}  // namespace ombel
