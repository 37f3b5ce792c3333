// StartTagEnd against the patterns it stands in for: attrfind and locateStartTagEnd, run by PCRE2 at
// every position of random texts made of the characters that matter to them.
#include "StartTagEnd.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TokenizerPatterns.h"

namespace ombel {
namespace {

// Characters the patterns treat differently, white space beyond ASCII included.
const std::vector<std::string> characters{
    "<",    "a",    "B",      "x",      "=",      "'",      "\"",     " ",
    "\t",   "\n",   "\f",     "\r",     "/",      ">",      "-",      std::string(1, '\0'),
    "\x0b", "\x1c", "\u00A0", "\u0085", "\u3000", "\u2028", "\u00E9", "&",
    "!",
};

std::string randomText(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  std::string text;
  while (text.size() < length) text += characters[pick(random)];
  return text;
}

bool startsScalar(const std::string& text, std::size_t at) {
  return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

TEST(StartTagEnd, AttributeEndsWhereAttrfindEnds) {
  std::mt19937 random(7);
  PatternMatcher matcher;
  StartTagEnd ends;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomText(random, 1 + round % 40);
    ends.reset(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (!startsScalar(text, at)) continue;
      const bool matches = matcher.match(TokenizerPattern::attrfind, text, at);
      const std::optional<std::size_t> end = ends.attributeEnd(at);
      ASSERT_EQ(end.has_value(), matches) << "at " << at << " of \"" << text << "\"";
      if (matches) {
        ASSERT_EQ(*end, matcher.end()) << "at " << at << " of \"" << text << "\"";
      }
    }
  }
}

// Every "<" and letter from the start to the end, as the tokenizer asks, and then from the end back,
// which finds what the kept runs and searches might wrongly carry from one tag to an earlier one.
TEST(StartTagEnd, LocatesWhereLocateStartTagEndEnds) {
  std::mt19937 random(11);
  PatternMatcher matcher;
  StartTagEnd ends;
  for (int round = 0; round < 3000; ++round) {
    // Long texts too, beyond the searches' blocks, with tags whose attributes run over each other.
    std::string text = randomText(random, 1 + round % 60);
    if (round % 10 == 0)
      for (int copy = 0; copy < 300; ++copy) text += randomText(random, 1 + copy % 7);
    std::vector<std::size_t> tags;
    for (std::size_t at = 0; at + 1 < text.size(); ++at)
      if (text[at] == '<' && std::isalpha(static_cast<unsigned char>(text[at + 1]))) tags.push_back(at);
    for (const bool backwards : {false, true}) {
      ends.reset(text);
      for (std::size_t index = 0; index < tags.size(); ++index) {
        const std::size_t at = tags[backwards ? tags.size() - 1 - index : index];
        ASSERT_TRUE(matcher.match(TokenizerPattern::locateStartTagEnd, text, at));
        ASSERT_EQ(ends.locate(at), matcher.end()) << "at " << at << " of \"" << text << "\"";
      }
    }
  }
}

// The shapes that made each "<" scan the rest of the input, and a few more of their kind.
TEST(StartTagEnd, LocatesInRepeatedUnclosedTags) {
  PatternMatcher matcher;
  StartTagEnd ends;
  for (const std::string piece : {"<a x", "<a x=\"", "<a x='", "<a ", "<a/", "<a x=", "<a x=\"y\"", "/<=<a",
                                  "<a y=\" z=\"", "<a x=\"' y='\"", "<a\u3000x "}) {
    std::string text;
    for (int copy = 0; copy < 300; ++copy) text += piece;
    ends.reset(text);
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
      if (text[at] != '<' || !std::isalpha(static_cast<unsigned char>(text[at + 1]))) continue;
      ASSERT_TRUE(matcher.match(TokenizerPattern::locateStartTagEnd, text, at));
      ASSERT_EQ(ends.locate(at), matcher.end()) << "at " << at << " of " << piece << " repeated";
    }
  }
}

}  // namespace
}  // namespace ombel
