#include "SortLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombel {
namespace {

using ::testing::ElementsAre;

TEST(SortLinesTest, OrdersByCreationThenIdAsUnsignedBytesKeepingEqualLinesInOrder) {
  std::vector<NoteLine> lines = {
      {"2024-04-15T10:00:00+02:00", "p9", "nine"},
      {"2024-04-15T10:00:00+02:00", "p10", "ten"},  // "p10" < "p9" byte by byte
      {"\u00E9", "a", "accented"},                  // 0xC3 sorts after every ASCII byte
      {"z", "a", "z"},
      {"", "p2", "undated"},
      {"2024-04-15T10:00:00+02:00", "p10", "ten again"},
      {"2024", "p1", "prefix"},
  };
  sortLines(lines);
  std::vector<std::string> order;
  for (const NoteLine& line : lines) order.push_back(line.json);
  EXPECT_THAT(order, ElementsAre("undated", "prefix", "ten", "ten again", "nine", "z", "accented"));
}

}  // namespace
}  // namespace ombel
