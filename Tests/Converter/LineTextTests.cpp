#include "LineText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "PyText.h"
#include "Unescape.h"

namespace ombel {
namespace {

// The rule a line's text follows, from routines of its own: html.unescape, then U+000A and U+00A0
// replaced by spaces.
std::string lineTextRule(std::string_view run, bool decode) {
  std::string text = decode ? pyUnescape(std::string(run)) : std::string(run);
  return pyReplacing(pyReplacing(std::move(text), U'\n', " "), U'\u00A0', " ");
}

std::string appended(std::string_view run, bool decode) {
  std::string line = "kept";
  appendLineText(line, run, decode);
  return line;
}

TEST(LineText, DecodesThenTurnsLineFeedsAndNoBreakSpacesIntoSpaces) {
  const struct {
    std::string_view run;
    bool decode;
    std::string_view text;
  } cases[] = {
      {"", true, ""},
      {"\n", true, " "},
      {"&", true, "&"},
      {"a\nb\n", true, "a b "},
      {"\u00A0a\u00A0", true, " a "},
      {"&nbsp;&#160;&#xa0;&NonBreakingSpace;&nbsp", true, "     "},
      {"&NewLine;&#10;&#xA;", true, "   "},
      {"\u00A9\u00A0\u00AB\u0085", true,
       "\u00A9 \u00AB\u0085"},  // U+0085 is white space, not a no-break space
      {"&amp;&lt;&gt;&quot;&amp", true, "&<>\"&"},
      {"&amp;nbsp;", true, "&nbsp;"},  // decoded once only
      {"&ampx &AMP; &amp ;", true, "&x & & ;"},
      {"&nGt;&nGt;", true, "\u226B\u20D2\u226B\u20D2"},  // longer than the references
      {"&#0;&#x110000;&#1;", true, "\uFFFD\uFFFD"},
      {"&amp;\n&nbsp;", false, "&amp; &nbsp;"},
      {"a\u00A0&amp;\nb", false, "a &amp; b"},
  };
  for (const auto& c : cases) EXPECT_EQ(appended(c.run, c.decode), "kept" + std::string(c.text)) << c.run;
}

// Short runs are read eight bytes at a time and long ones a byte value at a time: every kind of byte
// that may change, at every place in and around a word, in runs on both sides of the length where
// one way gives way to the other, and references that run across a word's end or end the run.
TEST(LineText, FollowsTheRuleWhereverTheChangedBytesFall) {
  const std::vector<std::string> specials{"\n",    "\u00A0", "\u00A9", "&amp;", "&nbsp;",    "&lt;",
                                          "&#10;", "&nbsp",  "&",      "&nGt;", "&NewLine;", "&quot"};
  for (const std::string& special : specials)
    for (std::size_t before = 0; before <= 300; before = before == 17    ? 50
                                                         : before == 75  ? 240
                                                         : before == 260 ? 300
                                                                         : before + 1)
      for (std::size_t after = 0; after <= 9; ++after)
        for (const bool decode : {true, false}) {
          const std::string run = std::string(before, 'x') + special + std::string(after, 'y');
          EXPECT_EQ(appended(run, decode), "kept" + lineTextRule(run, decode)) << run << " " << decode;
        }
}

TEST(LineText, FollowsTheRuleOnMixedRuns) {
  const std::vector<std::string> pieces{"word", " ",    "\n",     "\u00A0", "caf\u00E9", "\U0001F600",
                                        "&",    "&amp", "&nbsp;", "&#160",  "&NewLine;", "&notin;",
                                        "&#x",  ";",    "&lt;",   "\u00BF", "&Eacute",   "&ThickSpace;"};
  std::mt19937 random(17);
  for (int n = 0; n < 2000; ++n) {
    std::string run;
    for (std::size_t count = random() % (n % 2 == 0 ? 12 : 200); count > 0; --count)
      run += pieces[random() % pieces.size()];
    EXPECT_EQ(appended(run, true), "kept" + lineTextRule(run, true)) << run;
  }
}

}  // namespace
}  // namespace ombel
