// Text on its way to a person's terminal: control characters made visible, so a name from Notes can
// never move the cursor, clear the screen or retitle the window, and widths measured in the columns
// a terminal gives each user-perceived character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombel {

// `text` with every C0 control character, DEL, C1 control character and bidirectional embedding,
// override or isolate written as an escape in the manner of Python's repr ("\x1b", "\r", "\x9b",
// "\u202e"), and each invalid UTF-8 sequence as U+FFFD. With `keepLineBreaks` the line feeds and
// tabs of a message that has several lines stay as they are.
std::string visibleText(std::string_view text, bool keepLineBreaks = false);

// The columns a terminal gives each extended grapheme cluster of UTF-8 `text`: two for East Asian
// wide and fullwidth characters and for emoji shown as emoji (ZWJ sequences and flags included),
// none for a cluster of combining marks or format characters alone, one for the rest. `text` should
// hold no control characters (visibleText removes them).
std::size_t displayColumns(std::string_view text);

// The number of user-perceived characters (extended grapheme clusters) of UTF-8 `text`.
std::size_t characterCount(std::string_view text);

// `text` if it fits in `columns`; otherwise its longest start, cut between two user-perceived
// characters, that fits with "…" after it.
std::string fittedToColumns(std::string_view text, std::size_t columns);

// `text` if it fits in `columns`; otherwise its start and its end, which say the most of a folder
// path, with "…" in place of the middle, cut between user-perceived characters.
std::string elidedToColumns(std::string_view text, std::size_t columns);

}  // namespace ombel
