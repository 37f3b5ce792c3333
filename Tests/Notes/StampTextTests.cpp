/*
 * Checks stampText on tables of wall-clock seconds and offsets, including the first and last
 * seconds it covers, whose limits come from firstStampSecond and endStampSecond.
 */
#include "StampText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ombel {
namespace {

using namespace std::chrono;

// The count is of wall-clock seconds, as if the local time were UTC; the offset is only written
// after it, not added.
std::int64_t secondsOf(sys_seconds time) { return time.time_since_epoch().count(); }

TEST(StampTextTest, WritesTheWallClockAndTheOffsetWithSecondsOnlyWhenItHasThem) {
  struct Case {
    sys_seconds local;
    std::int32_t offset;
    std::string expected;
  };
  // Offsets are in seconds: 3208 is 53 minutes 28 seconds, giving +00:53:28, while 7200 has no odd
  // seconds and ends at +02:00.
  const std::vector<Case> cases = {
      {sys_days{2023y / May / 17} + 12h + 34min + 56s, 7200, "2023-05-17T12:34:56+02:00"},
      {sys_days{2023y / January / 1}, 0, "2023-01-01T00:00:00+00:00"},
      {sys_days{2022y / December / 31} + 20h + 30min, -12600, "2022-12-31T20:30:00-03:30"},
      {sys_days{1890y / March / 4} + 23h + 59min + 59s, 3208, "1890-03-04T23:59:59+00:53:28"},
      {sys_days{1920y / July / 9} + 1s, -2670, "1920-07-09T00:00:01-00:44:30"},
      {sys_days{1994y / December / 31}, 50400, "1994-12-31T00:00:00+14:00"},
      {sys_days{1969y / December / 31} + 23h + 59min + 59s, -36000, "1969-12-31T23:59:59-10:00"},
      {sys_days{999y / February / 3} + 4h + 5min + 6s, 45, "0999-02-03T04:05:06+00:00:45"},
      {sys_seconds(seconds(firstStampSecond)), 0, "0001-01-01T00:00:00+00:00"},
      {sys_seconds(seconds(endStampSecond - 1)), -1, "9999-12-31T23:59:59-00:00:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(stampText(secondsOf(c.local), c.offset), c.expected) << c.expected;
}

}  // namespace
}  // namespace ombel
