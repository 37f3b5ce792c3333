#include "StartTagEnd.h"

#include <algorithm>

#include "PyText.h"

namespace ombel {

namespace {

// Runs kept at once: tags whose attributes start inside another tag's quoted value run out of step
// with it, so a few runs may be under way side by side.
constexpr std::size_t keptRuns = 4;
// A walk shorter than this costs less than keeping it.
constexpr std::size_t keptAfter = 4;
// The starts of a long walk go to its bits from here on rather than to the list.
constexpr std::size_t listedUpTo = 1024;

// The sets that end the runs of the two patterns. W is Python's \s, I the same inside brackets.
// "[^\t\n\r\f />\x{0}]": a tag name.
bool endsTagName(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ' ' || c == '/' || c == '>' || c == 0;
}
// "[^I/=>]": the rest of an attribute name.
bool endsAttributeName(char32_t c) { return isPyWhitespace(c) || c == '/' || c == '=' || c == '>'; }
// "[^>I]": an unquoted value.
bool endsBareValue(char32_t c) { return isPyWhitespace(c) || c == '>'; }
bool isSingleQuote(char32_t c) { return c == '\''; }
bool isDoubleQuote(char32_t c) { return c == '"'; }
bool endsSpaces(char32_t c) { return !isPyWhitespace(c); }
bool endsSpacesAndSlashes(char32_t c) { return !isPyWhitespace(c) && c != '/'; }

}  // namespace

bool StartTagEnd::Run::holds(std::size_t at) const {
  if (at < base) return false;
  const std::size_t bit = at - base;
  return bit / 64 < bits.size() && (bits[bit / 64] >> (bit % 64) & 1) != 0;
}

void StartTagEnd::Run::add(std::size_t at) {
  if (at < base) return;
  const std::size_t bit = at - base;
  if (bit / 64 >= bits.size()) bits.resize(bit / 64 + 1);
  bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

StartTagEnd::StartTagEnd()
    : tagNameEnd_(endsTagName),
      nameEnd_(endsAttributeName),
      bareValueEnd_(endsBareValue),
      singleQuote_(isSingleQuote),
      doubleQuote_(isDoubleQuote),
      spacesEnd_(endsSpaces),
      spacesAndSlashesEnd_(endsSpacesAndSlashes) {}

StartTagEnd::~StartTagEnd() = default;

void StartTagEnd::reset(std::string_view input) {
  input_ = input;
  prepared_ = false;
}

// Most bodies need no search at all, so the searches start over only when one is asked for.
void StartTagEnd::prepare() {
  if (prepared_) return;
  for (ScalarSearch* search : {&tagNameEnd_, &nameEnd_, &bareValueEnd_, &singleQuote_, &doubleQuote_,
                               &spacesEnd_, &spacesAndSlashesEnd_})
    search->reset(input_);
  haveLast_ = false;
  runs_.clear();
  if (walk_.capacity() > listedUpTo) walk_ = {};
  prepared_ = true;
}

std::size_t StartTagEnd::locate(std::size_t at) {
  prepare();
  // "<", the letter, then the rest of the name.
  const std::size_t nameEnd = tagNameEnd_.find(at + 2);
  if (haveLast_ && nameEnd == lastNameEnd_) return lastEnd_;
  // "[I/]*", then the attributes; the "W*" after them takes nothing, as they end with white space.
  lastEnd_ = attributesEnd(spacesAndSlashesEnd_.find(nameEnd));
  lastNameEnd_ = nameEnd;
  haveLast_ = true;
  return lastEnd_;
}

// attrfind: "((?<=['\"I/])[^I/>][^I/=>]*)(W*=+W*('[^']*'|\"[^\"]*\"|(?!['\"])[^>I]*))?(?:W|/(?!>))*".
std::optional<std::size_t> StartTagEnd::attributeEnd(std::size_t at) {
  prepare();
  if (at == 0 || at >= input_.size()) return std::nullopt;
  const char32_t before = decodeScalarBefore(input_, at).scalar;
  if (before != '\'' && before != '"' && before != '/' && !isPyWhitespace(before)) return std::nullopt;
  const DecodedScalar first = decodeScalar(input_, at);
  if (isPyWhitespace(first.scalar) || first.scalar == '/' || first.scalar == '>') return std::nullopt;
  const std::size_t nameEnd = nameEnd_.find(at + first.length);
  return trailingEnd(valueEnd(nameEnd).value_or(nameEnd));
}

// The optional group "W*=+W*(value)" at `from`, the first way it matches: the only backtracking that
// can make it match is giving back the last white space before an unclosed quote (the value is then
// empty), or else the last "=" (the value then starts with it).
std::optional<std::size_t> StartTagEnd::valueEnd(std::size_t from) {
  const std::size_t n = input_.size();
  const std::size_t equals = spacesEnd_.find(from);
  if (equals == n || input_[equals] != '=') return std::nullopt;
  std::size_t equalsEnd = equals;
  while (equalsEnd < n && input_[equalsEnd] == '=') ++equalsEnd;
  const std::size_t value = spacesEnd_.find(equalsEnd);
  if (value == n || (input_[value] != '\'' && input_[value] != '"')) return bareValueEnd_.find(value);
  ScalarSearch& quote = input_[value] == '\'' ? singleQuote_ : doubleQuote_;
  if (const std::size_t close = quote.find(value + 1); close < n) return close + 1;
  if (value > equalsEnd) return value - decodeScalarBefore(input_, value).length;
  if (equalsEnd - equals >= 2) return bareValueEnd_.find(equalsEnd - 1);
  return std::nullopt;
}

// "(?:W|/(?!>))*": white space and slashes, but not the slash of a "/>".
std::size_t StartTagEnd::trailingEnd(std::size_t from) {
  const std::size_t end = spacesAndSlashesEnd_.find(from);
  if (end > from && end < input_.size() && input_[end] == '>' && input_[end - 1] == '/') return end - 1;
  return end;
}

std::size_t StartTagEnd::attributesEnd(std::size_t from) {
  walk_.clear();
  Run* own = nullptr;  // this walk, once it is long
  Run* met = nullptr;  // a kept run that this walk reached
  std::size_t at = from;
  for (;;) {
    // `own` holds only starts before `at`, since each attribute takes at least one character.
    met = knownRun(at);
    if (met) break;
    if (own) {
      own->add(at);
    } else {
      walk_.push_back(at);
      if (walk_.size() == listedUpTo) {
        own = &newRun(walk_.front());
        for (const std::size_t start : walk_) own->add(start);
        walk_.clear();
      }
    }
    const std::optional<std::size_t> next = attributeEnd(at);
    if (!next) break;
    at = *next;
  }
  const std::size_t end = met ? met->end : at;
  if (met) {
    met->lastUse = ++uses_;
    for (const std::size_t start : walk_) met->add(start);
  } else if (!own && walk_.size() >= keptAfter) {
    own = &newRun(walk_.front());
    for (const std::size_t start : walk_) own->add(start);
  }
  if (own) own->end = end;
  return end;
}

StartTagEnd::Run* StartTagEnd::knownRun(std::size_t at) {
  for (Run& run : runs_)
    if (run.holds(at)) return &run;
  return nullptr;
}

StartTagEnd::Run& StartTagEnd::newRun(std::size_t base) {
  Run* run;
  if (runs_.capacity() < keptRuns) runs_.reserve(keptRuns);  // so that a kept Run never moves
  if (runs_.size() < keptRuns) {
    run = &runs_.emplace_back();
  } else {
    run = &*std::min_element(runs_.begin(), runs_.end(),
                             [](const Run& a, const Run& b) { return a.lastUse < b.lastUse; });
    *run = Run{};
  }
  run->base = base;
  run->lastUse = ++uses_;
  return *run;
}

}  // namespace ombel
