/*
 * Ranks known names by their edit distance to a mistyped one and words the best as a list of
 * choices. nearestNames() scores and filters, quotedChoices() joins the result, and
 * knownTimeZoneNames() supplies candidates from ICU.
 */
#include "NearestNames.h"

#include <unicode/strenum.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "ombel/ASCII.h"

namespace ombel {

namespace {

// Levenshtein distance over bytes, ASCII letters compared without case.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough: row[j] is the cost of turning the part of `a` read so
  // far into the first j bytes of `b`. At the start that is j insertions.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value at j - 1, which row[j - 1] has already overwritten by the
    // time a substitution needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = asciiLower(a[i - 1]) == asciiLower(b[j - 1]);
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "Europe/Berlin" gives "Berlin"; a name without a slash is returned whole.
std::string_view lastPart(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view wrong, const std::vector<std::string>& known,
                                      std::size_t most) {
  struct Candidate {
    std::size_t distance;
    std::size_t order;
  };
  std::vector<Candidate> close;
  for (std::size_t i = 0; i < known.size(); ++i) {
    const std::string_view name = known[i];
    const std::size_t distance = std::min(editDistance(wrong, name), editDistance(wrong, lastPart(name)));
    // The shorter of the two lengths sets the tolerance. "Berln" against "Europe/Berlin" has
    // min(5, 13) / 3 = 1, raised to 2, and its distance to "Berlin" is 1, so the name is kept.
    const std::size_t allowed = std::max<std::size_t>(2, std::min(wrong.size(), name.size()) / 3);
    if (distance <= allowed) close.push_back({distance, i});
  }
  // Ties keep the order of `known`. (Not stable_sort: with clang, libstdc++'s version warns of a
  // deprecated call of its own.)
  std::sort(close.begin(), close.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.distance, a.order) < std::tie(b.distance, b.order);
  });
  std::vector<std::string> names;
  for (const Candidate& candidate : close) {
    if (names.size() == most) break;
    // `known` may repeat a name, as when two accounts have a folder of the same path. A repeat is
    // skipped without using up one of the `most` places.
    if (std::find(names.begin(), names.end(), known[candidate.order]) == names.end())
      names.push_back(known[candidate.order]);
  }
  return names;
}

std::string quotedChoices(const std::vector<std::string>& names, char quote) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += quote + names[i] + quote;
  }
  return text;
}

std::vector<std::string> knownTimeZoneNames() {
  std::vector<std::string> names;
  UErrorCode status = U_ZERO_ERROR;
  // Canonical zones of places ("Europe/Berlin"), without the aliases, which make poor suggestions.
  const std::unique_ptr<icu::StringEnumeration> zones(icu::TimeZone::createTimeZoneIDEnumeration(
      UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
  // A failure in ICU yields an empty list rather than an error, as these names only serve for
  // suggestions.
  if (!zones || U_FAILURE(status)) return names;
  for (const char* name = zones->next(nullptr, status); name && U_SUCCESS(status);
       name = zones->next(nullptr, status))
    names.emplace_back(name);
  return names;
}

}  // namespace ombel
