// plainLine against Python's re.sub with the two patterns it stands for, on a table of shapes and on
// random lines made of the characters the patterns look at.
#include "PlainLine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PythonComparison.h"

namespace ombel {
namespace {

// The inner substitution runs first and puts each link's label in the link's place, so the outer
// one also takes marks out of labels: "[x_y](z)" becomes "x_y" and then "xy". f[0] is the single
// field of each input row built below.
constexpr const char* pythonPlainLine =
    R"(re.sub(r'\*\*|~~|</?u>|_', '', re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', f[0])))";

// Matching goes left to right and removed text is not looked at again: "***" loses its first two
// stars and keeps the third. A label may hold "[" but not "]", so "[[a](b)" gives "[a", and
// "[a][b](c)" keeps its first pair because no "(" follows it.
TEST(PlainLine, LinksBecomeTheirLabelsAndMarksGo) {
  const struct {
    const char* line;
    const char* plain;
  } cases[] = {
      {"", ""},
      {"plain words", "plain words"},
      {"**Call** the _dentist_", "Call the dentist"},
      {"~~gone~~ <u>under</u>", "gone under"},
      {"*one* ~single <b>", "*one* ~single <b>"},
      {"***", "*"},
      {"see [the site](https://x.org/a_b) now", "see the site now"},
      {"![photo](import:a.png)", "photo"},
      {"!![x](y)", "!x"},
      {"[a][b](c)", "[a]b"},
      {"[a] (b)", "[a] (b)"},
      {"[a](b", "[a](b"},
      {"[a](b)[c](d)", "ac"},
      {"[x_y](z)", "xy"},
      {"[a](b))", "a)"},
      {"[[a](b)", "[a"},
      {"[caf\u00E9](\U0001F600)", "caf\u00E9"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainLine(c.line), c.plain) << c.line;
}

TEST(PlainLine, AgreesWithPythonsPatterns) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  const std::vector<std::string> atoms{"[", "]",  "(",   ")",    "!",  "*",      "**",
                                       "~", "~~", "<u>", "</u>", "<",  "u",      ">",
                                       "/", "_",  "x",   " ",    "\n", "\u00E9", "\U0001F600"};
  // The fixed seed makes the engine give the same numbers on each run, so a failing line comes
  // back.
  std::mt19937 random(2718);
  std::uniform_int_distribution<std::size_t> pick(0, atoms.size() - 1);
  // Short lines, and lines of more than 256 bytes, which are scanned another way.
  std::uniform_int_distribution<int> length(0, 30);
  std::uniform_int_distribution<int> longLength(200, 300);
  std::vector<std::string> lines;
  // Each fifth line, where n % 5 is 4, takes 200 to 300 atoms: 1000 long lines among 5000.
  for (int n = 0; n < 5000; ++n) {
    std::string line;
    for (int count = n % 5 == 4 ? longLength(random) : length(random); count > 0; --count)
      line += atoms[pick(random)];
    lines.push_back(line);
  }
  std::vector<std::vector<std::string>> inputs;
  for (const std::string& line : lines) inputs.push_back({line});
  // One call hands Python all the lines; the results come back in input order and hex encoded.
  const std::vector<std::string> expected = testing::pythonResults(pythonPlainLine, inputs, "import re");
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(plainLine(lines[i]), testing::fromHex(expected[i])) << "line: " << lines[i];
}

}  // namespace
}  // namespace ombel
