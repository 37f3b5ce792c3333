// How a text run joins the line it is part of, outside code blocks, table cells and links: its
// character references decoded, then each line feed and each U+00A0 made a space, as the line would
// have it when written.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// pyReplacing of U+00A0 by a space in `text` from `from` on, in place.
void replaceNoBreakSpaces(std::string& text, std::size_t from = 0);

// Appends `run` to `line`, read once and copied a word at a time. Does for any run what
// appendLineText does.
void appendLineTextRun(std::string& line, std::string_view run, bool decode);

// Appends `run` to `line`: first decoded with html.unescape when `decode`, then with U+000A and
// U+00A0 replaced by U+0020 (pyReplacing). Inline for a run of one byte, most often the line feed
// between two blocks: a lone "&" decodes to itself, and valid UTF-8 has no lone U+00A0 byte.
inline void appendLineText(std::string& line, std::string_view run, bool decode) {
  if (run.size() == 1)
    line += run[0] == '\n' ? ' ' : run[0];
  else
    appendLineTextRun(line, run, decode);
}

}  // namespace ombel
