#include "Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PythonComparison.h"

namespace ombel {
namespace {

using testing::hex;

// The standard Base64 alphabet, in the order of the values it stands for.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Python's decoding, None where it fails.
constexpr char b64decodeOrNone[] =
    "import base64\n"
    "def decode(text):\n"
    "  try: return base64.b64decode(text)\n"
    "  except ValueError: return None\n";

struct DecodeCase {
  std::string_view text;
  std::optional<std::string_view> expected;
};

TEST(PyBase64Decode, DecodesAsBase64B64decodeDoes) {
  const DecodeCase cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"", ""},
      {"QU JD", "ABC"},
      {"QU\r\nJD\n", "ABC"},
      {"=QUJD", "ABC"},
      {"QU=JD", "ABC"},   // a lone "=" inside a group is skipped
      {"QQ==QUJD", "A"},  // completed padding ends the data
      {"QUJD====", "ABC"},
      {"QUI==", "AB"},
      {"QUI= =", "AB"},
      {"QUJ=D", "AB"},
      {"QQ=A=", std::string_view("A\0", 2)},
      {"QU-J_D.", "ABC"},  // URL-safe characters are foreign here
      {"AP8=", std::string_view("\x00\xff", 2)},
      {"////", "\xff\xff\xff"},
      {"++++", "\xfb\xef\xbe"},
      {"QUI", std::nullopt},
      {"Q", std::nullopt},
      {"QQ=", std::nullopt},  // one pad is not enough after two characters
      {"Q===", std::nullopt},
      {"QUJDQQ", std::nullopt},
      {"\n\t ", ""},
  };
  for (const DecodeCase& c : cases) {
    const std::optional<std::string> decoded = pyBase64Decode(c.text);
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << "input: " << c.text;
    if (decoded) {
      EXPECT_EQ(hex(*decoded), hex(*c.expected)) << "input: " << c.text;
    }
  }
}

TEST(PyBase64Decode, FailsOnNonASCIIWhereverItStands) {
  for (const std::string_view text : {"\xc3\xa9QUJD", "QU\xc3\xa9JD", "QUJD\xc3\xa9", "QQ==\xc3\xa9",
                                      "QQ==QUJD\xff", "\x80", "QUJDQUJDQUJD\xe2\x80\xa8QUJD"})
    EXPECT_EQ(pyBase64Decode(text), std::nullopt) << "input: " << hex(text);
}

TEST(PyBase64Decode, DecodesLongPayloadsWithLineBreaks) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  // The standard encoding of those bytes, 76 characters a line.
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]),
               c = static_cast<unsigned char>(bytes[i + 2]);
    text += {alphabet[a >> 2], alphabet[((a & 3) << 4) | (b >> 4)], alphabet[((b & 15) << 2) | (c >> 6)],
             alphabet[c & 63]};
    if (text.size() % 77 == 76) text += '\n';
  }
  EXPECT_EQ(text.substr(0, 12), "AAcOFRwjKjE4");
  EXPECT_EQ(pyBase64Decode(text), bytes);
}

// pyBase64Decode's result as pythonResults writes b64decode's.
std::string decodedHex(std::string_view text) {
  const std::optional<std::string> decoded = pyBase64Decode(text);
  return decoded ? hex(*decoded) : "-";
}

// Expects pyBase64Decode to give b64decode's result for each input, and returns how many inputs
// fail to decode.
int expectDecodedAsPythonDoes(const std::vector<std::vector<std::string>>& inputs) {
  const auto expected = testing::pythonResults("decode(f[0])", inputs, b64decodeOrNone);
  int failures = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string decoded = decodedHex(inputs[i][0]);
    failures += decoded == "-";
    EXPECT_EQ(decoded, expected[i]) << "input: " << hex(inputs[i][0]);
  }
  return failures;
}

// The bytes that a text of alphabet characters only stands for, bit by bit: the slow way, to check
// the quick one.
std::string bitsOf(std::string_view text) {
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    bits = bits << 6 | static_cast<std::uint32_t>(std::string_view(alphabet).find(c));
    if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8));
  }
  return bytes;
}

// `length` alphabet characters from the `start`th on, round and round.
std::string alphabetRun(std::size_t start, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += alphabet[(start + i) % 64];
  return text;
}

TEST(PyBase64Decode, DecodesEveryCharacterAtEveryPlaceOfABlock) {
  // 16 characters at a time are decoded together: each character at each place of a block, and
  // texts of every length up to seven blocks, which end within, at and after a block.
  for (std::size_t start = 0; start < 64; ++start)
    for (const std::size_t length : {16, 32, 48, 64, 80, 96, 112}) {
      const std::string text = alphabetRun(start, length);
      EXPECT_EQ(decodedHex(text), hex(bitsOf(text))) << "input: " << text;
    }
  for (std::size_t length = 0; length <= 112; length += 4) {
    const std::string text = alphabetRun(length, length);
    EXPECT_EQ(decodedHex(text), hex(bitsOf(text))) << "input: " << text;
  }
}

// The characters next to the ranges of the alphabet, those that stop a run of groups (padding, any
// non-ASCII byte) and those that are skipped (line breaks, spaces, URL-safe characters).
constexpr std::string_view strangers[] = {
    "\n", "\r\n", " ", "\0",   "*", ",",  "-",   ".",    ":",    "@",        "[",
    "_",  "`",    "{", "\x7f", "=", "==", "===", "\x80", "\xff", "\xc3\xa9", "\xe2\x80\xa8",
    "+/"};

TEST(PyBase64DecodeAgainstPython, MatchesB64decodeWithAStrangerAtEveryPlace) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  // One or two characters outside the alphabet at every place of a text long enough for several
  // blocks before and after them, padded or not.
  std::vector<std::vector<std::string>> inputs;
  for (const std::size_t length : {96, 98, 99})
    for (const std::string_view stranger : strangers)
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text = alphabetRun(at, length) + std::string((4 - length % 4) % 4, '=');
        text.insert(at, stranger);
        inputs.push_back({text});
        text.insert(std::min(text.size(), at + 1 + at % 7), "\n");
        inputs.push_back({text});
      }
  // Wrapped payloads, the longer with a pad at its end, at every width around a block's.
  for (std::size_t width = 1; width <= 70; ++width)
    for (const std::string_view lineBreak : {"\n", "\r\n"})
      for (const std::size_t length : {200, 202}) {
        std::string text = alphabetRun(width, length);
        for (std::size_t at = width; at < text.size(); at += width + lineBreak.size())
          text.insert(at, lineBreak);
        inputs.push_back({text + (length % 4 ? "==" : "")});
      }
  expectDecodedAsPythonDoes(inputs);
}

TEST(PyBase64DecodeAgainstPython, MatchesB64decodeOnLongRandomPayloads) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  // Pictures as notes carry them: long runs, wrapped or not, now and then with a stranger, padded,
  // cut short or followed by more.
  testing::RandomText random(21);
  std::vector<std::vector<std::string>> inputs;
  for (int i = 0; i < 400; ++i) {
    const std::size_t width = random.chance(0.5) ? 0 : 1 + random.pick(100);
    std::string text;
    for (std::size_t length = random.pick(3000); text.size() < length;) {
      if (width && text.size() % (width + 1) == width) text += '\n';
      text += alphabet[random.pick(64)];
      if (random.chance(0.001)) text += strangers[random.pick(std::size(strangers))];
    }
    if (random.chance(0.5)) text.append(random.pick(4), '=');
    if (random.chance(0.1)) text += alphabetRun(random.pick(64), random.pick(40));
    inputs.push_back({text});
  }
  const int failures = expectDecodedAsPythonDoes(inputs);
  EXPECT_GT(failures, 40) << "the inputs should hold failures and successes in fair numbers";
  EXPECT_LT(failures, 360) << "the inputs should hold failures and successes in fair numbers";
}

TEST(PyBase64DecodeInto, GivesWhatPyBase64DecodeGivesWhateverTheBufferHeld) {
  std::string out(500, '?');
  const std::string texts[] = {alphabetRun(3, 400), "QUJD", "",
                               alphabetRun(0, 401), "QQ==", alphabetRun(9, 96)};
  for (const std::string& text : texts) {
    const std::optional<std::string> decoded = pyBase64Decode(text);
    EXPECT_EQ(pyBase64DecodeInto(text, out), decoded.has_value()) << "input: " << text;
    EXPECT_EQ(hex(out), hex(decoded.value_or(""))) << "input: " << text;
  }
}

// Base64-like texts: runs of alphabet characters with padding, noise, misplaced "=", truncation and
// now and then a non-ASCII character.
std::string randomBase64(testing::RandomText& random) {
  static const std::string_view noise[] = {" ", "\n", "\r\n", "\t", "-", "_", ".", "!", "~", "="};
  std::string text;
  const std::size_t length = random.pick(90);
  for (std::size_t i = 0; i < length; ++i) {
    text += alphabet[random.pick(64)];
    if (random.chance(0.03)) text += noise[random.pick(std::size(noise))];
  }
  if (random.chance(0.7)) text.append((4 - length % 4) % 4, '=');
  if (random.chance(0.2)) text += random.chance(0.5) ? "QUJD" : "=";
  if (random.chance(0.05))
    text.insert(random.pick(text.size() + 1), random.chance(0.5) ? "\xc3\xa9" : "\xff");
  if (random.chance(0.05) && !text.empty()) text.pop_back();
  return text;
}

TEST(PyBase64DecodeAgainstPython, MatchesB64decodeOnRandomTexts) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  testing::RandomText random(10);
  std::vector<std::vector<std::string>> inputs;
  for (int i = 0; i < 10000; ++i) inputs.push_back({randomBase64(random)});
  const int failures = expectDecodedAsPythonDoes(inputs);
  EXPECT_GT(failures, 1000) << "the inputs should hold failures and successes in fair numbers";
  EXPECT_LT(failures, 9000) << "the inputs should hold failures and successes in fair numbers";
}

}  // namespace
}  // namespace ombel
