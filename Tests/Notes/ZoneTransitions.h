// The zones and clock changes that the stamping tests walk through, as ICU's time-zone data has them.
#pragma once

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ombel::testing {

// Every canonical zone id that ICU knows, "Etc/GMT+5" and the like included.
inline std::vector<std::string> canonicalZones() {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::StringEnumeration> ids(
      icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
  std::vector<std::string> zones;
  for (const char* id = nullptr; U_SUCCESS(status) && (id = ids->next(nullptr, status)) != nullptr;)
    zones.emplace_back(id);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  return zones;
}

// Milliseconds since 1970 of the first moment of a year (proleptic Gregorian, UTC).
inline std::int64_t startOfYear(int year) {
  using namespace std::chrono;
  return sys_time<milliseconds>(sys_days(std::chrono::year(year) / 1 / 1)).time_since_epoch().count();
}

struct Transition {
  std::int64_t instant;        // milliseconds since 1970
  std::int32_t before, after;  // the offsets in milliseconds
};

// The zone's transitions from `from` up to `to` (milliseconds since 1970), with the offsets on each
// side as the zone reports them.
inline std::vector<Transition> transitionsOf(const std::string& zoneID, std::int64_t from, std::int64_t to) {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneID.c_str()));
  const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(zone.get());
  EXPECT_NE(rules, nullptr) << zoneID;
  std::vector<Transition> transitions;
  icu::TimeZoneTransition transition;
  for (UDate base = static_cast<UDate>(from); rules && rules->getNextTransition(base, false, transition) &&
                                              transition.getTime() < static_cast<UDate>(to);
       base = transition.getTime()) {
    const auto instant = static_cast<std::int64_t>(transition.getTime());
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t raw = 0, dst = 0;
    zone->getOffset(static_cast<UDate>(instant - 1), false, raw, dst, status);
    const std::int32_t before = raw + dst;
    zone->getOffset(static_cast<UDate>(instant), false, raw, dst, status);
    EXPECT_TRUE(U_SUCCESS(status)) << zoneID;
    transitions.push_back({instant, before, raw + dst});
  }
  return transitions;
}

}  // namespace ombel::testing
