// The JSON writer against Python's json.dumps(ensure_ascii=False) on seeded random trees, and its
// float rules against Python's repr and round.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "PyFloat.h"
#include "PyJSON.h"
#include "PythonComparison.h"
#include "UTF8.h"

namespace ombel {
namespace {

using testing::hex;
using testing::RandomText;

// A random tree together with its description for Python: space-separated tokens, n t f for the
// constants, i<decimal>, d<hex float>, s<hex bytes>, a<count> and o<count> followed by the elements
// or by key and value of each member.
class RandomTree {
 public:
  // The seed fixes the sequence of draws, so a failing tree comes back on the next run.
  explicit RandomTree(std::uint32_t seed) : random_(seed) {}

  // Builds one node and appends its tokens to the description in the same step, parents before
  // children, so that Python can rebuild the tree in a single forward pass. Both sides must change
  // together: a token written without its node, or the reverse, shifts everything after it.
  PyJSON value(std::string& description, int depth = 0) {
    // Kinds 0 to 5 are scalars and 6 to 8 containers. From depth 3 only scalars are drawn, which
    // ends the recursion: containers sit at depths 0, 1 and 2.
    const std::size_t kind = random_.pick(depth < 3 ? 9 : 6);
    switch (kind) {
      case 0: description += "n "; return PyJSON::null();
      case 1: {
        const bool value = random_.chance(0.5);
        description += value ? "t " : "f ";
        return PyJSON::boolean(value);
      }
      case 2: {
        const std::int64_t value = integer();
        description += "i" + std::to_string(value) + " ";
        return PyJSON::integer(value);
      }
      case 3:
      case 4: {
        const double value = floating();
        char buffer[64];
        // Hex form carries the double without loss, so both sides round the same value.
        // float.fromhex accepts it without a 0x prefix and also reads inf and nan.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex).ptr;
        description += "d" + std::string(buffer, end) + " ";
        return PyJSON::floating(value);
      }
      case 5: {
        std::string text = string();
        description += "s" + hex(text) + " ";
        return PyJSON::string(std::move(text));
      }
      case 6:
      case 7: {
        PyJSON::Array elements;
        const std::size_t count = random_.pick(5);
        description += "a" + std::to_string(count) + " ";
        for (std::size_t i = 0; i < count; ++i) elements.push_back(value(description, depth + 1));
        return PyJSON::array(std::move(elements));
      }
      default: {
        // Python's dicts hold each key once, so keys are distinct once decoded.
        PyJSON::Object members;
        // Holds decoded keys, because different invalid bytes can decode to the same text: \xff
        // and \xfe both become U+FFFD and would be one key in Python.
        std::set<std::string> keys;
        // Collected apart from the main description, since the member count has to come first and
        // is known only after repeated keys have been dropped.
        std::string memberDescriptions;
        for (std::size_t count = random_.pick(5); count > 0; --count) {
          std::string key = string();
          // Skipped before the key is described or a value drawn, so a repeated key leaves no
          // trace on either side. The object then has fewer members than were picked.
          if (!keys.insert(decodeUTF8(key)).second) continue;
          memberDescriptions += "s" + hex(key) + " ";
          PyJSON member = value(memberDescriptions, depth + 1);
          members.emplace_back(std::move(key), std::move(member));
        }
        description += "o" + std::to_string(members.size()) + " " + memberDescriptions;
        return PyJSON::object(std::move(members));
      }
    }
  }

 private:
  // Draws a small number from -1000 to 1000, one of the three lowest 64-bit values, or any 64-bit
  // pattern.
  std::int64_t integer() {
    switch (random_.pick(3)) {
      case 0: return static_cast<std::int64_t>(random_.pick(2001)) - 1000;
      case 1: return std::numeric_limits<std::int64_t>::min() + static_cast<std::int64_t>(random_.pick(3));
      default:
        return static_cast<std::int64_t>(random_.engine()() | (std::uint64_t{random_.engine()()} << 32));
    }
  }

  // Mostly values at or next to a tie of the first decimal, where rounding is decided.
  double floating() {
    // Hundredths from -1000.00 to 1000.00, so about one in ten ends in a 5 in the second decimal.
    // The nextafter cases then move one double to either side of it.
    const double nearTie = (static_cast<double>(random_.pick(200001)) - 100000) / 100.0;
    switch (random_.pick(8)) {
      case 0: return nearTie;
      case 1: return std::nextafter(nearTie, 1e300);
      case 2: return std::nextafter(nearTie, -1e300);
      case 3: return (static_cast<double>(random_.pick(4001)) - 2000) / 4.0;  // exact ties
      case 4: return std::uniform_real_distribution<double>(-1e7, 1e7)(random_.engine());
      case 5:
        // A power of two from 2^50 to 2^57 plus up to 1.75 in quarters. Just above 2^50 doubles
        // are 0.25 apart, so 2^50 + 0.25 is an exact tie; at higher powers the sum itself is
        // rounded to the coarser spacing.
        return std::ldexp(1.0, 50 + static_cast<int>(random_.pick(8))) +
               static_cast<double>(random_.pick(8)) / 4;
      // Any bit pattern, so subnormals, infinities and NaNs with various payloads can turn up as
      // well.
      case 6: return std::bit_cast<double>(random_.engine()() | (std::uint64_t{random_.engine()()} << 32));
      default: {
        const double specials[] = {0.0,
                                   -0.0,
                                   0.05,
                                   -0.05,
                                   1e16,
                                   1e-7,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
        return specials[random_.pick(std::size(specials))];
      }
    }
  }

  std::string string() {
    // Characters that JSON escapes, next to slash and DEL, which it leaves alone. The NUL needs
    // its explicit length, because a view made from the plain literal would stop at the terminator
    // and be empty.
    static const std::string_view jsonPieces[] = {
        "\"", "\\", "\b", "\f", "\x01", "\x1b", "/", "\x7f", std::string_view("\0", 1)};
    std::string out;
    for (std::size_t count = random_.pick(8); count > 0; --count)
      out += random_.chance(0.3) ? std::string(jsonPieces[random_.pick(std::size(jsonPieces))])
                                 : random_.piece();
    return out;
  }

  RandomText random_;
};

// Rebuilds a tree by consuming the tokens in the order RandomTree::value wrote them; the one
// iterator is shared by all recursive calls. Doubles are rounded to one decimal here because
// PyJSON::floating values are written that way, whereas json.dumps would print every digit. An
// empty string is still a token, a lone s, so splitting on spaces does not lose it.
const std::string treeReader = R"(import json
def tree(tokens):
  t = next(tokens)
  kind, rest = t[0], t[1:]
  if kind == 'n': return None
  if kind == 't': return True
  if kind == 'f': return False
  if kind == 'i': return int(rest)
  if kind == 'd': return round(float.fromhex(rest), 1)
  if kind == 's': return bytes.fromhex(rest).decode('utf-8', 'replace')
  if kind == 'a': return [tree(tokens) for _ in range(int(rest))]
  members = {}
  for _ in range(int(rest)):
    key = tree(tokens)
    members[key] = tree(tokens)
  return members
def dumps(value):
  return [json.dumps(value, ensure_ascii=False), json.dumps(value, ensure_ascii=False, indent=2),
          json.dumps(value, ensure_ascii=False, indent=0), json.dumps(value, ensure_ascii=False, indent=-3)]
)";

TEST(PyJSONAgainstPython, RandomTreesAreWrittenAsJSONDumps) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomTree random(8);
  std::vector<PyJSON> trees;
  std::vector<std::vector<std::string>> inputs;
  // All trees are built first, so that one call to Python can cover the whole batch; trees and
  // inputs stay paired by index.
  for (int i = 0; i < 10000; ++i) {
    std::string description;
    trees.push_back(random.value(description));
    inputs.push_back({description});
  }
  const auto expected = testing::pythonResults("dumps(tree(iter(f[0].split())))", inputs, treeReader);
  for (std::size_t i = 0; i < trees.size(); ++i) {
    std::string indentZero, indentNegative;
    trees[i].write(indentZero, 0, 0);
    trees[i].write(indentNegative, -3, 0);
    // The four forms must stand in the order in which the Python dumps function returns them:
    // compact, indent 2, indent 0, indent -3.
    EXPECT_EQ(testing::hexList({trees[i].compact(), trees[i].indented(), indentZero, indentNegative}),
              expected[i])
        << "tree: " << inputs[i][0] << "\ncompact: " << trees[i].compact();
  }
}

// Checks repr(value) and repr(round(value, 1)) of each value against Python's.
void expectReprAndRoundingAsPython(const std::vector<double>& values) {
  std::vector<std::vector<std::string>> inputs;
  for (const double value : values) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::string bytes;
    // Sends the eight bytes of the double, lowest first, to match '<d' in struct.unpack. The
    // Python side reads them from b, the raw bytes, because decoding them as text would replace
    // invalid sequences.
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>(bits >> shift);
    inputs.push_back({bytes});
  }
  const auto expected = testing::pythonResults(
      "(lambda x: [repr(x), repr(round(x, 1))])(struct.unpack('<d', b[0])[0])", inputs, "import struct");
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string repr, rounded;
    appendPyFloatRepr(repr, values[i]);
    // Rounding is checked through the repr of its result, which also tells -0.0 from 0.0;
    // comparing the doubles would not, and NaN would never equal itself.
    appendPyFloatRepr(rounded, roundedToOneDecimal(values[i]));
    EXPECT_EQ(testing::hexList({repr, rounded}), expected[i]) << "value: " << repr;
  }
}

TEST(PyFloatAgainstPython, ReprAndRoundingMatchPython) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(9);
  std::vector<double> values;
  for (int i = 0; i < 10000; ++i) {
    // Random bit patterns cover every exponent; the others put digits in every position.
    const double value =
        random.chance(0.5)
            ? std::bit_cast<double>(random.engine()() | (std::uint64_t{random.engine()()} << 32))
            : std::uniform_real_distribution<double>(-1e-3, 1e-3)(random.engine()) *
                  std::pow(10.0, static_cast<double>(random.pick(24)));
    values.push_back(value);
  }
  expectReprAndRoundingAsPython(values);
}

// Around 2^53 tenths, where a tenth count stops fitting a double exactly, and up to 2^52, from
// where every double is whole: the rounding takes another path there.
TEST(PyFloatAgainstPython, RoundingMatchesPythonWhereTenthsOutgrowADouble) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  RandomText random(10);
  std::vector<double> values;
  // Spacing between doubles doubles at each power of two: 0.125 from 2^49, 0.25 from 2^50, 0.5
  // from 2^51 and 1 from 2^52. The first edge, about 900719925474099.2, is where the number of
  // tenths reaches 2^53.
  for (const double edge : {0x1p53 / 10, 0x1p49, 0x1p50, 0x1p51, 0x1p52}) {
    double below = edge, above = edge;
    for (int step = 0; step < 50; ++step) {
      // Walks 50 neighbouring doubles each way from the edge, the edge included. The lower side is
      // tested as positive values and the upper side as negative ones.
      values.push_back(below);
      values.push_back(-above);
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
    }
  }
  for (int i = 0; i < 5000; ++i) {
    const double whole =
        std::floor(std::uniform_real_distribution<double>(0x1p53 / 10, 0x1p52)(random.engine()));
    // Whole numbers plus a tenth or a tie such as .25 or .75, and any double in the range.
    const double value = random.chance(0.5)
                             ? whole + static_cast<double>(random.pick(20)) / 20
                             : std::uniform_real_distribution<double>(0x1p49, 0x1p52)(random.engine());
    values.push_back(random.chance(0.5) ? value : -value);
  }
  expectReprAndRoundingAsPython(values);
}

}  // namespace
}  // namespace ombel
