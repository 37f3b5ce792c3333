// How a text run joins the line it is part of, outside code blocks, table cells and links: its
// character references decoded, then each line feed and each U+00A0 made a space, as the line would
// have it when written.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// Appends `run` to `line`, read once and copied a word at a time. Does for any run what
// appendLineText does.
void appendLineTextRun(std::string& line, std::string_view run, bool decode);

// Appends `run` to `line`: first decoded with html.unescape when `decode`, then with U+000A and
// U+00A0 replaced by U+0020 (pyReplacing). Inline for the run that is most often alone between
// two blocks, their line feed.
inline void appendLineText(std::string& line, std::string_view run, bool decode) {
  if (run.size() == 1 && run[0] == '\n')
    line += ' ';
  else
    appendLineTextRun(line, run, decode);
}

}  // namespace ombel
