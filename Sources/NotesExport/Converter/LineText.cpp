#include "LineText.h"

#include <algorithm>
#include <array>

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

// A common reference's replacement is written as one byte: its own, or the space that replaces U+00A0.
static_assert(std::ranges::all_of(commonReferences::references, [](const auto& reference) {
  return reference.second.size() == 1 || reference.second == "\u00A0";
}));

// The replacements made in what a reference decoded to, from `from` on: a few bytes, which may hold
// a line feed ("&NewLine;", "&#10;") or a no-break space ("&#160;").
void replaceSpacesFrom(std::string& line, std::size_t from) {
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

// Writes `run` from `at` on into `line` from `end` on, up to the first byte that may change (which
// is written too, as it is) or the run's end, and moves both places there. The line has room for a
// whole word past the run's end: each word is stored whole as soon as it is read.
template <bool decode>
void copyPlainBytes(std::string_view run, std::size_t& at, char* line, std::size_t& end) {
  const auto matching = [](byteScan::Word word) {
    return decode ? byteScan::matchingBytes<'\n', noBreakSpaceLead, '&'>(word)
                  : byteScan::matchingBytes<'\n', noBreakSpaceLead>(word);
  };
  // Stores `word`, of which `count` bytes are the run's, and moves on to its first byte that may
  // change; true when there is one.
  const auto copied = [&](byteScan::Word word, std::size_t count) {
    byteScan::store(line + end, word);
    const byteScan::Word matches = matching(word);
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
  const auto special = [](char c) { return c == '\n' || c == noBreakSpaceLead || (decode && c == '&'); };
  for (; at < run.size(); ++at, ++end) {
    line[end] = run[at];
    if (special(run[at])) return;
  }
}

template <bool decode>
void appendLineTextOf(std::string& line, std::string_view run) {
  // Room for the run and a word more: the text of a run is never longer than the run, but for the
  // few references whose replacement is longer than they are, which make room of their own.
  std::size_t end = line.size();
  line.resize(end + run.size() + wordSize);
  for (std::size_t at = 0;;) {
    copyPlainBytes<decode>(run, at, line.data(), end);
    if (at == run.size()) break;
    // The byte at `at` is written at `end` as it is; what it stands for replaces it.
    if (run[at] == '\n') {
      line[end++] = ' ';
      ++at;
    } else if (run[at] == noBreakSpaceLead) {
      const bool noBreak = at + 1 < run.size() && run[at + 1] == noBreakSpaceTrail;
      line[end++] = noBreak ? ' ' : noBreakSpaceLead;
      at += noBreak ? 2 : 1;
    } else if (const CommonReference common = commonReference(run, at); common.length != 0) {
      line[end++] = common.replacement.size() == 1 ? common.replacement[0] : ' ';
      at += common.length;
    } else {
      line.resize(end);
      at = appendReference(line, run, at);
      replaceSpacesFrom(line, end);
      end = line.size();
      line.resize(end + (run.size() - at) + wordSize);
    }
  }
  line.resize(end);
}

// The same for a long run, which is read at memchr's speed: the next place of each byte that may
// change is looked for again only once it is passed, and the stretches between are copied whole.
template <bool decode>
void appendLongLineTextOf(std::string& line, std::string_view run) {
  constexpr std::array<char, 3> changing{'\n', noBreakSpaceLead, '&'};
  constexpr std::size_t kinds = decode ? 3 : 2;
  std::array<std::size_t, kinds> next;
  for (std::size_t kind = 0; kind < kinds; ++kind) next[kind] = run.find(changing[kind]);
  std::size_t copied = 0;
  for (;;) {
    const std::size_t at = *std::min_element(next.begin(), next.end());
    if (at == std::string_view::npos) break;
    std::size_t resume = at + 1;
    if (run[at] == noBreakSpaceLead && (at + 1 == run.size() || run[at + 1] != noBreakSpaceTrail)) {
      // another scalar of the same lead byte, kept as it is
    } else if (run[at] != '&') {
      line.append(run, copied, at - copied);
      line += ' ';
      copied = resume = at + (run[at] == '\n' ? 1 : 2);
    } else if (const CommonReference common = commonReference(run, at); common.length != 0) {
      line.append(run, copied, at - copied);
      line += common.replacement.size() == 1 ? common.replacement[0] : ' ';
      copied = resume = at + common.length;
    } else {
      line.append(run, copied, at - copied);
      const std::size_t decoded = line.size();
      copied = resume = appendReference(line, run, at);
      replaceSpacesFrom(line, decoded);
    }
    for (std::size_t kind = 0; kind < kinds; ++kind)
      if (next[kind] < resume) next[kind] = run.find(changing[kind], resume);
  }
  line.append(run, copied);
}

}  // namespace

void appendLineTextRun(std::string& line, std::string_view run, bool decode) {
  // Past a few words, memchr reads faster than a word at a time, even three times over.
  constexpr std::size_t longRun = 64;
  if (run.size() >= longRun)
    decode ? appendLongLineTextOf<true>(line, run) : appendLongLineTextOf<false>(line, run);
  else
    decode ? appendLineTextOf<true>(line, run) : appendLineTextOf<false>(line, run);
}

}  // namespace ombel
