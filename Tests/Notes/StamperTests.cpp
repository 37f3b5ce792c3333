/*
 * Checks Stamper, which turns a field of year, month, day and seconds, or an instant, into a stamp
 * with the zone's offset. Tables run through expectFields() fix the exact answers for number
 * forms, date limits and clock changes. Two independent references, Python's zoneinfo and ICU's
 * date formatter, are then compared on random input drawn from fixed seeds, so a failure can be
 * repeated. The remaining tests cover locale, copying, zone names, the TZ variable and month
 * lengths.
 */
#include "Stamper.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "Environment.h"
#include "EnvironmentChange.h"
#include "PythonOracle.h"

namespace ombel {
namespace {

struct FieldCase {
  std::string text;
  std::optional<std::string> expected;
};

// Turns an absent stamp into a text no real stamp can equal, so failures print readably and
// Python's "absent" can be compared in the same way.
std::string shown(const std::optional<std::string>& stamp) { return stamp ? *stamp : "(absent)"; }

// One constant Stamper serves the whole table, so a case must not depend on the ones before it.
void expectFields(const std::string& zone, const std::vector<FieldCase>& cases) {
  const Stamper stamper(zone);
  for (const FieldCase& c : cases)
    EXPECT_EQ(shown(stamper.field(c.text)), shown(c.expected)) << "field \"" << c.text << "\" in " << zone;
}

// 45296 seconds are 12 hours, 34 minutes and 56 seconds. The same time in January and May must get
// different offsets. Fractions are cut towards zero, so -0.9 stays at midnight of the given day
// instead of slipping to the day before.
TEST(StamperTest, StampsWallClockFieldsWithTheZonesOffsetAtThatDate) {
  expectFields("Europe/Berlin", {
                                    {"2023,5,17,45296", "2023-05-17T12:34:56+02:00"},
                                    {"2023,1,17,45296", "2023-01-17T12:34:56+01:00"},
                                    {" 2023 , 5 ,17, 45296", "2023-05-17T12:34:56+02:00"},
                                    {"\u00a02023\t,5\n,17,45296\u3000", "2023-05-17T12:34:56+02:00"},
                                    {"2023.9,5,17,45296.7", "2023-05-17T12:34:56+02:00"},
                                    {"2023,5,17,-0.9", "2023-05-17T00:00:00+02:00"},
                                    {"+2023,5,17,0", "2023-05-17T00:00:00+02:00"},
                                    {"2023,5,17,0.45296e5", "2023-05-17T12:34:56+02:00"},
                                });
}

// The seconds may be negative or exceed a day, and the date moves with them through month ends,
// leap days and new years: 864000 is ten days, from 17 to 27 May.
TEST(StamperTest, RollsSecondsOverIntoOtherDays) {
  expectFields("Europe/Berlin", {
                                    {"2023,5,17,86400", "2023-05-18T00:00:00+02:00"},
                                    {"2023,5,17,-1", "2023-05-16T23:59:59+02:00"},
                                    {"2023,5,17,-86400", "2023-05-16T00:00:00+02:00"},
                                    {"2023,12,31,86400", "2024-01-01T00:00:00+01:00"},
                                    {"2024,2,28,86400", "2024-02-29T00:00:00+01:00"},
                                    {"2023,5,17,864000", "2023-05-27T00:00:00+02:00"},
                                    {"2023,1,1,-86400", "2022-12-31T00:00:00+01:00"},
                                });
}

// The day is checked before the seconds are added, so 29 February 2023 is refused and not rolled
// on to 1 March, and day 0 does not mean the last day of the previous month.
TEST(StamperTest, RefusesDaysThatAreNotInTheCalendar) {
  expectFields("Europe/Berlin", {
                                    {"2023,2,29,0", std::nullopt},
                                    {"2024,2,29,0", "2024-02-29T00:00:00+01:00"},
                                    {"1900,2,29,0", std::nullopt},
                                    {"2000,2,29,0", "2000-02-29T00:00:00+01:00"},
                                    {"2023,13,1,0", std::nullopt},
                                    {"2023,0,1,0", std::nullopt},
                                    {"0,1,1,0", std::nullopt},
                                    {"-1,1,1,0", std::nullopt},
                                    {"10000,1,1,0", std::nullopt},
                                    {"2023,4,31,0", std::nullopt},
                                    {"2023,4,30,0", "2023-04-30T00:00:00+02:00"},
                                    {"2023,5,0,0", std::nullopt},
                                    {"2023,5,32,0", std::nullopt},
                                    {"2023,5,-1,0", std::nullopt},
                                });
}

// The limit applies to the wall clock, not to UTC. The first midnight of year 1 in Berlin is
// 23:06:32 UTC on the day before, in year 0, and is still stamped, while one second earlier on the
// wall clock is refused.
TEST(StamperTest, KeepsResultsInsideTheYearsOneTo9999) {
  expectFields("Europe/Berlin", {
                                    {"9999,12,31,86399", "9999-12-31T23:59:59+01:00"},
                                    {"9999,12,31,86400", std::nullopt},
                                    {"1,1,1,0", "0001-01-01T00:00:00+00:53:28"},
                                    {"1,1,1,-1", std::nullopt},
                                    {"999,1,1,0", "0999-01-01T00:00:00+00:53:28"},
                                    {"2023,5,17,999999999999999", std::nullopt},
                                    {"2023,5,17,-999999999999999", std::nullopt},
                                });
}

// The limit itself is excluded, and 1e400 is refused because it overflows to infinity. In "0x"
// strtod reads just the zero and leaves the x behind. The case with a zero byte passes its length,
// since a plain literal would end at that byte, and is split in two because \0 followed by 2 would
// be a single octal escape.
TEST(StamperTest, RefusesFieldsThatAreNotFourFiniteNumbersBelowTenToTheFifteen) {
  expectFields("Europe/Berlin", {
                                    {"2023,5,17", std::nullopt},
                                    {"2023,5,17,1,2", std::nullopt},
                                    {"2023,5,17,abc", std::nullopt},
                                    {"2023,5,17,", std::nullopt},
                                    {"2023,5,17,  ", std::nullopt},
                                    {"", std::nullopt},
                                    {"2023,5,17,inf", std::nullopt},
                                    {"2023,5,17,-INFINITY", std::nullopt},
                                    {"2023,5,17,nan", std::nullopt},
                                    {"2023,5,17,nan(1)", std::nullopt},
                                    {"2023,5,17,1e15", std::nullopt},
                                    {"2023,5,17,-1e15", std::nullopt},
                                    {"2023,5,17,1e20", std::nullopt},
                                    {"2023,5,17,1e400", std::nullopt},
                                    {"1e15,1,1,0", std::nullopt},
                                    {"2023,5,17,12x", std::nullopt},
                                    {"2023,5,17,12 x", std::nullopt},
                                    {"2023,5,17,0x", std::nullopt},
                                    {"2023,5,17,1.5.5", std::nullopt},
                                    {"2023,5,17,--1", std::nullopt},
                                    {"2023,5,17,\xff", std::nullopt},
                                    {std::string("2023,5,17,1\0"
                                                 "2",
                                                 14),
                                     std::nullopt},
                                    {"2023;5;17;0", std::nullopt},
                                });
}

// 0x7E7 is 2023, 0x1p4 is 1 times 2 to the 4th, or 16, and 0X1.8P3 is 1.5 times 8, or 12. A digit
// is needed on one side of the point only.
TEST(StamperTest, ReadsNumbersAsPosixStrtodDoesIncludingHexadecimal) {
  expectFields("Europe/Berlin", {
                                    {"2023,5,0x10,0", "2023-05-16T00:00:00+02:00"},
                                    {"0x7E7,5,17,0", "2023-05-17T00:00:00+02:00"},
                                    {"2023,5,0x1p4,0", "2023-05-16T00:00:00+02:00"},
                                    {"2023,5,0X1.8P3,0", "2023-05-12T00:00:00+02:00"},
                                    {"2023,5,1.6e1,0", "2023-05-16T00:00:00+02:00"},
                                    {"2023,5,17,.5", "2023-05-17T00:00:00+02:00"},
                                    {"2023,5,17,5.", "2023-05-17T00:00:05+02:00"},
                                });
}

// Berlin left standard time at 02:00 on 26 March 2023 and went back from 03:00 on 29 October.
TEST(StamperTest, StampsWallClockTimesAroundClockChanges) {
  // The seconds count along the wall clock, not elapsed time, so 10800 means 03:00 on both dates
  // although one night is an hour shorter and the other an hour longer. In October 02:30 occurs at
  // 00:30 and at 01:30 UTC, and the stamp names the second.
  expectFields("Europe/Berlin", {
                                    {"2023,3,26,3599", "2023-03-26T00:59:59+01:00"},
                                    {"2023,3,26,7199", "2023-03-26T01:59:59+01:00"},
                                    {"2023,3,26,10800", "2023-03-26T03:00:00+02:00"},
                                    // Skipped: read with the summer offset that ICU's guess falls in.
                                    {"2023,3,26,7200", "2023-03-26T01:00:00+01:00"},
                                    {"2023,3,26,9000", "2023-03-26T01:30:00+01:00"},
                                    {"2023,3,26,10799", "2023-03-26T01:59:59+01:00"},
                                    // Repeated: ICU takes the later of the two, in standard time.
                                    {"2023,10,29,7200", "2023-10-29T02:00:00+01:00"},
                                    {"2023,10,29,9000", "2023-10-29T02:30:00+01:00"},
                                    {"2023,10,29,7199", "2023-10-29T01:59:59+02:00"},
                                    {"2023,10,29,10800", "2023-10-29T03:00:00+01:00"},
                                });
}

// ICU's default calendar has no 5 to 14 October 1582 and makes 1500 a leap year. Here the tenth is
// an ordinary day and 28 February 1500 is followed by 1 March.
TEST(StamperTest, UsesTheProlepticGregorianCalendarBeforeTheReformOf1582) {
  expectFields("UTC", {
                          {"1582,10,10,0", "1582-10-10T00:00:00+00:00"},
                          {"1582,10,4,86400", "1582-10-05T00:00:00+00:00"},
                          {"1500,2,29,0", std::nullopt},
                          {"1500,2,28,86400", "1500-03-01T00:00:00+00:00"},
                          {"999,12,31,86400", "1000-01-01T00:00:00+00:00"},
                      });
}

// The offset is written as +00:00 and not as Z, in summer and winter alike. The times that Berlin
// skips or repeats are ordinary ones here.
TEST(StamperTest, EndsEveryStampInUTCWithPlusZero) {
  expectFields("UTC", {
                          {"2023,5,17,45296", "2023-05-17T12:34:56+00:00"},
                          {"2023,1,17,45296", "2023-01-17T12:34:56+00:00"},
                          {"2023,3,26,9000", "2023-03-26T02:30:00+00:00"},
                          {"2023,10,29,9000", "2023-10-29T02:30:00+00:00"},
                          {"999,1,1,0", "0999-01-01T00:00:00+00:00"},
                          {"9999,12,31,86399", "9999-12-31T23:59:59+00:00"},
                          {"9999,12,31,86400", std::nullopt},
                      });
}

// Python's zoneinfo reads the system's time-zone data, ICU its own copy: two implementations of the
// same rules. Times that occur twice or not at all are left to the tables above.
TEST(StamperTest, AgreesWithPythonZoneinfoOnTimesThatOccurOnce) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  struct Range {
    std::string zone;
    int firstYear, lastYear;
  };
  // Berlin appears twice: the full span tests early local mean time and distant years, and the
  // narrow one puts more samples into decades with regular clock changes.
  const std::vector<Range> ranges = {{"Europe/Berlin", 1, 9999},       {"Europe/Berlin", 1970, 2040},
                                     {"America/New_York", 1970, 2040}, {"Australia/Lord_Howe", 1990, 2040},
                                     {"Asia/Kathmandu", 1990, 2040},   {"UTC", 1, 9999}};
  std::mt19937 random(20230517);
  std::ostringstream input;
  std::vector<std::pair<std::string, std::string>> cases;  // zone, field
  for (const Range& range : ranges) {
    for (int i = 0; i < 300; ++i) {
      const int year = std::uniform_int_distribution(range.firstYear, range.lastYear)(random);
      const int month = std::uniform_int_distribution(1, 12)(random);
      // Days stop at 28 so that the date exists in any month and Python's datetime constructor
      // accepts it.
      const int day = std::uniform_int_distribution(1, 28)(random);
      // The range goes more than a day back and two days on, so many samples end on another date
      // than the one given.
      const int seconds = std::uniform_int_distribution(-100000, 200000)(random);
      const std::string field = std::to_string(year) + "," + std::to_string(month) + "," +
                                std::to_string(day) + "," + std::to_string(seconds);
      // The case and its input line are added together, because the answers are matched to the
      // cases by position alone.
      cases.emplace_back(range.zone, field);
      input << range.zone << " " << year << " " << month << " " << day << " " << seconds << "\n";
    }
  }
  // The program prints one line for each input line, also when it has nothing to compare. A time
  // occurs once if both fold values give the same offset, and exists if going to UTC and back
  // returns the same wall clock. Leaving the range of datetime prints "absent", which corresponds
  // to a refused field.
  const std::string program = R"(
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo
for line in sys.stdin:
    name, year, month, day, seconds = line.split()
    zone = ZoneInfo(name)
    try:
        wall = datetime(int(year), int(month), int(day)) + timedelta(seconds=int(seconds))
        aware = wall.replace(tzinfo=zone)
        once = aware.utcoffset() == aware.replace(fold=1).utcoffset()
        exists = aware.astimezone(timezone.utc).astimezone(zone).replace(tzinfo=None) == wall
        print(aware.isoformat() if once and exists else "skip")
    except OverflowError:
        print("absent")
)";
  std::istringstream output(testing::runPython(program, input.str()));
  std::size_t compared = 0;
  for (const auto& [zone, field] : cases) {
    std::string expected;
    // A missing line ends the test, since the answers after it could no longer be matched to their
    // cases.
    ASSERT_TRUE(std::getline(output, expected)) << "Python gave fewer answers than cases";
    if (expected == "skip") continue;
    ++compared;
    EXPECT_EQ(shown(Stamper(zone).field(field)), expected == "absent" ? "(absent)" : expected)
        << "field \"" << field << "\" in " << zone;
  }
  // Of 1800 cases more than 1620 must be compared, so a script that answered "skip" too often
  // could not make the test pass.
  EXPECT_GT(compared, cases.size() * 9 / 10);
}

TEST(StamperTest, ReadsDecimalPointsWhateverTheProcessLocale) {
  const testing::CommaLocale german;
  if (!german.active()) GTEST_SKIP() << "no German locale is installed and none could be compiled";
  // Shows that the comma locale is really in force: strtod reads 1 and stops at the point. Without
  // this the cases below could pass without testing anything.
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the locale should make strtod stop at the point";
  expectFields("Europe/Berlin", {
                                    {"2023.9,5,17,45296.7", "2023-05-17T12:34:56+02:00"},
                                    {"2023,5,17,4.5296e4", "2023-05-17T12:34:56+02:00"},
                                    {"2023,5,0x1.8p3,0", "2023-05-12T00:00:00+02:00"},
                                });
}

TEST(StamperTest, FormatsAnInstantInTheExportZone) {
  using namespace std::chrono;
  // The instant is 10:34:56 in UTC, so the zones differ only by their offsets: Kathmandu adds 5:45
  // and shows 16:19:56. In St John's the start of 2023 is still 20:30 on 31 December, and the half
  // second is dropped.
  const sys_seconds instant = sys_days{2023y / May / 17} + 10h + 34min + 56s;
  EXPECT_EQ(Stamper("Europe/Berlin").format(instant), "2023-05-17T12:34:56+02:00");
  EXPECT_EQ(Stamper("UTC").format(instant), "2023-05-17T10:34:56+00:00");
  EXPECT_EQ(Stamper("Asia/Kathmandu").format(instant), "2023-05-17T16:19:56+05:45");
  EXPECT_EQ(Stamper("America/St_Johns").format(sys_days{2023y / January / 1} + 500ms),
            "2022-12-31T20:30:00-03:30");
  const Stamper original("Europe/Berlin");
  // A copy must work for both ways of stamping, instants and fields.
  const Stamper copy = original;
  EXPECT_EQ(copy.format(instant), original.format(instant));
  EXPECT_EQ(copy.field("2023,1,17,45296"), "2023-01-17T12:34:56+01:00");
}

// The stamps are written out by hand; ICU's own formatter with the stamps' pattern is the reference,
// over random instants from 1685 to 2255 (what a system_clock time point holds everywhere), the local
// mean times with offsets in seconds included. The years beyond are the field tests' above.
TEST(StamperTest, FormatsAsICUsDateFormatDoes) {
  std::mt19937_64 random(17);
  // 9e12 milliseconds are 9e18 nanoseconds, just inside a signed 64-bit count, so the conversion
  // to a time point does not overflow where the clock ticks in nanoseconds.
  std::uniform_real_distribution<double> anyTime(-9e12, 9e12);  // milliseconds since 1970
  for (const char* zone : {"Europe/Berlin", "UTC", "Asia/Kathmandu", "America/St_Johns", "Europe/Amsterdam",
                           "Africa/Monrovia", "Pacific/Kiritimati", "America/Los_Angeles", "Europe/Dublin"}) {
    const Stamper stamper(zone);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::TimeZone> icuZone(icu::TimeZone::createTimeZone(zone));
    icu::GregorianCalendar calendar(*icuZone, icu::Locale("en_US_POSIX"), status);
    // Without this the reference would be the odd one out before 1582, writing Julian dates.
    calendar.setGregorianChange(-std::numeric_limits<double>::infinity(), status);
    icu::SimpleDateFormat reference(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ssxxxxx"),
                                    icu::Locale("en_US_POSIX"), status);
    reference.setCalendar(calendar);
    reference.setTimeZone(*icuZone);
    // ICU calls do nothing once the status holds an error, so one check after the whole setup
    // covers the steps that were given it.
    ASSERT_TRUE(U_SUCCESS(status));
    for (int n = 0; n < 2000; ++n) {
      // Rounding down to whole milliseconds first gives ICU and the Stamper the very same instant,
      // also before 1970, where the cast below would otherwise cut towards zero.
      const double milliseconds = std::floor(anyTime(random));
      icu::UnicodeString text;
      std::string expected;
      reference.format(milliseconds, text).toUTF8String(expected);
      const std::chrono::system_clock::time_point instant{
          std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds))};
      ASSERT_EQ(stamper.format(instant), expected) << zone << " at " << milliseconds;
    }
  }
}

// ICU answers an unknown name with a substitute zone at offset zero instead of an error, so a
// misspelt name has to be caught or its stamps would quietly be in UTC. The substitute's own name,
// Etc/Unknown, counts as unknown too.
TEST(StamperTest, RefusesAnUnknownZone) {
  EXPECT_THROW(Stamper("Europe/Berlni"), std::invalid_argument);
  for (const std::string zone : {"Europe/Berlni", "", "Etc/Unknown", "Mars/Olympus_Mons"})
    EXPECT_FALSE(isKnownTimeZone(zone)) << zone;
  for (const std::string zone : {"Europe/Berlin", "UTC", "America/Argentina/Buenos_Aires", "Etc/GMT-14"})
    EXPECT_TRUE(isKnownTimeZone(zone)) << zone;
}

// The programs take the current zone from their environment when they start (readEnvironment()).
TEST(StamperTest, TheEnvironmentsZoneFollowsTZAndIsKnown) {
  testing::EnvironmentChange environment;
  for (const std::string zone : {"Asia/Tokyo", "America/New_York", "Europe/Berlin"}) {
    // TZ is set before readEnvironment() is called, and the call is repeated for each zone, so an
    // answer kept from the first round would fail in the second.
    environment.set("TZ", zone);
    EXPECT_EQ(readEnvironment().zone, zone);
    EXPECT_TRUE(isKnownTimeZone(readEnvironment().zone)) << zone;
  }
}

// Years divisible by 100 are leap years only if 400 divides them: 2000 and 2400 have a 29
// February, 1900 and 2100 do not. Months and days of zero or below must give false, not be used to
// look up a length.
TEST(StamperTest, KnowsTheLengthOfEveryMonth) {
  struct Case {
    std::int64_t year, month, day;
    bool valid;
  };
  const std::vector<Case> cases = {
      {2023, 1, 31, true},  {2023, 1, 32, false},  {2023, 2, 28, true},  {2023, 2, 29, false},
      {2024, 2, 29, true},  {2024, 2, 30, false},  {1900, 2, 29, false}, {2000, 2, 29, true},
      {2100, 2, 29, false}, {2400, 2, 29, true},   {2023, 3, 31, true},  {2023, 4, 31, false},
      {2023, 6, 30, true},  {2023, 6, 31, false},  {2023, 9, 31, false}, {2023, 11, 31, false},
      {2023, 12, 31, true}, {2023, 12, 32, false}, {2023, 7, 0, false},  {2023, 7, -5, false},
      {4, 2, 29, true},     {1, 2, 29, false},     {2023, 0, 1, false},  {2023, 13, 1, false},
      {2023, -1, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isValidDay(c.year, c.month, c.day), c.valid) << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
}  // namespace ombel
