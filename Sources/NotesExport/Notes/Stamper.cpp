#include "Stamper.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "PyText.h"

namespace ombel {

namespace {

constexpr double millisecondsPerSecond = 1000;

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  return text.toUTF8String(out);
}

std::unique_ptr<icu::TimeZone> createZone(const std::string& zoneID) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID)));
}

// Proleptic Gregorian: without this ICU counts days before 15 October 1582 in the Julian calendar.
std::unique_ptr<icu::GregorianCalendar> createCalendar(const icu::TimeZone& zone, bool lenient) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale("en_US_POSIX"), status);
  calendar->setGregorianChange(-std::numeric_limits<double>::infinity(), status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU calendar: ") + u_errorName(status));
  calendar->setLenient(lenient);
  return calendar;
}

struct WallClock {
  std::int32_t year, month, day, hour, minute, second;  // month 0 to 11, as ICU counts
  friend bool operator==(const WallClock&, const WallClock&) = default;
};

std::optional<WallClock> wallClockAt(icu::Calendar& calendar, UDate instant) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(instant, status);
  const WallClock wall{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status),
                       calendar.get(UCAL_DATE, status),          calendar.get(UCAL_HOUR_OF_DAY, status),
                       calendar.get(UCAL_MINUTE, status),        calendar.get(UCAL_SECOND, status)};
  if (U_FAILURE(status)) return std::nullopt;
  return wall;
}

std::optional<UDate> instantOf(icu::Calendar& calendar, const WallClock& wall) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.clear();  // the era is AD once cleared; callers pass years 1 to 9999
  calendar.set(wall.year, wall.month, wall.day, wall.hour, wall.minute, wall.second);
  const UDate instant = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return instant;
}

// ICU hands out Etc/Unknown for an id it does not know, and "Etc/Unknown" itself names no real zone.
bool isKnown(const icu::TimeZone& zone) {
  icu::UnicodeString id, unknown;
  return zone.getID(id) != icu::TimeZone::getUnknown().getID(unknown);
}

// POSIX strtod in the POSIX locale, whatever locale the process has set.
std::optional<std::int64_t> readNumber(std::string_view piece) {
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const std::string text(pyStrip(piece));
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double number = strtod_l(text.c_str(), &end, posix);
  if (end != text.c_str() + text.size() || !std::isfinite(number) || std::fabs(number) >= 1e15)
    return std::nullopt;
  return static_cast<std::int64_t>(number);
}

}  // namespace

bool isKnownTimeZone(const std::string& zoneID) { return isKnown(*createZone(zoneID)); }

// `utc` is strict, so an instant outside ICU's range fails instead of being pinned to its end;
// `local` is lenient, so a wall-clock time skipped by a clock change still gives an instant.
struct Stamper::Calendars {
  std::unique_ptr<icu::TimeZone> zone;
  std::unique_ptr<icu::GregorianCalendar> utc;
  std::unique_ptr<icu::GregorianCalendar> local;
  std::unique_ptr<icu::SimpleDateFormat> formatter;
  mutable std::mutex mutex;  // the calendars keep state between setting and reading fields
};

namespace {

void appendDigits(std::string& out, std::int32_t value, int digits) {
  char text[4];
  for (int at = digits - 1; at >= 0; --at, value /= 10) text[at] = static_cast<char>('0' + value % 10);
  out.append(text, static_cast<std::size_t>(digits));
}

// "yyyy-MM-dd'T'HH:mm:ssxxxxx" written out from the local calendar's fields, which is what the
// formatter makes of them at a fraction of its cost: "xxxxx" is the offset as +HH:MM, or +HH:MM:SS
// when it has seconds (the local mean times before standard zones). The formatter itself takes the
// years it writes otherwise. The caller holds the lock of the calendar and the formatter.
std::string formatted(icu::Calendar& local, const icu::SimpleDateFormat& formatter, UDate instant) {
  UErrorCode status = U_ZERO_ERROR;
  const std::optional<WallClock> wall = wallClockAt(local, instant);
  const std::int32_t offset = local.get(UCAL_ZONE_OFFSET, status) + local.get(UCAL_DST_OFFSET, status);
  if (!wall || U_FAILURE(status) || wall->year < 1 || wall->year > 9999 || offset % 1000 != 0) {
    icu::UnicodeString text;
    return utf8(formatter.format(instant, text));
  }
  std::string out;
  out.reserve(25);
  appendDigits(out, wall->year, 4);
  out += '-';
  appendDigits(out, wall->month + 1, 2);
  out += '-';
  appendDigits(out, wall->day, 2);
  out += 'T';
  appendDigits(out, wall->hour, 2);
  out += ':';
  appendDigits(out, wall->minute, 2);
  out += ':';
  appendDigits(out, wall->second, 2);
  out += offset < 0 ? '-' : '+';
  const std::int32_t seconds = (offset < 0 ? -offset : offset) / 1000;
  appendDigits(out, seconds / 3600, 2);
  out += ':';
  appendDigits(out, seconds / 60 % 60, 2);
  if (seconds % 60 != 0) {
    out += ':';
    appendDigits(out, seconds % 60, 2);
  }
  return out;
}

}  // namespace

Stamper::Stamper(const std::string& zoneID) {
  auto calendars = std::make_shared<Calendars>();
  calendars->zone = createZone(zoneID);
  if (!isKnown(*calendars->zone)) throw std::invalid_argument("unknown time zone: " + zoneID);
  // ICU always has "UTC"; were it missing, Etc/Unknown would stand in with the same zero offset.
  calendars->utc = createCalendar(*createZone("UTC"), false);
  calendars->local = createCalendar(*calendars->zone, true);
  UErrorCode status = U_ZERO_ERROR;
  calendars->formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ssxxxxx"), icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU date format: ") + u_errorName(status));
  calendars->formatter->setCalendar(*calendars->local);
  calendars->formatter->setTimeZone(*calendars->zone);
  calendars_ = std::move(calendars);
}

std::optional<std::string> Stamper::field(std::string_view text) const {
  const std::vector<std::string_view> pieces = pySplit(text, U',');
  if (pieces.size() != 4) return std::nullopt;
  std::int64_t numbers[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<std::int64_t> number = readNumber(pieces[i]);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return stamp(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::optional<std::string> Stamper::stamp(std::int64_t year, std::int64_t month, std::int64_t day,
                                          std::int64_t seconds) const {
  if (year < 1 || year > 9999 || !isValidDay(year, month, day)) return std::nullopt;
  const std::lock_guard lock(calendars_->mutex);
  icu::Calendar& utc = *calendars_->utc;
  icu::Calendar& local = *calendars_->local;

  const WallClock date{static_cast<std::int32_t>(year),
                       static_cast<std::int32_t>(month - 1),
                       static_cast<std::int32_t>(day),
                       0,
                       0,
                       0};
  const std::optional<UDate> midnight = instantOf(utc, date);
  if (!midnight) return std::nullopt;
  const UDate wall = *midnight + static_cast<double>(seconds) * millisecondsPerSecond;
  const std::optional<WallClock> wc = wallClockAt(utc, wall);
  if (!wc || wc->year < 1 || wc->year > 9999) return std::nullopt;

  const std::optional<UDate> guess = instantOf(local, *wc);
  if (!guess) return std::nullopt;
  UDate result = *guess;
  if (wallClockAt(local, *guess) != wc) {
    // The wall-clock time does not exist in the zone: read it with the offset in force at guess.
    if (const std::optional<UDate> naive = instantOf(utc, *wc)) {
      UErrorCode status = U_ZERO_ERROR;
      std::int32_t raw = 0, dst = 0;
      calendars_->zone->getOffset(*guess, false, raw, dst, status);
      if (U_FAILURE(status)) return std::nullopt;
      result = *naive - (raw + dst);
    }
  }
  return formatted(local, *calendars_->formatter, result);
}

std::string Stamper::format(std::chrono::system_clock::time_point instant) const {
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch());
  const std::lock_guard lock(calendars_->mutex);
  return formatted(*calendars_->local, *calendars_->formatter, static_cast<UDate>(milliseconds.count()));
}

bool isValidDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr std::int64_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= (month == 2 && leap ? 29 : lengths[month - 1]);
}

}  // namespace ombel
