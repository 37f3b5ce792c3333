// The separators of the dump files that the listing and body scripts write: records end with
// character 30 and their fields are parted by character 31, with nothing escaped.
#pragma once

namespace ombel {

inline constexpr char32_t recordSeparator = U'\u001E';
inline constexpr char32_t unitSeparator = U'\u001F';

}  // namespace ombel
