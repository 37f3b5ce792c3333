// TerminalText: control characters made visible, and widths in terminal columns by user-perceived
// character (East Asian wide and emoji two, combining marks none), cut only between characters.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TerminalText.h"

namespace ombel {
namespace {

struct Width {
  std::string text;
  std::size_t columns;
};

TEST(TerminalText, DisplayColumnsCountWideAndEmojiTwiceAndCombiningMarksNot) {
  const std::vector<Width> widths = {
      {"", 0},
      {"Work/2024", 9},
      {"caf\u00E9", 4},                                   // precomposed
      {"cafe\u0301", 4},                                  // e and a combining acute: one character
      {"a\u0308\u0323", 1},                               // two combining marks on one letter
      {"\u0301", 0},                                      // a combining mark with nothing to combine with
      {"\u4EAC\u90FD", 4},                                // CJK ideographs
      {"\uFF21\uFF22", 4},                                // fullwidth Latin letters
      {"\uFF76\uFF80", 2},                                // halfwidth katakana
      {"\uD55C\uAE00", 4},                                // precomposed Hangul
      {"\u1112\u1161\u11AB", 2},                          // Hangul jamo forming one syllable
      {"\U0001F600", 2},                                  // an emoji
      {"\U0001F44D\U0001F3FD", 2},                        // with a skin-tone modifier
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 2},  // a ZWJ family
      {"\U0001F1E9\U0001F1EA", 2},                        // a flag: two regional indicators
      {"\u2764\uFE0F", 2},                                // a text symbol asked to show as emoji
      {"\u2764", 1},                                      // the same shown as text
      {"Kyoto \u4EAC\u90FD \U0001F5FC", 13},
  };
  for (const Width& width : widths) EXPECT_EQ(displayColumns(width.text), width.columns) << width.text;
}

struct Fit {
  std::string text;
  std::size_t columns;
  std::string fitted;
};

TEST(TerminalText, FittedTextIsCutBetweenCharactersWithAnEllipsisWithinItsColumns) {
  const std::vector<Fit> fits = {
      {"Work", 4, "Work"},
      {"Work/2024", 6, "Work/\u2026"},
      {"\u4EAC\u90FD\u5927\u962A", 5, "\u4EAC\u90FD\u2026"},  // a wide character does not fit in 1
      {"\u4EAC\u90FD\u5927\u962A", 6, "\u4EAC\u90FD\u2026"},
      {"cafe\u0301 au lait", 5, "cafe\u0301\u2026"},  // the mark stays with its letter
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467 family", 3,
       "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026"},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467 family", 2, "\u2026"},
      {"abc", 0, ""},
  };
  for (const Fit& fit : fits) {
    const std::string fitted = fittedToColumns(fit.text, fit.columns);
    EXPECT_EQ(fitted, fit.fitted) << fit.text << " in " << fit.columns;
    EXPECT_LE(displayColumns(fitted), fit.columns) << fit.text;
  }
}

TEST(TerminalText, ElidedTextKeepsItsStartAndItsEnd) {
  const std::string path = "Projects/Clients/\u4EAC\u90FD/2024/Offsite \U0001F44D\U0001F3FD";
  EXPECT_EQ(elidedToColumns(path, 100), path);
  for (std::size_t columns = 5; columns < displayColumns(path); ++columns) {
    const std::string elided = elidedToColumns(path, columns);
    EXPECT_LE(displayColumns(elided), columns) << elided;
    EXPECT_GE(displayColumns(elided), columns - 1) << elided;  // at most one column lost to a wide one
    EXPECT_THAT(elided, ::testing::StartsWith("Pr")) << elided;
    EXPECT_THAT(elided, ::testing::HasSubstr("\u2026")) << elided;
  }
  EXPECT_EQ(elidedToColumns(path, 12), "Proje\u2026ite \U0001F44D\U0001F3FD");
}

struct Escape {
  std::string text;
  std::string shown;
  std::string shownAsMessage;  // with the line breaks of a message kept
};

TEST(TerminalText, ControlCharactersAndDirectionOverridesAreWrittenAsEscapes) {
  const std::vector<Escape> escapes = {
      {"Work", "Work", "Work"},
      {"\x1B]0;pwned\x07", "\\x1b]0;pwned\\x07", "\\x1b]0;pwned\\x07"},  // a window title
      {"a\x1B[2Jb", "a\\x1b[2Jb", "a\\x1b[2Jb"},                         // a screen clear
      {"done\rfake", "done\\rfake", "done\\rfake"},
      {"one\ntwo\tthree", "one\\ntwo\\tthree", "one\ntwo\tthree"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"del\x7F", "del\\x7f", "del\\x7f"},
      {"c1\u009B31m", "c1\\x9b31m", "c1\\x9b31m"},
      {"txt.\u202Egpj", "txt.\\u202egpj", "txt.\\u202egpj"},
      {"\u2066iso\u2069", "\\u2066iso\\u2069", "\\u2066iso\\u2069"},
      {"bad\x9B"
       "byte",
       "bad\uFFFDbyte", "bad\uFFFDbyte"},  // a lone byte, never a raw C1 control
      {"\u4EAC\u90FD \U0001F600 caf\u00E9 \u200D", "\u4EAC\u90FD \U0001F600 caf\u00E9 \u200D",
       "\u4EAC\u90FD \U0001F600 caf\u00E9 \u200D"},
  };
  for (const Escape& escape : escapes) {
    EXPECT_EQ(visibleText(escape.text), escape.shown) << escape.shown;
    EXPECT_EQ(visibleText(escape.text, true), escape.shownAsMessage) << escape.shown;
  }
}

}  // namespace
}  // namespace ombel
