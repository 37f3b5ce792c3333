#include "Stamper.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "PyText.h"
#include "StampText.h"
#include "ZoneOffsets.h"

namespace ombel {

namespace {

constexpr std::int64_t millisecondsPerSecond = 1000;

std::unique_ptr<icu::TimeZone> createZone(const std::string& zoneID) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID)));
}

// ICU hands out Etc/Unknown for an id it does not know, and "Etc/Unknown" itself names no real zone.
bool isKnown(const icu::TimeZone& zone) {
  icu::UnicodeString id, unknown;
  return zone.getID(id) != icu::TimeZone::getUnknown().getID(unknown);
}

// Proleptic Gregorian: without this ICU counts days before 15 October 1582 in the Julian calendar.
std::unique_ptr<icu::SimpleDateFormat> createFormatter(const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(zone, icu::Locale("en_US_POSIX"), status);
  calendar.setGregorianChange(-std::numeric_limits<double>::infinity(), status);
  auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ssxxxxx"),
                                                           icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU date format: ") + u_errorName(status));
  formatter->setCalendar(calendar);
  formatter->setTimeZone(zone);
  return formatter;
}

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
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

// pySplit at ",", for exactly four pieces and without building the list; "," is ASCII, so each of
// its bytes is a whole scalar.
std::optional<std::array<std::string_view, 4>> fourPieces(std::string_view text) {
  std::array<std::string_view, 4> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return std::nullopt;
    pieces[i] = text.substr(start, comma - start);
    start = comma + 1;
  }
  pieces[3] = text.substr(start);
  if (pieces[3].find(',') != std::string_view::npos) return std::nullopt;
  return pieces;
}

using Numbers = std::array<std::int64_t, 4>;

// The form the listing script writes, four runs of digits between commas ("2023,5,17,45296"), read
// in one pass: up to 15 digits are below 10^15 and exact in a double, so strtod and truncation would
// give the same integers.
std::optional<Numbers> plainField(std::string_view text) {
  Numbers numbers{};
  std::size_t piece = 0, digits = 0;
  for (const char c : text) {
    if (c == ',') {
      if (digits == 0 || ++piece == numbers.size()) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9' && ++digits <= 15) {
      numbers[piece] = numbers[piece] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (piece != numbers.size() - 1 || digits == 0) return std::nullopt;
  return numbers;
}

// Every form: the four pieces, each read as strtod reads it.
std::optional<Numbers> anyField(std::string_view text) {
  const std::optional<std::array<std::string_view, 4>> pieces = fourPieces(text);
  if (!pieces) return std::nullopt;
  Numbers numbers;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::optional<std::int64_t> number = readNumber((*pieces)[i]);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return numbers;
}

}  // namespace

bool isKnownTimeZone(const std::string& zoneID) { return isKnown(*createZone(zoneID)); }

struct Stamper::Zone {
  explicit Zone(std::unique_ptr<icu::TimeZone> zone)
      : formatter(createFormatter(*zone)), offsets(std::move(zone)) {}

  // ICU's own formatter, for the instants whose text stampText does not cover.
  std::unique_ptr<icu::SimpleDateFormat> formatter;
  ZoneOffsets offsets;
  mutable std::mutex mutex;  // the formatter keeps state between setting and reading its fields

  // The stamp of an instant in milliseconds since 1970 whose offset the zone gives as `offset`.
  std::string formatted(std::int64_t instant, std::optional<std::int32_t> offset) const {
    if (offset && *offset % millisecondsPerSecond == 0) {
      const std::int64_t local = floorDivide(instant + *offset, millisecondsPerSecond);
      if (local >= firstStampSecond && local < endStampSecond)
        return stampText(local, static_cast<std::int32_t>(*offset / millisecondsPerSecond));
    }
    const std::lock_guard lock(mutex);
    icu::UnicodeString text;
    std::string out;
    return formatter->format(static_cast<UDate>(instant), text).toUTF8String(out);
  }
};

Stamper::Stamper(const std::string& zoneID) {
  std::unique_ptr<icu::TimeZone> zone = createZone(zoneID);
  if (!isKnown(*zone)) throw std::invalid_argument("unknown time zone: " + zoneID);
  zone_ = std::make_shared<const Zone>(std::move(zone));
}

std::optional<std::string> Stamper::field(std::string_view text) const {
  std::optional<Numbers> numbers = plainField(text);
  if (!numbers) numbers = anyField(text);
  if (!numbers) return std::nullopt;
  return stamp((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

// The wall-clock time is first read as UTC, in the proleptic Gregorian calendar, for its days to
// roll over; the zone then gives the instant that shows it.
std::optional<std::string> Stamper::stamp(std::int64_t year, std::int64_t month, std::int64_t day,
                                          std::int64_t seconds) const {
  if (year < 1 || year > 9999 || !isValidDay(year, month, day)) return std::nullopt;
  using namespace std::chrono;
  const sys_days date =
      std::chrono::year(static_cast<int>(year)) / static_cast<unsigned>(month) / static_cast<unsigned>(day);
  const std::int64_t wallSeconds = sys_seconds(date).time_since_epoch().count() + seconds;
  if (wallSeconds < firstStampSecond || wallSeconds >= endStampSecond) return std::nullopt;

  const std::int64_t wall = wallSeconds * millisecondsPerSecond;
  const std::optional<std::int32_t> wallOffset = zone_->offsets.ofWallClock(wall);
  if (!wallOffset) return std::nullopt;
  const std::int64_t guess = wall - *wallOffset;
  const std::optional<std::int32_t> guessOffset = zone_->offsets.at(guess);
  if (!guessOffset) return std::nullopt;
  // A wall-clock time that the zone skips does not read back from its guess: it is read with the
  // offset in force at the guess instead.
  const bool readsBack = floorDivide(guess + *guessOffset, millisecondsPerSecond) == wallSeconds;
  if (readsBack) return zone_->formatted(guess, guessOffset);
  const std::int64_t result = wall - *guessOffset;
  return zone_->formatted(result, zone_->offsets.at(result));
}

std::string Stamper::format(std::chrono::system_clock::time_point instant) const {
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch());
  return zone_->formatted(milliseconds.count(), zone_->offsets.at(milliseconds.count()));
}

bool isValidDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr std::int64_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= (month == 2 && leap ? 29 : lengths[month - 1]);
}

}  // namespace ombel
