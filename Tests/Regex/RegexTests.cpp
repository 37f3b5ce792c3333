#include "Regex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ombel {
namespace {

struct Case {
  std::string pattern;
  RegexOptions options;
  std::string subject;
  std::size_t from;
  std::optional<std::string> expected;  // "start-end" and the groups, or nothing for no match
};

std::string described(RegexMatch& match) {
  std::string text = std::to_string(match.start()) + "-" + std::to_string(match.end());
  for (int group = 1; group <= 2; ++group) {
    const std::optional<std::string_view> found = match.group(group);
    text += found ? " [" + std::string(*found) + "]" : " unset";
  }
  return text;
}

TEST(Regex, MatchesAnchoredOrSearchedFromAPosition) {
  const std::vector<Case> cases = {
      {"(a)(b)?", RegexOptions::none, "xxab", 0, "2-4 [a] [b]"},
      {"(a)(b)?", RegexOptions::none, "xxa", 0, "2-3 [a] unset"},
      {"(a)(b)?", RegexOptions::anchored, "xxab", 0, std::nullopt},
      {"(a)(b)?", RegexOptions::anchored, "xxab", 2, "2-4 [a] [b]"},
      {"(a)(b)?", RegexOptions::none, "abxx", 1, std::nullopt},
      // Look-behind sees the byte before the start.
      {"(?<=x)(a)", RegexOptions::anchored, "xa", 1, "1-2 [a] unset"},
      {"(?<=y)(a)", RegexOptions::anchored, "xa", 1, std::nullopt},
      {"(script)", RegexOptions::caseless, "</SCRIPT>", 0, "2-8 [SCRIPT] unset"},
      {"(.)", RegexOptions::utf | RegexOptions::anchored, "\u00e9t\u00e9", 0, "0-2 [\u00e9] unset"},
      {"(.)", RegexOptions::anchored, "\u00e9t\u00e9", 0, "0-1 [\xc3] unset"},
      // Bytes that are not UTF-8 are matched by nothing, and are not read past.
      {"([^<]+)", RegexOptions::utf, "\xff\xe9" "ab<", 0, "2-4 [ab] unset"},
      {"(b.)", RegexOptions::utf, "ab\xf0\x9f", 0, std::nullopt},
      // The end of the subject is a position like any other.
      {"($)", RegexOptions::none, "ab", 2, "2-2 [] unset"},
      {"(a)", RegexOptions::none, "", 0, std::nullopt},
  };
  RegexMatch match(2);
  for (const Case& c : cases) {
    const Regex regex(c.pattern, c.options);
    const bool found = match.find(regex, c.subject, c.from);
    EXPECT_EQ(found ? std::optional(described(match)) : std::nullopt, c.expected)
        << c.pattern << " over " << c.subject << " from " << c.from;
  }
}

TEST(Regex, GroupsBeyondTheMatchDataAreAbsent) {
  RegexMatch match(1);
  ASSERT_TRUE(match.find(Regex("(a)(b)"), "ab"));
  EXPECT_EQ(match.group(1), "a");
  EXPECT_EQ(match.group(2), std::nullopt);
  EXPECT_EQ(match.group(-1), std::nullopt);
}

TEST(Regex, AStartPastTheEndIsAnErrorNotNoMatch) {
  const Regex regex("a");
  RegexMatch match(0);
  EXPECT_FALSE(match.find(regex, "b", 1));
  try {
    match.find(regex, "b", 2);
    FAIL() << "no error";
  } catch (const RegexError& error) {
    EXPECT_LT(error.code(), 0);
    EXPECT_NE(std::string(error.what()).find("offset"), std::string::npos) << error.what();
  }
}

TEST(Regex, AMatchLimitIsAnErrorNotNoMatch) {
  // Both a subject that would match and one that would not: neither may answer "no match".
  const Regex regex("(a|b)*c$");
  const std::string matching = std::string(200, 'a') + "c";
  const std::string failing = std::string(200, 'a') + "c!";
  RegexMatch match(1);
  {
    const RegexMatchLimit limit(0);
    EXPECT_THROW(match.find(regex, matching), RegexError);
    EXPECT_THROW(match.find(regex, failing), RegexError);
  }
  // The limit ends with its scope.
  EXPECT_TRUE(match.find(regex, matching));
  EXPECT_FALSE(match.find(regex, failing));
}

TEST(Regex, APatternThatDoesNotCompileIsAProgrammingError) { EXPECT_THROW(Regex("(a"), std::logic_error); }

}  // namespace
}  // namespace ombel
