// PCRE2 behind one small interface with one error policy: a match that PCRE2 cannot finish (a limit
// reached, a start past the subject's end) throws RegexError and never reads as "no match". Each
// caller decides what a RegexError means for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace ombel {

// A match that could not be finished. code() is PCRE2's (negative) error code.
class RegexError : public std::runtime_error {
 public:
  RegexError(int code, const std::string& message);
  int code() const { return code_; }

 private:
  int code_;
};

enum class RegexOptions : std::uint32_t {
  none = 0,
  utf = 1,  // the pattern and subjects are UTF-8 (not checked) and match positions fall on scalar
            // boundaries; a byte of a subject that is not valid UTF-8 is matched by nothing
  caseless = 2,
  anchored = 4,  // a match must begin exactly at the position it is asked for
};

constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
  return static_cast<RegexOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// A compiled pattern, JIT-compiled where PCRE2 has a JIT for this machine. Immutable once built, so
// one instance may be shared by every thread.
class Regex {
 public:
  // Throws std::logic_error when `source` does not compile: the patterns are the program's own.
  explicit Regex(std::string_view source, RegexOptions options = RegexOptions::none);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

 private:
  friend class RegexMatch;
  pcre2_real_code_8* code_;
  bool jitted_;
};

// The match data of one caller, reused from match to match and from pattern to pattern. Belongs to
// one thread at a time.
class RegexMatch {
 public:
  // Room for groups 0 to `groups`.
  explicit RegexMatch(int groups);
  ~RegexMatch();
  RegexMatch(const RegexMatch&) = delete;
  RegexMatch& operator=(const RegexMatch&) = delete;

  // Matches `regex` over `subject` from `from`: anchored there for an anchored pattern, the first
  // match at or after it otherwise. Look-behind may examine the bytes before `from`. False when
  // there is no match; throws RegexError when the match cannot be finished, `from` past the end
  // included.
  bool find(const Regex& regex, std::string_view subject, std::size_t from = 0);

  // The last successful match: where it starts and ends, and the text of a capture group (absent
  // when the group took no part).
  std::size_t start() const { return ovector_[0]; }
  std::size_t end() const { return ovector_[1]; }
  std::optional<std::string_view> group(int number) const;

 private:
  pcre2_real_match_data_8* data_;
  const std::size_t* ovector_;  // PCRE2's, which lives as long as data_
  int groups_;
  int setGroups_ = 0;  // groups 0 to setGroups_ - 1 hold the last match's offsets or PCRE2_UNSET
  std::string_view subject_;
};

// Exists for tests: while one is alive, every match on this thread runs in PCRE2's interpreter and
// gives up with a match-limit error after `limit` steps (none at all for 0), so that each caller's
// handling of a RegexError can be checked. Not nested.
class RegexMatchLimit {
 public:
  explicit RegexMatchLimit(std::uint32_t limit);
  ~RegexMatchLimit();
  RegexMatchLimit(const RegexMatchLimit&) = delete;
  RegexMatchLimit& operator=(const RegexMatchLimit&) = delete;
};

}  // namespace ombel
