/*
 * Checks that destroying, replacing or stopping a CancellableThread cancels its token and returns
 * only after the work has ended.
 */
#include "CancellableThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace ombel {
namespace {

using namespace std::chrono_literals;

TEST(CancellableThreadTest, GoingAwayCancelsTheWorkAndJoinsIt) {
  std::atomic<bool> sawCancel = false;
  {
    const CancellableThread thread([&](CancellationToken token) { sawCancel = token.waitFor(1h); });
  }
  EXPECT_TRUE(sawCancel);
}

TEST(CancellableThreadTest, ReplacingStopsTheEarlierWorkAndKeepsTheNewOneRunning) {
  std::atomic<int> firstEnded = 0;
  std::atomic<int> secondEnded = 0;
  CancellableThread thread([&](CancellationToken token) {
    // The hour far exceeds the test's length: only a cancel ends this wait in time.
    token.waitFor(1h);
    ++firstEnded;
  });
  thread = CancellableThread([&](CancellationToken token) {
    token.waitFor(1h);
    ++secondEnded;
  });
  // Assignment has to join the first work before returning, or this count could still be 0.
  EXPECT_EQ(firstEnded, 1);
  EXPECT_EQ(secondEnded, 0);
  thread.stop();
  EXPECT_EQ(secondEnded, 1);
}

}  // namespace
}  // namespace ombel
