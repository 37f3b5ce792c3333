#include "LineText.h"

#include <algorithm>
#include <cstring>

#include "ByteScan.h"
#include "CommonReferences.h"
#include "Unescape.h"

namespace ombel {

namespace {

using byteScan::wordSize;

// U+00A0's UTF-8. Its lead byte never stands inside another scalar, and text runs are valid UTF-8,
// so the two bytes together are always the whole scalar.
constexpr char noBreakSpaceLead = '\xC2';
constexpr char noBreakSpaceTrail = '\xA0';
constexpr std::string_view noBreakSpace = "\u00A0";

// Whether `c` may change as a run joins its line: a line feed, U+00A0's lead byte, and when decoding
// the "&" that may start a reference.
template <bool decode>
bool changesInLine(char c) {
  return c == '\n' || c == noBreakSpaceLead || (decode && c == '&');
}

// A common reference's replacement is written as one byte: its own, or the space that replaces U+00A0.
static_assert(std::ranges::all_of(commonReferences::references, [](const auto& reference) {
  return reference.second.size() == 1 || reference.second == "\u00A0";
}));

// The replacements made in what a reference decoded to, from `from` on: a few bytes, which may hold
// a line feed ("&NewLine;", "&#10;") or a no-break space ("&#160;").
void replaceSpacesFrom(std::string& line, std::size_t from) {
  if (std::none_of(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), changesInLine<false>))
    return;
  std::size_t to = from;
  for (std::size_t at = from; at < line.size(); ++at, ++to) {
    if (line[at] == '\n') {
      line[to] = ' ';
    } else if (line[at] == noBreakSpaceLead && at + 1 < line.size() && line[at + 1] == noBreakSpaceTrail) {
      line[to] = ' ';
      ++at;
    } else {
      line[to] = line[at];
    }
  }
  line.resize(to);
}

// 0x80 in each byte of `word` that may change.
template <bool decode>
byteScan::Word matching(byteScan::Word word) {
  return decode ? byteScan::matchingBytes<'\n', noBreakSpaceLead, '&'>(word)
                : byteScan::matchingBytes<'\n', noBreakSpaceLead>(word);
}

// The place of the first byte of `run` that may change, or the run's end: eight bytes at a time,
// and the last few with the word that ends the run, whose bytes of 0 match nothing.
template <bool decode>
std::size_t firstChange(std::string_view run) {
  std::size_t at = 0;
  for (; at + wordSize <= run.size(); at += wordSize)
    if (const byteScan::Word matches = matching<decode>(byteScan::load(run.data() + at)))
      return at + byteScan::firstMatch(matches);
  if (at == run.size()) return at;
  if (run.size() >= wordSize) {
    const byteScan::Word last = byteScan::loadLast(run.data() + run.size(), run.size() - at);
    const byteScan::Word matches = matching<decode>(last);
    return matches != 0 ? at + byteScan::firstMatch(matches) : run.size();
  }
  while (at < run.size() && !changesInLine<decode>(run[at])) ++at;
  return at;
}

// Writes `run` from `at` on into `line` from `end` on, up to the first byte that may change (which
// is written too, as it is) or the run's end, and moves both places there. The line has room for a
// whole word past the run's end: each word is stored whole as soon as it is read.
template <bool decode>
void copyPlainBytes(std::string_view run, std::size_t& at, char* line, std::size_t& end) {
  // Stores `word`, of which `count` bytes are the run's, and moves on to its first byte that may
  // change; true when there is one.
  const auto copied = [&](byteScan::Word word, std::size_t count) {
    byteScan::store(line + end, word);
    const byteScan::Word matches = matching<decode>(word);
    const std::size_t plain = matches != 0 ? byteScan::firstMatch(matches) : count;
    at += plain;
    end += plain;
    return matches != 0;
  };
  for (; at + wordSize <= run.size();)
    if (copied(byteScan::load(run.data() + at), wordSize)) return;
  if (at == run.size()) return;
  // The last bytes, read with the word that ends the run; its bytes of 0 match nothing.
  if (run.size() >= wordSize) {
    copied(byteScan::loadLast(run.data() + run.size(), run.size() - at), run.size() - at);
    return;
  }
  for (; at < run.size(); ++at, ++end) {
    line[end] = run[at];
    if (changesInLine<decode>(run[at])) return;
  }
}

template <bool decode>
void appendLineTextOf(std::string& line, std::string_view run) {
  // Most runs need no change: they are appended as they are, and read once to tell.
  std::size_t end = line.size();
  line.append(run);
  std::size_t at = firstChange<decode>(run);
  if (at == run.size()) return;
  // Room for the run and a word more: the text of a run is never longer than the run, but for the
  // few references whose replacement is longer than they are, which make room of their own. The
  // bytes before the first that may change are in place already.
  line.append(wordSize, '\0');
  end += at;
  for (;;) {
    // The byte at `at` is written at `end` as it is; what it stands for replaces it.
    if (run[at] == '\n') {
      line[end++] = ' ';
      ++at;
    } else if (run[at] == noBreakSpaceLead) {
      const bool noBreak = at + 1 < run.size() && run[at + 1] == noBreakSpaceTrail;
      line[end++] = noBreak ? ' ' : noBreakSpaceLead;
      at += noBreak ? 2 : 1;
    } else if (const CommonReference common = commonReference(run, at); common.length != 0) {
      line[end++] = common.lineByte;
      at += common.length;
    } else {
      line.resize(end);
      at = appendReference(line, run, at);
      replaceSpacesFrom(line, end);
      end = line.size();
      line.resize(end + (run.size() - at) + wordSize);
    }
    copyPlainBytes<decode>(run, at, line.data(), end);
    if (at == run.size()) break;
  }
  line.resize(end);
}

// The same for a long run, decoded into the line as it is and then changed in place: each pass
// runs at memchr's speed.
void appendLongLineText(std::string& line, std::string_view run, bool decode) {
  const std::size_t start = line.size();
  if (decode)
    appendUnescaped(line, run, run.find('&'));
  else
    line += run;
  for (std::size_t at = line.find('\n', start); at != std::string::npos; at = line.find('\n', at + 1))
    line[at] = ' ';
  replaceNoBreakSpaces(line, start);
}

}  // namespace

// Its two bytes are found as they are, since a UTF-8 lead byte never stands inside another scalar.
void replaceNoBreakSpaces(std::string& text, std::size_t from) {
  from = text.find(noBreakSpace, from);
  std::size_t to = from;
  while (from != std::string::npos) {
    text[to++] = ' ';
    from += noBreakSpace.size();
    const std::size_t next = text.find(noBreakSpace, from);
    const std::size_t runEnd = next == std::string::npos ? text.size() : next;
    std::memmove(text.data() + to, text.data() + from, runEnd - from);
    to += runEnd - from;
    from = next;
  }
  if (to != std::string::npos) text.resize(to);
}

void appendLineTextRun(std::string& line, std::string_view run, bool decode) {
  // A long run is read faster by memchr, even three times over, but each call costs its start and
  // each reference or no-break space in the run costs a call more: a sentence is read faster a word
  // at a time.
  constexpr std::size_t longRun = 256;
  if (run.size() >= longRun)
    appendLongLineText(line, run, decode);
  else
    decode ? appendLineTextOf<true>(line, run) : appendLineTextOf<false>(line, run);
}

}  // namespace ombel
