/*
 * Checks that log texts are cut by user-perceived characters, so that accents, emoji sequences and
 * CR LF stay whole. The first test calls firstCharacters directly. The other two look at
 * errorLogText, which turns an exception into a text of at most 80 such characters.
 */
#include "ErrorText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "NotesError.h"

namespace ombel {
namespace {

// CR LF is one character, so the first two of "a\r\nb" take three bytes.
TEST(ErrorTextTest, CountsUserPerceivedCharactersNotBytesOrScalars) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string expected;
  };
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one emoji of five scalars
  const std::string flag = "\U0001F1E9\U0001F1EA";                          // DE, two regional indicators
  const std::vector<Case> cases = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"ab", 3, "ab"},
      {"", 3, ""},
      {"abc", 0, ""},
      {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},
      {family + family + "x", 2, family + family},
      {flag + flag + flag, 1, flag},
      {"a\r\nb", 2, "a\r\n"},
      {"\u1100\u1161\u11A8\u1100", 1, "\u1100\u1161\u11A8"},
      {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstCharacters(c.text, c.count), c.expected) << c.text << " " << c.count;
}

TEST(ErrorTextTest, NamesBridgeErrorsByTheirTextFormAndOthersByTheirMessage) {
  EXPECT_EQ(errorLogText(NotesError::refused("Notes got an error: \"x\"")),
            R"(refused("Notes got an error: \"x\""))");
  EXPECT_EQ(errorLogText(NotesError::timedOut()), "timedOut");
  EXPECT_EQ(errorLogText(std::runtime_error("disk full")), "disk full");
}

TEST(ErrorTextTest, CutsTheTextFormAfterEightyCharacters) {
  const std::string message(200, 'm');
  // The limit covers the wrapper too: refused(" takes 9 characters, which leaves 71 for the
  // message and none for the closing quote.
  EXPECT_EQ(errorLogText(NotesError::refused(message)), "refused(\"" + std::string(71, 'm'));
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "a\u0308";
  const std::string cut = errorLogText(std::runtime_error(accented));
  // Each character is one byte of a and two of the combining mark, so 80 characters are 240 bytes.
  EXPECT_EQ(cut, accented.substr(0, 80 * 3));
}

}  // namespace
}  // namespace ombel
