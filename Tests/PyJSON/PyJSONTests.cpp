/*
 * Checks the JSON writer against fixed texts, without needing Python. Values are built through the
 * PyJSON factories and written by compact, indented or write, the last of which appends to a
 * string with a chosen indent and starting level. Strings are also checked through the free
 * functions that quote them. One table of floats serves two tests, once under the default locale
 * and once under a locale with a decimal comma.
 */
#include "PyJSON.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "CommaLocale.h"

namespace ombel {
namespace {

// Shared by the compact and the indented test, so both layouts are shown for the same nested
// value.
PyJSON sampleObject() {
  return PyJSON::object(
      {{"a", PyJSON::integer(1)}, {"b", PyJSON::array({PyJSON::boolean(true), PyJSON::null()})}});
}

TEST(PyJSONCompact, SeparatesWithCommaSpaceAndColonSpace) {
  const std::string text = sampleObject().compact();
  EXPECT_EQ(text, R"({"a": 1, "b": [true, null]})");
  EXPECT_EQ(text.size(), 27u);
}

TEST(PyJSONIndented, PutsEachMemberOnItsOwnLineTwoSpacesPerLevel) {
  EXPECT_EQ(sampleObject().indented(), "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    null\n  ]\n}");
  const PyJSON nested = PyJSON::object({{"o", PyJSON::object({{"k", PyJSON::integer(1)}})}});
  EXPECT_EQ(nested.indented(), "{\n  \"o\": {\n    \"k\": 1\n  }\n}");
}

TEST(PyJSONIndented, KeepsEmptyContainersOnOneLine) {
  EXPECT_EQ(PyJSON::array({}).indented(), "[]");
  EXPECT_EQ(PyJSON::object({}).indented(), "{}");
  const PyJSON value = PyJSON::object({{"a", PyJSON::array({})}, {"b", PyJSON::object({})}});
  EXPECT_EQ(value.indented(), "{\n  \"a\": [],\n  \"b\": {}\n}");
  EXPECT_EQ(value.compact(), R"({"a": [], "b": {}})");
}

// Zero is not the same as compact: each element still gets its own line, only without leading
// spaces, and the comma has no space after it.
TEST(PyJSONWrite, BreaksLinesWithIndentZero) {
  std::string out;
  PyJSON::array({PyJSON::integer(1), PyJSON::array({PyJSON::integer(2)})}).write(out, 0, 0);
  EXPECT_EQ(out, "[\n1,\n[\n2\n]\n]");
}

TEST(PyJSONWrite, BreaksLinesWithoutIndentingForANegativeIndent) {
  std::string out;
  PyJSON::array({PyJSON::integer(1), PyJSON::array({PyJSON::integer(2)})}).write(out, -1, 0);
  EXPECT_EQ(out, "[\n1,\n[\n2\n]\n]");
}

// At level 1 with indent 2 the elements stand at level 2, four spaces in, and the closing bracket
// at level 1, two spaces in. The opening bracket gets no indentation, since it continues whatever
// the string already holds.
TEST(PyJSONWrite, AppendsAtTheGivenLevel) {
  std::string out = "x";
  PyJSON::array({PyJSON::integer(1)}).write(out, 2, 1);
  EXPECT_EQ(out, "x[\n    1\n  ]");
}

// Members are written as the list given, with no sorting and no merging, so avoiding repeated keys
// is up to whoever builds the object.
TEST(PyJSONObject, WritesDuplicateKeysInOrder) {
  const PyJSON value =
      PyJSON::object({{"k", PyJSON::integer(2)}, {"a", PyJSON::null()}, {"k", PyJSON::integer(1)}});
  EXPECT_EQ(value.compact(), R"({"k": 2, "a": null, "k": 1})");
}

TEST(PyJSONObject, EscapesKeysLikeStrings) {
  EXPECT_EQ(PyJSON::object({{"a\"b\n\xff", PyJSON::integer(1)}}).compact(), "{\"a\\\"b\\n\xef\xbf\xbd\": 1}");
}

TEST(PyJSONScalars, AreWrittenAsJSONDumpsWritesThem) {
  // The lowest 64-bit integer is a case of its own because its magnitude does not fit the signed
  // type, so negating it before printing would overflow.
  const std::pair<PyJSON, std::string_view> cases[] = {
      {PyJSON::boolean(true), "true"},
      {PyJSON::boolean(false), "false"},
      {PyJSON::null(), "null"},
      {PyJSON::integer(0), "0"},
      {PyJSON::integer(-7), "-7"},
      {PyJSON::integer(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {PyJSON::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {PyJSON::string(""), "\"\""},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value.compact(), expected);
    EXPECT_EQ(value.indented(), expected);
  }
}

TEST(PyJSONString, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  // Non-ASCII text passes through unescaped, including U+2028 and U+0085. How many U+FFFD an
  // invalid sequence gives depends on how far it was valid: the cut-off \xf0\x9f\x98 could still
  // have become a scalar and gives one, while in \xed\xa0\x80 the second byte already cannot
  // follow the first, so each byte gives its own.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a\tb\nc\"d", R"("a\tb\nc\"d")"},
      {"\\", R"("\\")"},
      {"\b\f\r", R"("\b\f\r")"},
      {"\x1b", R"("\u001b")"},
      {std::string_view("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"/\x7f", "\"/\x7f\""},
      {"\xc3\xa9\xf0\x9f\x98\x80\xe2\x80\xa8\xc2\x85", "\"\xc3\xa9\xf0\x9f\x98\x80\xe2\x80\xa8\xc2\x85\""},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
      // each invalid sequence becomes one U+FFFD
      {"a\xff"
       "b",
       "\"a\xef\xbf\xbd"
       "b\""},
      {"\xe2\x80"
       "\n",
       "\"\xef\xbf\xbd\\n\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xf0\x9f\x98", "\"\xef\xbf\xbd\""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(pyJSONString(text), expected) << "input: " << text;
    // The free function and the string node must give the same text for each input.
    EXPECT_EQ(PyJSON::string(std::string(text)).compact(), expected) << "input: " << text;
  }
}

TEST(AppendPyJSONString, AppendsToWhatIsThere) {
  std::string out = "key=";
  appendPyJSONString(out, "v\"");
  EXPECT_EQ(out, R"(key="v\"")");
}

struct FloatCase {
  double value;
  std::string_view expected;
};

// The exact binary value decides the rounding, not the decimal literal: 12.35 is stored slightly
// low and gives 12.3, 0.05 slightly high and gives 0.1. Only values a double holds exactly, such
// as 12.25, are real ties and go to the even digit. The sign of zero survives rounding, and the
// exponent form starts at 1e16, as in Python's repr.
const FloatCase floatCases[] = {
    {3.14159, "3.1"},
    {2.0, "2.0"},
    {1.96, "2.0"},
    {0.04, "0.0"},
    {-0.04, "-0.0"},
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {12.25, "12.2"},  // an exact tie, to even
    {12.75, "12.8"},  // an exact tie, to even
    {12.35, "12.3"},  // just below the tie
    {0.05, "0.1"},    // just above the tie
    {-12.25, "-12.2"},
    {100.0, "100.0"},
    {1234567.25, "1234567.2"},
    {1e15, "1000000000000000.0"},
    {1e16, "1e+16"},
    {1.5e300, "1.5e+300"},
    {5e-324, "0.0"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

TEST(PyJSONFloat, IsRoundedToOneDecimalAndWrittenAsPythonReprs) {
  for (const FloatCase& c : floatCases) EXPECT_EQ(PyJSON::floating(c.value).compact(), c.expected) << c.value;
}

TEST(PyJSONFloat, IgnoresTheProcessLocale) {
  const testing::CommaLocale locale;
  if (!locale.active())
    GTEST_SKIP() << "localedef cannot make a de_DE locale here, so the locale test is skipped";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 3.25);
  // Proves that the comma is really in effect; otherwise the loop below would pass without testing
  // anything. 3.25 is an exact tie, hence 3,2.
  ASSERT_STREQ(printed, "3,2") << "the locale should use a decimal comma";
  for (const FloatCase& c : floatCases) EXPECT_EQ(PyJSON::floating(c.value).compact(), c.expected) << c.value;
}

}  // namespace
}  // namespace ombel
