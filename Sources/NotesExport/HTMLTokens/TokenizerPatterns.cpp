/*
 * Builds the source text of each tokenizer pattern, compiles it with the options that pattern
 * needs and keeps the result in a table indexed by the enum value. A match looks up its table
 * entry and runs it with the matcher's own match data, which start, end and group then read, so
 * they need a successful match first.
 */
#include "TokenizerPatterns.h"

#include <array>
#include <stdexcept>
#include <string>

namespace ombel {

namespace {

// The scalars of Python's \s (str.isspace), for splicing into a bracket expression.
constexpr std::string_view spaces =
    R"(\t\n\x{0B}\f\r\x{1C}-\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";
// The length counts the escapes as written, 6 for \x{0B} and 8 for \x{2028}, not the scalars they
// stand for.
static_assert(spaces.size() == 104);

std::string patternSource(TokenizerPattern pattern) {
  const std::string I(spaces);
  const std::string W = "[" + I + "]";
  switch (pattern) {
    // A slash right before ">" is left unread, so a match on the name in "<br/>" ends after "br".
    case TokenizerPattern::tagfind: return R"(([a-zA-Z][^\t\n\r\f />\x{0}]*)(?:)" + W + R"(|/(?!>))*)";
    case TokenizerPattern::attrfind:
      // Group 1 is the name, group 2 the "=" with its value, group 3 the value with any quotes
      // still on. For a="b" they are a, ="b" and "b"; for a bare name groups 2 and 3 are absent.
      return R"(((?<=['")" + I + R"(/])[^)" + I + R"(/>][^)" + I + R"(/=>]*)()" + W + "*=+" + W +
             R"(*('[^']*'|"[^"]*"|(?!['"])[^>)" + I + R"(]*))?(?:)" + W + R"(|/(?!>))*)";
    case TokenizerPattern::locateStartTagEnd:
      return R"(<[a-zA-Z][^\t\n\r\f />\x{0}]*(?:[)" + I + R"(/]*(?:(?<=['")" + I + R"(/])[^)" + I +
             R"(/>][^)" + I + R"(/=>]*(?:)" + W + "*=+" + W + R"(*(?:'[^']*'|"[^"]*"|(?!['"])[^>)" + I +
             "]*)" + W + R"(*)?(?:)" + W + R"(|/(?!>))*)*)?)" + W + "*";
    case TokenizerPattern::endtagfind: return "</" + W + "*([a-zA-Z][-.a-zA-Z0-9:_]*)" + W + "*>";
    case TokenizerPattern::declname: return "[a-zA-Z][-_.a-zA-Z0-9]*" + W + "*";
    case TokenizerPattern::commentClose: return "--" + W + "*>";
    case TokenizerPattern::markedSectionClose: return R"(\])" + W + R"(*\])" + W + "*>";
    case TokenizerPattern::msMarkedSectionClose: return R"(\])" + W + "*>";
    case TokenizerPattern::scriptEnd: return "</" + W + "*script" + W + "*>";
    case TokenizerPattern::styleEnd: return "</" + W + "*style" + W + "*>";
  }
  throw std::logic_error("unknown tokenizer pattern");
}

RegexOptions compileOptions(TokenizerPattern pattern) {
  switch (pattern) {
    case TokenizerPattern::tagfind:
    case TokenizerPattern::attrfind:
    case TokenizerPattern::locateStartTagEnd:
    case TokenizerPattern::endtagfind:
    case TokenizerPattern::declname: return RegexOptions::utf | RegexOptions::anchored;
    case TokenizerPattern::scriptEnd:
    case TokenizerPattern::styleEnd: return RegexOptions::utf | RegexOptions::caseless;
    default: return RegexOptions::utf;
  }
}

const Regex& compiled(TokenizerPattern pattern) {
  // The table relies on the enumerators running from zero without gaps and on styleEnd staying
  // last, since the count is derived from it.
  static const auto patterns = [] {
    std::array<const Regex*, tokenizerPatternCount> made;
    for (std::size_t index = 0; index < tokenizerPatternCount; ++index) {
      const auto each = static_cast<TokenizerPattern>(index);
      made[index] = new Regex(patternSource(each), compileOptions(each));  // kept for the process
    }
    return made;
  }();
  return *patterns[static_cast<std::size_t>(pattern)];
}

}  // namespace

bool PatternMatcher::match(TokenizerPattern pattern, std::string_view subject, std::size_t from) {
  if (!match_) match_.emplace(3);  // groups 0 to 3: attrfind has the most
  return match_->find(compiled(pattern), subject, from);
}

}  // namespace ombel
