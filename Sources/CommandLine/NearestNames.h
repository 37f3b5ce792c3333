// Suggestions for a name that was mistyped: a command, an option, a time zone or a folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombel {

// The names of `known` closest to `wrong`, at most `most` of them, nearest first (ties in the order
// of `known`). Closeness is the edit distance, ignoring ASCII case, to the whole name or to its
// last "/"-separated part; names more than a third of their length away (at least 2) are left out.
std::vector<std::string> nearestNames(std::string_view wrong, const std::vector<std::string>& known,
                                      std::size_t most = 3);

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'", each name between two `quote` characters.
std::string quotedChoices(const std::vector<std::string>& names, char quote = '\'');

// The time zone names of places that ICU knows ("Europe/Berlin"), without aliases.
std::vector<std::string> knownTimeZoneNames();

}  // namespace ombel
