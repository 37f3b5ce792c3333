#include "StampText.h"

namespace ombel {

namespace {

// Writes `value` zero-padded to `digits` digits at `at` and returns the end.
char* putDigits(char* at, std::int64_t value, int digits) {
  for (int place = digits - 1; place >= 0; --place, value /= 10)
    at[place] = static_cast<char>('0' + value % 10);
  return at + digits;
}

char* put(char* at, char c) {
  *at = c;
  return at + 1;
}

}  // namespace

std::string stampText(std::int64_t local, std::int32_t offset) {
  using namespace std::chrono;
  const sys_seconds wall{seconds(local)};
  const sys_days day = floor<days>(wall);
  const year_month_day date(day);
  const hh_mm_ss time(wall - day);
  const std::int32_t magnitude = offset < 0 ? -offset : offset;
  // Filled in place and copied once: appending piece by piece costs more than the rest of a stamp.
  char text[32];
  char* at = putDigits(text, static_cast<int>(date.year()), 4);
  at = putDigits(put(at, '-'), static_cast<unsigned>(date.month()), 2);
  at = putDigits(put(at, '-'), static_cast<unsigned>(date.day()), 2);
  at = putDigits(put(at, 'T'), time.hours().count(), 2);
  at = putDigits(put(at, ':'), time.minutes().count(), 2);
  at = putDigits(put(at, ':'), time.seconds().count(), 2);
  at = putDigits(put(at, offset < 0 ? '-' : '+'), magnitude / 3600, 2);
  at = putDigits(put(at, ':'), magnitude / 60 % 60, 2);
  if (magnitude % 60 != 0) at = putDigits(put(at, ':'), magnitude % 60, 2);
  return std::string(text, at);
}

}  // namespace ombel
