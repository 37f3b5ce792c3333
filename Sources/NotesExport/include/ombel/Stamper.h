// Turns Notes' wall-clock date fields into ISO 8601 stamps in the export's time zone, for example
// "2023-05-17T12:34:56+02:00".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ombel {

// Whether `zoneID` names a time zone the time-zone database knows.
bool isKnownTimeZone(const std::string& zoneID);

class Stamper {
 public:
  // `zoneID` must be a known zone (see isKnownTimeZone).
  explicit Stamper(const std::string& zoneID);

  // One date field of the metadata dump ("2023,5,17,45296": year, month, day, seconds since
  // midnight); absent when it is not a valid date.
  std::optional<std::string> field(std::string_view text) const;

  // The stamp of a wall-clock date; `seconds` may be negative or exceed a day.
  std::optional<std::string> stamp(std::int64_t year, std::int64_t month, std::int64_t day,
                                   std::int64_t seconds) const;

  // The instant in the same form, in the export zone.
  std::string format(std::chrono::system_clock::time_point instant) const;

 private:
  struct Zone;
  std::shared_ptr<const Zone> zone_;  // copies share the zone and its formatter
};

// Whether the day exists in the month of the proleptic Gregorian calendar; false for a month outside
// 1 to 12.
bool isValidDay(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace ombel
