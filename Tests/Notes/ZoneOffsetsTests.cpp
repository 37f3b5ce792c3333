// ZoneOffsets against what a lenient proleptic Gregorian calendar of the same zone works out, in
// every zone ICU knows: around each of its clock changes and at random times of the years 1 to 9999.
#include "ZoneOffsets.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <random>
#include <thread>

#include "ZoneTransitions.h"

namespace ombel {
namespace {

constexpr std::int64_t hour = 3600000;
constexpr std::int64_t day = 24 * hour;

class CalendarOffsets {
 public:
  explicit CalendarOffsets(const icu::TimeZone& zone) : calendar_(zone, icu::Locale("en_US_POSIX"), status_) {
    calendar_.setGregorianChange(-std::numeric_limits<double>::infinity(), status_);
    EXPECT_TRUE(U_SUCCESS(status_));
  }

  // The zone and daylight offsets the calendar reads once set to `instant`.
  std::int32_t at(std::int64_t instant) {
    calendar_.setTime(static_cast<UDate>(instant), status_);
    return calendar_.get(UCAL_ZONE_OFFSET, status_) + calendar_.get(UCAL_DST_OFFSET, status_);
  }

  // How far the instant the calendar gives for the fields of `wall` lies before `wall`.
  std::int64_t ofWallClock(std::int64_t wall) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(wall)};
    const sys_days date = floor<days>(time);
    const year_month_day ymd(date);
    const hh_mm_ss clock(time - date);
    calendar_.clear();
    calendar_.set(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())) - 1,
                  static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    calendar_.set(UCAL_MILLISECOND, static_cast<int>(clock.subseconds().count()));
    return wall - static_cast<std::int64_t>(calendar_.getTime(status_));
  }

  bool failed() const { return U_FAILURE(status_); }

 private:
  UErrorCode status_ = U_ZERO_ERROR;
  icu::GregorianCalendar calendar_;
};

// Times on both sides of a clock change, the margins a lookup may keep from it included.
const std::vector<std::int64_t> nearTimes = {-2 * day - 1, -2 * day, -day - 1, -day,   -hour, -1000, -1, 0, 1,
                                             1000,         hour,     day,      2 * day};

void expectAgreement(const std::string& zoneID, const std::vector<std::int64_t>& instants,
                     const std::vector<std::int64_t>& walls) {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneID.c_str()));
  const ZoneOffsets offsets(std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(zoneID.c_str())));
  CalendarOffsets calendar(*zone);
  int failures = 0;
  for (const std::int64_t instant : instants) {
    const std::int32_t expected = calendar.at(instant);
    EXPECT_EQ(offsets.at(instant), expected) << zoneID << " at " << instant;
    if (offsets.at(instant) != expected && ++failures > 10) return;
  }
  for (const std::int64_t wall : walls) {
    const std::int64_t expected = calendar.ofWallClock(wall);
    EXPECT_EQ(offsets.ofWallClock(wall), expected) << zoneID << " at the wall-clock time " << wall;
    if (offsets.ofWallClock(wall) != expected && ++failures > 10) return;
  }
  EXPECT_FALSE(calendar.failed()) << zoneID;
}

TEST(ZoneOffsetsTest, AgreesWithALenientCalendarAroundEveryClockChangeInEveryZone) {
  const std::vector<std::string> zones = testing::canonicalZones();
  ASSERT_GT(zones.size(), 300u);
  std::size_t changes = 0;
  for (const std::string& zoneID : zones) {
    std::vector<std::int64_t> instants, walls;
    for (const testing::Transition& change :
         testing::transitionsOf(zoneID, testing::startOfYear(1), testing::startOfYear(2040))) {
      ++changes;
      for (const std::int64_t near : nearTimes) {
        instants.push_back(change.instant + near);
        walls.push_back(change.instant + change.before + near);
        walls.push_back(change.instant + change.after + near);
      }
      // Every quarter of an hour through the wall-clock times skipped or repeated, a day skipped included.
      const std::int64_t first = change.instant + std::min(change.before, change.after) - hour;
      const std::int64_t last = change.instant + std::max(change.before, change.after) + hour;
      for (std::int64_t wall = first; wall <= last; wall += hour / 4) walls.push_back(wall);
    }
    expectAgreement(zoneID, instants, walls);
  }
  EXPECT_GT(changes, 10000u);
}

TEST(ZoneOffsetsTest, AgreesWithALenientCalendarAtRandomTimesInEveryZone) {
  std::mt19937_64 random(1582);
  std::uniform_int_distribution<std::int64_t> anyYear(testing::startOfYear(1), testing::startOfYear(9999));
  std::uniform_int_distribution<std::int64_t> recent(testing::startOfYear(1900), testing::startOfYear(2100));
  for (const std::string& zoneID : testing::canonicalZones()) {
    std::vector<std::int64_t> times;
    for (int n = 0; n < 100; ++n) times.push_back(n % 2 == 0 ? anyYear(random) : recent(random));
    expectAgreement(zoneID, times, times);
  }
}

// Lookups in any order, most of them answered from the stretches kept between clock changes.
TEST(ZoneOffsetsTest, AgreesWithALenientCalendarInAnyOrderOfLookups) {
  std::mt19937_64 random(26032023);
  for (const std::string zoneID : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Pacific/Apia",
                                   "Africa/Casablanca", "Europe/Dublin"}) {
    std::vector<std::int64_t> times;
    for (std::int64_t time = testing::startOfYear(1965); time < testing::startOfYear(2045);
         time += 11 * hour + 17)
      times.push_back(time);
    std::shuffle(times.begin(), times.end(), random);
    expectAgreement(zoneID, times, times);
  }
}

// Copies of a Stamper share one ZoneOffsets, and with it the stretches it keeps.
TEST(ZoneOffsetsTest, AnswersSeveralThreadsAtOnce) {
  const std::string zoneID = "America/New_York";
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneID.c_str()));
  CalendarOffsets calendar(*zone);
  std::vector<std::int64_t> times;
  std::vector<std::int32_t> expected;
  for (std::int64_t time = testing::startOfYear(1950); time < testing::startOfYear(2050);
       time += 97 * hour + 13) {
    times.push_back(time);
    expected.push_back(calendar.at(time));
  }
  const ZoneOffsets offsets(std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(zoneID.c_str())));
  std::vector<std::thread> threads;
  std::vector<std::size_t> wrong(4);
  for (std::size_t thread = 0; thread < wrong.size(); ++thread)
    threads.emplace_back([&, thread] {
      std::vector<std::size_t> order(times.size());
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), std::mt19937_64(thread));
      for (const std::size_t i : order) wrong[thread] += offsets.at(times[i]) != expected[i];
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<std::size_t>(wrong.size(), 0));
}

}  // namespace
}  // namespace ombel
