// The stamps' text, "yyyy-MM-dd'T'HH:mm:ssxxxxx" as ICU's en_US_POSIX date format writes it, put
// together from a wall-clock time and an offset at a fraction of the formatter's cost.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ombel {

// The seconds since 1970 of the first moments of the years 1 and 10000 (in the proleptic Gregorian
// calendar): stampText writes the wall-clock times between them, the four-digit years.
inline constexpr std::int64_t firstStampSecond =
    std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(1) / 1 / 1)).time_since_epoch().count();
inline constexpr std::int64_t endStampSecond =
    std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(10000) / 1 / 1))
        .time_since_epoch()
        .count();

// The wall-clock time `local` (seconds since 1970 read as local time, from firstStampSecond to before
// endStampSecond) followed by the UTC offset `offset` in seconds: "2023-05-17T12:34:56+02:00", the
// offset ending in ":SS" when it has seconds (the local mean times before standard zones) and a zero
// offset written "+00:00".
std::string stampText(std::int64_t local, std::int32_t offset);

}  // namespace ombel
