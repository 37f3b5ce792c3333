// The UTC offsets of one ICU time zone, as a lenient Gregorian calendar in that zone works them out
// when it turns wall-clock fields into an instant and back, without the calendar's field bookkeeping.
#pragma once

#include <unicode/basictz.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ombel {

class ZoneOffsets {
 public:
  // Throws std::invalid_argument for a zone without offset rules of its own (every zone that
  // icu::TimeZone::createTimeZone makes has them).
  explicit ZoneOffsets(std::unique_ptr<icu::TimeZone> zone);

  // The offset in milliseconds at `instant` (milliseconds since 1970 UTC), the one a calendar set
  // to that instant reads as its zone and daylight offsets; absent when ICU fails.
  std::optional<std::int32_t> at(std::int64_t instant) const;

  // The offset in milliseconds that a lenient calendar subtracts from the wall-clock time `wall`
  // (milliseconds of local time since 1970) to find its instant: for a time repeated when the clocks
  // go back the offset after the change, for a time they skip the offset before it.
  std::optional<std::int32_t> ofWallClock(std::int64_t wall) const;

 private:
  std::unique_ptr<icu::BasicTimeZone> zone_;
};

}  // namespace ombel
