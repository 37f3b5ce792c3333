/*
 * Checks SpilledLines, which takes lines with a creation stamp and an id and gives them back as
 * one text, a newline after each. A test adds lines, usually has sortLines put them in order, and
 * reads the result through copied, to compare it with a stable sort in memory or with a literal
 * text. The temporary folder is declared first, so that it outlives the lines spilled into it.
 */
#include "NoteLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "SortLines.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

// Joins the blocks handed to the callback, so that a comparison does not depend on where one block
// ends and the next begins.
std::string copied(SpilledLines& spilled) {
  std::string text;
  spilled.copyInOrder([&text](std::string_view block) { text += block; });
  return text;
}

// A line held whole in memory, the model the spilled lines are held to.
struct NoteLine {
  std::string created;
  std::string id;
  std::string json;
};

// The notes file as the lines held in memory, sorted stably by creation stamp and id, would make it.
std::string sortedAndJoined(std::vector<NoteLine> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const NoteLine& a, const NoteLine& b) {
    return std::tie(a.created, a.id) < std::tie(b.created, b.id);
  });
  std::string text;
  for (const NoteLine& line : lines) text += line.json + "\n";
  return text;
}

TEST(SpilledLinesTest, SortsLikeTheLinesInMemoryKeepingEqualKeysInTheOrderAdded) {
  const testing::TemporaryFolder folder;
  std::mt19937 engine(5);
  // Few distinct keys, so that many lines share both; undated ones, prefixes and bytes above 0x7F.
  const std::vector<std::string> created = {"", "2024", "2024-04-15T10:00:00+02:00", "\xC3\xA9", "z"};
  // As bytes, "p10" sorts before "p9"; the ids are not compared as numbers.
  const std::vector<std::string> ids = {"p1", "p10", "p9", "", "p\xE4\xB8\xAD"};
  for (int round = 0; round < 50; ++round) {
    std::vector<NoteLine> lines;
    SpilledLines spilled(folder.path());
    // There are 25 pairs of stamp and id, so a round of more than 25 lines is sure to repeat one.
    const int count = 1 + static_cast<int>(engine() % 300);
    for (int i = 0; i < count; ++i) {
      // The running number tells lines with equal keys apart, so a swap among them shows. Braces
      // evaluate from left to right, so the seeded engine gives the same lines on every run.
      NoteLine line{created[engine() % created.size()], ids[engine() % ids.size()],
                    "{\"n\": " + std::to_string(i) + "}" + std::string(engine() % 3000, 'x')};
      spilled.add(line.created, line.id, line.json);
      lines.push_back(std::move(line));
    }
    sortLines(spilled);
    EXPECT_EQ(copied(spilled), sortedAndJoined(lines)) << "round " << round;
  }
}

TEST(SpilledLinesTest, PutsLinesWithoutACreationDateFirst) {
  const testing::TemporaryFolder folder;
  SpilledLines spilled(folder.path());
  spilled.add("2023-05-17T12:34:56+02:00", "p1", "dated");
  spilled.add("", "p3", "undated");
  spilled.add("", "p2", "undated too");
  sortLines(spilled);
  EXPECT_EQ(copied(spilled), "undated too\nundated\ndated\n");
}

TEST(SpilledLinesTest, GivesBackEveryByteValueOfLinesSmallAndLargerThanItsBuffer) {
  const testing::TemporaryFolder folder;
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  // Some lines contain newline bytes themselves, so a newline in the data cannot be taken for the
  // end of a line. The third is 3 MiB and 256 bytes long.
  const std::vector<std::string> texts = {every, "", std::string(3 << 20, '\0') + every, every + every, "\n"};
  SpilledLines spilled(folder.path());
  std::string expected;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    spilled.add("", "p" + std::to_string(i), texts[i]);
    expected += texts[i] + "\n";
  }
  sortLines(spilled);  // the ids are in order already
  EXPECT_EQ(copied(spilled), expected);
  EXPECT_EQ(copied(spilled), expected);  // copying twice gives the same
}

TEST(SpilledLinesTest, LeavesNoNameInItsFolderFromTheStart) {
  const testing::TemporaryFolder folder;
  SpilledLines spilled(folder.path());
  spilled.add("", "p1", "line");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  // A single line can be copied without calling sortLines first.
  EXPECT_EQ(copied(spilled), "line\n");
}

TEST(SpilledLinesTest, FailsClearlyWhenItsFolderIsMissing) {
  const testing::TemporaryFolder folder;
  // The constructor itself throws, before a line is added.
  EXPECT_THROW(SpilledLines(folder.path() / "missing"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace ombel
