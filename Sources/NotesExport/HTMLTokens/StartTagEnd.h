// Where the tokenizer's locateStartTagEnd (html.parser's locatestarttagend_tolerant) ends when
// matched at a "<" and an ASCII letter, found without running the pattern from every "<": with no
// ">" after them, the attributes of one start tag run over the next tags, and html.parser scans the
// rest of the input again for each of them.
//
// The pattern is a tag name, a run of white space and slashes, then attributes one after another,
// each an attrfind match. Whatever follows the attributes always matches, so the pattern never
// backtracks into them: each attribute is the first way attrfind matches at its start, the next one
// begins where it ends, and where the run stops depends only on where it began. A run met again at
// one of its starts therefore stops where it stopped before, and so does a tag whose name ends where
// the last one's did. The scans inside one attribute (to the end of a name, a value, a quote) are
// ScalarSearch searches, which remember what they found for the next tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ScalarSearch.h"

namespace ombel {

class StartTagEnd {
 public:
  StartTagEnd();
  ~StartTagEnd();
  StartTagEnd(const StartTagEnd&) = delete;
  StartTagEnd& operator=(const StartTagEnd&) = delete;

  // Starts over on `input`, which must be valid UTF-8 and outlive the calls that follow.
  void reset(std::string_view input);

  // The end of the locateStartTagEnd match at `at`, which holds "<" and an ASCII letter. Linear
  // in the input over a sequence of calls at growing positions; any order gives the same answers.
  std::size_t locate(std::size_t at);

  // Where an attrfind match at `at` ends, or nothing when attrfind does not match there.
  std::optional<std::size_t> attributeEnd(std::size_t at);

 private:
  // The attribute starts one run passed through, as bits from `base` on, and where it stopped.
  struct Run {
    std::size_t base = 0;
    std::vector<std::uint64_t> bits;
    std::size_t end = 0;
    std::uint64_t lastUse = 0;

    bool holds(std::size_t at) const;
    void add(std::size_t at);
  };

  void prepare();
  std::optional<std::size_t> valueEnd(std::size_t from);
  std::size_t trailingEnd(std::size_t from);
  std::size_t attributesEnd(std::size_t from);
  Run* knownRun(std::size_t at);
  Run& newRun(std::size_t base);

  std::string_view input_;
  bool prepared_ = false;
  ScalarSearch tagNameEnd_;
  ScalarSearch nameEnd_;
  ScalarSearch bareValueEnd_;
  ScalarSearch singleQuote_;
  ScalarSearch doubleQuote_;
  ScalarSearch spacesEnd_;
  ScalarSearch spacesAndSlashesEnd_;
  // The last tag's name end and match end.
  std::size_t lastNameEnd_ = 0;
  std::size_t lastEnd_ = 0;
  bool haveLast_ = false;
  std::vector<Run> runs_;
  std::vector<std::size_t> walk_;  // the starts of the run being walked, until it is kept as a Run
  std::uint64_t uses_ = 0;
};

}  // namespace ombel
