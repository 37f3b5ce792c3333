#include "StampText.h"

namespace ombel {

namespace {

void appendDigits(std::string& out, std::int64_t value, int digits) {
  char text[4];
  for (int at = digits - 1; at >= 0; --at, value /= 10) text[at] = static_cast<char>('0' + value % 10);
  out.append(text, static_cast<std::size_t>(digits));
}

}  // namespace

std::string stampText(std::int64_t local, std::int32_t offset) {
  using namespace std::chrono;
  const sys_seconds wall{seconds(local)};
  const sys_days day = floor<days>(wall);
  const year_month_day date(day);
  const hh_mm_ss time(wall - day);
  std::string out;
  out.reserve(28);
  appendDigits(out, static_cast<int>(date.year()), 4);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  appendDigits(out, time.hours().count(), 2);
  out += ':';
  appendDigits(out, time.minutes().count(), 2);
  out += ':';
  appendDigits(out, time.seconds().count(), 2);
  out += offset < 0 ? '-' : '+';
  const std::int32_t magnitude = offset < 0 ? -offset : offset;
  appendDigits(out, magnitude / 3600, 2);
  out += ':';
  appendDigits(out, magnitude / 60 % 60, 2);
  if (magnitude % 60 != 0) {
    out += ':';
    appendDigits(out, magnitude % 60, 2);
  }
  return out;
}

}  // namespace ombel
