// The UTC offsets of one ICU time zone, as a lenient Gregorian calendar in that zone works them out
// when it turns wall-clock fields into an instant and back, without the calendar's field bookkeeping.
//
// Asking the zone costs a search through its transitions each time, so each stretch from one
// transition to the next that a lookup falls in is kept with its offset and answers the later
// lookups inside it. Wall-clock times near a transition, where the rules for skipped and repeated
// times decide, are still asked of the zone.
#pragma once

#include <unicode/basictz.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
  // The instants from one transition to the next (or without end), all with the same offset.
  struct Stretch {
    std::int64_t start, end;
    std::int32_t offset;
    bool usable;  // false when the zone's offsets at its ends differ from it, or it exceeds a day
  };

  std::optional<std::int32_t> zoneAt(std::int64_t instant) const;
  std::optional<std::int32_t> zoneOfWallClock(std::int64_t wall) const;
  // The offset of the stretch around `time` when `time` lies at least `margin` inside it; absent
  // where the zone is to be asked.
  std::optional<std::int32_t> keptOffset(std::int64_t time, std::int64_t margin) const;
  std::optional<Stretch> stretchAround(std::int64_t instant) const;

  std::unique_ptr<icu::BasicTimeZone> zone_;
  mutable std::mutex mutex_;
  mutable std::vector<Stretch> stretches_;  // disjoint, by start
};

}  // namespace ombel
