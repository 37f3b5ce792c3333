// Python 3's html.unescape: decodes the named and numeric character references of a text with the
// HTML5 rules, including the longest-prefix fallback for names written without ";".
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace ombel {

// html.unescape. A text without "&" is handed back as it came, without a copy.
std::string pyUnescape(std::string text);

// Appends html.unescape of `text` to `out`, for callers that keep one buffer for many texts and have
// already looked for an "&": `firstAmpersand` is text.find('&') (npos appends `text` as it is).
void appendUnescaped(std::string& out, std::string_view text, std::size_t firstAmpersand);

// Appends what html.unescape makes of the "&" at `ampersand` in `text` and of the reference it may
// start: its replacement, or the "&" alone when it starts none. Returns the position just after what
// was replaced. For callers that look for the "&"s themselves, among other bytes.
std::size_t appendReference(std::string& out, std::string_view text, std::size_t ampersand);

// The HTML5 named character references: name (with its ";", if any) to replacement, 2231 names.
// Built on first use and shared.
const std::unordered_map<std::string_view, std::string_view>& entityTable();

// The numbers whose numeric reference is replaced by another scalar (html._invalid_charrefs).
const std::unordered_map<char32_t, char32_t>& invalidCharrefs();

}  // namespace ombel
