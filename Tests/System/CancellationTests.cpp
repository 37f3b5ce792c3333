/*
 * Pins down how a source, its tokens and its callbacks behave together: cancel reaches the tokens
 * and the live callbacks, a second cancel calls nothing again, and a callback made too late runs
 * at once. The later tests bring in threads and lifetime, where dropping a callback waits for a
 * run in progress unless the callback drops itself.
 */
#include "Cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace ombel {
namespace {

using namespace std::chrono_literals;

TEST(CancellationTest, ADefaultTokenIsNeverCancelled) {
  const CancellationToken token;
  EXPECT_FALSE(token.cancelled());
  EXPECT_FALSE(token.waitFor(1ms));
  EXPECT_NO_THROW(throwIfCancelled(token));
  bool called = false;
  {
    const CancellationCallback callback(token, [&] { called = true; });
  }
  EXPECT_FALSE(called);
}

TEST(CancellationTest, CancelReachesEveryTokenAndCallbackOnce) {
  CancellationSource source;
  const CancellationToken token = source.token();
  int calls = 0;
  const CancellationCallback callback(token, [&] { ++calls; });
  EXPECT_FALSE(token.cancelled());
  EXPECT_EQ(calls, 0);

  source.cancel();
  // The repeated cancel must change nothing: calls stays 1.
  source.cancel();
  EXPECT_TRUE(token.cancelled());
  EXPECT_TRUE(source.cancelled());
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(throwIfCancelled(token), CancellationError);
}

TEST(CancellationTest, ACallbackMadeAfterCancelRunsAtOnce) {
  CancellationSource source;
  source.cancel();
  bool called = false;
  const CancellationCallback callback(source.token(), [&] { called = true; });
  EXPECT_TRUE(called);
}

TEST(CancellationTest, ADroppedCallbackIsNeverCalled) {
  CancellationSource source;
  bool called = false;
  {
    const CancellationCallback callback(source.token(), [&] { called = true; });
  }
  source.cancel();
  EXPECT_FALSE(called);
}

TEST(CancellationTest, WaitForWakesWhenAnotherThreadCancels) {
  CancellationSource source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(20ms);
    source.cancel();
  });
  // True means cancelled; the wait ends after about 20 ms instead of the hour.
  EXPECT_TRUE(source.token().waitFor(1h));
  canceller.join();
}

TEST(CancellationTest, DroppingACallbackWaitsUntilItHasRunOnAnotherThread) {
  CancellationSource source;
  std::atomic<bool> started = false;
  std::atomic<bool> finished = false;
  std::thread canceller;
  {
    const CancellationCallback callback(source.token(), [&] {
      started = true;
      // Keeps the callback running while the main thread leaves the scope, so a destructor that
      // did not wait would leave finished false at the check.
      std::this_thread::sleep_for(50ms);
      finished = true;
    });
    canceller = std::thread([&] { source.cancel(); });
    while (!started) std::this_thread::yield();
  }
  EXPECT_TRUE(finished);
  canceller.join();
}

TEST(CancellationTest, ACallbackMayDropItselfWhileRunning) {
  CancellationSource source;
  std::optional<CancellationCallback> callback;
  // The drop happens inside the running callback, on the same thread, so waiting for the run to
  // end would deadlock.
  callback.emplace(source.token(), [&] { callback.reset(); });
  source.cancel();
  EXPECT_FALSE(callback.has_value());
}

}  // namespace
}  // namespace ombel
