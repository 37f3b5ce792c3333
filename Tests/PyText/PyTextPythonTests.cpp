// Our text primitives against Python's str methods on seeded random texts. Python sees each text
// decoded with errors="replace"; our results, which keep invalid bytes, are compared after the same
// decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PyText.h"
#include "PythonComparison.h"

namespace ombel {
namespace {

using testing::hexList;
using testing::pythonResults;
using testing::RandomText;
using Inputs = std::vector<std::vector<std::string>>;

// Number of random inputs in each test that draws them; the balance check on the contains test is
// also derived from it.
constexpr int inputCount = 10000;

// Applied to our results before comparison, so invalid bytes kept by our functions and U+FFFD
// produced by Python become the same text.
std::string decoded(std::string_view text) { return decodeUTF8(std::string(text)); }

// Decodes each piece on its own and joins the list into the same hex form that Python's list of
// strings is returned in.
std::string decodedPieces(const std::vector<std::string_view>& pieces) {
  std::vector<std::string> texts;
  for (const std::string_view piece : pieces) texts.push_back(decoded(piece));
  return hexList(texts);
}

// The choices take from one to four bytes in UTF-8. U+FFFD is among them because it also matches
// invalid sequences in the text. Each one is a valid scalar, as pySplit and pyReplacing throw for
// anything else.
char32_t randomSeparator(RandomText& random) {
  static const char32_t separators[] = {U'\n',     U'\r',     U' ',      U'/',          U'a',     U'\x1f',
                                        U'\u0085', U'\u00e9', U'\u2028', U'\U0001F600', U'\uFFFD'};
  return separators[random.pick(std::size(separators))];
}

TEST(PyTextAgainstPython, WhitespaceSetIsStrIsspace) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  std::string ours;
  // Goes through every code point, surrogates included, over the same range as the Python loop.
  // Both sides build one list of decimal numbers, so a single comparison shows a missing or an
  // extra entry.
  for (char32_t scalar = 0; scalar <= 0x10FFFF; ++scalar)
    if (isPyWhitespace(scalar)) ours += std::to_string(scalar) + "\n";
  EXPECT_EQ(ours, testing::runPython(
                      "print(''.join(f'{c}\\n' for c in range(0x110000) if chr(c).isspace()), end='')", ""));
}

TEST(PyTextAgainstPython, StripFormsMatchStrStrip) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  // Each test has its own generator and seed, so its inputs do not depend on which other tests
  // ran.
  RandomText random(1);
  Inputs inputs;
  for (int i = 0; i < inputCount; ++i) inputs.push_back({random.text()});
  const auto expected = pythonResults("[f[0].strip(), f[0].lstrip(), f[0].rstrip()]", inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& text = inputs[i][0];
    EXPECT_EQ(hexList({decoded(pyStrip(text)), decoded(pyLStrip(text)), decoded(pyRStrip(text))}),
              expected[i])
        << "input: " << testing::hex(text);
  }
}

TEST(PyTextAgainstPython, StripWithSetMatchesStrLStripAndRStrip) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(2);
  Inputs inputs;
  // The second text is the set of characters to strip, kept short. Values in braces are evaluated
  // from left to right, so the text is drawn before its set on every compiler.
  for (int i = 0; i < inputCount; ++i) inputs.push_back({random.text(), random.text(3)});
  const auto expected = pythonResults("[f[0].lstrip(f[1]), f[0].rstrip(f[1])]", inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& text = inputs[i][0];
    const std::string& chars = inputs[i][1];
    EXPECT_EQ(hexList({decoded(pyLStrip(text, chars)), decoded(pyRStrip(text, chars))}), expected[i])
        << "input: " << testing::hex(text) << " set: " << testing::hex(chars);
  }
}

TEST(PyTextAgainstPython, SplitMatchesStrSplit) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(3);
  Inputs inputs;
  std::vector<char32_t> separators;
  for (int i = 0; i < inputCount; ++i) {
    // The scalar is kept for our function while Python receives it as UTF-8; both lists share the
    // index of the input.
    separators.push_back(randomSeparator(random));
    inputs.push_back({random.text(), encodeScalar(separators.back())});
  }
  const auto expected = pythonResults("f[0].split(f[1])", inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(decodedPieces(pySplit(inputs[i][0], separators[i])), expected[i])
        << "input: " << testing::hex(inputs[i][0]) << " separator: " << testing::hex(inputs[i][1]);
}

TEST(PyTextAgainstPython, UniversalNewlinesMatchTextFileReading) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(4);
  Inputs inputs;
  for (int i = 0; i < inputCount; ++i) inputs.push_back({random.text(16)});
  // Python gets the raw bytes here and decodes them itself before it translates newlines, whereas
  // ours translates first and is decoded afterwards. The order makes no difference: CR and LF are
  // single bytes that never form part of a longer UTF-8 sequence.
  const auto expected = pythonResults(
      "io.TextIOWrapper(io.BytesIO(b[0]), encoding='utf-8', errors='replace', newline=None).read()", inputs,
      "import io");
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(testing::hex(decoded(pyUniversalNewlines(inputs[i][0]))), expected[i])
        << "input: " << testing::hex(inputs[i][0]);
}

TEST(PyTextAgainstPython, ReplacingMatchesStrReplace) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(5);
  Inputs inputs;
  std::vector<char32_t> olds;
  for (int i = 0; i < inputCount; ++i) {
    olds.push_back(randomSeparator(random));
    // A valid replacement: invalid bytes in it could complete an invalid sequence before them, which
    // Python, replacing in decoded text, cannot.
    inputs.push_back({random.text(), encodeScalar(olds.back()), decoded(random.text(2))});
  }
  const auto expected = pythonResults("f[0].replace(f[1], f[2])", inputs);
  // The input is handed over as a copy, because it is still needed for the message when the
  // comparison fails.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(testing::hex(decoded(pyReplacing(inputs[i][0], olds[i], inputs[i][2]))), expected[i])
        << "input: " << testing::hex(inputs[i][0]) << " old: " << testing::hex(inputs[i][1])
        << " replacement: " << testing::hex(inputs[i][2]);
}

TEST(PyTextAgainstPython, ContainsMatchesTheInOperator) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(6);
  Inputs inputs;
  for (int i = 0; i < inputCount; ++i) {
    std::string text = random.text();
    std::string needle;
    if (random.chance(0.5) && !text.empty()) {  // a byte range of the text, possibly cutting a scalar
      const std::size_t start = random.pick(text.size());
      // The length runs from zero to the rest of the text, which the + 1 makes reachable: with 5
      // bytes and start 3 it is 0, 1 or 2. A range cut inside a scalar is an invalid sequence and
      // must match only where U+FFFD would.
      needle = text.substr(start, random.pick(text.size() - start + 1));
    } else {
      needle = random.text(2);
    }
    inputs.push_back({std::move(text), std::move(needle)});
  }
  const auto expected = pythonResults("f[1] in f[0]", inputs);
  int found = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const bool contained = pyContains(inputs[i][0], inputs[i][1]);
    found += contained;
    EXPECT_EQ(contained ? "T" : "F", expected[i])
        << "text: " << testing::hex(inputs[i][0]) << " needle: " << testing::hex(inputs[i][1]);
  }
  // If nearly every answer were the same, a function that returned a constant would agree with
  // Python almost everywhere. With 10000 inputs the number found must lie strictly between 2500
  // and 7500.
  EXPECT_GT(found, inputCount / 4) << "the inputs should hold both answers in fair numbers";
  EXPECT_LT(found, inputCount * 3 / 4) << "the inputs should hold both answers in fair numbers";
}

}  // namespace
}  // namespace ombel
