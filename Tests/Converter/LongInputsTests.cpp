// Long bodies convert correctly; their speed is measured in Benchmarks/Converter. Each would take
// far too long here if a step were quadratic in the input.
#include <gtest/gtest.h>

#include <string>

#include "AttachmentSink.h"
#include "ConvertNote.h"

namespace ombel {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t n = 0; n < times; ++n) text += piece;
  return text;
}

// The empty name keeps a title line out of the result, so the expected texts below hold the body
// alone.
std::string converted(const std::string& html) {
  AttachmentMemory attachments;
  return convertNote(html, "", attachments).text;
}

TEST(LongInputs, AFiveMegabyteTextRunIsOneLine) {
  const std::string run(5'000'000, 'x');
  EXPECT_EQ(converted("<div>" + run + "</div>"), run);
  // Six million bytes in, two million out: a million references decoded within a single run.
  EXPECT_EQ(converted(repeated("a&amp;", 1'000'000)), repeated("a&", 1'000'000));
}

TEST(LongInputs, AHundredThousandParagraphsAreAHundredThousandLines) {
  std::string html, markdown;
  for (int n = 0; n < 100'000; ++n) {
    html += "<div><b>" + std::to_string(n) + "</b></div>";
    // The line feed goes before every paragraph but the first, since the result ends without one:
    // "**0**", then "\n**1**".
    markdown += (n > 0 ? "\n**" : "**") + std::to_string(n) + "**";
  }
  EXPECT_EQ(converted(html), markdown);
}

TEST(LongInputs, DeepNestingClosesInOrder) {
  constexpr std::size_t depth = 100'000;
  EXPECT_EQ(converted(repeated("<b>", depth) + "x" + repeated("</b>", depth)),
            repeated("**", depth) + "x" + repeated("**", depth));
  // Marks that enclose nothing must vanish, however deep.
  EXPECT_EQ(converted("a" + repeated("<i><b>", depth) + repeated("</b></i>", depth)), "a");
  // Nested quotes do not add up: one "> " stands for all the levels.
  EXPECT_EQ(converted(repeated("<div><blockquote>", depth) + "q" + repeated("</blockquote></div>", depth)),
            "> q");
}

TEST(LongInputs, DeepListsIndentEachLevel) {
  // Far shallower than above because the indents alone grow with the square of the depth: 2,000
  // levels take 2,000 * 1,999 spaces, about 4 MB.
  constexpr std::size_t depth = 2'000;
  std::string markdown;
  for (std::size_t level = 0; level < depth; ++level)
    markdown += (level > 0 ? "\n" : "") + std::string(2 * level, ' ') + "- " + std::to_string(level);
  std::string html;
  // Each item stays open so that the next list nests inside it.
  for (std::size_t level = 0; level < depth; ++level) html += "<ul><li>" + std::to_string(level);
  EXPECT_EQ(converted(html + repeated("</li></ul>", depth)), markdown);
}

}  // namespace
}  // namespace ombel
