// How a text run joins the line it is part of, outside code blocks, table cells and links: its
// character references decoded, then each line feed and each U+00A0 made a space, as the line would
// have it when written.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// Appends `run` to `line`: first decoded with html.unescape when `decode`, then with U+000A and
// U+00A0 replaced by U+0020 (pyReplacing). The run is read once, and the stretches between the
// bytes that may change are copied whole.
void appendLineText(std::string& line, std::string_view run, bool decode);

}  // namespace ombel
