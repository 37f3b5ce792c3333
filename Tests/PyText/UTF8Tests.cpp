#include "UTF8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PythonComparison.h"

namespace ombel {
namespace {

// The (scalar, length) steps of a forward walk over `bytes`.
std::vector<std::pair<char32_t, std::size_t>> forwardWalk(std::string_view bytes) {
  std::vector<std::pair<char32_t, std::size_t>> steps;
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedScalar decoded = decodeScalar(bytes, at);
    steps.emplace_back(decoded.scalar, decoded.length);
    at += decoded.length;
  }
  return steps;
}

std::vector<std::pair<char32_t, std::size_t>> backwardWalk(std::string_view bytes) {
  std::vector<std::pair<char32_t, std::size_t>> steps;
  for (std::size_t end = bytes.size(); end > 0;) {
    const DecodedScalar decoded = decodeScalarBefore(bytes, end);
    steps.emplace(steps.begin(), decoded.scalar, decoded.length);
    end -= decoded.length;
  }
  return steps;
}

struct DecodeCase {
  std::string_view bytes;
  std::vector<std::pair<char32_t, std::size_t>> steps;
};

TEST(DecodeScalar, TakesEachMaximalInvalidSubpartAsOneReplacementCharacter) {
  const DecodeCase cases[] = {
      {"a\x7f", {{U'a', 1}, {0x7F, 1}}},
      {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", {{0xE9, 2}, {0x4E2D, 3}, {0x1F600, 4}}},
      {"\xf4\x8f\xbf\xbf", {{0x10FFFF, 4}}},
      {"\xef\xbf\xbd", {{0xFFFD, 3}}},
      {"\x80\xbf", {{0xFFFD, 1}, {0xFFFD, 1}}},
      {"\xc0\xaf", {{0xFFFD, 1}, {0xFFFD, 1}}},                                    // overlong
      {"\xe0\x80\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},                   // overlong
      {"\xed\xa0\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},                   // surrogate
      {"\xf4\x90\x80\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},  // above U+10FFFF
      {"\xe2\x80"
       "a",
       {{0xFFFD, 2}, {U'a', 1}}},
      {"\xf0\x9f\x98", {{0xFFFD, 3}}},
      {"\xf0\x9f\x98\xc3\xa9", {{0xFFFD, 3}, {0xE9, 2}}},
      {"\xff\xfe", {{0xFFFD, 1}, {0xFFFD, 1}}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(forwardWalk(c.bytes), c.steps) << "input: " << testing::hex(c.bytes);
    EXPECT_EQ(backwardWalk(c.bytes), c.steps) << "input: " << testing::hex(c.bytes);
  }
}

TEST(IsValidUTF8, AcceptsOnlyWellFormedSequences) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"abc", true},
      {"\xef\xbf\xbd", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},
      {"\xc0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\xe2\x80", false},
      {"a\x80", false},
      {"\xff", false},
      // Longer texts are passed over in blocks of sixteen ASCII bytes: a fault anywhere in a block, a
      // sequence across two blocks and a sequence cut off at the end.
      {"0123456789abcdef", true},
      {"012\x80"
       "456789abcdef",
       false},
      {"01234567\x80", false},
      {"0123456\xc3\xa9xyz", true},
      {"0123456\xc3xyz", false},
      {"0123456789abcde\xe2\x80", false},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "abcdefgh\xed\xa0\x80",
       false},
  };
  for (const auto& [bytes, valid] : cases)
    EXPECT_EQ(isValidUTF8(bytes), valid) << "input: " << testing::hex(bytes);
}

// Whether the decoder takes the whole text without replacing a sequence (a U+FFFD that stands in
// the text as such is no replacement).
bool decodesCleanly(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const DecodedScalar decoded = decodeScalar(text, at);
    if (decoded.scalar == replacementCharacter && text.substr(at, decoded.length) != "\xef\xbf\xbd")
      return false;
    at += decoded.length;
  }
  return true;
}

// Every lead byte with every choice of up to three bytes after it, at every place of a 16-byte
// block, across the ends of blocks and of the four-block runs that all-ASCII text is passed over in,
// and at the very end of texts long and short: valid exactly when the decoder takes it cleanly.
TEST(IsValidUTF8, AgreesWithTheDecoderWhereverASequenceStands) {
  const std::string_view followers[] = {"", "a", "\x80", "\x8f", "\x90", "\x9f", "\xa0", "\xbf", "\xc0"};
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset < 36; ++offset) offsets.push_back(offset);     // blocks 1 to 3
  for (std::size_t offset = 74; offset < 84; ++offset) offsets.push_back(offset);    // first run's end
  for (std::size_t offset = 140; offset < 148; ++offset) offsets.push_back(offset);  // second run's end
  std::size_t failures = 0;
  const auto check = [&](const std::string& text) {
    if (isValidUTF8(text) != decodesCleanly(text) && ++failures <= 20)
      ADD_FAILURE() << "input: " << testing::hex(text) << ", judged " << isValidUTF8(text);
  };
  std::string text;
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (const std::string_view second : followers)
      for (const std::string_view third : followers)
        for (const std::string_view fourth : {"", "\x80"})
          for (const std::size_t offset : offsets) {
            text.assign(offset, 'x');
            text.append(1, static_cast<char>(lead)).append(second).append(third).append(fourth);
            check(text);
            // Followed by ASCII to 160 bytes: a first block, two runs of four and a last block.
            text.append(160 - std::min<std::size_t>(text.size(), 160), 'x');
            check(text);
          }
  EXPECT_EQ(failures, 0u);
}

// Random texts of UTF-8 sequences, stray lead and continuation bytes and ASCII runs long enough to
// be passed over.
TEST(IsValidUTF8, AgreesWithTheDecoderOnRandomTexts) {
  static const unsigned char strays[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                         0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::mt19937 engine(13);
  const auto pick = [&](std::uint32_t bound) { return engine() % bound; };
  std::size_t failures = 0, valid = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::uint32_t pieces = pick(40); pieces > 0; --pieces) {
      switch (pick(6)) {
        case 0: text.append(pick(80), 'x'); break;
        case 1: appendScalar(text, 0x80 + pick(0x800 - 0x80)); break;
        case 2: appendScalar(text, 0x800 + pick(0x10000 - 0x800)); break;
        case 3: appendScalar(text, 0x10000 + pick(0x110000 - 0x10000)); break;
        case 4: text += static_cast<char>(pick(0x80)); break;
        default: {
          // A sequence cut short, or a byte where it does not belong.
          std::string sequence = encodeScalar(0x80 + pick(0x110000 - 0x80));
          if (pick(2) == 0)
            sequence.resize(1 + pick(static_cast<std::uint32_t>(sequence.size())));
          else
            sequence[pick(static_cast<std::uint32_t>(sequence.size()))] =
                static_cast<char>(strays[pick(sizeof strays)]);
          text += sequence;
        }
      }
    }
    const bool expected = decodesCleanly(text);
    valid += expected;
    if (isValidUTF8(text) != expected && ++failures <= 20)
      ADD_FAILURE() << "input: " << testing::hex(text) << ", judged " << !expected;
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_GT(valid, 2000u);  // both answers turn up often
  EXPECT_LT(valid, 18000u);
}

TEST(AppendScalar, WritesUTF8AndReplacesValuesThatAreNoScalar) {
  const std::pair<char32_t, std::string_view> cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0xDFFF, "\xef\xbf\xbd"},
      {0x110000, "\xef\xbf\xbd"},
      {0xFFFFFFFF, "\xef\xbf\xbd"},
  };
  for (const auto& [scalar, bytes] : cases)
    EXPECT_EQ(encodeScalar(scalar), bytes) << "U+" << std::hex << static_cast<std::uint32_t>(scalar);
}

TEST(DecodeUTF8, HandsBackValidTextAsItIs) {
  std::string text(64, 'x');
  text += "\xc3\xa9";
  const char* const storage = text.data();
  EXPECT_EQ(decodeUTF8(std::move(text)).data(), storage);
}

// Random byte strings, biased to lead and continuation bytes so that every kind of invalid
// sequence turns up.
std::string randomBytes(testing::RandomText& random) {
  static const unsigned char bytes[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                        0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::string out;
  for (std::size_t count = random.pick(12); count > 0; --count)
    out += random.chance(0.3) ? random.piece()
                              : std::string(1, static_cast<char>(bytes[random.pick(sizeof bytes)]));
  return out;
}

TEST(UTF8AgainstPython, DecodingMatchesBytesDecodeWithReplace) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  testing::RandomText random(7);
  std::vector<std::vector<std::string>> inputs;
  for (int i = 0; i < 10000; ++i) inputs.push_back({randomBytes(random)});
  const auto expected = testing::pythonResults("f[0]", inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& bytes = inputs[i][0];
    EXPECT_EQ(testing::hex(decodeUTF8(bytes)), expected[i]) << "input: " << testing::hex(bytes);
    EXPECT_EQ(backwardWalk(bytes), forwardWalk(bytes)) << "input: " << testing::hex(bytes);
  }
}

}  // namespace
}  // namespace ombel
