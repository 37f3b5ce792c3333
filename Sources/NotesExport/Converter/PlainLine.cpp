#include "PlainLine.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ombel {

namespace {

constexpr std::size_t none = std::string_view::npos;

// The length of the match of "\*\*|~~|</?u>|_" at the start of `rest`, 0 when there is none. No two
// alternatives start with the same character, so the one that may match is told by the first.
std::size_t markAt(std::string_view rest) {
  if (rest.starts_with("**") || rest.starts_with("~~")) return 2;
  if (rest.starts_with("<u>")) return 3;
  if (rest.starts_with("</u>")) return 4;
  return rest.front() == '_' ? 1 : 0;
}

// The characters that start a mark, looked up rather than compared one by one.
constexpr std::array<bool, 256> markStartTable = [] {
  std::array<bool, 256> table{};
  for (const char c : {'*', '~', '<', '_'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool startsMark(char c) { return markStartTable[static_cast<unsigned char>(c)]; }

// Appends `text` without the matches of "\*\*|~~|</?u>|_", the text between two matches copied whole.
// A short text (most first lines) is looked through byte by byte; in a long one, the next place of
// each character that starts a mark is looked for again only once passed, so that a long line with
// few marks is scanned at memchr's speed.
void appendWithoutMarks(std::string& out, std::string_view text) {
  constexpr std::size_t shortText = 256;
  std::size_t copied = 0;
  if (text.size() <= shortText) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (!startsMark(text[at])) continue;
      if (const std::size_t mark = markAt(text.substr(at))) {
        out.append(text, copied, at - copied);
        copied = at + mark;
        at += mark - 1;
      }
    }
    out.append(text, copied);
    return;
  }
  constexpr std::array<char, 4> markStarts{'*', '~', '<', '_'};
  std::array<std::size_t, markStarts.size()> next;
  for (std::size_t i = 0; i < markStarts.size(); ++i) next[i] = text.find(markStarts[i]);
  for (;;) {
    const std::size_t at = *std::min_element(next.begin(), next.end());
    if (at == none) break;
    const std::size_t mark = markAt(text.substr(at));
    if (mark != 0) {
      out.append(text, copied, at - copied);
      copied = at + mark;
    }
    const std::size_t resume = at + (mark != 0 ? mark : 1);
    for (std::size_t i = 0; i < markStarts.size(); ++i)
      if (next[i] < resume) next[i] = text.find(markStarts[i], resume);
  }
  out.append(text, copied);
}

}  // namespace

// A match of the link pattern starts at a "[" (or the "!" just before it) and has no choice to
// make: its label runs to the first "]" after the "[", a "(" must follow at once, and its target
// runs to the first ")" after that. The first "]" after a "[" serves every "[" before it, so it is
// looked for again only once passed, which keeps the scan linear.
std::string plainLine(std::string_view line) {
  std::string labelled;
  std::size_t copied = 0;
  std::size_t close = none;
  for (std::size_t open = line.find('['); open != none; open = line.find('[', open + 1)) {
    if (close == none || close < open) close = line.find(']', open + 1);
    if (close == none) break;  // no later "[" has a "]" after it either
    if (close + 1 == line.size() || line[close + 1] != '(') continue;
    const std::size_t end = line.find(')', close + 2);
    if (end == none) break;  // every later "[" would need a ")" after this one
    const std::size_t start = open > copied && line[open - 1] == '!' ? open - 1 : open;
    labelled.append(line, copied, start - copied);
    labelled.append(line, open + 1, close - open - 1);
    copied = end + 1;
    open = end;
  }
  std::string plain;
  if (copied == 0) {
    appendWithoutMarks(plain, line);
  } else {
    labelled.append(line, copied);
    appendWithoutMarks(plain, labelled);
  }
  return plain;
}

}  // namespace ombel
