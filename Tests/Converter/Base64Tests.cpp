#include "Base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PythonComparison.h"

namespace ombel {
namespace {

using testing::hex;

// The standard Base64 alphabet, in the order of the values it stands for.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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
  const auto expected = testing::pythonResults("decode(f[0])", inputs,
                                               "import base64\n"
                                               "def decode(text):\n"
                                               "  try: return base64.b64decode(text)\n"
                                               "  except ValueError: return None\n");
  int failures = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::optional<std::string> decoded = pyBase64Decode(inputs[i][0]);
    failures += !decoded;
    EXPECT_EQ(decoded ? hex(*decoded) : "-", expected[i]) << "input: " << hex(inputs[i][0]);
  }
  EXPECT_GT(failures, 1000) << "the inputs should hold failures and successes in fair numbers";
  EXPECT_LT(failures, 9000) << "the inputs should hold failures and successes in fair numbers";
}

}  // namespace
}  // namespace ombel
