/*
 * Checks the decoding of HTML character references, which must give what Python's html.unescape
 * gives. Fixed cases state the rules for names, numbers and text that is no reference, both for
 * pyUnescape() and for appendUnescaped(), which starts at an ampersand already found.
 * commonReference() is a shortcut for five frequent names, so its answers are held against
 * entityTable(), the full list. The last tests send generated inputs through Python and compare
 * the results, and are skipped where Python is not available.
 */
#include "Unescape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CommonReferences.h"
#include "PythonComparison.h"

namespace ombel {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

// The cases of a test share this one check, so the failure message has to name the input.
void expectUnescapes(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(pyUnescape(c.input), c.expected) << "input: " << c.input;
}

// Upper and lower case are separate names: "&AMP;" is in the table, while "&Amp;" is not and stays
// as written. One name can give two scalars, as "&NotEqualTilde;" does.
TEST(PyUnescape, DecodesNamedReferencesCaseSensitively) {
  expectUnescapes({
      {"&amp;", "&"},
      {"&AMP;", "&"},
      {"&amp", "&"},
      {"&Amp;", "&Amp;"},
      {"&eacute;", "\u00E9"},
      {"&AElig", "\u00C6"},
      {"&NotEqualTilde;", "\u2242\u0338"},
      {"a &lt; b &gt; c", "a < b > c"},
  });
}

// When the whole name is unknown, its longest known beginning is replaced and the rest copied: in
// "&notit;" that is "not", which leaves "it;". Output is not decoded again, so "&ampamp;" ends as
// "&amp;".
TEST(PyUnescape, FallsBackToTheLongestKnownPrefix) {
  expectUnescapes({
      {"&ampx", "&x"},
      {"&copy2019", "\u00A92019"},
      {"&notit;", "\u00ACit;"},
      {"&foo;", "&foo;"},
      {"&xy", "&xy"},
      {"&ampamp;", "&amp;"},
      {"&lt", "<"},
      {"&lta", "<a"},
  });
}

// The number ends at the first character that is no digit of its base, and a semicolon there is
// swallowed but not required. "&#65x" is therefore "A" and "x".
TEST(PyUnescape, DecodesDecimalAndHexadecimalReferences) {
  expectUnescapes({
      {"&#65;", "A"},
      {"&#x41;", "A"},
      {"&#X41", "A"},
      {"&#0065", "A"},
      {"&#65x", "Ax"},
      {"&#x41g", "Ag"},
      {"&#233;&#xe9;", "\u00E9\u00E9"},
      {"&#128512;", "\U0001F600"},
  });
}

// A number can end in three ways besides its own character. Some are mapped to another, as 128 is
// to the euro sign; control codes and noncharacters such as 127 and 0xFFFE vanish; zero,
// surrogates and numbers above 0x10FFFF become U+FFFD. The twenty-digit number does not fit 64
// bits, so it must not wrap round into a valid one.
TEST(PyUnescape, ReplacesNumbersThatNameNoUsableCharacter) {
  expectUnescapes({
      {"&#0;", "\uFFFD"},
      {"&#13;", "\r"},
      {"&#128;", "\u20AC"},
      {"&#x81;", "\u0081"},
      {"&#x9F;", "\u0178"},
      {"&#127;", ""},
      {"&#1;&#11;&#x1F;", ""},
      {"&#xFDD0;&#xFDEF;", ""},
      {"&#xFFFF;", ""},
      {"&#x10FFFE;", ""},
      {"&#x1FFFE;", ""},
      {"&#xD800;", "\uFFFD"},
      {"&#xDFFF;", "\uFFFD"},
      {"&#1114112;", "\uFFFD"},
      {"&#x110000;", "\uFFFD"},
      {"&#99999999999999999999;", "\uFFFD"},
      {"&#x10FFFD;", "\U0010FFFD"},
  });
}

// An ampersand that starts no reference is copied alone and the search goes on right after it, so
// in "&&amp;" the second one is still decoded.
TEST(PyUnescape, CopiesWhatIsNoReference) {
  expectUnescapes({
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xG;", "&#xG;"},
      {"&;", "&;"},
      {"& b", "& b"},
      {"a &", "a &"},
      {"&&amp;", "&&"},
      {"AT&T", "AT&T"},
      {"&\u00E9t\u00E9", "&\u00E9t\u00E9"},
  });
}

TEST(PyUnescape, ExaminesAtMost32ScalarsOfAName) {
  const std::string letters(40, 'a');
  EXPECT_EQ(pyUnescape("&" + letters), "&" + letters);
  const std::string thirtyOne(31, 'b');
  EXPECT_EQ(pyUnescape("&lt" + thirtyOne + "c;"), "<" + thirtyOne + "c;");  // ";" is past the 32nd
  // "lt" and 29 letters make 31 scalars, so the semicolon is still within reach. It stays in the
  // output all the same, because the name that matched is "lt" without it.
  EXPECT_EQ(pyUnescape("&lt" + std::string(29, 'b') + ";"), "<" + std::string(29, 'b') + ";");
  // Non-ASCII scalars count one each, not by their bytes.
  const std::string accents = [] {
    // The string constructor repeats a single char, and this letter takes two bytes in UTF-8.
    std::string text;
    for (int i = 0; i < 31; ++i) text += "\u00E9";
    return text;
  }();
  EXPECT_EQ(pyUnescape("&lt" + accents + "x"), "<" + accents + "x");
}

TEST(PyUnescape, HandsBackTextWithoutAmpersandWithoutCopying) {
  // The text must be too long for the string's internal buffer: moving a heap string keeps its
  // address, while a short one would change address even without a needless copy.
  std::string text(200, 'x');
  const char* buffer = text.data();
  const std::string result = pyUnescape(std::move(text));
  EXPECT_EQ(result, std::string(200, 'x'));
  EXPECT_EQ(result.data(), buffer);
}

// A caller that found the first "&" itself hands its place over; the text before it is copied as it
// is and the rest decoded, after whatever the buffer already holds.
TEST(AppendUnescaped, StartsFromTheFirstAmpersandItIsGiven) {
  // The last case needs explicit lengths because its text holds NUL bytes: six bytes go in, and
  // five come out, as the four of "&#0;" become the three of U+FFFD.
  const struct {
    std::string_view text;
    std::string_view decoded;
  } cases[] = {
      {"&", "&"},
      {"&amp", "&"},
      {"a&amp;", "a&"},
      {"&lt;b&gt;", "<b>"},
      {"x &#233;&#xE9; y", "x \u00E9\u00E9 y"},
      {"caf\u00E9 &nbsp&", "caf\u00E9 \u00A0&"},
      {"&nbsp;&quot;a&quot;&nbsp;&amp;&ampx&nbsp", "\u00A0\"a\"\u00A0&&x\u00A0"},
      {"&notin; &nbsp;&nbsp;", "\u2209 \u00A0\u00A0"},
      {"\r\n&amp;\r", "\r\n&\r"},
      {std::string_view("\0&#0;\0", 6), std::string_view("\0\uFFFD\0", 5)},
  };
  for (const auto& c : cases) {
    std::string out = "kept ";
    appendUnescaped(out, c.text, c.text.find('&'));
    EXPECT_EQ(out, "kept " + std::string(c.decoded)) << c.text;
    // The same text through the other entry point must decode alike.
    EXPECT_EQ(pyUnescape(std::string(c.text)), c.decoded) << c.text;
  }
}

// The common references are told by their first letter and compared eight bytes at once, or byte
// by byte near the end of the text; each gives what the table gives for its name.
TEST(CommonReference, FindsTheFiveWrittenWholeAndNothingElse) {
  // The length counts the ampersand and the semicolon, so "&amp;" gives 5, and 0 means not found.
  // That does not mean no reference: "&amp" and "&eacute;" give 0 here though pyUnescape() decodes
  // them, so a caller still needs the full lookup. The padded texts leave room for the eight-byte
  // comparison, the bare ones do not.
  const struct {
    std::string_view text;
    std::size_t ampersand;
    std::string_view replacement;  // none when empty
    std::size_t length;
  } cases[] = {
      {"&amp;", 0, "&", 5},
      {"x&amp;and more", 1, "&", 5},
      {"&nbsp;", 0, "\u00A0", 6},
      {"&nbsp;&nbsp;&nbsp;", 6, "\u00A0", 6},
      {"&lt;", 0, "<", 4},
      {"&gt;b&gt;", 5, ">", 4},
      {"&quot;", 0, "\"", 6},
      {"&quot;&quot;", 0, "\"", 6},
      {"&amp", 0, "", 0},
      {"&ampxxxxxxxx", 0, "", 0},
      {"&AMP;", 0, "", 0},
      {"&nbsp", 0, "", 0},
      {"&nbs;;;;;;;;;", 0, "", 0},
      {"&lt", 0, "", 0},
      {"&qt;", 0, "", 0},
      {"&eacute;xxxxxx", 0, "", 0},
      {"&", 0, "", 0},
      {"&#38;", 0, "", 0},
      {"&\u00E1mp;xxxx", 0, "", 0},
  };
  for (const auto& c : cases) {
    const CommonReference found = commonReference(c.text, c.ampersand);
    EXPECT_EQ(found.length, c.length) << c.text;
    EXPECT_EQ(found.replacement, c.replacement) << c.text;
    if (c.length != 0) {
      // Table names leave out the ampersand but keep the semicolon: "x&amp;and more" is looked up
      // as "amp;". A name missing from the table would throw here.
      EXPECT_EQ(entityTable().at(c.text.substr(c.ampersand + 1, c.length - 1)), c.replacement) << c.text;
      EXPECT_EQ(found.lineByte, c.replacement == "\u00A0" ? ' ' : c.replacement[0]) << c.text;
    }
  }
}

TEST(EntityTable, HoldsTheHTML5NamesWithAndWithoutSemicolon) {
  const auto& table = entityTable();
  EXPECT_EQ(table.size(), 2231u);
  const auto withSemicolon =
      std::count_if(table.begin(), table.end(), [](const auto& entry) { return entry.first.ends_with(';'); });
  // The remaining 106 names are those accepted without a semicolon.
  EXPECT_EQ(withSemicolon, 2125);
  const std::vector<std::pair<std::string_view, std::string_view>> samples{
      {"amp", "&"},           {"amp;", "&"},
      {"AElig", "\u00C6"},    {"nbsp;", "\u00A0"},
      {"Tab;", "\t"},         {"NewLine;", "\n"},
      {"bsol;", "\\"},        {"quot", "\""},
      {"zwnj;", "\u200C"},    {"acE;", "\u223E\u0333"},
      {"fjlig;", "fj"},       {"Zfr;", "\u2128"},
      {"zfr;", "\U0001D537"},
  };
  for (const auto& [name, replacement] : samples) {
    const auto found = table.find(name);
    ASSERT_NE(found, table.end()) << name;
    EXPECT_EQ(found->second, replacement) << name;
  }
  EXPECT_EQ(table.count("Amp;"), 0u);
  EXPECT_EQ(table.count("nbsp;;"), 0u);
}

TEST(InvalidCharrefs, MapsThe34NumbersOfHTML5) {
  const auto& table = invalidCharrefs();
  EXPECT_EQ(table.size(), 34u);
  EXPECT_EQ(table.at(0x00), U'\uFFFD');
  EXPECT_EQ(table.at(0x0D), U'\r');
  EXPECT_EQ(table.at(0x80), U'\u20AC');
  // This number maps to itself. Its entry still matters, as it sets the number apart from the
  // control codes that are dropped, such as 0x7F below.
  EXPECT_EQ(table.at(0x8D), U'\u008D');
  EXPECT_EQ(table.at(0x9F), U'\u0178');
  EXPECT_EQ(table.count(0x7F), 0u);
}

// Random texts dense in references and near-references.
std::string randomText(std::mt19937& random) {
  // The characters that build references are listed more than once to be drawn more often, so that
  // neighbours like "&", "#", "65" and ";" meet by chance.
  static const std::vector<std::string> pieces{
      "&",      "&",      "&",          "#",      "#",     "x",      "X",           ";",    ";",
      "0",      "1",      "9",          "65",     "128",   "0000",   "99999999999", "D800", "FFFE",
      "10FFFF", "110000", "a",          "e",      "F",     "g",      "z",           "amp",  "lt",
      "gt",     "nbsp",   "copy",       "not",    "notin", "eacute", "AElig",       "Amp",  "NotEqualTilde",
      "acE",    "fjlig",  "Zfr",        " ",      "\t",    "\n",     "\f",          "\r",   "<",
      "\u00E9", "\u00A0", "\U0001F600", "\u2028", "ab",    "Cd"};
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
  // About one text in twenty ends in an ampersand and a run of up to 39 equal letters, to cross
  // the limit of 32 scalars on a name.
  if (random() % 20 == 0) {
    text += '&';
    text.append(random() % 40, "lt"[random() % 2]);
  }
  return text;
}

// Every number up to 0x3FF, which holds all of html._invalid_charrefs and the control codes it
// drops, and a few past the surrogates and the last planes, in decimal and hexadecimal.
TEST(PyUnescape, AgreesWithPythonOnNumericReferences) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t number = 0; number <= 0x3FF; ++number) numbers.push_back(number);
  for (const std::uint32_t number :
       {0xD7FFu, 0xD800u, 0xDFFFu, 0xE000u, 0xFFFDu, 0xFFFEu, 0x10FFFFu, 0x110000u})
    numbers.push_back(number);
  std::vector<std::vector<std::string>> inputs;
  for (const std::uint32_t number : numbers) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(number));
    inputs.push_back({"a&#" + std::to_string(number) + ";b&#x" + hex + "c"});
  }
  // Each input is a list of fields, here a single one, which the Python expression sees as f[0].
  const auto expected = testing::pythonResults("html.unescape(f[0])", inputs, "import html");
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(pyUnescape(inputs[i][0]), testing::fromHex(expected[i])) << "input: " << inputs[i][0];
}

TEST(PyUnescape, AgreesWithPythonOnRandomTexts) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  // The fixed seed makes a failure repeatable with the same build. The distributions are left to
  // the standard library, so another one may produce other texts.
  std::mt19937 random(20240611);
  std::vector<std::vector<std::string>> inputs;
  for (int n = 0; n < 20000; ++n) inputs.push_back({randomText(random)});
  const auto expected = testing::pythonResults("html.unescape(f[0])", inputs, "import html");
  // Results are matched to their inputs by position and arrive as hexadecimal, so they are turned
  // back into bytes before comparing.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(pyUnescape(inputs[i][0]), testing::fromHex(expected[i])) << "input: " << inputs[i][0];
}

}  // namespace
}  // namespace ombel
