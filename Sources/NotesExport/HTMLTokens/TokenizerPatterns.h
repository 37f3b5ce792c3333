// The regular expressions of Python's html.parser and _markupbase, with Python's whitespace class
// spelled out, and the matcher the tokenizer runs them with.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "Regex.h"

namespace ombel {

enum class TokenizerPattern {
  // Matched anchored at a position.
  tagfind,
  attrfind,
  locateStartTagEnd,  // the tokenizer finds its end with StartTagEnd; tests check one against the other
  endtagfind,
  declname,
  // Searched from a position.
  commentClose,
  markedSectionClose,
  msMarkedSectionClose,
  scriptEnd,  // case-insensitive
  styleEnd,   // case-insensitive
};

inline constexpr std::size_t tokenizerPatternCount = static_cast<std::size_t>(TokenizerPattern::styleEnd) + 1;
// The searched ones, from commentClose to the last.
inline constexpr std::size_t searchedPatternCount =
    tokenizerPatternCount - static_cast<std::size_t>(TokenizerPattern::commentClose);

// Runs the patterns over valid UTF-8 (positions are byte offsets). The patterns are compiled once
// per process, on first use, and shared; the match data belongs to one matcher, is made on its first
// match (most note bodies need none) and is reused.
class PatternMatcher {
 public:
  // Matches `pattern` over `subject` from `from`: anchored there for the anchored patterns, the
  // first match at or after it for the others. Look-behind may examine the bytes before `from`.
  // False when there is no match. A RegexError passes up unchanged: the tokenizer has no answer of
  // its own for a match that could not be finished, and must not take it for "no match".
  bool match(TokenizerPattern pattern, std::string_view subject, std::size_t from);

  // The last successful match: where it starts and ends, and the text of a capture group (absent
  // when the group took no part).
  std::size_t start() const { return match_->start(); }
  std::size_t end() const { return match_->end(); }
  std::optional<std::string_view> group(int number) const { return match_->group(number); }

 private:
  std::optional<RegexMatch> match_;
};

}  // namespace ombel
