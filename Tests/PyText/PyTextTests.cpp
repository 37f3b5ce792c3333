/*
 * Checks the text functions on hand-picked inputs with fixed results, without needing Python.
 * Texts are compared scalar by scalar, with an invalid UTF-8 sequence counting as U+FFFD while its
 * bytes are kept in the output unless the operation removes them. The strip forms must return
 * views into their input, and the replacing and newline functions must hand back the same storage
 * when nothing changes. Most tests walk a table whose rows each show one edge case.
 */
#include "PyText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ombel {
namespace {

using Pieces = std::vector<std::string_view>;

// Used for the newline test as well as for stripping, since both need only an input and a result.
struct StripCase {
  std::string_view text;
  std::string_view expected;
};

TEST(PyStrip, DropsPythonWhitespaceAtBothEnds) {
  // Python's set is wider than that of C's isspace: it includes \x1c to \x1f, U+0085, the no-break
  // space and U+3000. The byte order mark, U+FEFF, is not in it and stays at both ends.
  const StripCase cases[] = {
      {"\xe3\x80\x80 a b \x1f", "a b"},
      {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},  // zero width space is not whitespace
      {"\xef\xbb\xbfx\xef\xbb\xbf", "\xef\xbb\xbfx\xef\xbb\xbf"},
      {"\xc2\xa0", ""},
      {"", ""},
      {" \t\n\x0b\x0c\r\x1c\x1d\x1e\x1f", ""},
      {"\xc2\x85\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9fx", "x"},
      {"\r\n x y \r\n", "x y"},
      {" \xff ", "\xff"},            // an invalid byte is U+FFFD, not whitespace, and is kept
      {"x \xe2\x80", "x \xe2\x80"},  // a truncated line separator is not a line separator
  };
  for (const StripCase& c : cases) EXPECT_EQ(pyStrip(c.text), c.expected) << "input: " << c.text;
}

TEST(PyLStripAndPyRStrip, StripOnlyTheirOwnEnd) {
  EXPECT_EQ(pyLStrip(" \xe3\x80\x80x \xc2\xa0"), "x \xc2\xa0");
  EXPECT_EQ(pyRStrip(" \xe3\x80\x80x \xc2\xa0"), " \xe3\x80\x80x");
  EXPECT_EQ(pyLStrip(" \t "), "");
  EXPECT_EQ(pyRStrip(" \t "), "");
}

// One row checks both ends separately, so a case can show that a character is stripped on one side
// and untouched on the other.
struct SetStripCase {
  std::string_view text;
  std::string_view chars;
  std::string_view left;   // lstrip(chars)
  std::string_view right;  // rstrip(chars)
};

TEST(PyStripWithSet, StripsTheScalarsOfTheSet) {
  // The set is a collection of scalars, not a prefix or suffix: in the emoji row the right strip
  // removes the emoji and then b, and stops at a. An empty set strips nothing, not even spaces,
  // unlike the forms that take no set.
  const SetStripCase cases[] = {
      {"## Title", "#", " Title", "## Title"},
      {"a \t \t", " \t", "a \t \t", "a"},
      {" x ", "", " x ", " x "},
      {"\xc3\xa9\xc3\xa9x\xc3\xa9", "\xc3\xa9", "x\xc3\xa9", "\xc3\xa9\xc3\xa9x"},
      {"e\xcc\x81x", "\xc3\xa9", "e\xcc\x81x", "e\xcc\x81x"},  // no canonical equivalence
      {"\xf0\x9f\x98\x80"
       "ab\xf0\x9f\x98\x80",
       "b\xf0\x9f\x98\x80", "ab\xf0\x9f\x98\x80",
       "\xf0\x9f\x98\x80"
       "a"},
      // invalid sequences count as U+FFFD, on either side
      {"\xff\xe2\x80"
       "ab",
       "\xef\xbf\xbd", "ab",
       "\xff\xe2\x80"
       "ab"},
      {"ab\xef\xbf\xbd", "\xfe", "ab\xef\xbf\xbd", "ab"},
      {"xx", "x", "", ""},
  };
  for (const SetStripCase& c : cases) {
    EXPECT_EQ(pyLStrip(c.text, c.chars), c.left) << "input: " << c.text << " set: " << c.chars;
    EXPECT_EQ(pyRStrip(c.text, c.chars), c.right) << "input: " << c.text << " set: " << c.chars;
  }
}

TEST(StripForms, ReturnAViewIntoTheirInput) {
  // The sets in the list below really remove something: \" a\" takes the leading spaces and the
  // first a, \" p\" the trailing spaces and the p of heap. A result held in storage of its own
  // would fall outside the bounds checked.
  const std::string text = "  a text long enough to live on the heap  ";
  for (const std::string_view stripped :
       {pyStrip(text), pyLStrip(text), pyRStrip(text), pyLStrip(text, " a"), pyRStrip(text, " p")}) {
    EXPECT_GE(stripped.data(), text.data());
    EXPECT_LE(stripped.data() + stripped.size(), text.data() + text.size());
  }
  const std::string_view untouched = "nothing to strip";
  // With nothing to strip, the view must begin at the very same address, not merely hold equal
  // characters.
  EXPECT_EQ(pyStrip(untouched).data(), untouched.data());
  EXPECT_EQ(pyStrip(untouched).size(), untouched.size());
}

struct SplitCase {
  std::string_view text;
  char32_t separator;
  Pieces expected;
};

TEST(PySplit, GivesOnePieceMoreThanSeparators) {
  // Separators at either end or next to each other give empty pieces, so \\n\\nb has two
  // separators and three pieces, and empty text still gives one empty piece. Splitting at a line
  // feed leaves a carriage return before it in the piece.
  const SplitCase cases[] = {
      {"", U'\n', {""}},
      {"a", U'\n', {"a"}},
      {"a\n", U'\n', {"a", ""}},
      {"\n\nb", U'\n', {"", "", "b"}},
      {"a/b//c", U'/', {"a", "b", "", "c"}},
      {"a\r\nb", U'\n', {"a\r", "b"}},
      {"x\xe2\x80\xa8y", U'\u2028', {"x", "y"}},
      {"x\xe2\x80y", U'\u2028', {"x\xe2\x80y"}},  // a truncated separator is no separator
      {"\xf0\x9f\x98\x80"
       "a\xf0\x9f\x98\x80",
       U'\U0001F600',
       {"", "a", ""}},
      // U+FFFD also splits at each invalid sequence, whose bytes are dropped with it
      {"a\xffz\xe2\x80"
       "b\xef\xbf\xbd"
       "c",
       U'\uFFFD',
       {"a", "z", "b", "c"}},
      {"a\xffz", U'z', {"a\xff", ""}},
  };
  for (const SplitCase& c : cases)
    EXPECT_EQ(pySplit(c.text, c.separator), c.expected)
        << "input: " << c.text << " separator: U+" << std::hex << static_cast<std::uint32_t>(c.separator);
}

TEST(PySplitAndPyReplacing, RejectValuesThatAreNoScalar) {
  // The first and last surrogate, and the first value past U+10FFFF. The text holds none of them,
  // so the value must be rejected even when there is nothing to match.
  for (const char32_t value : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    EXPECT_THROW(pySplit("a", value), std::invalid_argument) << std::hex << static_cast<std::uint32_t>(value);
    EXPECT_THROW(pyReplacing("a", value, "b"), std::invalid_argument)
        << std::hex << static_cast<std::uint32_t>(value);
  }
}

TEST(PyUniversalNewlines, TurnsEveryCarriageReturnFormIntoOneLineFeed) {
  // A CR followed by LF counts as one line end, any other CR as one of its own: \\n\\r gives two
  // line feeds, and so does \\r\\r\\n. U+2028, U+0085, vertical tab and form feed stay as they
  // are, although str.splitlines would break there.
  const StripCase cases[] = {
      {"a\r\nb\rc\n", "a\nb\nc\n"},
      {"\n\r", "\n\n"},
      {"\r\r\n", "\n\n"},
      {"\r", "\n"},
      {"\r\n\r\n", "\n\n"},
      {"a\xe2\x80\xa8"
       "b\xc2\x85"
       "c\x0b\x0c",
       "a\xe2\x80\xa8"
       "b\xc2\x85"
       "c\x0b\x0c"},
      {"\xff\r\xe2\x80\r\n", "\xff\n\xe2\x80\n"},
      {"", ""},
  };
  for (const StripCase& c : cases) EXPECT_EQ(pyUniversalNewlines(std::string(c.text)), c.expected) << c.text;
}

struct ReplaceCase {
  std::string_view text;
  char32_t old;
  std::string_view replacement;
  std::string_view expected;
};

TEST(PyReplacing, WritesTheReplacementForEveryOccurrence) {
  // An invalid byte is replaced only when the scalar looked for is U+FFFD; in the row with \\xff_
  // it passes through unchanged. A letter followed by a combining accent does not match the
  // precomposed letter.
  const ReplaceCase cases[] = {
      {"a_b__c", U'_', "", "abc"},
      {"abc", U'_', "", "abc"},
      {"a_b", U'_', "__", "a__b"},  // the replacement is not rescanned
      {"\xc3\xa9t\xc3\xa9", U'\u00e9', "e", "ete"},
      {"e\xcc\x81", U'\u00e9', "x", "e\xcc\x81"},
      {"a\xff\xef\xbf\xbd"
       "b",
       U'\uFFFD', "?", "a??b"},
      {"\xff_", U'_', "-", "\xff-"},
      {"", U'a', "b", ""},
  };
  for (const ReplaceCase& c : cases)
    EXPECT_EQ(pyReplacing(std::string(c.text), c.old, c.replacement), c.expected) << "input: " << c.text;
}

TEST(UnchangingTextOperations, HandBackTheSameString) {
  // A hundred characters are too many for the buffer inside the string object, so the text lives
  // on the heap and its address survives a move. A short string would be copied by the move and
  // its address would change even without a new allocation.
  const std::string text(100, 'x');
  std::string copy = text;
  const char* const storage = copy.data();
  // The string must be moved in, because passing a copy would give the function other storage from
  // the start.
  std::string unchanged = pyReplacing(std::move(copy), U'_', "y");
  EXPECT_EQ(unchanged.data(), storage);
  EXPECT_EQ(unchanged, text);
  const char* const again = unchanged.data();
  EXPECT_EQ(pyUniversalNewlines(std::move(unchanged)).data(), again);
}

struct ContainsCase {
  std::string_view text;
  std::string_view needle;
  bool expected;
};

TEST(PyContains, ComparesScalarByScalar) {
  // An empty needle is found in any text, even an empty one. A needle holding part of a sequence
  // is decoded on its own and becomes U+FFFD, so the bytes \\xe2\\x80 are not found within a
  // complete U+2028, yet they do match a lone \\xff or a real U+FFFD.
  const ContainsCase cases[] = {
      {"", "", true},
      {"abc", "", true},
      {"a", "ab", false},
      {"\xc3\xa9", "ab", false},
      {"xabcx", "abc", true},
      {"e\xcc\x81", "\xc3\xa9", false},
      {"\xc3\xa9", "e", false},
      // a byte of a longer sequence is not a scalar of the text
      {"\xe2\x80\xa8", "\x80", false},
      {"\xe2\x80\xa8", "\xe2\x80", false},
      // invalid sequences on either side count as U+FFFD
      {"a\xff"
       "b",
       "\xef\xbf\xbd", true},
      {"a\xff"
       "b",
       "\xfe"
       "b",
       true},
      {"a\xef\xbf\xbd"
       "b",
       "\xe2\x80"
       "b",
       true},
      {"ab", "\xff", false},
  };
  for (const ContainsCase& c : cases)
    EXPECT_EQ(pyContains(c.text, c.needle), c.expected) << "text: " << c.text << " needle: " << c.needle;
}

}  // namespace
}  // namespace ombel
