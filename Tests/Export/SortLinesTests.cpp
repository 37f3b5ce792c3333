/*
 * Adds lines out of order to SpilledLines and checks that, after sortLines(), copyInOrder()
 * returns them by creation stamp, then id, then order of arrival.
 */
#include "SortLines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "TemporaryFolder.h"

namespace ombel {
namespace {

TEST(SortLinesTest, OrdersByCreationThenIdAsUnsignedBytesKeepingEqualLinesInOrder) {
  const testing::TemporaryFolder folder;
  SpilledLines lines(folder.path());
  lines.add("2024-04-15T10:00:00+02:00", "p9", "nine");
  lines.add("2024-04-15T10:00:00+02:00", "p10", "ten");  // "p10" < "p9" byte by byte
  lines.add("\u00E9", "a", "accented");                  // 0xC3 sorts after every ASCII byte
  lines.add("z", "a", "z");
  lines.add("", "p2", "undated");
  lines.add("2024-04-15T10:00:00+02:00", "p10", "ten again");
  // A stamp that is the beginning of a longer one sorts before it, and the empty stamp before
  // both.
  lines.add("2024", "p1", "prefix");
  sortLines(lines);
  std::string order;
  lines.copyInOrder([&order](std::string_view block) { order += block; });
  EXPECT_EQ(order, "undated\nprefix\nten\nten again\nnine\nz\naccented\n");
}

}  // namespace
}  // namespace ombel
