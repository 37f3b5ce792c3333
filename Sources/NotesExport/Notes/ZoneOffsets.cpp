#include "ZoneOffsets.h"

#include <stdexcept>

namespace ombel {

ZoneOffsets::ZoneOffsets(std::unique_ptr<icu::TimeZone> zone) {
  zone_.reset(dynamic_cast<icu::BasicTimeZone*>(zone.get()));
  if (!zone_) throw std::invalid_argument("time zone without offset rules");
  zone.release();
}

std::optional<std::int32_t> ZoneOffsets::at(std::int64_t instant) const {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0, dst = 0;
  zone_->getOffset(static_cast<UDate>(instant), false, raw, dst, status);
  if (U_FAILURE(status)) return std::nullopt;
  return raw + dst;
}

// A calendar's default for skipped and repeated times (UCAL_WALLTIME_LAST for both) asks its zone
// with these two options.
std::optional<std::int32_t> ZoneOffsets::ofWallClock(std::int64_t wall) const {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0, dst = 0;
  zone_->getOffsetFromLocal(static_cast<UDate>(wall), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER, raw, dst,
                            status);
  if (U_FAILURE(status)) return std::nullopt;
  return raw + dst;
}

}  // namespace ombel
