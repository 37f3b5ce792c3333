// Stamper against the stamping steps done field by field with ICU's calendars, strtod and ICU's own
// date format, which is how stamps were made before they were worked out from the zone's offsets: in
// every zone ICU knows, around the clock changes of zones that skip hours, half hours and whole days,
// and for fields written in every form strtod reads.
#include <gtest/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <random>

#include "PyText.h"
#include "Stamper.h"
#include "ZoneTransitions.h"

namespace ombel {
namespace {

// The reference works on calendar fields: field() reads four numbers and hands them to stamp(),
// which adds the seconds in UTC, finds the instant of the resulting wall clock in the zone and
// passes it to format().
class CalendarStamper {
 public:
  explicit CalendarStamper(const std::string& zoneID)
      : zone_(icu::TimeZone::createTimeZone(zoneID.c_str())),
        utc_(calendar(*std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC")), false)),
        local_(calendar(*zone_, true)),
        formatter_(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ssxxxxx"), icu::Locale("en_US_POSIX"), status_) {
    // The formatter gets the proleptic calendar, since its own default would switch to Julian
    // dates before October 1582 and disagree with the fields computed here.
    formatter_.setCalendar(*local_);
    formatter_.setTimeZone(*zone_);
    EXPECT_TRUE(U_SUCCESS(status_)) << zoneID;
  }

  std::optional<std::string> stamp(std::int64_t year, std::int64_t month, std::int64_t day,
                                   std::int64_t seconds) {
    using namespace std::chrono;
    // The ranges are checked before the casts, because a 64-bit value such as 10^14 would not
    // survive conversion to int and could come out as a plausible year.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        !year_month_day(std::chrono::year(static_cast<int>(year)),
                        std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day)))
             .ok())
      return std::nullopt;
    // ICU counts months from 0, so May goes in as 4.
    const std::optional<UDate> midnight = instantOf(
        *utc_, {static_cast<int>(year), static_cast<int>(month - 1), static_cast<int>(day), 0, 0, 0});
    if (!midnight) return std::nullopt;
    // The seconds are added in UTC, where a day is 86400 seconds long, so 2023,5,17,86400 becomes
    // midnight on 18 May whatever the zone's clock does. The year is checked again because the
    // seconds can carry the date out of 1 to 9999.
    const std::optional<Fields> wall = fieldsAt(*utc_, *midnight + static_cast<double>(seconds) * 1000);
    if (!wall || wall->year < 1 || wall->year > 9999) return std::nullopt;
    const std::optional<UDate> guess = instantOf(*local_, *wall);
    if (!guess) return std::nullopt;
    UDate result = *guess;
    // A guess that does not read back as the same fields means the wall time was skipped. For
    // 02:30 on 26 March 2023 in Berlin the guess is 03:30+02:00; taking its two hours from 02:30
    // UTC gives 00:30 UTC, which is stamped as 01:30+01:00.
    if (fieldsAt(*local_, *guess) != wall) {
      if (const std::optional<UDate> naive = instantOf(*utc_, *wall)) {
        UErrorCode status = U_ZERO_ERROR;
        std::int32_t raw = 0, dst = 0;
        // The false says that the guess is a UTC instant, not local time. Both parts of the offset
        // are in milliseconds, like UDate.
        zone_->getOffset(*guess, false, raw, dst, status);
        if (U_FAILURE(status)) return std::nullopt;
        result = *naive - (raw + dst);
      }
    }
    return format(result);
  }

  // pySplit at ",", then each piece stripped and read by strtod in the POSIX locale.
  std::optional<std::string> field(std::string_view text) {
    // Made once and shared by later calls, so that the decimal mark is a point even if the process
    // locale uses a comma.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::vector<std::string_view> pieces = pySplit(text, U',');
    if (pieces.size() != 4) return std::nullopt;
    std::int64_t numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
      // The copy gives strtod the terminating zero that a string_view lacks.
      const std::string piece(pyStrip(pieces[i]));
      char* end = nullptr;
      const double number = strtod_l(piece.c_str(), &end, posix);
      // The end must be the end of the whole piece, so "12x" and a piece with a zero byte inside
      // are refused. The bound keeps the cast below within range, and under 10^15 a double still
      // holds whole numbers exactly.
      if (piece.empty() || end != piece.c_str() + piece.size() || !std::isfinite(number) ||
          std::fabs(number) >= 1e15)
        return std::nullopt;
      // The cast drops the fraction towards zero: 45296.7 becomes 45296 and -0.9 becomes 0, not
      // -1.
      numbers[i] = static_cast<std::int64_t>(number);
    }
    return stamp(numbers[0], numbers[1], numbers[2], numbers[3]);
  }

  std::string format(UDate instant) {
    icu::UnicodeString text;
    std::string out;
    return formatter_.format(instant, text).toUTF8String(out);
  }

 private:
  // The month is ICU's, from 0 to 11. The defaulted comparison lets stamp() test whether a guess
  // reads back unchanged.
  struct Fields {
    int year, month, day, hour, minute, second;
    friend bool operator==(const Fields&, const Fields&) = default;
  };

  // A Gregorian change at minus infinity applies the Gregorian leap-year rule to the early years
  // too, matching the std::chrono check in stamp().
  static std::unique_ptr<icu::GregorianCalendar> calendar(const icu::TimeZone& zone, bool lenient) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale("en_US_POSIX"), status);
    calendar->setGregorianChange(-std::numeric_limits<double>::infinity(), status);
    calendar->setLenient(lenient);
    EXPECT_TRUE(U_SUCCESS(status));
    return calendar;
  }

  static std::optional<Fields> fieldsAt(icu::Calendar& calendar, UDate instant) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(instant, status);
    // The extended year runs through zero and below, unlike the plain year, which restarts with
    // the era. This is what makes the test for a year under 1 in stamp() work.
    const Fields fields{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status),
                        calendar.get(UCAL_DATE, status),          calendar.get(UCAL_HOUR_OF_DAY, status),
                        calendar.get(UCAL_MINUTE, status),        calendar.get(UCAL_SECOND, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return fields;
  }

  static std::optional<UDate> instantOf(icu::Calendar& calendar, const Fields& fields) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendars are reused, and set() leaves the milliseconds alone, so without clear() those
    // of an earlier setTime() would leak into the new instant.
    calendar.clear();
    calendar.set(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
    const UDate instant = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return instant;
  }

  // Members are initialised in this order, not that of the initialiser list: status_ must be set
  // before formatter_ reports into it, and zone_ must exist before local_ is built from it.
  UErrorCode status_ = U_ZERO_ERROR;
  std::unique_ptr<icu::TimeZone> zone_;
  std::unique_ptr<icu::GregorianCalendar> utc_;    // strict: an instant out of ICU's range fails
  std::unique_ptr<icu::GregorianCalendar> local_;  // lenient: a skipped wall-clock time has an instant
  icu::SimpleDateFormat formatter_;
};

std::string shown(const std::optional<std::string>& stamp) { return stamp ? *stamp : "(absent)"; }

struct WallDate {
  std::int64_t year, month, day, seconds;
};

std::ostream& operator<<(std::ostream& out, const WallDate& date) {
  return out << date.year << "," << date.month << "," << date.day << "," << date.seconds;
}

// The wall-clock time `local` (milliseconds, whole seconds) as the listing script writes it, and as
// the day before and the day after with the seconds running past a day or below zero.
std::vector<WallDate> spellings(std::int64_t local) {
  using namespace std::chrono;
  const sys_seconds time{seconds(local / 1000)};
  std::vector<WallDate> dates;
  // For 00:30 on 17 May the three shifts give the 17th with 1800 seconds, the 16th with 88200 and
  // the 18th with -84600, all naming the same wall-clock time. floor rather than a cast keeps
  // times before 1970 on the right day.
  for (const int shift : {0, -1, 1}) {
    const sys_days date = floor<days>(time) + days(shift);
    const year_month_day ymd(date);
    dates.push_back({static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), (time - date).count()});
  }
  return dates;
}

// Compares a few thousand stamps at most before giving up on the first ten differences.
class Comparison {
 public:
  explicit Comparison(const std::string& zoneID) : zoneID_(zoneID), stamper_(zoneID), reference_(zoneID) {}

  void stamp(const WallDate& date) {
    const std::optional<std::string> expected =
        reference_.stamp(date.year, date.month, date.day, date.seconds);
    ++compared_;
    // Counts what the reference could stamp, whatever the Stamper answered, so the tests can
    // require that enough of their inputs were real times and not refusals on both sides.
    stamped_ += expected.has_value();
    const std::optional<std::string> actual = stamper_.stamp(date.year, date.month, date.day, date.seconds);
    // The count rises only on a mismatch, because && stops at equal results. It is shared by
    // stamp(), field() and format(), so ten reports is the limit for the whole zone.
    if (actual != expected && ++differences_ <= 10)
      ADD_FAILURE() << zoneID_ << " stamps " << date << " as " << shown(actual) << ", the calendars as "
                    << shown(expected);
  }

  void field(const std::string& text) {
    const std::optional<std::string> expected = reference_.field(text);
    ++compared_;
    stamped_ += expected.has_value();
    const std::optional<std::string> actual = stamper_.field(text);
    if (actual != expected && ++differences_ <= 10)
      ADD_FAILURE() << zoneID_ << " reads the field \"" << text << "\" as " << shown(actual)
                    << ", strtod and the calendars as " << shown(expected);
  }

  void format(std::int64_t instant) {
    const std::string expected = reference_.format(static_cast<UDate>(instant));
    const std::string actual =
        stamper_.format(std::chrono::system_clock::time_point(std::chrono::milliseconds(instant)));
    if (actual != expected && ++differences_ <= 10)
      ADD_FAILURE() << zoneID_ << " formats " << instant << " as " << actual << ", ICU as " << expected;
  }

  std::size_t compared() const { return compared_; }
  std::size_t stamped() const { return stamped_; }

 private:
  std::string zoneID_;
  Stamper stamper_;
  CalendarStamper reference_;
  std::size_t compared_ = 0, stamped_ = 0, differences_ = 0;
};

TEST(StamperCalendarTest, StampsAsTheCalendarsDoInEveryZone) {
  std::mt19937_64 random(20230517);
  std::uniform_int_distribution<std::int64_t> anyYear(1, 9999), recentYear(1850, 2100), month(1, 12),
      day(1, 31);
  std::uniform_int_distribution<std::int64_t> timeOfDay(0, 86399), daysAround(-3 * 86400, 4 * 86400);
  std::uniform_int_distribution<std::int64_t> anySeconds(-400000LL * 86400 * 365, 400000LL * 86400 * 365);
  std::size_t compared = 0, stamped = 0;
  for (const std::string& zoneID : testing::canonicalZones()) {
    Comparison comparison(zoneID);
    for (int n = 0; n < 200; ++n) {
      // Of the 200 rounds, 20 use seconds reaching some 400,000 years either way, 60 stay within a
      // few days of the date and 120 stay inside it. The first group mostly tests refusal.
      const std::int64_t seconds = n % 10 == 9  ? anySeconds(random)
                                   : n % 3 == 0 ? daysAround(random)
                                                : timeOfDay(random);
      comparison.stamp(
          {n % 2 == 0 ? anyYear(random) : recentYear(random), month(random), day(random), seconds});
    }
    // The ends of the years 1 to 9999.
    for (const WallDate& date : std::vector<WallDate>{
             {1, 1, 1, 0}, {1, 1, 1, -1}, {1, 1, 2, -86400}, {9999, 12, 31, 86399}, {9999, 12, 31, 86400}})
      comparison.stamp(date);
    compared += comparison.compared();
    stamped += comparison.stamped();
  }
  // A zone adds 205 comparisons, 200 random and 5 fixed, so this needs at least 391 zones and
  // fails if the zone list comes back short.
  EXPECT_GT(compared, 80000u);
  EXPECT_GT(stamped, compared / 2);
}

// Zones whose clocks skip and repeat an hour, half an hour or a whole day, and the local mean times
// with offsets in seconds before standard zones.
const std::vector<std::string> changingZones = {
    "Europe/Berlin",     "America/New_York", "Australia/Lord_Howe", "Pacific/Apia",     "Pacific/Kiritimati",
    "Asia/Kolkata",      "America/St_Johns", "Africa/Monrovia",     "Europe/Amsterdam", "Europe/Dublin",
    "America/Sao_Paulo", "Asia/Tehran",      "Africa/Casablanca"};

TEST(StamperCalendarTest, StampsAsTheCalendarsDoAroundEveryClockChange) {
  std::size_t changes = 0;
  for (const std::string& zoneID : changingZones) {
    Comparison comparison(zoneID);
    for (const testing::Transition& change :
         testing::transitionsOf(zoneID, testing::startOfYear(1), testing::startOfYear(2100))) {
      ++changes;
      std::vector<std::int64_t> walls;
      // The same distances are tried from the clock reading before the change and the one after
      // it, so both edges of a gap or overlap are covered to the second. For a spring change in
      // Berlin these are 02:00 and 03:00.
      for (const std::int64_t offset : {change.before, change.after})
        for (const std::int64_t near : {-3601, -3600, -1801, -1800, -1, 0, 1, 1799, 1800, 3599, 3600})
          walls.push_back(change.instant + offset + near * 1000);
      const std::int64_t first = change.instant + std::min(change.before, change.after) - 3600000;
      const std::int64_t last = change.instant + std::max(change.before, change.after) + 3600000;
      // Steps of 20 minutes also reach the inside of the gap or overlap, which matters when a
      // whole day is skipped. The Berlin hour gives ten points, from 01:00 to 04:00.
      for (std::int64_t wall = first; wall <= last; wall += 1200000) walls.push_back(wall);
      // The remainder is made non-negative so that times before 1970 also round down: -1500 gives
      // 500 and becomes -2000. spellings() needs whole seconds.
      for (const std::int64_t wall : walls)
        for (const WallDate& date : spellings(wall - (wall % 1000 + 1000) % 1000)) comparison.stamp(date);
      // Instants a millisecond either side of the change show whether the new offset starts
      // exactly on it.
      for (const std::int64_t near : {-1001, -1000, -1, 0, 1, 999, 1000})
        comparison.format(change.instant + near);
    }
    EXPECT_GT(comparison.stamped(), comparison.compared() * 9 / 10) << zoneID;
  }
  EXPECT_GT(changes, 2000u);
}

std::string hexadecimal(std::int64_t number) {
  char text[20];
  // to_chars writes no terminating zero, so the string is bounded by the pointer it returns.
  return std::string(text, std::to_chars(text, text + sizeof text, number, 16).ptr);
}

// Each piece in one of the forms the listing script writes or strtod reads, or a near miss.
std::string spelt(std::int64_t number, std::mt19937_64& random) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  const std::string sign = number < 0 ? "-" : "";
  // Values 12 to 15 fall to the default, so a quarter of the pieces are plain digits. Enough
  // fields then have four readable pieces to be stamped.
  switch (std::uniform_int_distribution(0, 15)(random)) {
    case 0: return sign + std::string(std::uniform_int_distribution(1, 14)(random), '0') + digits;
    case 1: return "+" + digits;
    case 2: return " " + sign + digits + "\t";
    case 3: return "\u00a0" + sign + digits + "\u3000";
    case 4: return sign + digits + "." + std::to_string(std::uniform_int_distribution(0, 999)(random));
    case 5: return sign + digits + "e0";
    case 6: return sign + "0x" + hexadecimal(number < 0 ? -number : number);
    case 7: return sign + digits + "x";
    case 8:
      // Moves the point behind the first digit and makes up for it in the exponent: 2023 becomes
      // 2.023e3, and 5 becomes 5.e0.
      return sign + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(digits.size() - 1);
    case 9: return "";
    case 10: return sign + digits + ",";
    case 11: return sign + std::string(std::uniform_int_distribution(10, 20)(random), '9');
    default: return sign + digits;
  }
}

TEST(StamperCalendarTest, ReadsFieldsAsStrtodAndTheCalendarsDo) {
  std::mt19937_64 random(45296);
  // The ranges run a little past valid dates on both sides, so refusals by the calendar are mixed
  // with refusals by the number reader.
  std::uniform_int_distribution<std::int64_t> year(-5, 10005), month(-1, 14), day(-1, 33),
      seconds(-200000, 300000);
  Comparison comparison("Europe/Berlin");
  for (int n = 0; n < 20000; ++n) {
    std::string text = spelt(year(random), random) + "," + spelt(month(random), random) + "," +
                       spelt(day(random), random) + "," + spelt(seconds(random), random);
    comparison.field(text);
  }
  // The two long counts stand on either side of the 10^15 limit: the first is read as a number but
  // leads outside the years, the second is already refused as a number.
  for (const std::string text : {"2023,5,17,45296", "0002023,05,017,0045296", "2023,5,17,999999999999999",
                                 "2023,5,17,1000000000000000", "2023,5,17,-0", "-0,5,17,0", "2023,5,17"})
    comparison.field(text);
  EXPECT_GT(comparison.stamped(), comparison.compared() / 20);
}

}  // namespace
}  // namespace ombel
