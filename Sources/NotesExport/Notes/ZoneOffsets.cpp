#include "ZoneOffsets.h"

#include <unicode/tztrans.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ombel {

namespace {

constexpr std::int64_t millisecondsPerDay = 86400000;

// Far beyond every instant of the years 1 to 9999, and far from overflowing when a margin is added.
constexpr std::int64_t noTransition = std::int64_t{1} << 62;

// ICU looks for the offset of a wall-clock time among the transitions up to a day on either side
// (no offset is larger); two days inside a stretch, every reading of the time gives its offset.
constexpr std::int64_t wallClockMargin = 2 * millisecondsPerDay;

// Two clock changes a year for two thousand years; past that the zone is asked each time.
constexpr std::size_t maxStretches = 4096;

}  // namespace

ZoneOffsets::ZoneOffsets(std::unique_ptr<icu::TimeZone> zone) {
  zone_.reset(dynamic_cast<icu::BasicTimeZone*>(zone.get()));
  if (!zone_) throw std::invalid_argument("time zone without offset rules");
  zone.release();
}

std::optional<std::int32_t> ZoneOffsets::at(std::int64_t instant) const {
  if (const std::optional<std::int32_t> offset = keptOffset(instant, 0)) return offset;
  return zoneAt(instant);
}

std::optional<std::int32_t> ZoneOffsets::ofWallClock(std::int64_t wall) const {
  if (const std::optional<std::int32_t> offset = keptOffset(wall, wallClockMargin)) return offset;
  return zoneOfWallClock(wall);
}

std::optional<std::int32_t> ZoneOffsets::zoneAt(std::int64_t instant) const {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0, dst = 0;
  zone_->getOffset(static_cast<UDate>(instant), false, raw, dst, status);
  if (U_FAILURE(status)) return std::nullopt;
  return raw + dst;
}

// A calendar's default for skipped and repeated times (UCAL_WALLTIME_LAST for both) asks its zone
// with these two options.
std::optional<std::int32_t> ZoneOffsets::zoneOfWallClock(std::int64_t wall) const {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0, dst = 0;
  zone_->getOffsetFromLocal(static_cast<UDate>(wall), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER, raw, dst,
                            status);
  if (U_FAILURE(status)) return std::nullopt;
  return raw + dst;
}

std::optional<std::int32_t> ZoneOffsets::keptOffset(std::int64_t time, std::int64_t margin) const {
  const std::lock_guard lock(mutex_);
  auto after = std::upper_bound(stretches_.begin(), stretches_.end(), time,
                                [](std::int64_t t, const Stretch& stretch) { return t < stretch.start; });
  const Stretch* stretch = after == stretches_.begin() ? nullptr : &*(after - 1);
  if (!stretch || time >= stretch->end) {
    if (stretches_.size() >= maxStretches) return std::nullopt;
    const std::optional<Stretch> found = stretchAround(time);
    // Kept stretches never overlap, however the zone reports its transitions.
    if (!found || (stretch && found->start < stretch->end) ||
        (after != stretches_.end() && found->end > after->start))
      return std::nullopt;
    stretch = &*stretches_.insert(after, *found);
  }
  if (!stretch->usable || time < stretch->start + margin || time >= stretch->end - margin)
    return std::nullopt;
  return stretch->offset;
}

std::optional<ZoneOffsets::Stretch> ZoneOffsets::stretchAround(std::int64_t instant) const {
  icu::TimeZoneTransition transition;
  const UDate base = static_cast<UDate>(instant);
  const std::int64_t start = zone_->getPreviousTransition(base, true, transition)
                                 ? static_cast<std::int64_t>(std::ceil(transition.getTime()))
                                 : -noTransition;
  const std::int64_t end = zone_->getNextTransition(base, false, transition)
                               ? static_cast<std::int64_t>(std::ceil(transition.getTime()))
                               : noTransition;
  const std::optional<std::int32_t> offset = zoneAt(instant);
  if (!offset || start > instant || end <= instant) return std::nullopt;
  bool usable = *offset >= -millisecondsPerDay && *offset <= millisecondsPerDay;
  if (start != -noTransition) usable = usable && zoneAt(start) == offset;
  if (end != noTransition) usable = usable && zoneAt(end - 1) == offset;
  return Stretch{start, end, *offset, usable};
}

}  // namespace ombel
