/*
 * Checks MappedBlocks as a container that grows by push_back, against computed values and a
 * std::vector. The tests cover indexing, iterators that std::sort can work on, and moves that
 * leave the source empty but ready for new values.
 */
#include "MappedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace ombel {
namespace {

// Takes 24 bytes, so the 200000 added below make 4.8 MB.
struct Value {
  std::uint64_t number;
  char tag[16];
};

TEST(MappedBlocksTest, HoldsWhatWasAddedAcrossManyBlocks) {
  MappedBlocks<Value> blocks;
  EXPECT_EQ(blocks.size(), 0u);
  EXPECT_EQ(blocks.begin(), blocks.end());
  const std::uint64_t count = 200000;  // over 4 MB, several blocks
  // The cast keeps the low byte of i, so tags repeat every 256 elements; the number tells those
  // apart.
  for (std::uint64_t i = 0; i < count; ++i) blocks.push_back({i * 3, {static_cast<char>(i)}});
  ASSERT_EQ(blocks.size(), count);
  for (std::uint64_t i = 0; i < count; ++i) {
    ASSERT_EQ(blocks[i].number, i * 3) << i;
    ASSERT_EQ(blocks[i].tag[0], static_cast<char>(i)) << i;
  }
  EXPECT_EQ(blocks.end() - blocks.begin(), static_cast<std::ptrdiff_t>(count));
  EXPECT_EQ(blocks.begin()[count - 1].number, (count - 1) * 3);
}

TEST(MappedBlocksTest, SortsLikeAVector) {
  std::mt19937_64 engine(3);
  MappedBlocks<std::uint64_t> blocks;
  std::vector<std::uint64_t> vector;
  for (int i = 0; i < 300000; ++i) {
    // Only 1000 distinct values among 300000, so the sort meets many equal ones.
    const std::uint64_t number = engine() % 1000;
    blocks.push_back(number);
    vector.push_back(number);
  }
  std::sort(blocks.begin(), blocks.end());
  std::sort(vector.begin(), vector.end());
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), vector.begin(), vector.end()));
}

TEST(MappedBlocksTest, MovesItsBlocksToAnother) {
  MappedBlocks<std::uint64_t> blocks;
  for (std::uint64_t i = 0; i < 100000; ++i) blocks.push_back(i);
  MappedBlocks<std::uint64_t> moved(std::move(blocks));
  EXPECT_EQ(blocks.size(), 0u);
  ASSERT_EQ(moved.size(), 100000u);
  EXPECT_EQ(moved[99999], 99999u);
  blocks.push_back(7);  // the one moved from is still of use
  moved = std::move(blocks);
  // The assignment replaced the 100000 elements held before.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], 7u);
}

}  // namespace
}  // namespace ombel
